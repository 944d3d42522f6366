// Handing addresses and files to the desktop. Without a file manager on the
// session bus, revealing files opens the folder of the first one.
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

#include "app/services/Opener.h"
#include "support/RecordingOpener.h"

using namespace Qt::StringLiterals;

// QDesktopServices passes addresses of the three registered schemes to handle(), which appends
// them to handed_, so the tests can read what an opener gave to the desktop while nothing is
// launched. handed_ is shared by the tests and emptied by init() before each one. The test that
// gives DesktopOpener a function of its own collects addresses in a local list instead.
class OpenerTest : public QObject {
    Q_OBJECT

    QList<QUrl> handed_;

  public:
    // QDesktopServices calls this by its name, "handle", through the meta-object system, so it
    // must stay invokable, keep that name and take one QUrl.
    Q_INVOKABLE void handle(const QUrl& url) { handed_ << url; }

  private slots:
    void initTestCase() {
        // No session bus: the reveal has to fall back to the folder.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus");
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "handle");
    }
    void cleanupTestCase() {
        // The handlers are registered for the whole process and point to this object, so they are
        // taken out before it goes away.
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init() { handed_.clear(); }

    void opensAddresses() {
        DesktopOpener opener({}, true, [] { return std::optional(true); });
        opener.open(QUrl(u"https://example.org/help"_s));
        opener.open(QUrl(u"mailto:someone@example.org?subject=Orvane"_s));
        QCOMPARE(handed_, (QList<QUrl>{QUrl(u"https://example.org/help"_s),
                                       QUrl(u"mailto:someone@example.org?subject=Orvane"_s)}));
    }

    // Where the desktop names no email app, a mail address is not handed
    // on and opening it says so; other addresses still open.
    void noMailAppTakesNoMail() {
        DesktopOpener opener({}, true, [] { return std::optional(false); });
        // The refused address leaves handed_ untouched, so the comparison below finds the https
        // address alone.
        QVERIFY(!opener.open(QUrl(u"mailto:someone@example.org"_s)));
        QVERIFY(opener.open(QUrl(u"https://example.org/help"_s)));
        QCOMPARE(handed_, QList<QUrl>{QUrl(u"https://example.org/help"_s)});
        // Where the question can't be asked, opening is tried.
        DesktopOpener unsure({}, true, [] { return std::optional<bool>(); });
        QVERIFY(unsure.open(QUrl(u"mailto:someone@example.org"_s)));
        QCOMPARE(handed_.size(), 2);
    }

    // The desktop's answer, from an xdg-mime put first on the PATH.
    void mailAppFromXdgMime_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<std::optional<bool>>("setUp");
        // The tool succeeds but prints nothing, and that means no mail app: the answer is false,
        // not empty.
        QTest::newRow("none") << QByteArray("#!/bin/sh\nexit 0\n") << std::optional(false);
        QTest::newRow("Thunderbird") << QByteArray("#!/bin/sh\necho thunderbird.desktop\n") << std::optional(true);
        // With an empty script the test writes no tool at all; the question then has no answer,
        // which differs from a no.
        QTest::newRow("no xdg-mime") << QByteArray() << std::optional<bool>();
    }
    void mailAppFromXdgMime() {
        QFETCH(QByteArray, script);
        QFETCH(std::optional<bool>, setUp);
        QTemporaryDir bin;
        if (!script.isEmpty()) {
            QFile tool(bin.filePath(u"xdg-mime"_s));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write(script);
            // Linux refuses to run a file that is still open for writing, so it is closed before
            // mailAppSetUp() can start it.
            tool.close();
            QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // The temporary folder becomes the whole PATH, so an xdg-mime installed on the computer
        // can't answer. The script still runs: it names /bin/sh in full, and echo and exit are
        // built into the shell.
        qputenv("PATH", QFile::encodeName(bin.path()));
        const std::optional<bool> answer = mailAppSetUp();
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the later tests without their PATH.
        qputenv("PATH", path);
        QCOMPARE(answer, setUp);
    }

    void revealWithoutFileManagerOpensTheFolder() {
        DesktopOpener opener;
        opener.reveal({u"/films/Roll 1/f 1.tif"_s, u"/films/Roll 2/f 2.tif"_s});
        QCOMPARE(handed_, (QList<QUrl>{QUrl::fromLocalFile(u"/films/Roll 1"_s)}));
        opener.reveal({});
        // An empty list opens nothing and leaves the count at the one folder from before.
        QCOMPARE(handed_.size(), 1);
    }

    void whatNothingAnswersIsSaidWithItsPath() {
        struct Case {
            const char* name;
            bool answers;
            bool reveal;
            QString path;
            QString sentence;  // empty: nothing said
        };
        const QList<Case> cases{
            {"an opened folder", true, false, u"/exports/Roll 1"_s, {}},
            {"a folder nothing opens", false, false, u"/exports/Roll 1"_s,
             u"Couldn't open \u201C/exports/Roll 1\u201D: no program on this computer answered."_s},
            {"a contact sheet nothing opens", false, false, u"/exports/Roll 1 contact sheet.pdf"_s,
             u"Couldn't open \u201C/exports/Roll 1 contact sheet.pdf\u201D: no program on this computer answered."_s},
            {"a shown file", true, true, u"/films/Roll 1/f 1.tif"_s, {}},
            {"a file nothing shows", false, true, u"/films/Roll 1/f 1.tif"_s,
             u"Couldn't show \u201C/films/Roll 1/f 1.tif\u201D: no file manager answered."_s},
        };
        for (const Case& c : cases) {
            QList<QUrl> asked;
            DesktopOpener opener(
                [&asked, answers = c.answers](const QUrl& url) {
                    asked << url;
                    return answers;
                },
                false);
            QStringList said;
            opener.whenFailed([&said](const QString& sentence) { said << sentence; });
            if (c.reveal)
                opener.reveal({c.path});
            else
                opener.open(QUrl::fromLocalFile(c.path));
            // One question per case, also where the answer is no: a failure is reported without a
            // second attempt.
            QVERIFY2(asked.size() == 1, c.name);
            QCOMPARE(said, c.sentence.isEmpty() ? QStringList() : QStringList{c.sentence});
        }
    }

    void recordingOpenerRecords() {
        RecordingOpener opener;
        opener.open(QUrl(u"https://example.org"_s));
        opener.reveal({u"/a"_s, u"/b"_s});
        QCOMPARE(opener.opened, (QList<QUrl>{QUrl(u"https://example.org"_s)}));
        QCOMPARE(opener.revealed.size(), std::size_t{1});
        // One call to reveal() is kept as one list with its files in order, so two files make one
        // entry.
        QCOMPARE(opener.revealed[0], (QStringList{u"/a"_s, u"/b"_s}));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(OpenerTest)
#include "OpenerTest.moc"

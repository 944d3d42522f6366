// The feedback report: its blocks and JSON, the redaction of home-folder
// names, the cap on a crash report's length and reading one from a file.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "app/preferences/FeedbackReport.h"

using namespace Qt::StringLiterals;
using Feedback::Form;

namespace {

const QVariantMap bundleInfo{{u"CFBundleShortVersionString"_s, u"1.2"_s}, {u"CFBundleVersion"_s, u"345"_s}};

// Returns the full path. The file is closed when the local QFile goes out of scope, so its bytes
// are written out before the caller reads them.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

}  // namespace

// The tests follow a report from its parts to the whole: the versions line, the diagnostics line
// that extends it, the text that joins the blocks and the JSON that carries the text along with
// the single fields. The second half covers what happens to a crash report before it gets into a
// form. Redaction and the cap are first tested alone and then through readCrashReport, whose
// results show both.
class FeedbackReportTest : public QObject {
    Q_OBJECT

  private slots:
    // The versions line names Linux once, whatever the distribution calls
    // itself.
    void systemNames_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("named");
        QTest::newRow("Debian") << u"Debian GNU/Linux 12 (bookworm)"_s << u"Debian GNU/Linux 12 (bookworm)"_s;
        QTest::newRow("Fedora") << u"Fedora Linux 40 (Workstation Edition)"_s
                                << u"Fedora Linux 40 (Workstation Edition)"_s;
        // "Linux" is put in front only when the product name lacks it. Without any product name,
        // as in the next row, the kernel version follows it instead.
        QTest::newRow("Ubuntu") << u"Ubuntu 24.04 LTS"_s << u"Linux Ubuntu 24.04 LTS"_s;
        QTest::newRow("no name") << QString() << u"Linux 6.1.0-13-amd64"_s;
    }
    void systemNames() {
        QFETCH(QString, product);
        QFETCH(QString, named);
        QCOMPARE(Feedback::systemName(product, u"6.1.0-13-amd64"_s), named);
        // This line is made from the machine the test runs on, not from the row, so only the
        // single mention of Linux can be checked.
        QCOMPARE(Feedback::versionsLine(bundleInfo).count(u"Linux"_s, Qt::CaseInsensitive), 1);
    }

    void aNewReport() {
        const QString versions = Feedback::versionsLine(bundleInfo);
        QVERIFY(versions.startsWith(u"Orvane 1.2 (345) · "_s));
        const Form form;
        // With no graphics text the diagnostics are just the versions line. The empty message
        // still has its place, so the two blank-line breaks around it meet as four newlines.
        QCOMPARE(Feedback::reportText(form, Feedback::diagnosticsLine(bundleInfo, std::nullopt), std::nullopt),
                 u"[Bug · General]\n\n\n\n"_s + versions);

        const QJsonObject json =
            QJsonDocument::fromJson(Feedback::reportJson(form, versions, u"the report"_s)).object();
        // The seven keys are kind, category, message, email, diagnostics, crashReport and report.
        // A new field has to change this count.
        QCOMPARE(json.keys().size(), 7);
        QCOMPARE(json.value(u"kind"_s).toString(), u"Bug"_s);
        QCOMPARE(json.value(u"category"_s).toString(), u"General"_s);
        // A missing key would also read as an empty string, so the type is checked first: the
        // field is there even when no address was given.
        QVERIFY(json.value(u"email"_s).isString());
        QCOMPARE(json.value(u"email"_s).toString(), QString());
        QCOMPARE(json.value(u"crashReport"_s).toString(), QString());
        QCOMPARE(json.value(u"report"_s).toString(), u"the report"_s);
    }

    void everyBlock() {
        Form form;
        form.kind = Feedback::Kind::request;
        form.area = u"Export"_s;
        // The outer spaces and the line break must reach the report unchanged, as the message is
        // not trimmed.
        form.message = u"  two\nlines "_s;
        form.email = u"me@example.org"_s;
        form.crashReport = Feedback::CrashReport{u"Orvane-USER.crash"_s, u"boom"_s};
        const QString diagnostics = Feedback::diagnosticsLine(bundleInfo, u"Model (Vendor) · GPU"_s);
        QCOMPARE(diagnostics, Feedback::versionsLine(bundleInfo) + u" · Model (Vendor) · GPU"_s);
        const QString report =
            Feedback::reportText(form, diagnostics, Feedback::frameBlock(u"f1.tif"_s, u"{\"a\":1}"_s));
        // The order is fixed: heading, message, reply address, diagnostics, frame, crash report,
        // with a blank line between blocks.
        QCOMPARE(report, u"[Request · Export]\n\n  two\nlines \n\nReply to: me@example.org\n\n"_s + diagnostics +
                             u"\n\nFrame: f1.tif\nSettings: {\"a\":1}\n\nCrash report (Orvane-USER.crash):\nboom"_s);
        QCOMPARE(Feedback::subject(form), u"Orvane request: Export"_s);
        const QJsonObject json = QJsonDocument::fromJson(Feedback::reportJson(form, diagnostics, report)).object();
        // The JSON field holds only the text of the crash report; its file name appears just in
        // the report text.
        QCOMPARE(json.value(u"crashReport"_s).toString(), u"boom"_s);
        QCOMPARE(json.value(u"diagnostics"_s).toString(), diagnostics);
        QCOMPARE(json.value(u"message"_s).toString(), form.message);
    }

    void kindsByName() {
        QCOMPARE(Feedback::kindNamed(u"Question"_s), Feedback::Kind::question);
        // Names match by exact case, and one that doesn't match falls back to a bug.
        QCOMPARE(Feedback::kindNamed(u"question"_s), Feedback::Kind::bug);
        QCOMPARE(Feedback::areas().size(), 8);
    }

    void redaction_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("redacted");
        // An empty home leaves only the general rule: the name after /Users/ or /home/ is
        // replaced.
        QTest::newRow("mac") << u"at /Users/ann/x.txt"_s << QString() << u"at /Users/USER/x.txt"_s;
        // JSON may write a slash as \/, so paths inside quoted settings or reports need the same
        // treatment, and the escapes must survive it.
        QTest::newRow("escaped") << uR"("\/Users\/ann\/x")"_s << QString() << uR"("\/Users\/USER\/x")"_s;
        QTest::newRow("linux") << u"/home/ann/x and /home/bob"_s << QString() << u"/home/USER/x and /home/USER"_s;
        QTest::newRow("escaped linux") << uR"(\/home\/ann\/x)"_s << QString() << uR"(\/home\/USER\/x)"_s;
        // A home outside the usual folders is known only from the second argument. Just its last
        // part is replaced, and a quote ends the path as well as a slash does.
        QTest::newRow("own home") << u"/srv/people/ann/x '/srv/people/ann'"_s << u"/srv/people/ann"_s
                                  << u"/srv/people/USER/x '/srv/people/USER'"_s;
        QTest::newRow("own home escaped") << uR"(\/srv\/people\/ann\/x)"_s << u"/srv/people/ann"_s
                                          << uR"(\/srv\/people\/USER\/x)"_s;
        // The home matches only where a path begins, so the folder named root further down
        // /usr/lib stays.
        QTest::newRow("root") << u"/root/core /usr/lib/root/x"_s << u"/root"_s << u"/USER/core /usr/lib/root/x"_s;
        QTest::newRow("name elsewhere") << u"ann crashed in /tmp/ann"_s << u"/home/ann"_s
                                        << u"ann crashed in /tmp/ann"_s;
        // The match must end at a whole name: "ann" is not replaced inside "anna".
        QTest::newRow("longer name") << u"/srv/people/anna/x"_s << u"/srv/people/ann"_s << u"/srv/people/anna/x"_s;
    }
    void redaction() {
        QFETCH(QString, text);
        QFETCH(QString, home);
        QFETCH(QString, redacted);
        QCOMPARE(Feedback::redacted(text, home), redacted);
    }

    void theCap() {
        const QString exact(200'000, u'a');
        QCOMPARE(Feedback::capped(exact), exact);
        const QString over = exact + u"b"_s;
        // One character too many cuts the text back to 200'000, and the note is added on top of
        // that number.
        QCOMPARE(Feedback::capped(over), exact + u"\n… (cut short)"_s);
        // Characters as the user sees them: an accent joined to its letter
        // counts once.
        QString joined;
        for (int i = 0; i < 200'001; ++i) joined += u"e\u0301"_s;
        const QString cut = Feedback::capped(joined);
        // Each joined letter takes two QChars, so 200'000 of them are 400'000 long. A cap that
        // counted QChars would keep only half as many.
        QCOMPARE(cut.size(), 400'000 + QString(u"\n… (cut short)"_s).size());
    }

    void readingAReport() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"Orvane-ann-1.crash"_s, "at /home/ann/lib.so\nann was here\n");
        const auto read = Feedback::readCrashReport(path, u"ann"_s, u"/home/ann"_s);
        QVERIFY(read);
        // The user's name is replaced in the file name even though it stands there outside a path.
        // In the text below, the bare "ann" stays and only the path changes.
        QCOMPARE(read->name, u"Orvane-USER-1.crash"_s);
        QCOMPARE(read->text, u"at /home/USER/lib.so\nann was here\n"_s);

        // The bytes 0xFF and 0xFE never occur in UTF-8, so the file is refused as a whole and not
        // shown with replacement characters.
        const QString broken = writeFile(dir, u"broken.crash"_s, QByteArray("ok \xff\xfe here", 10));
        const auto refused = Feedback::readCrashReport(broken, u"ann"_s, u"/home/ann"_s);
        QVERIFY(!refused);
        // The reason in the brackets varies, so only the fixed text on both sides of it is
        // compared.
        QVERIFY(refused.error().startsWith(u"That report couldn't be read ("_s));
        QVERIFY(refused.error().endsWith(u"). Choose another, or describe what happened above."_s));

        QVERIFY(!Feedback::readCrashReport(dir.filePath(u"missing.crash"_s), u"ann"_s, QString()));
    }

    void onlyTheFirstFourMegabytesAreRead() {
        QTemporaryDir dir;
        // Text up to the limit, with a character cut there, and bytes that
        // are no UTF-8 after it.
        QByteArray bytes(Feedback::largestCrashFile - 1, 'a');
        // This character takes two bytes and the limit falls between them. The half that is read
        // must be dropped and not make the whole file count as broken.
        bytes += "\xc3\xa9";
        // If the reader went past the limit, these bytes would make it refuse the file, so a
        // successful result proves that it stopped.
        bytes += QByteArray(1000, '\xff');
        const auto read = Feedback::readCrashReport(writeFile(dir, u"big.crash"_s, bytes), QString(), QString());
        QVERIFY(read);
        // The user is told that something is missing by the same note that capped() adds.
        QVERIFY(read->text.endsWith(u"\n… (cut short)"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FeedbackReportTest)
#include "FeedbackReportTest.moc"

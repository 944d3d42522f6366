/*
 * Checks how Trouble and ErrorText turn errors into sentences, flags and advice for the user,
 * first from fixed texts and error codes, then from real failures. The table tests feed texts
 * straight to the functions. The last three tests run the helper from Probe.h in its own process
 * to meet a full disk, a read-only one and a refused folder, and compare what it prints with the
 * same expected sentences. Some of them depend on whether the tests run as root, and skip where
 * the system can't provide the situation.
 */
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/Dialogs.h"
#include "app/services/ErrorText.h"
#include "app/services/Probe.h"
#include "app/services/Trouble.h"
#include "client/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// When the tests run as root, this is the user they act as, give a folder to, or have the helper
// write as.
constexpr uid_t nobody = 65534;

// The expected wording is spelled out here rather than taken from Trouble, so a changed sentence
// makes the tests fail.
const QString troubleDiskFullAdvice =
    u"The disk is full. Free some space on it, or choose a folder on another disk, and try again."_s;
const QString genericAdvice = u"Choose another folder, or make sure the disk has free space, and try again."_s;

// How the engine words an I/O error from the operating system.
QString engineIoText(int error) {
    // For error 28 in an English locale this gives "Io: No space left on device (os error 28)."
    return u"Io: "_s + QString::fromLocal8Bit(std::strerror(error)) + u" (os error "_s + QString::number(error) + u")."_s;
}

// Expected when the folder itself is closed to the user. The name is the folder's last part, not
// its whole path.
QString closedAdvice(const QString& name) {
    return u"You can't write in \u201c"_s + name +
           u"\u201d: it belongs to another user of this computer or is on a read-only disk. Choose another folder, "
           u"such as Pictures or Desktop, and try again."_s;
}

// Expected when the error says that writing was refused but the folder isn't found to be closed.
QString refusedAdvice(const QString& name) {
    return u"Orvane isn't allowed to write in \u201c"_s + name +
           u"\u201d. Choose another folder, or choose this one again to allow it, and try again."_s;
}

// Records alerts and answers each question with nothing, so no window opens and no test waits for
// a user.
class RecordingDialogs final : public Dialogs {
public:
    std::optional<QString> chooseFolder(const FolderPanel&) override { return std::nullopt; }
    std::optional<QString> chooseNewFolder(const NewFolderPanel&) override { return std::nullopt; }
    void alert(const AlertText& text) override { alerts.push_back(text); }
    std::optional<int> ask(const Question&) override { return std::nullopt; }
    QStringList chooseFiles(const FilesPanel&) override { return {}; }
    std::optional<QString> chooseSaveFile(const SavePanel&) override { return std::nullopt; }
    std::optional<QString> prompt(const TextPrompt&) override { return std::nullopt; }
    std::vector<AlertText> alerts;
};

}  // namespace

class TroubleTest : public QObject {
    Q_OBJECT

private slots:
    void errorTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("notAllowed");
        QTest::addColumn<QString>("plain");  // null: the text itself
        const QString full = u"The disk is full."_s, readOnly = u"The disk is read-only."_s,
                      refused = u"No permission to write here."_s;
        QTest::newRow("no space") << u"Io: No space left on device (os error 28)."_s << true << false << full;
        // Words are matched without regard to case.
        QTest::newRow("capitals") << u"THE DISK IS FULL"_s << true << false << full;
        QTest::newRow("out of space") << u"Volume out of space"_s << true << false << full;
        QTest::newRow("not enough space") << u"Not enough space to save"_s << true << false << full;
        // The number alone is enough, without any known words around it.
        QTest::newRow("number 28") << u"write failed (os error 28)"_s << true << false << full;
        QTest::newRow("permission") << u"Io: Permission denied (os error 13)."_s << false << true << refused;
        QTest::newRow("not permitted") << u"Operation not permitted"_s << false << true << refused;
        QTest::newRow("number 1") << u"failed (os error 1)"_s << false << true << refused;
        // The number must also be recognised with a bracket and a full stop after it, as the
        // engine writes it.
        QTest::newRow("number 1, full stop") << u"failed (os error 1)."_s << false << true << refused;
        QTest::newRow("read-only") << u"Read-only file system"_s << false << true << readOnly;
        QTest::newRow("number 30") << u"failed (os error 30)"_s << false << true << readOnly;
        // Two phrases match here, but both lead to the same flag; the order shows only in the
        // sentence chosen.
        QTest::newRow("read-only wins over permission") << u"Permission denied: read-only volume"_s << false << true
                                                        << readOnly;
        // Both flags are true here. They are answered apart from each other, and only
        // plainWriteError has to choose, with the full disk first.
        QTest::newRow("full wins over read-only") << u"read-only: no space left"_s << true << true << full;
        // Error numbers are whole numbers: 130 to 133, 10, 12, 300 and 280
        // are other errors.
        QTest::newRow("number 130") << u"Io: Owner died (os error 130)."_s << false << false << QString();
        QTest::newRow("number 131") << u"Io: State not recoverable (os error 131)."_s << false << false << QString();
        QTest::newRow("number 132") << u"failed (os error 132)"_s << false << false << QString();
        QTest::newRow("number 133") << u"failed (os error 133)"_s << false << false << QString();
        QTest::newRow("number 10") << u"Io: No child processes (os error 10)."_s << false << false << QString();
        QTest::newRow("number 12") << u"Io: Cannot allocate memory (os error 12)."_s << false << false << QString();
        QTest::newRow("number 300") << u"failed (os error 300)"_s << false << false << QString();
        QTest::newRow("number 280") << u"failed (os error 280)"_s << false << false << QString();
        // 5 is no number the table knows, so the search has to go on to the next "os error" and
        // find 13.
        QTest::newRow("second number counts") << u"os error 5; then os error 13"_s << false << true << refused;
        QTest::newRow("unknown") << u"Something else went wrong."_s << false << false << QString();
    }
    void errorTexts() {
        QFETCH(QString, text);
        QFETCH(bool, diskFull);
        QFETCH(bool, notAllowed);
        QFETCH(QString, plain);
        QCOMPARE(Trouble::diskFull(text), diskFull);
        QCOMPARE(Trouble::notAllowed(text), notAllowed);
        // A null plain column means that the text comes back unchanged.
        QCOMPARE(Trouble::plainWriteError(text), plain.isNull() ? text : plain);
    }

    void diskFullErrorsByNumber() {
        QVERIFY(Trouble::diskFull(std::error_code(ENOSPC, std::system_category())));
        // The same condition in the generic category; the line above has it in the system
        // category. Both must count, since callers may hold either.
        QVERIFY(Trouble::diskFull(std::make_error_code(std::errc::no_space_on_device)));
        QVERIFY(!Trouble::diskFull(std::error_code(EACCES, std::system_category())));
        QVERIFY(!Trouble::diskFull(std::error_code(EOWNERDEAD, std::system_category())));
    }

    // A held catalogue is told by the error's kind, not by its words.
    void aHeldCatalogueIsToldByItsKind() {
        using CorvelCore::CorvelError;
        // The message doesn't mention another program, yet the kind decides. The next two checks
        // turn this round: the telling words, but another kind or another type of exception.
        QVERIFY(Trouble::catalogHeld(CorvelError(CorvelError::Kind::CatalogBusy, "catalog: database is locked")));
        QVERIFY(!Trouble::catalogHeld(
            CorvelError(CorvelError::Kind::Catalog, "catalog: another program is using the catalog")));
        QVERIFY(!Trouble::catalogHeld(std::runtime_error("another program is using the catalog")));
    }

    void writeAdviceWithoutAFolderQuestion_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("advice");
        QTest::newRow("full") << QStringList{u"x: No space left on device (os error 28)"_s} << troubleDiskFullAdvice;
        // The list is searched for a full disk first: the permission error comes earlier in it but
        // doesn't decide.
        QTest::newRow("full anywhere in the list")
            << QStringList{u"Io: Permission denied (os error 13)."_s, u"disk is full"_s} << troubleDiskFullAdvice;
        QTest::newRow("empty list") << QStringList{} << genericAdvice;
        // "os error 130" begins with 13 but isn't a permission error, so the general advice stays.
        QTest::newRow("unknown texts") << QStringList{u"odd"_s, u"os error 130"_s} << genericAdvice;
    }
    void writeAdviceWithoutAFolderQuestion() {
        QFETCH(QStringList, texts);
        QFETCH(QString, advice);
        // The temporary folder exists and can be written to, so the advice comes from the texts
        // and not from the folder.
        QCOMPARE(Trouble::writeAdvice(texts, QDir::tempPath()), advice);
    }

    void aFolderThatCannotBeLookedAtIsNotClosed() {
        QVERIFY(!Trouble::folderClosed(QDir::tempPath()));
        QVERIFY(!Trouble::folderClosed(u"/nonexistent/orvane/folder"_s));
        // The folder doesn't exist and so isn't called closed, which leaves the advice to the
        // error's text. The slash at the end must not make the name empty: it is still "Scans".
        QCOMPARE(Trouble::writeAdvice({u"Io: Permission denied (os error 13)."_s}, u"/nonexistent/orvane/Scans/"_s),
                 refusedAdvice(u"Scans"_s));
    }

    // Whose a folder is counts for the account the process acts as: a
    // folder of root's, closed to others, is closed once the process acts
    // as another user, even while it was started by root.
    void aFolderIsJudgedForTheEffectiveUser() {
        // Without root the process can't change its user, so it needs a folder that is already
        // someone else's. /usr serves if it has another owner and neither its group nor others may
        // write; if not, the test is skipped.
        if (::geteuid() != 0) {
            struct stat info {};
            if (::stat("/usr", &info) != 0 || info.st_uid == ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)))
                QSKIP("/usr is not a folder of another user closed to others here");
            QVERIFY(Trouble::folderClosed(u"/usr"_s));
            return;
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // QTemporaryDir makes the folder for its owner alone. With 0755 other users can look into
        // it but still not write.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(!Trouble::folderClosed(dir.path()));
        // Only the effective user changes. The real one stays root, which is what lets seteuid(0)
        // below bring the rights back.
        QVERIFY(::seteuid(nobody) == 0);
        // Both answers are kept in variables and checked after the return to root: a failing
        // QVERIFY here would leave the function and have the later tests run as another user.
        const bool closed = Trouble::folderClosed(dir.path());
        // The other side of the check: a folder open to all users must not be called closed just
        // because the user has changed.
        const bool tempOpen = !Trouble::folderClosed(QDir::tempPath());
        QVERIFY(::seteuid(0) == 0);
        QVERIFY(closed);
        QVERIFY(tempOpen);
    }

    void theAlertCarriesTheErrorAndItsAdvice() {
        RecordingDialogs dialogs;
        Trouble::alertWriteFailed(dialogs, u"The export failed"_s, u"No space left on device"_s, QDir::tempPath());
        QCOMPARE(dialogs.alerts.size(), std::size_t{1});
        QCOMPARE(dialogs.alerts[0].message, u"The export failed"_s);
        // The error comes first, as it was given, then a space and the advice chosen from it.
        QCOMPARE(dialogs.alerts[0].informative, u"No space left on device "_s + troubleDiskFullAdvice);
    }

    void unreadableScans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unsupported");
        QTest::addColumn<QString>("advice");  // a word of the advice; null: none
        // The decoder's own sentences, then other texts.
        QTest::newRow("not raw") << u"This isn't a camera RAW file Orvane can read."_s << true << u"newer"_s;
        QTest::newRow("format") << u"This image file uses a format or compression Orvane can't read."_s << true
                                << u"newer"_s;
        // The sentence says "aren't supported", yet it must not count as unsupported: this case
        // has advice of its own.
        QTest::newRow("dng") << u"This kind of DNG can't be opened yet. Merged DNGs (HDR, panorama) aren't supported."_s
                             << false << u"original RAW"_s;
        QTest::newRow("missing") << u"The file is missing or can't be read."_s << false << u"connect it"_s;
        QTest::newRow("too large") << u"This file is too large to open."_s << false << u"free memory"_s;
        QTest::newRow("empty") << u"The file is empty (0 bytes)."_s << false << u"didn't finish"_s;
        // The words "0 bytes" are enough for the advice on an incomplete file, whatever stands
        // around them.
        QTest::newRow("0 bytes") << u"read 0 bytes"_s << false << u"didn't finish"_s;
        QTest::newRow("damaged") << u"The file is incomplete or damaged."_s << false << u"didn't finish"_s;
        // Only the beginning of the decoder's sentence, in capitals: matching ignores case and
        // doesn't need the rest.
        QTest::newRow("capitals") << u"THIS ISN'T A CAMERA RAW FILE"_s << true << u"newer"_s;
        // No advice fits, so the answer is empty rather than a general sentence.
        QTest::newRow("unknown") << u"The file couldn't be read (no image produced)."_s << false << QString();
    }
    void unreadableScans() {
        QFETCH(QString, text);
        QFETCH(bool, unsupported);
        QFETCH(QString, advice);
        QCOMPARE(Trouble::unsupported(text), unsupported);
        const std::optional<QString> given = Trouble::unreadableAdvice(text);
        // Advice must be there exactly when the row names a word for it, so an unexpected one
        // fails as well.
        QCOMPARE(given.has_value(), !advice.isNull());
        if (given)
            QVERIFY2(given->contains(advice), qPrintable(*given));
    }

    void engineErrorSentences_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentence");
        // The prefix goes, the first letter becomes a capital and a full stop is added.
        QTest::newRow("leading catalog") << u"catalog: disk I/O error"_s << u"Disk I/O error."_s;
        // "catalog: " is taken out wherever it stands: "the catalog: table is locked" becomes "the
        // table is locked" before the capital and the full stop.
        QTest::newRow("every catalog") << u"catalog: the catalog: table is locked"_s << u"The table is locked."_s;
        QTest::newRow("full stop kept") << u"already done."_s << u"Already done."_s;
        QTest::newRow("exclamation kept") << u"stop!"_s << u"Stop!"_s;
        QTest::newRow("question kept") << u"why?"_s << u"Why?"_s;
        // The capital is made by Unicode rules, so a letter outside ASCII changes too.
        QTest::newRow("not ascii") << u"\u00e4rger"_s << u"\u00c4rger."_s;
        // An empty message has no first letter to change; it still gets its full stop.
        QTest::newRow("empty") << QString() << u"."_s;
    }
    void engineErrorSentences() {
        QFETCH(QString, message);
        QFETCH(QString, sentence);
        QCOMPARE(ErrorText::plain(message), sentence);
    }

    // Real failures, made here: the table must know the texts the system
    // actually gives.
    void aFullFileSystem() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const ProbeRun run = runProbe({u"full"_s, dir.path()});
        QVERIFY2(run.ok, qPrintable(run.errors));
        const int error = run.values.value(u"errno"_s).toInt();
        QCOMPARE(error, ENOSPC);
        QVERIFY(Trouble::diskFull(std::error_code(error, std::system_category())));
        // The same failure in two wordings: the text the helper got from the system and the one
        // the engine makes from the number.
        for (const QString& text : {run.values.value(u"text"_s), engineIoText(error)}) {
            QVERIFY2(Trouble::diskFull(text), qPrintable(text));
            QCOMPARE(Trouble::plainWriteError(text), u"The disk is full."_s);
            QCOMPARE(Trouble::writeAdvice({text}, dir.path()), troubleDiskFullAdvice);
        }
        QCOMPARE(run.values.value(u"advice"_s), troubleDiskFullAdvice);
    }

    void aReadOnlyFileSystem() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const ProbeRun run = runProbe({u"readonly"_s, dir.path()});
        QVERIFY2(run.ok, qPrintable(run.errors));
        // Mounting needs rights that some computers don't give, so the helper says why it couldn't
        // and the test is skipped, not failed.
        if (run.values.contains(u"unavailable"_s))
            QSKIP(qPrintable(u"no read-only file system can be mounted here: "_s + run.values.value(u"unavailable"_s)));
        const int error = run.values.value(u"errno"_s).toInt();
        QCOMPARE(error, EROFS);
        for (const QString& text : {run.values.value(u"text"_s), engineIoText(error)}) {
            QVERIFY2(Trouble::notAllowed(text) && !Trouble::diskFull(text), qPrintable(text));
            QCOMPARE(Trouble::plainWriteError(text), u"The disk is read-only."_s);
        }
        // A read-only disk makes the folder count as closed, so the advice is to choose another
        // one and not to allow this one again.
        QCOMPARE(run.values.value(u"closed"_s), u"1"_s);
        QCOMPARE(run.values.value(u"advice"_s), closedAdvice(QDir(dir.path()).dirName()));
    }

    // Writing refused in a folder of another user, closed to others, and in
    // a folder of one's own whose write permission is off. Root is refused
    // nothing, so as root the writes are made as "nobody".
    void writingRefused_data() {
        QTest::addColumn<bool>("own");
        QTest::newRow("another user's folder") << false;
        QTest::newRow("own folder") << true;
    }
    void writingRefused() {
        QFETCH(bool, own);
        // Decides how the folder is prepared and which user the helper writes as.
        const bool root = ::geteuid() == 0;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder;
        if (root) {
            // The other user has to pass through this folder to reach the one inside it, and
            // QTemporaryDir lets in its owner alone.
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
            folder = dir.filePath(own ? u"mine"_s : u"theirs"_s);
            QVERIFY(QDir().mkdir(folder));
            const QByteArray path = QFile::encodeName(folder);
            // 0555 takes the write permission even from the owner, for the "own" row. 0755 leaves
            // it to root alone, since the folder then stays root's.
            QVERIFY(::chmod(path.constData(), own ? 0555 : 0755) == 0);
            if (own)
                QVERIFY(::chown(path.constData(), nobody, nobody) == 0);
        } else if (own) {
            folder = dir.filePath(u"mine"_s);
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        } else {
            folder = u"/"_s;  // the system's, closed to users
        }
        // Without root the helper is given the user who runs the tests.
        const uid_t user = root ? nobody : ::getuid();
        const ProbeRun run = runProbe({u"as"_s, QString::number(user), folder});
        QVERIFY2(run.ok, qPrintable(run.errors));
        if (run.values.contains(u"unavailable"_s))
            QSKIP(qPrintable(u"cannot write as another user here: "_s + run.values.value(u"unavailable"_s)));
        const int error = run.values.value(u"errno"_s).toInt();
        QCOMPARE(error, EACCES);
        for (const QString& text : {run.values.value(u"text"_s), engineIoText(error)}) {
            QVERIFY2(Trouble::notAllowed(text) && !Trouble::diskFull(text), qPrintable(text));
            QCOMPARE(Trouble::plainWriteError(text), u"No permission to write here."_s);
        }
        // QDir gives an empty name for "/", so there the path itself is the name.
        const QString name = folder == u"/" ? folder : QDir(folder).dirName();
        // A folder of one's own isn't closed even with its write permission off, because its owner
        // can allow writing again. That's why the advice differs too, although the error is the
        // same EACCES.
        QCOMPARE(run.values.value(u"closed"_s), own ? u"0"_s : u"1"_s);
        QCOMPARE(run.values.value(u"advice"_s), own ? refusedAdvice(name) : closedAdvice(name));
        // The condition leaves out the one case where the folder is "/", whose mode isn't the
        // test's to change.
        if (root || own)
            ::chmod(QFile::encodeName(folder).constData(), 0755);  // so the folder can be removed
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(TroubleTest)
#include "TroubleTest.moc"

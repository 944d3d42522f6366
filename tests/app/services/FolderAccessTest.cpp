#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/services/Dialogs.h"
#include "app/services/FolderAccess.h"
#include "app/services/Preferences.h"
#include "app/services/Probe.h"

using namespace Qt::StringLiterals;

namespace {

// A defaults suite of the test's own.
struct Suite {
    // The order matters: the store's path comes from `dir`, and members are destroyed in reverse,
    // so the settings are written out before their folder is removed.
    QTemporaryDir dir;
    QSettings store{dir.filePath(u"suite.conf"_s), QSettings::IniFormat};
};

// Records the folder panels it is asked to show and gives the same `answer` to both kinds. Left
// unset, `answer` means that the user cancelled; the other dialogs always act as cancelled.
class AccessDialogs final : public Dialogs {
public:
    std::optional<QString> answer;
    std::vector<FolderPanel> folderPanels;
    std::vector<NewFolderPanel> newFolderPanels;

    std::optional<QString> chooseFolder(const FolderPanel& panel) override {
        folderPanels.push_back(panel);
        return answer;
    }
    std::optional<QString> chooseNewFolder(const NewFolderPanel& panel) override {
        newFolderPanels.push_back(panel);
        return answer;
    }
    void alert(const AlertText&) override {}
    std::optional<int> ask(const Question&) override { return std::nullopt; }
    QStringList chooseFiles(const FilesPanel&) override { return {}; }
    std::optional<QString> chooseSaveFile(const SavePanel&) override { return std::nullopt; }
    std::optional<QString> prompt(const TextPrompt&) override { return std::nullopt; }
};

// Writes down which of the two calls came and with which folder, in order, so one list shows both.
class AccessOpener final : public RollOpener {
public:
    QStringList calls;
    void newRoll(const QString& folder) override { calls << u"new "_s + folder; }
    void openFolder(const QString& folder) override { calls << u"open "_s + folder; }
};

// The user's real home as a test run gives it: the stand-in of the test's
// own home (developer mode), else the user database's.
QString home() {
    // An empty variable counts as unset, as the environment call gives an empty string for both.
    if (const QString standIn = qEnvironmentVariable("CORVEL_REAL_HOME"); !standIn.isEmpty())
        return standIn;
    // The user database is asked rather than HOME, which a test run may have changed. `getpwuid`
    // can return null, and then Qt's home folder is used.
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_dir) : QDir::homePath();
}

// What a file dialog showed, and how it was answered.
struct DialogSeen {
    QString title;
    QString nameLabel;
    QString button;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

// Answers the next modal file dialog once its event loop runs: selects
// `file` and accepts, as the Create or Open button does, or cancels when
// `file` is empty. Nothing here can return early and leave it open.
void answerNextDialog(const QString& file, DialogSeen& seen);
void answerNextDialog(const QString& file, DialogSeen& seen) {
    // `file` is copied into the lambda but `seen` is held by reference, so the caller's `seen`
    // must live until the dialog has been answered. The tests keep it as a local across the
    // blocking call.
    QTimer::singleShot(0, qApp, [file, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNextDialog(file, seen);  // not shown yet: look again on the next turn
            return;
        }
        // Read before the dialog is answered, while it is still open. The values follow the order
        // of the fields in `DialogSeen`.
        seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::FileName),
                dialog->labelText(QFileDialog::Accept), dialog->fileMode()};
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        // `accept` is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class. It is virtual, so QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

}  // namespace

class FolderAccessTest : public QObject {
    Q_OBJECT

private slots:
    void aBookmarkHoldsTheCleanedAbsolutePath() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"Roll 1"_s));
        // The path is written with "/./" and a trailing slash on purpose; the bookmark must hold
        // the plain ".../Roll 1".
        const auto bookmark = FolderBookmark::of(dir.path() + u"/./Roll 1/"_s);
        QVERIFY(bookmark);
        QCOMPARE(bookmark->path(), dir.path() + u"/Roll 1"_s);
        const auto read = FolderBookmark::fromData(bookmark->data());
        QVERIFY(read);
        QCOMPARE(read->path(), bookmark->path());
        QCOMPARE(read->resolve()->folder, bookmark->path());
        QVERIFY(!read->resolve()->stale);

        // A folder that does not exist and an empty path both give no bookmark, so callers have to
        // check before using the result.
        QCOMPARE(FolderBookmark::of(dir.path() + u"/missing"_s), std::nullopt);
        QCOMPARE(FolderBookmark::of(QString()), std::nullopt);
    }

    void storedDataThatIsNoBookmarkIsRefused_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("/tmp");
        QTest::newRow("array") << QByteArray("[\"/tmp\"]");
        QTest::newRow("relative path") << QByteArray("{\"path\":\"tmp\",\"version\":1}");
        QTest::newRow("path not a string") << QByteArray("{\"path\":7,\"version\":1}");
        QTest::newRow("other version") << QByteArray("{\"path\":\"/tmp\",\"version\":2}");
        QTest::newRow("no version") << QByteArray("{\"path\":\"/tmp\"}");
        QTest::newRow("nul in path") << QByteArray("{\"path\":\"/tmp\\u0000/x\",\"version\":1}");
    }
    void storedDataThatIsNoBookmarkIsRefused() {
        QFETCH(QByteArray, data);
        QCOMPARE(FolderBookmark::fromData(data), std::nullopt);
    }

    void aNameNeverRememberedIsAbsentAndStartsNothing() {
        Suite suite;
        // The list of started folders is shared by the whole process and other tests add to it, so
        // it is compared with its earlier state and not with an empty list.
        const QStringList before = FolderAccess::startedFolders();
        QCOMPARE(FolderAccess::folder(u"libraryFolder", suite.store), std::nullopt);
        QCOMPARE(FolderAccess::startedFolders(), before);
    }

    // An unplugged drive: the folder is absent while it is gone, and back
    // when it returns, because its bookmark was kept.
    void aFolderThatGoesAwayIsKept() {
        Suite suite;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(u"Scans"_s);
        QVERIFY(QDir().mkdir(folder));
        FolderAccess::remember(folder, u"watchFolder", suite.store);
        // The bookmark is kept under "bookmark." followed by the name. The raw value is saved here
        // to show later that nothing rewrote it.
        const QVariant stored = suite.store.value(u"bookmark.watchFolder"_s);
        QVERIFY(stored.isValid());
        QCOMPARE(FolderAccess::folder(u"watchFolder", suite.store), folder);
        // Asking for a remembered folder also starts it.
        QVERIFY(FolderAccess::startedFolders().contains(folder));

        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(FolderAccess::folder(u"watchFolder", suite.store), std::nullopt);
        QCOMPARE(suite.store.value(u"bookmark.watchFolder"_s), stored);

        // A folder that is not there cannot be remembered: the old one stays.
        FolderAccess::remember(dir.filePath(u"Elsewhere"_s), u"watchFolder", suite.store);
        QCOMPARE(suite.store.value(u"bookmark.watchFolder"_s), stored);

        // The bookmark holds a path, so a new folder made at the same path is found again without
        // another `remember`.
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(FolderAccess::folder(u"watchFolder", suite.store), folder);
    }

    void aStaleBookmarkIsReplaced() {
        Suite suite;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Written by hand with "/./" at the end: it is still a valid bookmark, but its path is not
        // the cleaned one, and that makes it stale. Asking for the folder gives the clean path and
        // also replaces the stored data.
        const QByteArray old = "{\"path\":\"" + dir.path().toUtf8() + "/./\",\"version\":1}";
        suite.store.setValue(u"bookmark.libraryFolder"_s, old);
        QCOMPARE(FolderAccess::folder(u"libraryFolder", suite.store), dir.path());
        QCOMPARE(suite.store.value(u"bookmark.libraryFolder"_s).toByteArray(), FolderBookmark::of(dir.path())->data());
    }

    void aFolderIsStartedOnceHoweverItIsWritten() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Four spellings of one folder follow, and the count may grow by one only. The last goes
        // through "sub", which does not exist, so the path has to be cleaned as text and not
        // looked up on disk.
        const qsizetype before = FolderAccess::startedFolders().size();
        FolderAccess::start(dir.path());
        FolderAccess::start(dir.path() + u"/"_s);
        FolderAccess::start(dir.path() + u"/./"_s);
        FolderAccess::start(dir.path() + u"//sub/.."_s);
        QCOMPARE(FolderAccess::startedFolders().size(), before + 1);
        QVERIFY(FolderAccess::startedFolders().contains(dir.path()));
    }

    // Granted in one launch, found in the next.
    void aGrantedFolderResolvesAfterARestart() {
        QTemporaryDir config, dir;
        QVERIFY(config.isValid() && dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both probe runs get this environment, so the second reads the store the first one wrote,
        // and the user's own settings are left alone.
        env.insert(u"XDG_CONFIG_HOME"_s, config.path());
        env.remove(u"CORVEL_DEV"_s);
        const QString folder = dir.filePath(u"Library"_s);
        QVERIFY(QDir().mkdir(folder));

        const ProbeRun first = runProbe({u"remember"_s, u"libraryFolder"_s, folder}, env);
        QVERIFY2(first.ok, qPrintable(first.errors));
        // Confirms that the store really lies in the temporary config folder before the rest of
        // the test relies on it.
        QVERIFY(first.values.value(u"store"_s).startsWith(config.path()));
        const ProbeRun second = runProbe({u"folder"_s, u"libraryFolder"_s}, env);
        QVERIFY2(second.ok, qPrintable(second.errors));
        QCOMPARE(second.values.value(u"folder"_s), folder);

        QVERIFY(QDir(folder).removeRecursively());
        // The probe prints a marker for a folder that is gone. The bookmark outlives that run, so
        // the next one finds the folder once it has been made again.
        QCOMPARE(runProbe({u"folder"_s, u"libraryFolder"_s}, env).values.value(u"folder"_s), u"(absent)"_s);
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(runProbe({u"folder"_s, u"libraryFolder"_s}, env).values.value(u"folder"_s), folder);
    }

    void theLibraryFolder() {
        Suite suite;
        QCOMPARE(Preferences::defaultLibrary(), QDir::cleanPath(home() + u"/Pictures/Orvane"_s));
        QCOMPARE(Preferences::libraryFolder(suite.store), Preferences::defaultLibrary());

        // A stored path is returned as it stands; the folder does not have to exist. Only an empty
        // store leads to the default.
        suite.store.setValue(u"libraryFolder"_s, u"/media/film/Library"_s);
        QCOMPARE(Preferences::libraryFolder(suite.store), u"/media/film/Library"_s);

        // A remembered folder wins, and the stored path follows it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FolderAccess::remember(dir.path(), u"libraryFolder", suite.store);
        QCOMPARE(Preferences::libraryFolder(suite.store), dir.path());
        // The stored path has been updated from /media/film/Library to the remembered folder. The
        // last check needs this: with the folder gone, that path is what remains to be returned.
        QCOMPARE(suite.store.value(u"libraryFolder"_s).toString(), dir.path());

        // While it is gone, the stored path stands in.
        const QString gone = dir.path();
        QVERIFY(dir.remove());
        QCOMPARE(Preferences::libraryFolder(suite.store), gone);
    }

    void thePanelsOpenInTheLibraryFolder() {
        Suite suite;
        suite.store.setValue(u"libraryFolder"_s, u"/media/film/Library"_s);
        AccessDialogs dialogs;
        AccessOpener opener;

        // `answer` is still unset, so both panels are cancelled. They are recorded all the same,
        // which lets the checks below read what they would have shown.
        RollPicker::newRoll(opener, dialogs, suite.store);
        RollPicker::open(opener, dialogs, suite.store);
        QVERIFY(opener.calls.isEmpty());  // both cancelled

        QCOMPARE(dialogs.newFolderPanels.size(), std::size_t{1});
        // A reference into the vector: the second `newRoll` further down adds an element and may
        // move the storage, so `create` must not be used after that call.
        const NewFolderPanel& create = dialogs.newFolderPanels[0];
        QCOMPARE(create.title, u"New Roll"_s);
        QCOMPARE(create.nameLabel, u"Roll name:"_s);
        QCOMPARE(create.proposedName, u"New Roll"_s);
        QCOMPARE(create.button, u"Create"_s);
        QCOMPARE(create.directory, u"/media/film/Library"_s);
        QCOMPARE(dialogs.folderPanels.size(), std::size_t{1});
        QCOMPARE(dialogs.folderPanels[0].message, u"Choose a folder of scans (one roll)"_s);
        QCOMPARE(dialogs.folderPanels[0].directory, u"/media/film/Library"_s);

        dialogs.answer = u"/media/film/Library/Roll 12"_s;
        RollPicker::newRoll(opener, dialogs, suite.store);
        RollPicker::open(opener, dialogs, suite.store);
        // The two calls get the same path and differ only in what they ask of the opener: one
        // makes a roll, the other opens it.
        QCOMPARE(opener.calls,
                 (QStringList{u"new /media/film/Library/Roll 12"_s, u"open /media/film/Library/Roll 12"_s}));
    }

    // The real dialogs, answered as a user would.
    void theNewRollDialogNamesAFolderThatIsNotThereYet() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QtDialogs dialogs;
        DialogSeen seen;
        // Set up before the panel opens, since `chooseNewFolder` blocks until it is answered.
        answerNextDialog(u"Roll 7"_s, seen);
        const auto chosen =
            dialogs.chooseNewFolder({u"New Roll"_s, u"Roll name:"_s, u"New Roll"_s, u"Create"_s, dir.path()});
        QCOMPARE(chosen, std::optional<QString>(dir.filePath(u"Roll 7"_s)));
        // The dialog only names the folder; making it is left to the caller. The typed "Roll 7"
        // was joined to the panel's own folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"Roll 7"_s)));
        QCOMPARE(seen.title, u"New Roll"_s);
        QCOMPARE(seen.nameLabel, u"Roll name:"_s);
        QCOMPARE(seen.button, u"Create"_s);
    }

    void theFolderDialogChoosesAFolderOrNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"Roll 3"_s));
        const FolderPanel panel{u"Choose a folder of scans (one roll)"_s, dir.path(), {}};
        QtDialogs dialogs;
        DialogSeen seen;
        answerNextDialog(dir.filePath(u"Roll 3"_s), seen);
        QCOMPARE(dialogs.chooseFolder(panel), std::optional<QString>(dir.filePath(u"Roll 3"_s)));
        QCOMPARE(seen.mode, QFileDialog::Directory);
        QCOMPARE(seen.title, panel.message);

        // An empty file name makes the helper cancel, and a cancelled panel gives an empty
        // optional rather than the folder it was showing.
        answerNextDialog(QString(), seen);
        QCOMPARE(dialogs.chooseFolder(panel), std::nullopt);
    }
};

#include "support/TestMain.h"
TEST_MAIN(FolderAccessTest)
#include "FolderAccessTest.moc"

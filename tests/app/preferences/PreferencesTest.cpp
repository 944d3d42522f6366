// The preference helpers over a temporary defaults suite: the workflow and
// its start mode, the mode the window opens in, storing the mode, the default
// library from the user database and the library folder's remembered place.
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/FolderAccess.h"
#include "app/services/Preferences.h"

using namespace Qt::StringLiterals;
using Preferences::Workflow;

namespace {

// A defaults suite of the test's own.
struct Suite {
    // Order matters here: the store's path comes from `dir`, so the folder has to exist first.
    // Members are destroyed in reverse, which lets QSettings write its pending keys before the
    // folder is deleted.
    QTemporaryDir dir;
    QSettings store{dir.filePath(u"suite.conf"_s), QSettings::IniFormat};
};

// Works out the expected home on its own, through getpwuid and not through HOME. Without an entry
// for the user it falls back to QDir::homePath(), which does follow HOME, so call it only while
// HOME has its real value.
QString preferencesDatabaseHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? QFile::decodeName(entry->pw_dir) : QDir::homePath();
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in `_data` supplies the rows for its
// namesake. Tests that store keys build a Suite of their own, so no key carries over to the next
// test or row.
class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void theWorkflows() {
        // Compared before the loop because the lists below hold three entries each, and a failing
        // QCOMPARE leaves the function before `at(i)` could run past their end.
        QCOMPARE(Preferences::allWorkflows.size(), std::size_t{3});
        const QStringList keys{u"camera"_s, u"flatbed"_s, u"lab"_s};
        const QStringList titles{u"Camera Scans"_s, u"Flatbed Scans"_s, u"Lab Positives"_s};
        // The three lists run parallel to allWorkflows: index 1 is "flatbed", "Flatbed Scans" and
        // Library. Reordering the workflows or adding one means changing all of them.
        const QList<AppMode> modes{AppMode::Capture, AppMode::Library, AppMode::Library};
        for (std::size_t i = 0; i < Preferences::allWorkflows.size(); ++i) {
            const Workflow workflow = Preferences::allWorkflows.at(i);
            QCOMPARE(Preferences::workflowKey(workflow), keys.at(qsizetype(i)));
            QCOMPARE(Preferences::workflowTitle(workflow), titles.at(qsizetype(i)));
            QCOMPARE(Preferences::startMode(workflow), modes.at(qsizetype(i)));
            QCOMPARE(Preferences::workflowNamed(keys.at(qsizetype(i))), std::optional(workflow));
        }
        // The key has to match exactly: another case, a leading space or an empty string gives
        // nullopt and not a near match.
        for (const QString& other : {u"Lab"_s, u"CAMERA"_s, u""_s, u" lab"_s})
            QCOMPARE(Preferences::workflowNamed(other), std::nullopt);
    }

    void theOpeningMode_data() {
        QTest::addColumn<QVariant>("workflow");
        QTest::addColumn<QVariant>("lastMode");
        QTest::addColumn<Workflow>("readWorkflow");
        QTest::addColumn<AppMode>("mode");
        // An invalid QVariant stands for a key that is not stored; theOpeningMode() skips setValue
        // for it.
        const QVariant none;
        QTest::newRow("nothing stored") << none << none << Workflow::camera << AppMode::Capture;
        // The wrong case names no workflow, so it reads as camera, and the mode follows from that:
        // camera starts in Capture.
        QTest::newRow("\"Lab\" reads as camera") << QVariant(u"Lab"_s) << none << Workflow::camera << AppMode::Capture;
        QTest::newRow("lab") << QVariant(u"lab"_s) << none << Workflow::lab << AppMode::Library;
        QTest::newRow("flatbed") << QVariant(u"flatbed"_s) << none << Workflow::flatbed << AppMode::Library;
        // A stored Print gives way to the start mode of the workflow, so the same value opens
        // Library for flatbed and lab but Capture for camera.
        QTest::newRow("Print, flatbed") << QVariant(u"flatbed"_s) << QVariant(u"Print"_s) << Workflow::flatbed
                                        << AppMode::Library;
        QTest::newRow("Print, lab") << QVariant(u"lab"_s) << QVariant(u"Print"_s) << Workflow::lab << AppMode::Library;
        QTest::newRow("Print, camera") << QVariant(u"camera"_s) << QVariant(u"Print"_s) << Workflow::camera
                                       << AppMode::Capture;
        QTest::newRow("Print, no workflow") << none << QVariant(u"Print"_s) << Workflow::camera << AppMode::Capture;
        // Any other valid mode wins over the workflow: lab alone would start in Library, yet the
        // stored Edit is what opens.
        QTest::newRow("Edit, lab") << QVariant(u"lab"_s) << QVariant(u"Edit"_s) << Workflow::lab << AppMode::Edit;
        QTest::newRow("Edit, camera") << QVariant(u"camera"_s) << QVariant(u"Edit"_s) << Workflow::camera
                                      << AppMode::Edit;
        // Mode names are case-sensitive too. "edit" counts as no mode at all, and flatbed falls
        // back to Library.
        QTest::newRow("edit, flatbed") << QVariant(u"flatbed"_s) << QVariant(u"edit"_s) << Workflow::flatbed
                                       << AppMode::Library;
        QTest::newRow("edit, no workflow") << none << QVariant(u"edit"_s) << Workflow::camera << AppMode::Capture;
        QTest::newRow("Library, camera") << QVariant(u"camera"_s) << QVariant(u"Library"_s) << Workflow::camera
                                         << AppMode::Library;
        QTest::newRow("Capture, lab") << QVariant(u"lab"_s) << QVariant(u"Capture"_s) << Workflow::lab
                                      << AppMode::Capture;
        // A value of another type must not be taken as an index into the modes; it names none, so
        // the start mode applies.
        QTest::newRow("a number, flatbed") << QVariant(u"flatbed"_s) << QVariant(2) << Workflow::flatbed
                                           << AppMode::Library;
    }
    void theOpeningMode() {
        QFETCH(QVariant, workflow);
        QFETCH(QVariant, lastMode);
        Suite suite;
        if (workflow.isValid())
            suite.store.setValue(u"workflow"_s, workflow);
        if (lastMode.isValid())
            suite.store.setValue(u"lastMode"_s, lastMode);
        // QTEST compares with the column of the current row that its second argument names.
        QTEST(Preferences::workflow(suite.store), "readWorkflow");
        QTEST(Preferences::lastMode(suite.store), "mode");

        // The same after the suite was written and read back.
        suite.store.sync();
        // Const on purpose: reading the workflow and the mode has to work without writing to the
        // store.
        const QSettings reread(suite.store.fileName(), QSettings::IniFormat);
        QTEST(Preferences::workflow(reread), "readWorkflow");
        QTEST(Preferences::lastMode(reread), "mode");
    }

    void printIsStoredButNeverReopened() {
        Suite suite;
        suite.store.setValue(u"workflow"_s, u"lab"_s);
        // Storing does not filter Print; the replacement happens on reading. That is why the key
        // holds "Print" while lastMode() answers Library for lab.
        Preferences::setLastMode(AppMode::Print, suite.store);
        QCOMPARE(suite.store.value(u"lastMode"_s).toString(), u"Print"_s);
        QCOMPARE(Preferences::lastMode(suite.store), AppMode::Library);
        // Without a workflow the same stored "Print" now gives Capture, so the replacement is
        // worked out at each read and not kept.
        suite.store.remove(u"workflow"_s);
        QCOMPARE(Preferences::lastMode(suite.store), AppMode::Capture);

        // No workflow is stored at this point, so the fallback would be Capture. Library and Edit
        // can therefore only come back from the stored name.
        for (AppMode mode : {AppMode::Library, AppMode::Capture, AppMode::Edit}) {
            Preferences::setLastMode(mode, suite.store);
            QCOMPARE(suite.store.value(u"lastMode"_s).toString(), appModeName(mode));
            QCOMPARE(Preferences::lastMode(suite.store), mode);
        }
    }

    // The home folder of the user database, not the one HOME names; in
    // developer mode CORVEL_REAL_HOME stands in for it (the test runs keep
    // to their own home that way). Only the path is read here.
    void theDefaultLibraryComesFromTheUserDatabase() {
        const QByteArray home = qgetenv("HOME");
        const QByteArray standIn = qgetenv("CORVEL_REAL_HOME");
        QTemporaryDir elsewhere;
        qputenv("HOME", QFile::encodeName(elsewhere.path()));
        qunsetenv("CORVEL_REAL_HOME");
        const QString fromDatabase = Preferences::defaultLibrary();
        qputenv("CORVEL_REAL_HOME", QFile::encodeName(elsewhere.path() + u"/stand-in"_s));
        const QString fromStandIn = Preferences::defaultLibrary();
        // The environment is put back before the first comparison, since a failing QCOMPARE
        // returns at once and would leave the changed HOME to later tests.
        qputenv("HOME", home);
        qputenv("CORVEL_REAL_HOME", standIn);
        // cleanPath evens out the joined path: a home of "/" would give "//Pictures/Orvane", which
        // becomes "/Pictures/Orvane".
        QCOMPARE(fromDatabase, QDir::cleanPath(preferencesDatabaseHome() + u"/Pictures/Orvane"_s));
        QCOMPARE(fromStandIn, elsewhere.path() + u"/stand-in/Pictures/Orvane"_s);
        // Asked again because libraryFolder() below runs in the restored environment, where
        // neither of the two earlier answers need apply.
        const QString library = Preferences::defaultLibrary();

        Suite suite;
        QCOMPARE(Preferences::libraryFolder(suite.store), library);
        // The default is only returned, never stored by the read, so an unset key stays unset.
        QVERIFY(!suite.store.contains(u"libraryFolder"_s));
    }

    void theLibraryFolderFollowsItsBookmark() {
        QTemporaryDir moved;
        QVERIFY(moved.isValid());

        // A bookmark of another folder than the stored path: the bookmark
        // wins and the path is brought in line, once.
        Suite suite;
        suite.store.setValue(u"libraryFolder"_s, u"/media/film/Old Library"_s);
        // Remembering stores the bookmark alone and leaves the path key as it was; the check on
        // `bare` below shows this. Correcting the path is left to libraryFolder().
        FolderAccess::remember(moved.path(), u"libraryFolder", suite.store);
        QCOMPARE(Preferences::libraryFolder(suite.store), moved.path());
        QCOMPARE(suite.store.value(u"libraryFolder"_s).toString(), moved.path());
        // The second read finds path and bookmark in agreement and must give the same answer, with
        // the key unchanged.
        QCOMPARE(Preferences::libraryFolder(suite.store), moved.path());
        QCOMPARE(suite.store.value(u"libraryFolder"_s).toString(), moved.path());

        // A bookmark without a stored path writes the path.
        Suite bare;
        FolderAccess::remember(moved.path(), u"libraryFolder", bare.store);
        QVERIFY(!bare.store.contains(u"libraryFolder"_s));
        QCOMPARE(Preferences::libraryFolder(bare.store), moved.path());
        QCOMPARE(bare.store.value(u"libraryFolder"_s).toString(), moved.path());
    }

    void aMissingFolderWithoutBookmarkKeepsItsPath() {
        Suite suite;
        QTemporaryDir dir;
        const QString gone = dir.filePath(u"Library"_s);
        suite.store.setValue(u"libraryFolder"_s, gone);
        // A snapshot of the keys, to show that reading a folder that is gone adds no bookmark or
        // other key.
        const QStringList keys = suite.store.allKeys();
        QCOMPARE(Preferences::libraryFolder(suite.store), gone);
        // The folder is not created on the way either; the caller gets a path that may not exist.
        QVERIFY(!QFileInfo::exists(gone));
        QCOMPARE(suite.store.allKeys(), keys);
        QCOMPARE(suite.store.value(u"libraryFolder"_s).toString(), gone);
    }
};

#include "support/TestMain.h"
// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// the class, as done below.
TEST_GUILESS_MAIN(PreferencesTest)
#include "PreferencesTest.moc"

/*
 * Runs the folder browser against real folders on disk: its scans of a tree for rolls, its saved
 * list of locations, and its listing in the background. The scanning and listing tests share one
 * tree, built once before the first test and left unchanged by them. Tests of saved locations
 * build a Home instead, change a browser, then relaunch the store and give it to a new browser to
 * see what was kept. Listing results come through the event loop, so those tests wait for the
 * loaded signal before they look at the children.
 */
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/Dialogs.h"
#include "app/services/FolderBrowser.h"

using namespace Qt::StringLiterals;

namespace {

// Parent folders are made first because QFile::open does not create them. The file stays empty, so
// what the scans find rests on names and not on content. A failed QVERIFY marks the test as failed
// but returns from this helper alone; the caller goes on.
void makeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void makeFolder(const QString& path) {
    QVERIFY(QDir().mkpath(path));
}

// The folder that is to hold the link must exist already. That is why notes/readme.txt is made
// before the link inside notes.
void makeLink(const QString& target, const QString& link) {
    QVERIFY(QFile::link(target, link));
}

// A defaults suite and a Pictures folder of the test's own.
struct Home {
    // Declared first because the initialisers below build their paths from it. Members are
    // destroyed in reverse order, so the store is closed before the folder is deleted.
    QTemporaryDir dir;
    QString file = dir.filePath(u"suite.conf"_s);
    QString pictures = dir.filePath(u"Pictures"_s);
    // An INI file in the temporary folder keeps the settings away from those of the user running
    // the tests.
    std::unique_ptr<QSettings> store = std::make_unique<QSettings>(file, QSettings::IniFormat);

    Home() { QDir().mkpath(pictures); }
    QString folder(const QString& name) const {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // The store as the next launch reads it back from its file.
    QSettings& relaunch() {
        // Sync writes pending changes before the new QSettings opens the same file. The old object
        // is destroyed by the assignment, so a reference to it taken earlier no longer holds; the
        // tests make a new browser from the returned one.
        store->sync();
        store = std::make_unique<QSettings>(file, QSettings::IniFormat);
        return *store;
    }
};

// Stands in for the user at the folder panel: it records what each panel was asked to show and
// hands back the prepared answer. An answer left empty acts as a cancelled panel. The other
// dialogs give empty replies because these tests do not need them.
class BrowserDialogs final : public Dialogs {
public:
    std::optional<QString> answer;
    std::vector<FolderPanel> panels;
    std::optional<QString> chooseFolder(const FolderPanel& panel) override {
        panels.push_back(panel);
        return answer;
    }
    std::optional<QString> chooseNewFolder(const NewFolderPanel&) override { return std::nullopt; }
    void alert(const AlertText&) override {}
    std::optional<int> ask(const Question&) override { return std::nullopt; }
    QStringList chooseFiles(const FilesPanel&) override { return {}; }
    std::optional<QString> chooseSaveFile(const SavePanel&) override { return std::nullopt; }
    std::optional<QString> prompt(const TextPrompt&) override { return std::nullopt; }
};

}  // namespace

class FolderBrowserTest : public QObject {
    Q_OBJECT

    QTemporaryDir tree_;
    QString root_;

private slots:
    // Qt Test calls this once before the tests. The locale is fixed so that ordering which depends
    // on the default locale does not change with the machine.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(tree_.isValid());
        root_ = tree_.path();
        // Roll folders, one inside another; numbers in names.
        makeFile(root_ + u"/Roll 1/f1.NEF"_s);
        makeFile(root_ + u"/Roll 2/f.jpg"_s);
        makeFile(root_ + u"/Roll 2/Inner/g.dng"_s);
        // Rolls 1, 2 and 10 tell number order from text order: comparing plain text would put Roll
        // 10 before Roll 2.
        makeFile(root_ + u"/Roll 10/f.tif"_s);
        // Not walked: exports in any letter case, hidden folders, system folders.
        makeFile(root_ + u"/EXPORTS/x.jpg"_s);
        // The roll search skips this folder, but a plain listing of Roll 2 does show it, with its
        // one picture. aFolderIsListedInTheBackground relies on that.
        makeFile(root_ + u"/Roll 2/exports/x.jpg"_s);
        makeFile(root_ + u"/.hidden/h.nef"_s);
        makeFile(root_ + u"/Roll 1/.thumbs/t.jpg"_s);
        makeFile(root_ + u"/node_modules/pkg/n.png"_s);
        // A text file is no scan, so notes holds no roll of its own. Following the link made in it
        // below would wrongly turn up Roll 1 a second time.
        makeFile(root_ + u"/notes/readme.txt"_s);
        // Links to folders are never followed: one loops back to the top.
        makeLink(root_, root_ + u"/loop"_s);
        makeLink(root_ + u"/Roll 1"_s, root_ + u"/notes/Roll 1 again"_s);
        // Eight levels below the top are read, the ninth is not.
        const QString seventh = root_ + u"/deep/1/2/3/4/5/6/7"_s;
        makeFile(seventh + u"/s.nef"_s);
        makeFile(seventh + u"/8/t.nef"_s);
    }

    // Start is relative to the top of the tree, and empty means the top itself. Deeper tells
    // whether the depth limit left folders unread. The expected order ignores letter case, which
    // puts deep before Roll 1, and places a folder before those inside it.
    void findsTheRollsOfATree_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("deeper");
        QTest::newRow("eight levels") << u""_s << 8
                                      << QStringList{u"deep/1/2/3/4/5/6/7"_s, u"Roll 1"_s, u"Roll 2"_s,
                                                     u"Roll 2/Inner"_s, u"Roll 10"_s}
                                      << true;
        // One level more reaches 7/8 and its t.nef. Nothing is left below it, so deeper turns
        // false.
        QTest::newRow("nine levels") << u""_s << 9
                                     << QStringList{u"deep/1/2/3/4/5/6/7"_s, u"deep/1/2/3/4/5/6/7/8"_s, u"Roll 1"_s,
                                                    u"Roll 2"_s, u"Roll 2/Inner"_s, u"Roll 10"_s}
                                     << false;
        QTest::newRow("one level") << u""_s << 1 << QStringList{u"Roll 1"_s, u"Roll 2"_s, u"Roll 10"_s} << true;
        QTest::newRow("the top alone, no scans") << u""_s << 0 << QStringList{} << true;
        // Depth 0 still looks at the starting folder itself: f.jpg makes Roll 2 a roll, and the
        // unread Inner sets deeper.
        QTest::newRow("a roll holding a roll, alone") << u"Roll 2"_s << 0 << QStringList{u"Roll 2"_s} << true;
        // The hidden .thumbs folder is not counted as something deeper.
        QTest::newRow("a roll with nothing below") << u"Roll 1"_s << 0 << QStringList{u"Roll 1"_s} << false;
        QTest::newRow("a folder of links only") << u"notes"_s << 8 << QStringList{} << false;
    }
    void findsTheRollsOfATree() {
        QFETCH(QString, start);
        QFETCH(int, depth);
        QFETCH(QStringList, folders);
        QFETCH(bool, deeper);
        // The search reports full paths, so the short names of the row get the root put in front.
        // The expected order matters, since QCOMPARE compares the lists element by element.
        QStringList expected;
        for (const QString& folder : std::as_const(folders))
            expected << root_ + u'/' + folder;
        const QString from = start.isEmpty() ? root_ : root_ + u'/' + start;
        QCOMPARE(FolderBrowser::findRolls(from, depth), (FolderBrowser::Rolls{expected, deeper}));
    }

    // A folder that does not exist gives the same answer as an empty one: no rolls, nothing deeper
    // and no folders, with no error to handle.
    void anUnreadableFolderHoldsNoRolls() {
        QCOMPARE(FolderBrowser::findRolls(root_ + u"/missing"_s, 8), FolderBrowser::Rolls{});
        QCOMPARE(FolderBrowser::folders(root_ + u"/missing"_s), QStringList{});
    }

    // Linux and Mac paths are judged alike on whichever platform runs the test. Some names count
    // wherever they stand, such as node_modules; others depend on their place, so Library counts
    // directly in a Mac home but not inside Documents. Letter case matters for Caches.
    void systemFolders_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("system");
        QTest::newRow("node_modules anywhere") << u"/a/b/node_modules"_s << true;
        QTest::newRow("recycle bin") << u"/media/u/Stick/$RECYCLE.BIN"_s << true;
        QTest::newRow("Caches") << u"/x/Caches"_s << true;
        QTest::newRow("caches in lower case") << u"/x/caches"_s << false;
        QTest::newRow("lost+found") << u"/media/u/Disk/lost+found"_s << true;
        QTest::newRow("System on a Mac volume") << u"/Volumes/Disk/System"_s << true;
        QTest::newRow("Photos on a Mac volume") << u"/Volumes/Disk/Photos"_s << false;
        QTest::newRow("Library of a Mac home") << u"/Users/me/Library"_s << true;
        QTest::newRow("Library in Documents") << u"/Users/me/Documents/Library"_s << false;
        QTest::newRow("Linux root: proc") << u"/proc"_s << true;
        QTest::newRow("Linux root: usr") << u"/usr"_s << true;
        // Tidying the path first turns this into /var, which the check for top-level folders then
        // recognises.
        QTest::newRow("Linux root: var, spelled oddly") << u"/./var/"_s << true;
        QTest::newRow("var deeper down") << u"/home/me/var"_s << false;
        QTest::newRow("home") << u"/home"_s << false;
        QTest::newRow("the root") << u"/"_s << false;
    }
    void systemFolders() {
        QFETCH(QString, folder);
        QFETCH(bool, system);
        QCOMPARE(FolderBrowser::isSystemFolder(folder), system);
    }

    // An entry holds the path, the number of scans directly inside, and whether it has visible
    // subfolders. For B, x.NEF and the folder sub.jpg count, while notes.txt and the hidden file
    // do not, giving 2; sub.jpg also makes the last value true.
    void subfoldersAreCountedAndSorted() {
        QTemporaryDir dir;
        const QString top = dir.path();
        makeFile(top + u"/B/x.NEF"_s);
        makeFile(top + u"/B/notes.txt"_s);
        makeFile(top + u"/B/.hidden.nef"_s);
        makeFolder(top + u"/B/sub.jpg"_s);  // the extension alone decides
        makeFolder(top + u"/a"_s);
        makeFile(top + u"/c10/y.png"_s);
        makeFolder(top + u"/c9/.hidden"_s);
        makeFolder(top + u"/.secret"_s);
        makeFile(top + u"/file.tif"_s);
        makeLink(top + u"/B"_s, top + u"/link"_s);
        // The hidden folder, the loose file and the link are left out. Order ignores case and
        // reads numbers as numbers: a, B, c9, c10.
        const QList<FolderBrowser::Entry> expected{
            {top + u"/a"_s, 0, false},
            {top + u"/B"_s, 2, true},
            {top + u"/c9"_s, 0, false},
            {top + u"/c10"_s, 1, false},
        };
        QCOMPARE(FolderBrowser::subfolders(top), expected);
        QCOMPARE(FolderBrowser::folders(top).size(), 4);
    }

    void picturesComesFirstWhenItExists() {
        Home home;
        const QString a = home.folder(u"A"_s);
        {
            // The inner block ends this browser before relaunch replaces the store it was given.
            FolderBrowser browser(*home.store, {}, home.pictures);
            QCOMPARE(browser.locations(), QStringList{home.pictures});
            browser.add(a);
            QCOMPARE(browser.locations(), (QStringList{home.pictures, a}));
            QVERIFY(browser.expanded().contains(a));
        }
        FolderBrowser again(home.relaunch(), {}, home.pictures);
        QCOMPARE(again.locations(), (QStringList{home.pictures, a}));

        // With the folder gone from disk at launch, Pictures drops out of the list and the saved
        // location stands alone.
        QVERIFY(QDir(home.pictures).removeRecursively());
        FolderBrowser without(home.relaunch(), {}, home.pictures);
        QCOMPARE(without.locations(), QStringList{a});
    }

    void addingALocationTwiceChangesNothing() {
        Home home;
        const QString a = home.folder(u"A"_s);
        FolderBrowser browser(*home.store, {}, home.pictures);
        browser.add(a);
        const QVariant saved = home.store->value(u"folders.locations"_s);
        // Taking the key away turns it into a probe: if either add below saved anything, the key
        // would be back. The old value is kept to prove at the end that the first add did write
        // it.
        home.store->remove(u"folders.locations"_s);
        QSignalSpy changed(&browser, &FolderBrowser::locationsChanged);
        browser.add(a + u"/./"_s);
        // The folder x does not exist, so this path matches A only if the dots are resolved in the
        // text and not on disk.
        browser.add(home.dir.path() + u"/x/../A"_s);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!home.store->contains(u"folders.locations"_s));  // nothing saved
        QCOMPARE(browser.locations().count(a), 1);
        QVERIFY(saved.isValid());
    }

    void removingPicturesLastsAcrossLaunches() {
        Home home;
        const QString a = home.folder(u"A"_s);
        {
            FolderBrowser browser(*home.store, {}, home.pictures);
            browser.add(a);
            // The trailing slash must not stop the path from matching the Pictures location.
            browser.remove(home.pictures + u"/"_s);
            QCOMPARE(browser.locations(), QStringList{a});
        }
        FolderBrowser next(home.relaunch(), {}, home.pictures);
        QCOMPARE(next.locations(), QStringList{a});
        QCOMPARE(home.store->value(u"folders.picturesRemoved"_s).toString(), u"true"_s);

        // Added again: last for this run, first from the next launch.
        next.add(home.pictures);
        QCOMPARE(next.locations(), (QStringList{a, home.pictures}));
        // Adding Pictures again also undoes the stored removal; otherwise this launch would show A
        // alone.
        FolderBrowser third(home.relaunch(), {}, home.pictures);
        QCOMPARE(third.locations(), (QStringList{home.pictures, a}));
    }

    // Changes still work in memory during such a run, so the list shows A without Pictures.
    // Reading the store back from its file then finds no key, neither for the locations nor for
    // the removal of Pictures.
    void aScreenshotRunWritesNothing() {
        Home home;
        const QString a = home.folder(u"A"_s);
        FolderBrowser browser(*home.store, {u"orvane"_s, u"--screenshot"_s}, home.pictures);
        QVERIFY(!browser.persist());
        browser.add(a);
        browser.remove(home.pictures);
        QCOMPARE(browser.locations(), QStringList{a});
        QCOMPARE(home.relaunch().allKeys(), QStringList{});

        // Only the whole argument counts.
        FolderBrowser other(*home.store, {u"orvane"_s, u"--screenshots"_s, u"-screenshot"_s}, home.pictures);
        QVERIFY(other.persist());
    }

    // A good bookmark beside an element that is not bookmark data.
    void storedValuesThatAreNotBookmarksRestoreNothing_data() {
        QTest::addColumn<QVariant>("bad");
        QTest::newRow("a text") << QVariant(u"/tmp"_s);
        QTest::newRow("a number") << QVariant(7);
    }
    // One bad element makes the whole stored list void: the good bookmark for A beside it is not
    // restored either, and only Pictures remains.
    void storedValuesThatAreNotBookmarksRestoreNothing() {
        QFETCH(QVariant, bad);
        Home home;
        const QString a = home.folder(u"A"_s);
        // The temporary browser is gone at the end of this statement, with its save already in the
        // store.
        FolderBrowser(*home.store, {}, home.pictures).add(a);
        QVariantList stored = home.store->value(u"folders.locations"_s).toList();
        // The one element is A. Pictures is not part of the saved list; it is put in front at
        // launch.
        QCOMPARE(stored.size(), 1);
        // Shows that the untouched list does restore A, so the failures below come from the
        // changed values.
        QCOMPARE(FolderBrowser(home.relaunch(), {}, home.pictures).locations(), (QStringList{home.pictures, a}));
        stored << bad;
        home.store->setValue(u"folders.locations"_s, stored);
        QCOMPARE(FolderBrowser(home.relaunch(), {}, home.pictures).locations(), QStringList{home.pictures});
        // Plain paths are not bookmarks, even when the folder they name exists.
        home.store->setValue(u"folders.locations"_s, QStringList{a, a});
        QCOMPARE(FolderBrowser(home.relaunch(), {}, home.pictures).locations(), QStringList{home.pictures});
    }

    // An unplugged drive: its location is not shown while it is away, and
    // it survives every save meanwhile, in its place.
    void aLocationAwayIsKeptThroughSaves() {
        Home home;
        const QString a = home.folder(u"A"_s), b = home.folder(u"B"_s), c = home.folder(u"C"_s);
        {
            FolderBrowser browser(*home.store, {}, home.pictures);
            browser.add(a);
            browser.add(b);
        }
        QVERIFY(QDir(a).removeRecursively());
        {
            FolderBrowser away(home.relaunch(), {}, home.pictures);
            QCOMPARE(away.locations(), (QStringList{home.pictures, b}));
            // The saved list starts as A, B with A away. Adding C gives A, B, C, removing B gives
            // A, C, and adding B again gives A, C, B, which is the order expected once A is back.
            away.add(c);
            away.remove(b);
            away.add(b);
        }
        makeFolder(a);
        FolderBrowser back(home.relaunch(), {}, home.pictures);
        QCOMPARE(back.locations(), (QStringList{home.pictures, a, c, b}));
    }

    void aLocationThatGoesAwayDuringTheRunIsKept() {
        Home home;
        const QString a = home.folder(u"A"_s), b = home.folder(u"B"_s);
        {
            FolderBrowser browser(*home.store, {}, home.pictures);
            browser.add(a);
            // The browser already holds A when its folder goes, so the save made for B has to
            // carry A along although its path leads nowhere at that moment.
            QVERIFY(QDir(a).removeRecursively());
            browser.add(b);  // saves while A is away
        }
        makeFolder(a);
        FolderBrowser back(home.relaunch(), {}, home.pictures);
        QCOMPARE(back.locations(), (QStringList{home.pictures, a, b}));
    }

    void addLocationAsksWithItsOwnWords() {
        Home home;
        FolderBrowser browser(*home.store, {}, home.pictures);
        BrowserDialogs dialogs;
        // No answer is set yet, so the panel is cancelled: it was shown once, and the locations
        // stay as they were.
        browser.addLocation(dialogs);
        QCOMPARE(browser.locations(), QStringList{home.pictures});
        QCOMPARE(dialogs.panels.size(), 1u);
        QCOMPARE(dialogs.panels[0].message,
                 u"Choose a folder or drive where you keep scans. Its folders show under Folders."_s);
        QCOMPARE(dialogs.panels[0].button, u"Add"_s);
        QCOMPARE(dialogs.panels[0].directory, QString());
        dialogs.answer = home.folder(u"Drive"_s);
        browser.addLocation(dialogs);
        QCOMPARE(browser.locations(), (QStringList{home.pictures, *dialogs.answer}));
    }

    void aFolderIsListedInTheBackground() {
        Home home;
        FolderBrowser browser(*home.store, {}, home.pictures);
        QSignalSpy loaded(&browser, &FolderBrowser::loaded);
        browser.load(root_ + u"/Roll 2"_s);
        // The path is marked as loading before load returns, which is how the second call knows to
        // do nothing.
        QVERIFY(browser.loading().contains(root_ + u"/Roll 2"_s));
        browser.load(root_ + u"/Roll 2"_s);  // already running: ignored
        QVERIFY(loaded.wait());
        QVERIFY(browser.loading().isEmpty());
        // Unlike the roll search, the listing includes exports. It comes before Inner because
        // letter case is ignored.
        const QList<FolderBrowser::Entry> expected{{root_ + u"/Roll 2/exports"_s, 1, false},
                                                   {root_ + u"/Roll 2/Inner"_s, 1, false}};
        QCOMPARE(browser.children().value(root_ + u"/Roll 2"_s), expected);
        // A second listing, had one been started, gets time to report before the signals are
        // counted.
        QTest::qWait(50);
        QCOMPARE(loaded.count(), 1);
    }

    void openingClosingAndOpeningListsOnce() {
        Home home;
        FolderBrowser browser(*home.store, {}, home.pictures);
        QSignalSpy loaded(&browser, &FolderBrowser::loaded);
        // Open, close, open: the first call starts a listing and the third finds it still running,
        // so one loaded signal is expected.
        browser.toggle(root_);
        browser.toggle(root_);
        browser.toggle(root_);
        QVERIFY(loaded.wait());
        browser.toggle(root_);
        QVERIFY(!browser.expanded().contains(root_));
        // The children from the first listing are still held, so opening again must not read the
        // disk; the wait below would let a second signal show.
        browser.toggle(root_);
        QTest::qWait(100);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(browser.children().contains(root_));

        // Reload drops the held children at once and lists anew, so the map lacks the folder until
        // the second signal arrives.
        browser.reload(root_);
        QVERIFY(!browser.children().contains(root_));
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.count(), 2);
    }

    void placeSymbols() {
        Home home;
        FolderBrowser browser(*home.store, {}, home.pictures);
        QSignalSpy changed(&browser, &FolderBrowser::placeSymbolsChanged);
        QCOMPARE(browser.placeSymbol(u"/"_s), u"internaldrive"_s);
        QCOMPARE(browser.placeSymbol(root_), u"folder"_s);
        QCOMPARE(browser.placeSymbol(root_ + u"/missing"_s), u"folder"_s);
        QCOMPARE(browser.placeSymbol(u"/"_s), u"internaldrive"_s);
        // Four lookups but three signals: the second one for the root is answered from the stored
        // symbols. No event loop runs in between, so the signals are sent during the call.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(browser.placeSymbols().size(), 3);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(FolderBrowserTest)
#include "FolderBrowserTest.moc"

// Adding the rolls below a folder in bulk, creating a roll, removing and
// renaming rolls, and saving a roll's details.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/CatalogSql.h"
#include "support/StoreFixture.h"
#include "support/as_user.hpp"

using namespace Qt::StringLiterals;
using test_support::runCatalogSql;

namespace {

// Gives the last folder name of each roll in list order, so comparing the result checks the order
// as well as the contents.
QStringList addedFolders(const RollList& rolls) {
    QStringList names;
    for (const std::shared_ptr<Roll>& roll : rolls)
        names << FolderPaths::lastComponent(roll->folder());
    return names;
}

// Reads the catalogue afresh on each call instead of asking the store. The given folder is cleaned
// before the comparison, so a differently spelt path still matches; the recorded path is compared
// as it stands.
bool catalogueKnows(const QString& folder) {
    for (const CorvelCore::RollRecord& record : Library::catalog()->rolls())
        if (QString::fromStdString(record.folderPath) == FolderPaths::cleaned(folder))
            return true;
    return false;
}

// Tells three cases apart: the recorded title, nullopt for a record without a title, and a marker
// text when no record has the roll's id. Without the marker a lost record would pass for a cleared
// title.
std::optional<std::string> recordedTitle(const Roll& roll) {
    for (const CorvelCore::RollRecord& record : Library::catalog()->rolls())
        if (QString::fromStdString(record.id) == roll.catalogID())
            return record.title;
    return std::string("(no record)");
}

}  // namespace

// One fixture serves the whole class, so folders and catalogue records made by one test are still
// there for the next. Tests keep apart by using a subfolder name of their own and a new store.
// Store calls that start jobs are followed by waitForIdle before their results are read.
class RollAddingTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;
    // Sentences the library reports as failures, collected by the handler set in initTestCase and
    // emptied before each test.
    QStringList failures_;

    // Runs a bulk add to its end and returns the count given to the callback. The result stays -1
    // if the callback never ran, which differs from a true count of 0. The wait must come before
    // the return because the callback writes to a local variable.
    int add(RollStore& store, const QString& folder) {
        int added = -1;
        store.addRolls(folder, [&](int count) { added = count; });
        fixture_.jobs.waitForIdle();
        return added;
    }

  private slots:
    void initTestCase() {
        // Fixes the default locale, so text that depends on it comes out the same on every
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(Library::catalog() != nullptr);
        // The handler captures this object and is held outside it, so cleanupTestCase has to
        // replace it before the object goes away.
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }
    void init() { failures_.clear(); }
    void cleanupTestCase() { Library::setFailed([](const QString&) {}); }

    // Three new roll folders are appended as shells in path order; adding
    // again finds only rolls; one new folder reads in the singular.
    void addingInBulk() {
        // The names are picked for their order: 10 and 2 differ between text order and number
        // order, and "deep" sorts before "Roll" only when case is ignored.
        fixture_.makeRoll(u"bulk/Roll 10"_s, {u"a.tif"_s});
        fixture_.makeRoll(u"bulk/Roll 2"_s, {u"a.tif"_s, u"b.tif"_s});
        fixture_.makeRoll(u"bulk/deep/Roll 3"_s, {u"a.nef"_s});
        // This folder holds a scan too, yet it is not among the three rolls expected below.
        fixture_.makeRoll(u"bulk/Exports/Out"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        // A roll that is already listed, to show that the new ones go after it. It was not added
        // through the catalogue, so the loop below starts at index 1.
        const std::shared_ptr<Roll> known = std::make_shared<Roll>(u"/elsewhere"_s);
        store.setRolls({known});

        QCOMPARE(add(store, fixture_.path(u"bulk"_s)), 3);
        QCOMPARE(store.notice(), std::optional(u"Added 3 rolls"_s));
        // Path order ignores case and compares numbers by value: bulk/deep/Roll 3, then bulk/Roll
        // 2, then bulk/Roll 10. Plain text order would put Roll 10 first and deep last.
        QCOMPARE(addedFolders(store.rolls()), (QStringList{u"elsewhere"_s, u"Roll 3"_s, u"Roll 2"_s, u"Roll 10"_s}));
        for (std::size_t i = 1; i < store.rolls().size(); ++i) {
            QVERIFY(store.rolls()[i]->catalogID());
            // A shell has its catalogue record but no loaded frames.
            QVERIFY(!store.rolls()[i]->loaded());
            QVERIFY(catalogueKnows(store.rolls()[i]->folder()));
        }
        // Index 2 is Roll 2 with its two scans: the count is known although the frames were not
        // loaded.
        QCOMPARE(store.rolls()[2]->knownCount(), 2);
        // Adding in bulk lists rolls without opening one.
        QCOMPARE(store.roll(), nullptr);

        // The second pass meets the same three folders, counts none of them as new and says so in
        // other words than for a folder without scans.
        QCOMPARE(add(store, fixture_.path(u"bulk"_s)), 0);
        QCOMPARE(store.notice(), std::optional(u"Those folders are already rolls"_s));

        fixture_.makeRoll(u"bulk/Roll 4"_s, {u"a.tif"_s});
        QCOMPARE(add(store, fixture_.path(u"bulk"_s)), 1);
        QCOMPARE(store.notice(), std::optional(u"Added 1 roll"_s));
        QVERIFY(failures_.isEmpty());
    }

    // A roll 9 levels down is out of reach: the no-folders notice with the
    // depth note.
    void tooDeep() {
        // The scan lies in folder 9, nine levels below "depth", one more than the eight levels
        // that are searched.
        fixture_.makeRoll(u"depth/1/2/3/4/5/6/7/8/9"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        QCOMPARE(add(store, fixture_.path(u"depth"_s)), 0);
        QCOMPARE(store.notice(),
                 std::optional(u"No folders with scans in \u201Cdepth\u201D. Folders more than 8 levels down weren't "
                               u"looked in: choose Add All Rolls Inside on a folder nearer to them."_s));
        QVERIFY(store.rolls().empty());
    }

    // The catalogue refuses every new folder: the notice says so, with the
    // count, and nothing is added.
    void theCatalogueRefuses() {
        fixture_.makeRoll(u"refused/A"_s, {u"a.tif"_s});
        fixture_.makeRoll(u"refused/B"_s, {u"a.tif"_s});
        // The trigger aborts inserts for paths under "refused" only, so other rolls in the shared
        // catalogue are not affected.
        QVERIFY(runCatalogSql("CREATE TRIGGER refuse_bulk BEFORE INSERT ON rolls WHEN NEW.folder_path LIKE '%/refused/%' "
                       "BEGIN SELECT RAISE(ABORT, 'no room'); END;"));
        RollStore store(fixture_.services());
        const int added = add(store, fixture_.path(u"refused"_s));
        // The trigger is dropped before the results are checked: a failing check returns from the
        // test at once and would leave it in place for the tests that follow.
        QVERIFY(runCatalogSql("DROP TRIGGER refuse_bulk;"));
        QCOMPARE(added, 0);
        QCOMPARE(store.notice(), std::optional(u"The catalog refused all 2 new folders, so none was added"_s));
        QVERIFY(store.noticeFailed());
        QVERIFY(store.rolls().empty());
        // Nothing was added, so there must be no fingerprinting under way for the refused folders.
        QVERIFY(store.fingerprinting() == nullptr);
    }

    // Adding inside a browsed folder without scans of its own shows the
    // first roll found inside it; counting before finds the new ones only.
    void addingInsideABrowsedFolder() {
        fixture_.makeRoll(u"inside/B"_s, {u"a.tif"_s});
        fixture_.makeRoll(u"inside/A"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        store.browse(fixture_.path(u"inside"_s));
        // The browsed folder is shown as a roll itself; it has subfolders but no scans, hence no
        // frames.
        QVERIFY(store.roll()->frames().empty());
        // Starts at -1, so a callback that is never called can't be taken for a count.
        int count = -1;
        store.newRollsInside(fixture_.path(u"inside"_s), [&](int found) { count = found; });
        fixture_.jobs.waitForIdle();
        QCOMPARE(count, 2);

        store.addRollsInside(fixture_.path(u"inside"_s));
        fixture_.jobs.waitForIdle();
        // B was made first, but the list follows path order, and so the first roll found, A, is
        // the one that gets shown.
        QCOMPARE(addedFolders(store.rolls()), (QStringList{u"A"_s, u"B"_s}));
        QCOMPARE(store.roll(), store.rolls().front());
        // Unlike the other added rolls in a bulk add, the one on screen has to be loaded.
        QVERIFY(store.roll()->loaded());
        store.newRollsInside(fixture_.path(u"inside"_s), [&](int found) { count = found; });
        fixture_.jobs.waitForIdle();
        // Both folders are rolls by now, so the same question gives 0 instead of 2.
        QCOMPARE(count, 0);
    }

    // A browsed folder that holds scans of its own: "Add n Rolls Inside"
    // adds the n folders inside it that it counted, never the browsed
    // folder itself.
    void addingInsideLeavesTheBrowsedFolderOut() {
        // The browsed folder has a scan of its own and would count as a third roll if the search
        // included its starting point.
        fixture_.makeRoll(u"holding"_s, {u"own.tif"_s});
        fixture_.makeRoll(u"holding/A"_s, {u"a.tif"_s});
        fixture_.makeRoll(u"holding/B"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        store.browse(fixture_.path(u"holding"_s));
        int count = -1;
        store.newRollsInside(fixture_.path(u"holding"_s), [&](int found) { count = found; });
        fixture_.jobs.waitForIdle();
        QCOMPARE(count, 2);

        store.addRollsInside(fixture_.path(u"holding"_s));
        fixture_.jobs.waitForIdle();
        QCOMPARE(addedFolders(store.rolls()), (QStringList{u"A"_s, u"B"_s}));
        QCOMPARE(store.notice(), std::optional(u"Added 2 rolls"_s));
        QVERIFY(!store.noticeFailed());
        // Browsing and adding inside must both leave the browsed folder without a catalogue
        // record.
        QVERIFY(!catalogueKnows(fixture_.path(u"holding"_s)));
    }

    // A new roll is created, opened and becomes the capture target.
    void aNewRoll() {
        RollStore store(fixture_.services());
        // Neither "new" nor "Made" is created here beforehand, so the call has to make the whole
        // path and not just the last folder.
        const QString folder = fixture_.path(u"new/Made/Here"_s);
        store.newRoll(folder);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(store.roll() != nullptr);
        // The roll keeps the cleaned form of the path, which is why the expected value goes
        // through the same function.
        QCOMPARE(store.roll()->folder(), FolderPaths::cleaned(folder));
        QCOMPARE(store.captureRoll(), store.roll());
        QVERIFY(catalogueKnows(folder));
    }

    // A roll folder that can't be made is not listed, and the notice says
    // why; as root nothing refuses, so the locked case runs as "nobody".
    void aNewRollThatCantBeMade() {
        // A plain file stands where the parent folder should be. This fails for every user, root
        // included, so it needs no change of user.
        const QString file = fixture_.path(u"a-file"_s);
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        RollStore under(fixture_.services());
        under.newRoll(file + u"/Roll"_s);
        QVERIFY(under.rolls().empty());
        QCOMPARE(under.roll(), nullptr);
        QCOMPARE(under.notice().value_or(QString()),
                 u"Couldn't create the roll folder \u201C"_s + file + u"/Roll\u201D: Not a directory."_s);
        QVERIFY(under.noticeFailed());

        QTemporaryDir top(QDir::tempPath() + u"/orvane-newroll-XXXXXX"_s);
        // QTemporaryDir makes its folder for the owner alone. Others need to read and enter it, or
        // the unprivileged run would be refused here and not at the locked folder.
        QVERIFY(QFile::setPermissions(top.path(), QFileDevice::Permissions(0x7755)));
        const QString locked = top.filePath(u"locked"_s);
        QVERIFY(QDir().mkpath(locked));
        // Read and enter for everyone, write for no one: the folder can be looked into, but
        // nothing can be created in it.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions(0x5555)));
        RollStore store(fixture_.services());
        // The checks inside use CHILD_CHECK because the lambda returns a code, which QVERIFY's
        // plain return doesn't fit. The outcome comes back in the result and is checked after the
        // permissions are restored.
        const test_support::ChildResult child = test_support::as_unprivileged([&] {
            store.newRoll(locked + u"/Roll"_s);
            CHILD_CHECK(!QFileInfo::exists(locked + u"/Roll"_s));
            CHILD_CHECK(store.rolls().empty());
            CHILD_CHECK(store.roll() == nullptr);
            CHILD_CHECK(store.notice() ==
                        std::optional(u"Couldn't create the roll folder \u201C"_s + locked +
                                      u"/Roll\u201D: Permission denied."_s));
            return 0;
        });
        // Write permission returns before the outcome is checked, since a failing check leaves the
        // function at once and anything inside the folder could then not be removed with the
        // temporary directory.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions(0x7777)));
        // Whether the run took place at all is checked first, with its reason as the message; the
        // code means nothing without it.
        QVERIFY2(child.ran, child.why.c_str());
        QCOMPARE(child.code, 0);
    }

    // Removing the open roll shows the first of the others; removing the
    // last one leaves an empty viewer; the capture target goes with it.
    void removing() {
        const QString first = fixture_.makeRoll(u"remove/First"_s, {u"a.tif"_s});
        const QString second = fixture_.makeRoll(u"remove/Second"_s, {u"a.tif"_s, u"b.tif"_s});
        RollStore store(fixture_.services());
        // A newly opened folder goes to the top of the list, so opening Second and then First
        // gives the order First, Second.
        store.openFolder(second);
        store.openFolder(first);
        fixture_.jobs.waitForIdle();
        const std::shared_ptr<Roll> open = store.roll();
        QCOMPARE(addedFolders(store.rolls()), (QStringList{u"First"_s, u"Second"_s}));
        // The open roll is also the capture target, so its removal has to clear both roles.
        store.setCaptureRoll(open);

        store.removeRoll(open);
        fixture_.jobs.waitForIdle();
        QCOMPARE(addedFolders(store.rolls()), QStringList{u"Second"_s});
        QCOMPARE(store.roll(), store.rolls().front());
        QCOMPARE(store.captureRoll(), nullptr);
        QVERIFY(!catalogueKnows(first));
        // Removing a roll deletes its catalogue record, while the scans stay on the disk.
        QVERIFY(QFileInfo::exists(first + u"/a.tif"_s));

        // No roll is left to move to, so frame, after image and selection have to be cleared as
        // well.
        store.removeRoll(store.roll());
        fixture_.jobs.waitForIdle();
        QVERIFY(store.rolls().empty());
        QCOMPARE(store.roll(), nullptr);
        QCOMPARE(store.frame(), nullptr);
        QVERIFY(store.after().isNull());
        QVERIFY(store.selection().isEmpty());
        QVERIFY(failures_.isEmpty());
    }

    // Removing the open roll when the first of the others is offline shows
    // the first that is not; with every other roll offline the viewer is
    // cleared. The missing-roll advice goes with its roll.
    void removingPastOfflineRolls() {
        const QString gone = fixture_.makeRoll(u"past/Gone"_s, {u"a.tif"_s});
        const QString there = fixture_.makeRoll(u"past/There"_s, {u"a.tif"_s});
        const QString open = fixture_.makeRoll(u"past/Open"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        // Opened in reverse, because each opened roll goes to the top: the list becomes Open,
        // Gone, There.
        store.openFolder(there);
        store.openFolder(gone);
        store.openFolder(open);
        fixture_.jobs.waitForIdle();
        QCOMPARE(addedFolders(store.rolls()), (QStringList{u"Open"_s, u"Gone"_s, u"There"_s}));
        const std::shared_ptr<Roll> offline = store.rolls()[1];
        QVERIFY(QDir(gone).removeRecursively());
        // The folder is deleted and the flag set by hand, so the roll is offline both on the disk
        // and in the store's eyes.
        offline->setOffline(true);
        store.setMissingLastRoll(offline);

        store.removeRoll(store.roll());
        fixture_.jobs.waitForIdle();
        QCOMPARE(addedFolders(store.rolls()), (QStringList{u"Gone"_s, u"There"_s}));
        // Gone is first in the list but offline, so the viewer moves on to index 1, There.
        QCOMPARE(store.roll(), store.rolls()[1]);
        // The advice belongs to Gone, and removing another roll must not take it away.
        QCOMPARE(store.missingLastRoll(), offline);

        store.removeRoll(store.roll());
        fixture_.jobs.waitForIdle();
        QCOMPARE(addedFolders(store.rolls()), QStringList{u"Gone"_s});
        // Only the offline roll remains. It stays listed but is not opened in place of the removed
        // one.
        QCOMPARE(store.roll(), nullptr);
        QCOMPARE(store.frame(), nullptr);
        QVERIFY(store.after().isNull());

        // An offline roll that isn't on screen can be removed too, and the advice about it must
        // not outlive it.
        store.removeRoll(offline);
        QVERIFY(store.rolls().empty());
        QCOMPARE(store.missingLastRoll(), nullptr);
        QVERIFY(failures_.isEmpty());
    }

    // A removal the catalogue refuses keeps the roll, in the list and on
    // screen.
    void aFailedRemoval() {
        const QString folder = fixture_.makeRoll(u"keep/Kept"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(folder);
        fixture_.jobs.waitForIdle();
        // The trigger blocks deletion of this one roll by its path, so the catalogue fails while
        // the rest of the removal could go ahead.
        QVERIFY(runCatalogSql("CREATE TRIGGER keep_roll BEFORE DELETE ON rolls WHEN OLD.folder_path LIKE '%/keep/Kept' "
                       "BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
        store.removeRoll(store.roll());
        // Dropped right after the call, without waiting for jobs, so the removal must have tried
        // the catalogue by the time removeRoll returns.
        QVERIFY(runCatalogSql("DROP TRIGGER keep_roll;"));
        QCOMPARE(store.rolls().size(), 1u);
        QCOMPARE(store.roll(), store.rolls().front());
        QVERIFY(catalogueKnows(folder));
        // The failure is reported once, through the library's handler and not through the store's
        // notice.
        QCOMPARE(failures_.size(), 1);
        // Only the start is compared, since the reason after the colon comes from the catalogue.
        QVERIFY2(failures_.front().startsWith(u"Couldn't remove \u201CKept\u201D from the catalog: "_s),
                 qPrintable(failures_.front()));
    }

    // A title of spaces clears the custom title; the catalogue keeps what
    // the roll shows.
    void renaming() {
        const QString folder = fixture_.makeRoll(u"rename/Folder"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(folder);
        fixture_.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        // Blanks and the line break around both texts are dropped before they are kept: "  Holiday
        // \n" becomes "Holiday".
        store.renameRoll(roll, u"  Holiday \n"_s, u" Portra 400 "_s);
        QCOMPARE(roll->customTitle(), std::optional(u"Holiday"_s));
        QCOMPARE(roll->customStock(), std::optional(u"Portra 400"_s));
        QCOMPARE(recordedTitle(*roll), std::optional<std::string>("Holiday"));
        // After trimming nothing is left, which counts as no custom title, so the name falls back
        // to the folder's. The stock is passed again unchanged.
        store.renameRoll(roll, u"   "_s, u"Portra 400"_s);
        QCOMPARE(roll->customTitle(), std::nullopt);
        QCOMPARE(roll->name(), u"Folder"_s);
        // The record must hold no title at all, not an empty text.
        QCOMPARE(recordedTitle(*roll), std::nullopt);
        QVERIFY(failures_.isEmpty());
    }

    // A new film stock reaches the catalogue in every edited frame it
    // changes, so showing the roll again keeps it.
    void aNewStockIsSaved() {
        const QString folder = fixture_.makeRoll(u"stock/Roll"_s, {u"a.tif"_s, u"b.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(folder);
        fixture_.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        const std::shared_ptr<Frame> edited = roll->frames().front();
        // A precondition of the test: the frame has to be of process version 2 or later before its
        // stock is changed.
        QVERIFY(edited->settings().processVersion >= 2);
        // Confirmed settings make this an edited frame. It is saved first, so the catalogue holds
        // a version with the old stock that the renaming has to replace.
        edited->setSettingsConfirmed(true);
        Library::save(*edited, false);

        // The empty first text leaves the title unset; only the stock changes.
        store.renameRoll(roll, {}, u"Portra 400"_s);
        fixture_.jobs.waitForIdle();
        QCOMPARE(edited->settings().filmStock, std::optional<std::string>("Portra 400"));
        std::optional<std::string> stored;
        // Reads the stored row itself, because the frame in memory would show the new stock even
        // if nothing had been saved.
        for (const CorvelCore::ImageRecord& image : Library::catalog()->rollImages(roll->catalogID()->toStdString()))
            if (QString::fromStdString(image.id) == edited->catalogID())
                stored = image.settingsJson;
        QVERIFY(stored.has_value());
        // The settings are kept as JSON, so they are parsed before the comparison and don't depend
        // on how the text is laid out.
        const std::optional<CorvelCore::ConversionSettings> read = CorvelCore::settingsFromJson(*stored);
        QVERIFY(read.has_value());
        QCOMPARE(read->filmStock, std::optional<std::string>("Portra 400"));

        // Showing the roll again must not bring back older settings over the new stock.
        store.show(roll, 1);
        fixture_.jobs.waitForIdle();
        QCOMPARE(edited->settings().filmStock, std::optional<std::string>("Portra 400"));
        QVERIFY(failures_.isEmpty());
    }

    // Details with a shot date the roll can read date it at once, and the
    // date order moves it.
    void detailsDateTheRoll() {
        RollStore store(fixture_.services());
        // Both folders are empty and the rolls are set directly, without opening them: dates and
        // order need neither scans nor a catalogue record.
        auto older = std::make_shared<Roll>(fixture_.makeRoll(u"details/Older"_s, {}));
        older->setDate(RollDate{2015, 6, true});
        auto roll = std::make_shared<Roll>(fixture_.makeRoll(u"details/Undated"_s, {}));
        store.setRolls({older, roll});
        // The order is set while the second roll has no date yet, so the update itself has to move
        // it.
        store.setRollSort(RollSort::date);
        RollDetails details;
        // A free text, of which the test expects the year 2019 to be read.
        details.shot = u"Summer 2019"_s;
        details.camera = u"Nikon F3"_s;
        store.updateRoll(roll, u"Holiday"_s, {}, details);
        QCOMPARE(roll->details(), details);
        QVERIFY(roll->date().has_value());
        QCOMPARE(roll->date()->year, 2019);
        // Newest comes first: 2019 goes ahead of 2015, although this roll was second in the list.
        QCOMPARE(store.visibleRolls().front(), roll);
        // Puts the order back to recent, so the date order isn't left set when the test ends.
        store.setRollSort(RollSort::recent);
    }
};

#include "support/TestMain.h"
TEST_MAIN(RollAddingTest)
#include "RollAddingTest.moc"

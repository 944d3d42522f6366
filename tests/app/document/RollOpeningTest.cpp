// Opening folders of scans: the chosen folder's check, what counts as a
// scan, the walk that decides between browsing and an empty roll, one roll
// per folder, a catalogue that refuses the registration, and found images.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"
#include "support/CatalogSql.h"

using namespace Qt::StringLiterals;
using test_support::runCatalogSql;

namespace {

// A store that records what opening asked to show and select.
class OpeningStore final : public RollStore {
  public:
    using RollStore::RollStore;
    std::vector<std::pair<std::shared_ptr<Roll>, int>> shown;
    std::vector<int> selections;

  private:
    void showLoaded(std::shared_ptr<Roll> roll, int at) override {
        shown.emplace_back(roll, at);
        setRoll(std::move(roll));
        setSelected(at);
    }
    void selectFound(int index) override {
        selections.push_back(index);
        setSelected(index);
    }
};

// Runs SQL on the process's catalogue beside the open connection.
bool openingCatalogueKnows(const QString& folder) {
    for (const CorvelCore::RollRecord& record : Library::catalog()->rolls())
        if (QString::fromStdString(record.folderPath) == FolderPaths::cleaned(folder))
            return true;
    return false;
}

// The opened time the test catalogue holds for a roll; -1 without one.
std::int64_t openedAtOf(const QString& rollID) {
    std::int64_t opened = -1;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    const QByteArray id = rollID.toUtf8();
    if (sqlite3_open(QFile::encodeName(Library::catalogFile()).constData(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT opened_at FROM rolls WHERE id = ?1", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(query, 1, id.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        opened = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return opened;
}

CorvelCore::FoundImage found(const std::string& imageId, const std::string& rollId, const QString& folder,
                             const std::string& file) {
    return CorvelCore::FoundImage{imageId, rollId, folder.toStdString(), file, std::nullopt, 0, std::nullopt,
                                  std::nullopt, false};
}

std::shared_ptr<SearchHit> hitFor(const CorvelCore::FoundImage& image, std::optional<QString> rollTitle) {
    auto hit = std::make_shared<SearchHit>(image, RollStore::frameFor(image, 1, std::nullopt),
                                           QString::fromStdString(image.imageId));
    hit->setRollTitle(std::move(rollTitle));
    return hit;
}

}  // namespace

class RollOpeningTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;
    QStringList failures_;

  private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(Library::catalog() != nullptr);
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }

    void init() { failures_.clear(); }

    void cleanupTestCase() {
        Library::setFailed([](const QString&) {});
    }

    // The whole road: a folder of scans opens as the first roll, its first
    // frame is current and its scan is decoded on the viewer lane.
    void anOpenedFolderShowsItsFirstFrameDecoded() {
        const QString folder = fixture_.makeRoll(u"road"_s, {u"b.tif"_s, u"a.tif"_s, u"c.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(folder);
        fixture_.jobs.waitForIdle();
        QVERIFY(store.roll() != nullptr);
        QCOMPARE(store.rolls().front(), store.roll());
        QCOMPARE(store.roll()->frames().size(), 3u);
        QVERIFY(store.frame() != nullptr);
        QCOMPARE(store.frame()->fileName(), u"a.tif"_s);
        QVERIFY(store.scan() != nullptr);
        // The viewer's decode, and the thumbnail run's opening of every frame.
        const QStringList opened = fixture_.engine.opened();
        QCOMPARE(opened.count(store.frame()->file()), 2);
        QCOMPARE(opened.size(), 4);
    }

    void whatIsNotAFolderGetsTheNotice_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("name");
        QTest::newRow("a file") << u"notice/x.tif"_s << u"x.tif"_s;
        QTest::newRow("missing") << u"notice/gone"_s << u"gone"_s;
        QTest::newRow("missing, trailing slash") << u"notice/gone/"_s << u"gone"_s;
    }
    void whatIsNotAFolderGetsTheNotice() {
        QFETCH(QString, relative);
        QFETCH(QString, name);
        fixture_.makeRoll(u"notice"_s, {u"x.tif"_s});
        OpeningStore store(fixture_.services());
        store.openFolder(fixture_.path(relative));
        fixture_.jobs.waitForIdle();
        QCOMPARE(store.notice(),
                 u"\u201C"_s + name +
                     u"\u201D isn't there: it was moved, renamed or deleted, or its drive isn't connected. "
                     u"Choose it again where it is now."_s);
        QVERIFY(store.rolls().empty());
        QVERIFY(store.shown.empty());
    }

    void scansAreJudgedByName_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("holds");
        QTest::newRow("upper-case NEF") << QStringList{u"B.NEF"_s} << true;
        QTest::newRow("mixed-case Tif") << QStringList{u"notes.txt"_s, u"IMG.Tif"_s} << true;
        QTest::newRow("hidden scans only") << QStringList{u".a.nef"_s, u".b.TIF"_s} << false;
        QTest::newRow("no scan extension") << QStringList{u"notes.txt"_s, u"x.nef.corvel-renaming-1a2b3c4d"_s} << false;
        QTest::newRow("scans only below") << QStringList{u"sub/a.tif"_s} << false;
        QTest::newRow("a folder named like a scan") << QStringList{u"odd.tif/readme.txt"_s} << true;
    }
    void scansAreJudgedByName() {
        QFETCH(QStringList, files);
        QFETCH(bool, holds);
        const QString folder = fixture_.makeRoll(u"names/"_s + QTest::currentDataTag(), files);
        QCOMPARE(RollStore::holdsScans(folder), holds);
        QCOMPARE(RollStore::extensions().size(), 29);
    }

    // Scans 8 levels down are found and the folder is browsed; 9 levels down
    // is past the walk, so the folder opens as an empty catalogue roll. So
    // does a folder that holds nothing but hidden scans.
    void theWalkDecides_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("browsed");
        QTest::newRow("8 levels down") << QStringList{u"1/2/3/4/5/6/7/8/x.tif"_s} << true;
        QTest::newRow("9 levels down") << QStringList{u"1/2/3/4/5/6/7/8/9/x.tif"_s} << false;
        QTest::newRow("hidden scans only") << QStringList{u".x.nef"_s, u".y.tif"_s} << false;
        QTest::newRow("nothing") << QStringList{u"notes.txt"_s} << false;
    }
    void theWalkDecides() {
        QFETCH(QStringList, files);
        QFETCH(bool, browsed);
        const QString folder = fixture_.makeRoll(u"walk/"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'), files);
        OpeningStore store(fixture_.services());
        store.openFolder(folder);
        QVERIFY(!store.roll());  // the walk is still on its way
        fixture_.jobs.waitForIdle();

        QVERIFY(store.roll() != nullptr);
        QCOMPARE(store.roll()->folder(), FolderPaths::cleaned(folder));
        QVERIFY(store.roll()->frames().empty());
        QCOMPARE(store.shown.size(), 1u);
        QCOMPARE(store.shown.front().second, 0);
        if (browsed) {
            QVERIFY(store.rolls().empty());
            QVERIFY(store.roll()->isBrowsing());
            QVERIFY(!openingCatalogueKnows(folder));
        } else {
            QCOMPARE(store.rolls().size(), 1u);
            QCOMPARE(store.rolls().front(), store.roll());
            QVERIFY(store.roll()->catalogID().has_value());
            QVERIFY(openingCatalogueKnows(folder));
        }
        QVERIFY(failures_.isEmpty());
    }

    // "x/./y" and "x/y" are one folder: opening both leaves one roll for it,
    // the later one, at the front.
    void oneRollPerFolder() {
        const QString folder = fixture_.makeRoll(u"same/x/y"_s, {u"a.tif"_s});
        const QString other = fixture_.makeRoll(u"same/other"_s, {u"b.tif"_s});
        OpeningStore store(fixture_.services());
        store.openFolder(fixture_.path(u"same/x/./y"_s));
        const std::shared_ptr<Roll> first = store.rolls().front();
        store.openFolder(other);
        store.openFolder(folder);
        QCOMPARE(store.rolls().size(), 2u);
        const std::shared_ptr<Roll> front = store.rolls().front();
        QVERIFY(front != first);
        QCOMPARE(front->folder(), FolderPaths::cleaned(folder));
        QCOMPARE(front->catalogID(), first->catalogID());
        QCOMPARE(store.rolls().back()->folder(), FolderPaths::cleaned(other));
        QCOMPARE(store.roll(), front);
        QCOMPARE(front->frames().size(), 1u);
        // Browsing a known roll's folder shows that roll.
        store.browse(fixture_.path(u"same/x/../x/y"_s));
        QCOMPARE(store.roll(), front);
        QCOMPARE(store.rolls().size(), 2u);
    }

    // A roll shown is marked as opened by its id: a catalogue that spells
    // its folder otherwise gets no second roll of that folder.
    void showingARollAddsNoRollForItsFolderSpelledOtherwise() {
        const QString folder = fixture_.makeRoll(u"spelled/roll"_s, {u"a.tif"_s});
        const QString other = fixture_.makeRoll(u"spelled/other"_s, {u"b.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && roll->catalogID());
        store.openFolder(other);
        fixture_.jobs.waitForIdle();
        const QString spelled = FolderPaths::cleaned(folder) + u'/';
        QVERIFY(runCatalogSql(qPrintable(u"UPDATE rolls SET folder_path = '%1', opened_at = 5 WHERE id = '%2'"_s
                                             .arg(spelled, *roll->catalogID()))));

        store.show(roll, 0);
        fixture_.jobs.waitForIdle();
        std::vector<CorvelCore::RollRecord> records;
        for (CorvelCore::RollRecord& record : Library::catalog()->rolls())
            if (QString::fromStdString(record.folderPath).startsWith(FolderPaths::cleaned(folder)))
                records.push_back(std::move(record));
        QCOMPARE(records.size(), 1u);
        QCOMPARE(QString::fromStdString(records.front().id), *roll->catalogID());
        QCOMPARE(QString::fromStdString(records.front().folderPath), spelled);
        QVERIFY(openedAtOf(*roll->catalogID()) > 5);
    }

    // Scans copied into a roll's folder after it was read join the roll when
    // it is shown: an empty roll shown again, and the open roll shown anew.
    void scansCopiedIntoTheFolderJoinTheRollWhenItIsShown() {
        const QString empty = fixture_.makeRoll(u"copied/empty"_s, {});
        const QString other = fixture_.makeRoll(u"copied/other"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(empty);
        fixture_.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll != nullptr);
        QVERIFY(roll->frames().empty());
        store.openFolder(other);
        fixture_.jobs.waitForIdle();

        QVERIFY(StoreFixture::writeTinyTiff(empty + u"/b.tif"_s));
        store.show(roll, 0);
        fixture_.jobs.waitForIdle();
        QCOMPARE(store.roll(), roll);
        QCOMPARE(roll->frames().size(), 1u);
        QCOMPARE(store.frame()->fileName(), u"b.tif"_s);
        QVERIFY(store.frame()->catalogID().has_value());
        QVERIFY(store.scan() != nullptr);

        QVERIFY(StoreFixture::writeTinyTiff(empty + u"/a.tif"_s));
        store.show(roll, 1);
        fixture_.jobs.waitForIdle();
        QCOMPARE(roll->frames().size(), 2u);
        QCOMPARE(store.frame()->fileName(), u"b.tif"_s);
        // Nothing new: the frames stay as they are.
        const std::shared_ptr<Frame> kept = store.frame();
        store.show(roll, 1);
        QCOMPARE(store.frame(), kept);
    }

    // A scan left out because its name differs from another's only in
    // Unicode form is no scan copied in: the roll shown again keeps its
    // frames. A scan that is copied in still joins, and the note of what is
    // left out follows the folder.
    void twinNamesDoNotReadTheRollAgainWhenItIsShown() {
        const QString twin = u"cafe\u0301.tif"_s;
        const QString folder = fixture_.makeRoll(u"twinned/roll"_s, {u"caf\u00e9.tif"_s, twin, u"a.tif"_s});
        const QString other = fixture_.makeRoll(u"twinned/other"_s, {u"b.tif"_s});
        RollStore store(fixture_.services());
        store.openFolder(folder);
        fixture_.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll != nullptr);
        QVERIFY(roll->leftOut().has_value());
        const FrameList read = roll->frames();
        QCOMPARE(read.size(), 2u);
        for (int shown = 0; shown < 2; ++shown) {
            store.openFolder(other);
            store.show(roll, 0);
            fixture_.jobs.waitForIdle();
            QVERIFY(roll->frames() == read);
        }

        QVERIFY(QFile::remove(folder + u'/' + twin));
        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/d.tif"_s));
        store.openFolder(other);
        store.show(roll, 0);
        fixture_.jobs.waitForIdle();
        QStringList names;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            names << frame->fileName();
        QCOMPARE(names, (QStringList{u"a.tif"_s, u"caf\u00e9.tif"_s, u"d.tif"_s}));
        QCOMPARE(roll->leftOut(), std::nullopt);
    }

    // Browsing a folder that isn't a known roll loads it each time and never
    // lists or registers it.
    void browsingLeavesTheListAlone() {
        const QString folder = fixture_.makeRoll(u"browsed"_s, {u"a.tif"_s, u"b.tif"_s});
        OpeningStore store(fixture_.services());
        store.browse(folder);
        const std::shared_ptr<Roll> first = store.roll();
        store.browse(folder);
        QVERIFY(store.roll() != first);
        QVERIFY(store.roll()->isBrowsing());
        QCOMPARE(store.roll()->frames().size(), 2u);
        QVERIFY(store.rolls().empty());
        QVERIFY(!openingCatalogueKnows(folder));
    }

    // The catalogue refuses to register the folder: the user reads so once,
    // and the folder is still listed first and shown, outside the library.
    void aRefusedRegistration() {
        QVERIFY(runCatalogSql("CREATE TRIGGER refuse_roll BEFORE INSERT ON rolls WHEN NEW.folder_path LIKE '%/refused' "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is not writable'); END;"));
        const QString folder = fixture_.makeRoll(u"refused"_s, {u"a.tif"_s, u"b.nef"_s});
        const QString earlier = fixture_.makeRoll(u"accepted"_s, {u"c.tif"_s});
        OpeningStore store(fixture_.services());
        store.openFolder(earlier);
        store.openFolder(folder);
        QVERIFY(runCatalogSql("DROP TRIGGER refuse_roll;"));

        QCOMPARE(failures_.size(), 1);
        QVERIFY2(failures_.front().startsWith(u"Couldn't add \u201Crefused\u201D to the catalog: "_s),
                 qPrintable(failures_.front()));
        QCOMPARE(store.rolls().size(), 2u);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        QCOMPARE(roll->folder(), FolderPaths::cleaned(folder));
        QVERIFY(roll->isBrowsing());
        QCOMPARE(roll->frames().size(), 2u);
        QVERIFY(!roll->frames().front()->catalogID());
        QCOMPARE(store.roll(), roll);
        QVERIFY(!openingCatalogueKnows(folder));
    }

    // A found image whose roll is offline, or not known at all, gives the
    // notice and leaves the open roll as it was.
    void anUnavailableRollsImage_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("title");  // empty: none
        QTest::addColumn<QString>("name");
        QTest::newRow("offline, titled") << true << u"Summer"_s << u"Summer"_s;
        QTest::newRow("offline, untitled") << true << QString() << u"offline-roll"_s;
        QTest::newRow("not known") << false << u"Lost"_s << u"Lost"_s;
    }
    void anUnavailableRollsImage() {
        QFETCH(bool, known);
        QFETCH(QString, title);
        QFETCH(QString, name);
        const QString offline = fixture_.makeRoll(u"offline-roll"_s, {u"a.tif"_s});
        const QString open = fixture_.makeRoll(u"open-roll"_s, {u"b.tif"_s, u"c.tif"_s});
        OpeningStore store(fixture_.services());
        store.openFolder(offline);
        const std::shared_ptr<Roll> away = store.rolls().front();
        away->setOffline(true);
        store.openFolder(open);
        store.setSelected(1);
        const std::shared_ptr<Roll> before = store.roll();
        const std::size_t shows = store.shown.size();

        const std::string rollId = known ? away->catalogID()->toStdString() : std::string("no-such-roll");
        const auto hit = hitFor(found("img-1", rollId, offline, "a.tif"),
                                title.isEmpty() ? std::nullopt : std::optional(title));
        QVERIFY(!store.open(*hit));
        QCOMPARE(store.notice(), u"\u201C"_s + name +
                                     u"\u201D isn\u2019t available. Connect the drive it\u2019s on, or use "
                                     u"Locate\u2026 on the roll in Film Rolls."_s);
        QCOMPARE(store.roll(), before);
        QCOMPARE(store.selected(), 1);
        QCOMPARE(store.shown.size(), shows);
        QCOMPARE(store.rolls().size(), 2u);
    }

    // A found catalogue image opens its roll and selects its frame; a file
    // found on disk is shown by browsing its folder.
    void aFoundImageIsShown() {
        const QString folder = fixture_.makeRoll(u"found-roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        const QString loose = fixture_.makeRoll(u"found-loose"_s, {u"x.tif"_s, u"y.tif"_s});
        OpeningStore store(fixture_.services());
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        store.browse(loose);

        const auto hit = hitFor(found(roll->frames()[2]->catalogID()->toStdString(),
                                      roll->catalogID()->toStdString(), folder, "c.tif"),
                                std::nullopt);
        QVERIFY(store.open(*hit));
        QCOMPARE(store.roll(), roll);
        QCOMPARE(store.selected(), 2);
        QCOMPARE(store.selections, std::vector<int>{2});

        // A file that left its roll: the roll is shown at its first frame.
        const auto gone = hitFor(found("img-gone", roll->catalogID()->toStdString(), folder, "zz.tif"),
                                 std::nullopt);
        store.setSelected(1);
        QVERIFY(store.open(*gone));
        QCOMPARE(store.roll(), roll);
        QCOMPARE(store.selected(), 0);

        const auto onDisk = hitFor(found("", "", loose, "y.tif"), std::nullopt);
        QVERIFY(store.open(*onDisk));
        QCOMPARE(store.roll()->folder(), FolderPaths::cleaned(loose));
        QVERIFY(store.roll()->isBrowsing());
        QCOMPARE(store.selected(), 1);
        QCOMPARE(store.selections, (std::vector<int>{2, 1}));
        QCOMPARE(store.rolls().size(), 1u);
    }

    // The open roll; while the results are shown, the roll behind them.
    void theOpenRollBehindResults() {
        OpeningStore store(fixture_.services());
        auto home = std::make_shared<Roll>(fixture_.path(u"home"_s));
        auto results = std::make_shared<Roll>(u"/Results"_s);
        results->setIsResults(true);
        store.setRoll(home);
        QCOMPARE(store.openRoll(), home);
        store.setRoll(results);
        QVERIFY(!store.openRoll());  // no roll behind them
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(RollOpeningTest)
#include "RollOpeningTest.moc"

// Found images: their settings decoded in chunks and put back in order, and
// the hits' thumbnails: one lookup per hit, renders last-requested-first at
// most three at a time, failure markers and offline hits.
#include <QFile>
#include <QSet>
#include <QTest>

#include <algorithm>

#include "SearchSetup.h"
#include "StoreTestAccess.h"
#include "app/services/ThumbnailCache.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

const QString offlineSentence =
    u"Its roll\u2019s folder isn\u2019t available. Connect the drive it\u2019s on, or locate the folder from Film Rolls."_s;

// A store with its engine and job lanes for one test. Copying is deleted because a copied `store`
// would still refer to the fixture of the original.
struct FoundSetup {
    StoreFixture fixture;
    // Bound from `fixture`, so it must stay declared after it: members are initialised in the
    // order of declaration.
    RollStore& store = fixture.store();

    FoundSetup() = default;
    FoundSetup(const FoundSetup&) = delete;
    FoundSetup& operator=(const FoundSetup&) = delete;
    // A failed QVERIFY returns from the test at once, perhaps with renders still held. Both
    // latches are let go before the wait, as jobs stopped at one would never become idle, and the
    // wait comes before the fixture is destroyed.
    ~FoundSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
    }

    // Makes a hit without running a search. The frame's path and the thumbnail id come from the
    // same folder and name, so two calls for one file give separate objects that share an id, as
    // hits of two searches would.
    static std::shared_ptr<SearchHit> hit(const QString& folder, const QString& name) {
        CorvelCore::FoundImage found{};
        found.folderPath = folder.toStdString();
        found.fileName = name.toStdString();
        auto frame = std::make_shared<Frame>(folder + u'/' + name, 1, CorvelCore::defaultSettings(), false);
        return std::make_shared<SearchHit>(found, frame, ThumbnailCache::pathID(folder + u'/' + name));
    }
};

QString fileName(const QString& path) {
    return path.section(u'/', -1);
}

}  // namespace

// Each test that needs a store builds its own FoundSetup, so the exact counts of opened files
// start from zero.
class FoundImagesTest : public QObject {
    Q_OBJECT

  private slots:
    void chunksAreAtLeast256Images_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cores");
        QTest::addColumn<std::vector<std::size_t>>("starts");
        // An even share would be 125 images, below the minimum, so the chunks take 256 and four
        // are enough; the last holds 232.
        QTest::newRow("1000 on 8") << 1000 << 8 << std::vector<std::size_t>{0, 256, 512, 768};
        // Here the share is above the minimum: the starts lie 2501 apart, one more than 20000 / 8,
        // which leaves 2493 images for the eighth chunk.
        QTest::newRow("20000 on 8") << 20000 << 8
                                    << std::vector<std::size_t>{0, 2501, 5002, 7503, 10004, 12505, 15006, 17507};
        QTest::newRow("256 in one") << 256 << 8 << std::vector<std::size_t>{0};
        QTest::newRow("257 on 1") << 257 << 1 << std::vector<std::size_t>{0};
        // A core count of 0 has to work as one core does, with a single chunk.
        QTest::newRow("no cores counted") << 600 << 0 << std::vector<std::size_t>{0};
        QTest::newRow("none") << 0 << 8 << std::vector<std::size_t>{};
    }
    void chunksAreAtLeast256Images() {
        QFETCH(int, count);
        QFETCH(int, cores);
        QFETCH(std::vector<std::size_t>, starts);
        QCOMPARE(RollStore::settingsChunks(static_cast<std::size_t>(count), cores), starts);
    }

    // 1000 images on 8 cores make four chunks, so the result is joined from several. Each exposure
    // is its index / 1000, which shows up any image that lands in another's place.
    void settingsComeBackInTheImagesOrder() {
        std::vector<CorvelCore::FoundImage> found(1000);
        for (std::size_t i = 0; i < found.size(); ++i) {
            CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
            settings.exposure = static_cast<float>(i) / 1000.0f;
            // Image 5 has no settings and image 7 has text that doesn't parse. Both must leave an
            // empty place: dropping one would shift every image after it.
            if (i % 97 == 5)
                found[i].settingsJson = std::nullopt;
            else if (i % 89 == 7)
                found[i].settingsJson = "not settings";
            else
                found[i].settingsJson = CorvelCore::settingsToJson(settings);
        }
        const auto settings = RollStore::withSettings(found, 8);
        QCOMPARE(settings.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i % 97 == 5 || i % 89 == 7) {
                QVERIFY2(!settings[i], qPrintable(QString::number(i)));
                continue;
            }
            QVERIFY2(settings[i], qPrintable(QString::number(i)));
            QCOMPARE(settings[i]->exposure, static_cast<float>(i) / 1000.0f);
        }
        QVERIFY(RollStore::withSettings({}, 8).empty());
    }

    void theSameHitIsLookedUpOnceAndRenderedOnce() {
        FoundSetup setup;
        const QString folder = setup.fixture.makeRoll(u"once"_s, {u"a.tif"_s});
        const auto hit = FoundSetup::hit(folder, u"a.tif"_s);
        StoreTestAccess::loadThumbnail(setup.store, hit);
        // Asked again before any wait, so the first request may still be under way; the third call
        // below comes once it has ended.
        StoreTestAccess::loadThumbnail(setup.store, hit);
        setup.fixture.jobs.waitForIdle();
        StoreTestAccess::loadThumbnail(setup.store, hit);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.fixture.engine.calls().open, 1);
        QVERIFY(!hit->frame()->thumbnail().isNull());
        // A count that stayed up would take one of the three places from later thumbnails.
        QCOMPARE(setup.store.thumbsRunning(), 0);
        QVERIFY(setup.store.thumbQueue().empty());
    }

    void queuedHitsRenderLastFirstThreeAtATime() {
        FoundSetup setup;
        const QStringList names{u"h1.tif"_s, u"h2.tif"_s, u"h3.tif"_s, u"h4.tif"_s, u"h5.tif"_s};
        const QString folder = setup.fixture.makeRoll(u"five"_s, names);
        HitList hits;
        for (const QString& name : names)
            hits.push_back(FoundSetup::hit(folder, name));
        Latch& renders = setup.fixture.engine.renderLatch();
        // Held before the queue is pumped, so that no render can end and free its place before the
        // counts are read.
        renders.hold();
        setup.store.setThumbQueue(hits);
        StoreTestAccess::pumpThumbnails(setup.store);
        QVERIFY(renders.waitForWaiting(3));
        QCOMPARE(setup.store.thumbsRunning(), 3);
        // Taken from the back: h5, h4 and h3 have started, h1 and h2 remain in their order.
        QCOMPARE(setup.store.thumbQueue(), (HitList{hits[0], hits[1]}));
        QStringList opened;
        for (const QString& path : setup.fixture.engine.opened())
            opened.append(fileName(path));
        // Compared as a set, since three renders under way at once may open their files in any
        // order.
        QCOMPARE(QSet<QString>(opened.begin(), opened.end()), (QSet<QString>{u"h5.tif"_s, u"h4.tif"_s, u"h3.tif"_s}));

        // One ends: the next from the end of the queue starts.
        renders.allow(1);
        // The fourth open is the sign that the freed place was filled; only then are the queue and
        // the count steady enough to compare.
        QVERIFY(settle([&] { return setup.fixture.engine.opened().size() == 4; }));
        QCOMPARE(fileName(setup.fixture.engine.opened().at(3)), u"h2.tif"_s);
        QCOMPARE(setup.store.thumbQueue(), HitList{hits[0]});
        QCOMPARE(setup.store.thumbsRunning(), 3);

        renders.release();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(fileName(setup.fixture.engine.opened().at(4)), u"h1.tif"_s);
        QCOMPARE(setup.fixture.engine.mostPreviewsAtOnce(), 3);
        for (const auto& hit : hits)
            QVERIFY(!hit->frame()->thumbnail().isNull());
        QCOMPARE(setup.store.thumbsRunning(), 0);
    }

    void anUnreadableHitKeepsItsSentenceForLaterSearches() {
        FoundSetup setup;
        const QString folder = setup.fixture.makeRoll(u"broken"_s, {u"bad.tif"_s});
        setup.fixture.engine.failOpen(folder + u"/bad.tif"_s, u"The file is damaged."_s);
        const auto first = FoundSetup::hit(folder, u"bad.tif"_s);
        StoreTestAccess::loadThumbnail(setup.store, first);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(first->problem());
        QVERIFY(first->problem()->contains(u"damaged"_s));
        QVERIFY(first->frame()->thumbnail().isNull());
        QCOMPARE(setup.fixture.engine.calls().open, 1);

        // A later search's hit of the same file reads the marker.
        const auto later = FoundSetup::hit(folder, u"bad.tif"_s);
        StoreTestAccess::loadThumbnail(setup.store, later);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(later->problem(), first->problem());
        QCOMPARE(setup.fixture.engine.calls().open, 1);
    }

    void anOfflineHitShowsTheOfflineTextEvenWithAMarker() {
        FoundSetup setup;
        const QString folder = setup.fixture.makeRoll(u"away"_s, {u"gone.tif"_s});
        const auto hit = FoundSetup::hit(folder, u"gone.tif"_s);
        ThumbnailCache::storeFailure(u"The file is damaged."_s, hit->id(), hit->frame()->file());
        // Makes sure the marker can be read; otherwise the offline text would win over nothing.
        QVERIFY(ThumbnailCache::failure(hit->id(), hit->frame()->file()));
        // The hit of a roll known to be offline.
        hit->setOffline(true);
        // The file itself exists in the fixture's roll, so only the flag makes this hit offline.
        // It must be settled without opening the file.
        StoreTestAccess::loadThumbnail(setup.store, hit);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(hit->problem(), std::optional(offlineSentence));
        QVERIFY(hit->offline());
        QCOMPARE(setup.fixture.engine.calls().open, 0);
    }
};

#include "support/TestMain.h"
TEST_MAIN(FoundImagesTest)
#include "FoundImagesTest.moc"

// Film-type guesses reaching the catalogue wherever a thumbnail is made from
// a scan, and the counts and roll films that follow: rolls added inside a
// browsed folder, rolls added below a folder and never shown, a browsed
// folder added as a roll, search and collection hits. The first test counts
// on a catalogue that holds only its own rolls.
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include "StoreTestAccess.h"
#include "app/document/FolderPaths.h"
#include "app/services/Library.h"
#include "app/services/ThumbnailCache.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/CatalogSql.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmGuess;
using CorvelCore::FilmType;

namespace {

// The guesses recorded for a roll's images, by file name.
std::map<std::string, std::optional<std::string>> guessesOf(const Roll& roll) {
    std::map<std::string, std::optional<std::string>> guesses;
    for (const CorvelCore::ImageRecord& image : Library::catalog()->rollImages(roll.catalogID()->toStdString()))
        guesses[image.fileName] = test_support::guessedFilmType(image.id);
    return guesses;
}

std::shared_ptr<Roll> rollNamed(const RollStore& store, const QString& name) {
    for (const std::shared_ptr<Roll>& roll : store.rolls())
        if (FolderPaths::lastComponent(roll->folder()) == name)
            return roll;
    return nullptr;
}

}  // namespace

class FilmGuessesTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;

    void guess(const QString& folder, const QString& name, FilmType type, bool sure = true) {
        fixture_.engine.setGuess(FolderPaths::join(FolderPaths::resolved(folder), name), FilmGuess{type, sure});
    }
    void settle() {
        fixture_.jobs.waitForIdle();
        fixture_.clock.advance(5000);
        fixture_.jobs.waitForIdle();
    }
    // A roll of three sure black-and-white guesses and one unsure slide,
    // which the roll's vote makes black and white.
    QString monoRoll(const QString& name) {
        const QString folder = fixture_.makeRoll(name, {u"m1.tif"_s, u"m2.tif"_s, u"m3.tif"_s, u"m4.tif"_s});
        for (const QString& file : {u"m1.tif"_s, u"m2.tif"_s, u"m3.tif"_s})
            guess(folder, file, FilmType::blackAndWhite);
        guess(folder, u"m4.tif"_s, FilmType::slide, false);
        return folder;
    }

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Two browsed rolls of negatives added inside their folder: the roll
    // shown records its guesses from its thumbnail run, the other the
    // guesses its browsing left in the thumbnail cache (also that of the
    // frame that was on screen, whose thumbnail followed its render); the
    // smart folders count both, and the unopened roll's film is read again.
    void rollsAddedInsideABrowsedFolderAreCountedByTheirGuesses() {
        const QString one = fixture_.makeRoll(u"pair/One"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString two = fixture_.makeRoll(u"pair/Two"_s, {u"c.tif"_s, u"d.tif"_s, u"e.tif"_s});
        guess(one, u"a.tif"_s, FilmType::colorNegative);
        guess(one, u"b.tif"_s, FilmType::blackAndWhite);
        guess(two, u"c.tif"_s, FilmType::blackAndWhite);
        guess(two, u"d.tif"_s, FilmType::blackAndWhite);
        guess(two, u"e.tif"_s, FilmType::colorNegative);
        RollStore store(fixture_.services());
        // The frame on screen's thumbnail follows its render, made with the
        // film type guessed for it.
        for (const QString& folder : {one, two}) {
            store.browse(folder);
            fixture_.jobs.waitForIdle();
            fixture_.clock.advance(1000);
            fixture_.jobs.waitForIdle();
        }

        store.browse(fixture_.path(u"pair"_s));
        store.addRollsInside(fixture_.path(u"pair"_s));
        fixture_.jobs.waitForIdle();
        fixture_.clock.advance(5000);
        fixture_.jobs.waitForIdle();

        const std::shared_ptr<Roll> first = rollNamed(store, u"One"_s);
        const std::shared_ptr<Roll> second = rollNamed(store, u"Two"_s);
        QVERIFY(first && second);
        QCOMPARE(store.roll(), first);
        QVERIFY(!second->loaded());
        using Guesses = std::map<std::string, std::optional<std::string>>;
        QCOMPARE(guessesOf(*first), (Guesses{{"a.tif", "color_negative"}, {"b.tif", "black_and_white"}}));
        QCOMPARE(guessesOf(*second),
                 (Guesses{{"c.tif", "black_and_white"}, {"d.tif", "black_and_white"}, {"e.tif", "color_negative"}}));
        QCOMPARE(store.collectionCounts().value(u"builtin.color"_s), 2u);
        QCOMPARE(store.collectionCounts().value(u"builtin.bw"_s), 3u);
        QCOMPARE(store.collectionCounts().value(u"builtin.slides"_s), 0u);
        QCOMPARE(second->catalogFilmType(), std::optional(FilmType::blackAndWhite));
        QCOMPARE(second->filmText(), std::optional(u"B&W negative"_s));
    }

    // Rolls added below a folder and never shown: every frame's film type is
    // recorded with the roll's vote applied, from thumbnail renders (half
    // size, in the background), and the counts follow; the rolls stay
    // unloaded.
    void rollsAddedBelowAFolderRecordTheirVotedFilmTypes() {
        RollStore store(fixture_.services());
        store.addRolls(fixture_.makeRoll(u"below-first/Lone"_s, {u"l.tif"_s}));
        settle();
        const std::uint32_t colourBefore = store.collectionCounts().value(u"builtin.color"_s);
        const std::uint32_t monoBefore = store.collectionCounts().value(u"builtin.bw"_s);
        const std::uint32_t slidesBefore = store.collectionCounts().value(u"builtin.slides"_s);

        const QString colour = fixture_.makeRoll(u"below/Colour"_s, {u"c1.tif"_s, u"c2.tif"_s});
        guess(colour, u"c1.tif"_s, FilmType::colorNegative);
        guess(colour, u"c2.tif"_s, FilmType::colorNegative, false);
        const QString mono = monoRoll(u"below/deeper/Mono"_s);
        const int opensBefore = static_cast<int>(fixture_.engine.opened().size());
        // Adding ends before the guesses are recorded, which come after.
        bool added = false;
        bool recorded = false;
        store.addRolls(fixture_.path(u"below"_s), [&](int) {
            store.afterUnshownGuesses([&recorded] { recorded = true; });
            added = !recorded;
        });
        settle();
        QVERIFY(added);
        QVERIFY(recorded);

        const std::shared_ptr<Roll> colourRoll = rollNamed(store, u"Colour"_s);
        const std::shared_ptr<Roll> monoRollShell = rollNamed(store, u"Mono"_s);
        QVERIFY(colourRoll && monoRollShell);
        QVERIFY(!colourRoll->loaded() && !monoRollShell->loaded());
        using Guesses = std::map<std::string, std::optional<std::string>>;
        QCOMPARE(guessesOf(*colourRoll), (Guesses{{"c1.tif", "color_negative"}, {"c2.tif", "color_negative"}}));
        QCOMPARE(guessesOf(*monoRollShell), (Guesses{{"m1.tif", "black_and_white"},
                                                     {"m2.tif", "black_and_white"},
                                                     {"m3.tif", "black_and_white"},
                                                     {"m4.tif", "black_and_white"}}));
        QCOMPARE(store.collectionCounts().value(u"builtin.color"_s), colourBefore + 2);
        QCOMPARE(store.collectionCounts().value(u"builtin.bw"_s), monoBefore + 4);
        QCOMPARE(store.collectionCounts().value(u"builtin.slides"_s), slidesBefore);
        QCOMPARE(monoRollShell->catalogFilmType(), std::optional(FilmType::blackAndWhite));

        // Each scan was opened once, in the background, and rendered at
        // thumbnail size only.
        const QStringList opened = fixture_.engine.opened().mid(opensBefore);
        QCOMPARE(opened.size(), 6);
        const std::vector<FakeImageEngine::SeenOpen> seen = fixture_.engine.seenOpens();
        for (std::size_t i = static_cast<std::size_t>(opensBefore); i < seen.size(); ++i)
            QVERIFY(seen[i].watched && !seen[i].foreground);
        for (const FakeImageEngine::Render& render : fixture_.engine.renders())
            if (opened.contains(render.path)) {
                QCOMPARE(render.kind, FakeImageEngine::RenderKind::preview);
                QCOMPARE(render.maxEdge, 360u);
            }

        // Shown later, the roll takes its thumbnails from the cache: the
        // frames that keep their guess are not opened again.
        store.show(monoRollShell, 0);
        fixture_.jobs.waitForIdle();
        for (const std::shared_ptr<Frame>& frame : monoRollShell->frames())
            QVERIFY(!frame->thumbnail().isNull());
        for (const QString& name : {u"m2.tif"_s, u"m3.tif"_s})
            QCOMPARE(fixture_.engine.opened().count(FolderPaths::join(FolderPaths::resolved(mono), name)), 1);
    }

    // Quitting while added rolls are guessed: the open waiting for memory
    // ends at once, the file is not marked unreadable, nothing is recorded
    // and no more scans are opened.
    void quittingStopsTheGuessingOfAddedRolls() {
        const QString mono = monoRoll(u"quitting/Mono"_s);
        RollStore store(fixture_.services());
        fixture_.engine.openLatch().hold();
        // Released also when a check fails, so that later tests open scans.
        const auto release = qScopeGuard([this] { fixture_.engine.openLatch().release(); });
        store.addRolls(fixture_.path(u"quitting"_s));
        QVERIFY(QTest::qWaitFor([this] { return fixture_.engine.openLatch().waiting() > 0; }, 20000));
        const int opens = fixture_.engine.calls().open;
        store.stopForQuit();
        fixture_.jobs.waitForIdle();
        fixture_.engine.openLatch().release();
        settle();
        QCOMPARE(fixture_.engine.calls().open, opens);
        QVERIFY(fixture_.engine.seenOpens().back().stopped);
        const std::shared_ptr<Roll> roll = rollNamed(store, u"Mono"_s);
        QVERIFY(roll);
        using Guesses = std::map<std::string, std::optional<std::string>>;
        const Guesses none{{"m1.tif", std::nullopt}, {"m2.tif", std::nullopt}, {"m3.tif", std::nullopt},
                           {"m4.tif", std::nullopt}};
        QCOMPARE(guessesOf(*roll), none);
        for (const CorvelCore::ImageRecord& image : Library::catalog()->rollImages(roll->catalogID()->toStdString()))
            QVERIFY(!ThumbnailCache::failure(QString::fromStdString(image.id),
                                             FolderPaths::join(FolderPaths::resolved(mono),
                                                               QString::fromStdString(image.fileName))));
    }

    // A browsed folder added as a roll records the guesses its frames have.
    void aBrowsedFolderAddedAsARollRecordsItsGuesses() {
        const QString folder = fixture_.makeRoll(u"adopted"_s, {u"x.tif"_s, u"y.tif"_s});
        guess(folder, u"x.tif"_s, FilmType::blackAndWhite);
        guess(folder, u"y.tif"_s, FilmType::slide);
        RollStore store(fixture_.services());
        store.browse(folder);
        fixture_.jobs.waitForIdle();
        QVERIFY(store.roll()->isBrowsing());
        QVERIFY(store.adopt(store.roll(), false));
        fixture_.jobs.waitForIdle();
        using Guesses = std::map<std::string, std::optional<std::string>>;
        QCOMPARE(guessesOf(*store.roll()), (Guesses{{"x.tif", "black_and_white"}, {"y.tif", "slide"}}));
    }

    // A hit's thumbnail made from its scan records its guess; a hit whose
    // settings are confirmed or that has no image id records none.
    void aHitsThumbnailRecordsItsGuess() {
        const QString folder = fixture_.makeRoll(u"hits"_s, {u"h1.tif"_s, u"h2.tif"_s});
        const CorvelCore::Catalog& catalog = *Library::catalog();
        const CorvelCore::RollRecord record = catalog.openRoll(folder.toStdString(), std::nullopt);
        const std::vector<CorvelCore::ImageRecord> images = catalog.syncImages(record.id, {"h1.tif", "h2.tif"}, {});
        QCOMPARE(images.size(), 2u);
        RollStore store(fixture_.services());
        std::vector<std::shared_ptr<SearchHit>> hits;
        for (const CorvelCore::ImageRecord& image : images) {
            guess(folder, QString::fromStdString(image.fileName), FilmType::slide);
            CorvelCore::FoundImage found{};
            found.imageId = image.id;
            found.rollId = record.id;
            found.folderPath = FolderPaths::resolved(folder).toStdString();
            found.fileName = image.fileName;
            auto frame = std::make_shared<Frame>(FolderPaths::join(FolderPaths::resolved(folder),
                                                                   QString::fromStdString(image.fileName)),
                                                 1, CorvelCore::defaultSettings(), image.fileName == "h2.tif");
            frame->setCatalogID(QString::fromStdString(image.id));
            hits.push_back(std::make_shared<SearchHit>(found, frame, QString::fromStdString(image.id)));
        }
        for (const std::shared_ptr<SearchHit>& hit : hits)
            StoreTestAccess::loadThumbnail(store, hit);
        fixture_.jobs.waitForIdle();
        QVERIFY(!hits[0]->frame()->thumbnail().isNull());
        QVERIFY(!hits[1]->frame()->thumbnail().isNull());
        QCOMPARE(test_support::guessedFilmType(images[0].id), std::optional<std::string>("slide"));
        QCOMPARE(test_support::guessedFilmType(images[1].id), std::nullopt);
    }

    // A hit's thumbnail made from its scan records the type the roll's vote
    // gives its guess, not the guess itself, as the roll shown would.
    void aHitRecordsTheTypeItsRollVotesFor() {
        const QString folder = monoRoll(u"voted"_s);
        const CorvelCore::Catalog& catalog = *Library::catalog();
        const CorvelCore::RollRecord record = catalog.openRoll(folder.toStdString(), std::nullopt);
        const std::vector<CorvelCore::ImageRecord> images =
            catalog.syncImages(record.id, {"m1.tif", "m2.tif", "m3.tif", "m4.tif"}, {});
        RollStore store(fixture_.services());
        for (const CorvelCore::ImageRecord& image : images) {
            if (image.fileName != "m4.tif")
                continue;
            CorvelCore::FoundImage found{};
            found.imageId = image.id;
            found.rollId = record.id;
            found.folderPath = FolderPaths::resolved(folder).toStdString();
            found.fileName = image.fileName;
            auto frame = std::make_shared<Frame>(FolderPaths::join(FolderPaths::resolved(folder), u"m4.tif"_s), 1,
                                                 CorvelCore::defaultSettings(), false);
            frame->setCatalogID(QString::fromStdString(image.id));
            const auto hit = std::make_shared<SearchHit>(found, frame, QString::fromStdString(image.id));
            StoreTestAccess::loadThumbnail(store, hit);
            settle();
            QVERIFY(!hit->frame()->thumbnail().isNull());
            QCOMPARE(test_support::guessedFilmType(image.id), std::optional<std::string>("black_and_white"));
        }
    }

    // A browsed folder whose scan's name is decomposed (as files copied from
    // a Mac are), added as a roll while another roll is shown: the guess its
    // browsing left in the thumbnail cache reaches the catalogue under the
    // composed name, the smart folders count it and the roll takes its film.
    void aDecomposedNameKeepsTheGuessItsBrowsingLeft() {
        const QString decomposed = u"nai\u0308ve.tif"_s;
        const QString folder = fixture_.makeRoll(u"forms/Deco"_s, {decomposed});
        const QString other = fixture_.makeRoll(u"forms/Plain"_s, {u"p.tif"_s});
        guess(folder, decomposed, FilmType::blackAndWhite);
        RollStore store(fixture_.services());
        const auto settle = [this] {
            fixture_.jobs.waitForIdle();
            fixture_.clock.advance(5000);
            fixture_.jobs.waitForIdle();
        };
        store.addRolls(other);
        settle();
        const std::shared_ptr<Roll> plain = rollNamed(store, u"Plain"_s);
        QVERIFY(plain != nullptr);
        const std::uint32_t blackAndWhite = store.collectionCounts().value(u"builtin.bw"_s);

        store.browse(folder);
        settle();
        store.show(plain, 0);
        settle();
        store.addRolls(folder);
        settle();

        const std::shared_ptr<Roll> added = rollNamed(store, u"Deco"_s);
        QVERIFY(added && !added->loaded());
        using Guesses = std::map<std::string, std::optional<std::string>>;
        QCOMPARE(guessesOf(*added), (Guesses{{u"na\u00efve.tif"_s.toStdString(), "black_and_white"}}));
        QCOMPARE(store.collectionCounts().value(u"builtin.bw"_s), blackAndWhite + 1);
        QCOMPARE(added->catalogFilmType(), std::optional(FilmType::blackAndWhite));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FilmGuessesTest)
#include "FilmGuessesTest.moc"

// The results pseudo-roll: presenting hits with and without a roll open,
// an empty search, refining a search, offline hits, numbering, and the way
// back to the home roll, also when that roll has gone offline.
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

#include "OrganisingSetup.h"

using namespace Qt::StringLiterals;

namespace {

using Setup = OrganisingSetup<>;

const QString resultsOfflineSentence =
    u"Its roll\u2019s folder isn\u2019t available. Connect the drive it\u2019s on, or locate the folder from Film Rolls."_s;

}  // namespace

// The class has no fields: a test that needs a store builds its own Setup, presents hits through
// it, lets it go idle and then reads the store back.
class ResultsRollTest : public QObject {
    Q_OBJECT

  private slots:
    // The hits come from a roll that a second store opened, so the store under test has no roll to
    // remember as home. Leaving the results must then clear the roll, hits, selection, scan and
    // after image instead of opening something.
    void resultsWithNoRollOpenLeaveNoRollOpen() {
        Setup setup;
        // The photos' roll, opened by another store.
        Setup other;
        const std::shared_ptr<Roll> roll = other.open(other.makeRoll(u"roll"_s, 2));
        setup.store.presentResults(other.hitsOf(*roll, {0, 1}), u"\u201Cf\u201D"_s);
        setup.idle();
        QVERIFY(setup.store.roll()->isResults());
        QVERIFY(!setup.store.homeRoll());
        // The results roll reports this path as its folder, although its frames lie in the folder
        // of the other store's roll.
        QCOMPARE(setup.store.roll()->folder(), u"/Results/search"_s);
        setup.store.endResults();
        QVERIFY(!setup.store.roll());
        QVERIFY(setup.store.resultHits().empty());
        QCOMPARE(setup.store.selection(), TextSet());
        QVERIFY(setup.store.after().isNull());
        QVERIFY(!setup.store.scan());
    }

    void aSearchWithoutHitsShowsAnEmptyRollTitledWithTheQuery() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 2));
        // The blanks and the tab around the word must not reach the title, which is the trimmed
        // query in curly quotes.
        setup.store.setSearch(u" \tkodak  "_s);
        // No hits were handed over, so this call alone has to put up the empty roll.
        setup.store.resultsChanged();
        setup.idle();
        const std::shared_ptr<Roll> shown = setup.store.roll();
        QVERIFY(shown->isResults());
        QCOMPARE(shown->name(), u"\u201Ckodak\u201D"_s);
        QVERIFY(shown->frames().empty());
        // The roll opened before had two frames. Nothing of it may stay selected or loaded behind
        // a roll without frames.
        QCOMPARE(setup.store.selection(), TextSet());
        QVERIFY(!setup.store.scan());
        QVERIFY(setup.store.after().isNull());
    }

    void typingMoreKeepsTheHomeRollAndTheShownFrame() {
        Setup setup;
        const std::shared_ptr<Roll> home = setup.open(setup.makeRoll(u"roll"_s, 3));
        setup.select(1);
        // hitsOf takes zero-based frame positions. With all three frames as hits, position 1 means
        // the same file in both rolls.
        setup.store.presentResults(setup.hitsOf(*home, {0, 1, 2}), u"\u201Cf\u201D"_s);
        setup.idle();
        // The home roll's current file stays current.
        QCOMPARE(setup.store.selected(), 1);
        const std::shared_ptr<Frame> shown = setup.store.frame();
        const auto scan = setup.store.scan();
        QVERIFY(scan);
        // The thumbnail marks this very frame object; finding it again below shows that the object
        // was carried over and not rebuilt from its file.
        shown->setThumbnail(QImage(4, 4, QImage::Format_RGB32));

        // New hit objects for two of the files: their frames carry over.
        setup.store.presentResults(setup.hitsOf(*home, {1, 2}), u"\u201Cf2\u201D"_s);
        // Home must still be the photo roll and not the first results roll, or leaving would lead
        // back to old results.
        QCOMPARE(setup.store.homeRoll(), home);
        // The second file was at position 1 of {0, 1, 2} and is at position 0 of {1, 2}: the index
        // changes while the frame and its scan stay. There is no idle() before these checks, so no
        // reload may have begun.
        QCOMPARE(setup.store.selected(), 0);
        QCOMPARE(setup.store.frame(), shown);
        QCOMPARE(setup.store.scan(), scan);
        QVERIFY(!setup.store.loading());
        QVERIFY(!shown->thumbnail().isNull());
        QVERIFY(setup.store.selection().contains(shown->file()));
        // The new hit must point at the carried frame, or hit and roll would hold two objects for
        // one file.
        QCOMPARE(setup.store.resultHits().front()->frame(), shown);
    }

    void offlineHitsComeLastAndResultFramesAreNumberedByPosition() {
        Setup setup;
        const std::shared_ptr<Roll> away = setup.open(setup.makeRoll(u"away"_s, 2));
        const std::shared_ptr<Roll> here = setup.open(setup.makeRoll(u"here"_s, 3));
        away->setOffline(true);
        // The input alternates between the rolls: away 1, here 3, away 2, here 1.
        std::vector<CorvelCore::FoundImage> images{
            Setup::found(*away, *away->frames()[0]), Setup::found(*here, *here->frames()[2]),
            Setup::found(*away, *away->frames()[1]), Setup::found(*here, *here->frames()[0])};
        // The second list runs parallel to the images, with one optional settings value for each;
        // here they are all empty.
        const HitList hits =
            setup.store.hits(images, std::vector<std::optional<CorvelCore::ConversionSettings>>(images.size()));
        QCOMPARE(hits.size(), std::size_t{4});
        QStringList order;
        for (const std::shared_ptr<SearchHit>& hit : hits)
            order.append(hit->rollTitle().value_or(u"?"_s) + u'/' + hit->frame()->fileName());
        // Hits that are online move to the front and both groups keep their input order, so f3
        // stays before f1 and nothing is sorted by name.
        QCOMPARE(order, (QStringList{u"here/f3.tif"_s, u"here/f1.tif"_s, u"away/f1.tif"_s, u"away/f2.tif"_s}));
        QVERIFY(!hits[1]->offline());
        QCOMPARE(hits[1]->problem(), std::optional<QString>());
        QVERIFY(hits[2]->offline());
        QCOMPARE(hits[3]->problem(), std::optional(resultsOfflineSentence));
        // A hit on a catalogued image takes the image's catalogue id as its own.
        QCOMPARE(hits[0]->id(), here->frames()[2]->catalogID().value());

        setup.store.presentResults(hits, u"\u201Cf\u201D"_s);
        setup.idle();
        std::vector<int> numbers;
        for (const std::shared_ptr<Frame>& frame : setup.store.roll()->frames())
            numbers.push_back(frame->number());
        // Numbers follow the place in the results: here/f3.tif gets 1 although it is the third
        // frame of its roll.
        QCOMPARE(numbers, (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(names(*setup.store.roll()), (QStringList{u"f3.tif"_s, u"f1.tif"_s, u"f1.tif"_s, u"f2.tif"_s}));
    }

    void aFileUnknownToTheCatalogueIsNamedByItsPath() {
        // Value initialisation leaves the ids empty, so folder and name are all that identifies
        // this image.
        CorvelCore::FoundImage image{};
        image.folderPath = "/somewhere";
        image.fileName = "loose.tif";
        const std::shared_ptr<SearchHit> hit = SearchHit::of(image, std::nullopt);
        // Without a catalogue id the hit still needs an id of its own, and the prefix tells the
        // two kinds apart.
        QVERIFY(hit->id().startsWith(u"p-"_s));
        QVERIFY(!hit->frame()->catalogID());
        QCOMPARE(hit->frame()->file(), u"/somewhere/loose.tif"_s);
    }

    void leavingRestoresTheHomeIndexAndSelection() {
        Setup setup;
        const std::shared_ptr<Roll> home = setup.open(setup.makeRoll(u"roll"_s, 4));
        setup.select(1);
        // Two files are selected at home, and the results below show neither of them, so the
        // restored selection can't come from the results roll.
        setup.store.setSelection(TextSet{setup.frame(1)->file(), setup.frame(3)->file()});
        setup.store.presentResults(setup.hitsOf(*home, {2}), u"\u201Cf3\u201D"_s);
        setup.idle();
        QCOMPARE(setup.store.homePlace().selected, 1);
        // The fourth file went away meanwhile.
        FrameList frames = home->frames();
        QVERIFY(QFile::remove(frames.back()->file()));
        frames.pop_back();
        // The file is gone from the disk and from the frame list, so the remembered selection
        // names a file the roll no longer has.
        home->setFrames(frames);
        setup.store.endResults();
        setup.idle();
        QCOMPARE(setup.store.roll(), home);
        QCOMPARE(setup.store.selected(), 1);
        // Of the second and fourth file only the second is left, and the restored selection must
        // drop the other.
        QCOMPARE(setup.store.selection(), TextSet{home->frames()[1]->file()});
        QVERIFY(!setup.store.homeRoll());
        QVERIFY(setup.store.resultHits().empty());
    }

    void anOfflineHomeRollStillLeavesTheResults() {
        Setup setup;
        const QString folder = setup.makeRoll(u"roll"_s, 2);
        const std::shared_ptr<Roll> home = setup.open(folder);
        setup.store.presentResults(setup.hitsOf(*home, {0, 1}), u"\u201Cf\u201D"_s);
        setup.idle();
        // Its drive is gone.
        QVERIFY(QDir(folder).removeRecursively());
        home->setOffline(true);
        // There is no folder to go back to, so leaving ends with an empty viewer and a notice, not
        // with the results still on screen.
        setup.store.endResults();
        setup.idle();
        QVERIFY(!setup.store.roll());
        QVERIFY(!setup.store.homeRoll());
        QVERIFY(setup.store.resultHits().empty());
        QCOMPARE(setup.store.selection(), TextSet());
        QVERIFY(!setup.store.scan());
        QVERIFY(setup.store.after().isNull());
        QVERIFY(setup.store.notice().value_or(QString()).contains(u"isn\u2019t available"_s));
    }
};

#include "support/TestMain.h"
// The moc file is included after the class because the Q_OBJECT class is declared in this source
// file and not in a header.
TEST_MAIN(ResultsRollTest)
#include "ResultsRollTest.moc"

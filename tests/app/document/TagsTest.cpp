// Tags: parsing a typed list, the operation texts, the targets, re-reading
// counts and frame tags, a browsed folder, and the batched tag reads of
// found images.
#include <QTest>

#include <algorithm>

#include "OrganisingSetup.h"

using namespace Qt::StringLiterals;

namespace {

// Records the size of every batch of found images' tags it reads.
class BatchStore final : public RollStore {
  public:
    using RollStore::RollStore;
    // One entry per call of tagBatchRead, in call order, holding the number of ids asked for.
    std::vector<std::size_t> batches;

  protected:
    std::function<std::vector<CorvelCore::ImageTags>()> tagBatchRead(std::vector<std::string> ids) const override {
        // The size has to be taken before the next line moves the ids away. The hook is const, so
        // the list is reached through a const_cast, which is defined because the setup's store is
        // not a const object.
        const_cast<BatchStore*>(this)->batches.push_back(ids.size());
        return RollStore::tagBatchRead(std::move(ids));
    }
};

using Setup = OrganisingSetup<>;

// Adding a tag to an image fails underneath the store.
const char* const refuseTags =
    "CREATE TRIGGER refuse_tags BEFORE INSERT ON image_tags BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;";
// The trigger lives in the catalogue and outlasts the setup that made it, so a test that refuses
// tags drops it again before its checks. IF EXISTS lets this run also when there is no trigger.
const char* const allowTags = "DROP TRIGGER IF EXISTS refuse_tags;";

// Works on its own copy and lets the checks compare tag lists without depending on the order a
// frame keeps them in.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// A name missing from the counts gives nullopt rather than 0, so a test can tell a tag that is
// gone from one listed with no uses.
std::optional<std::int64_t> countOf(const std::vector<CorvelCore::TagCount>& counts, const std::string& name) {
    for (const CorvelCore::TagCount& count : counts)
        if (count.name == name)
            return count.count;
    return std::nullopt;
}

}  // namespace

class TagsTest : public QObject {
    Q_OBJECT

  private slots:
    void typedNamesAreSplitAndTrimmed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Splitting at the commas gives "  Portra", " ", " travel " and "bw". Trimming empties the
        // second piece, which is dropped, and three names are left in the order typed.
        QTest::newRow("spaces and an empty piece") << u"  Portra, , travel ,bw"_s
                                                   << QStringList{u"Portra"_s, u"travel"_s, u"bw"_s};
        QTest::newRow("one") << u"Portra"_s << QStringList{u"Portra"_s};
        QTest::newRow("commas and spaces") << u" , ,, "_s << QStringList{};
        QTest::newRow("tabs trimmed, case kept, repeats kept")
            << u"\tBW\t,bw"_s << QStringList{u"BW"_s, u"bw"_s};
    }
    void typedNamesAreSplitAndTrimmed() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(RollStore::tagNames(text), names);
    }

    void severalNamesGoToEveryTargetInOneWrite() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 3));
        // Frames 0 and 2 are selected and frame 1 between them is not, so a write that reached the
        // whole roll or a range would show on frame 1.
        setup.store.setSelection(TextSet{setup.frame(0)->file(), setup.frame(2)->file()});
        setup.store.addTags(u"  Portra, , travel ,bw"_s);
        const QStringList three = sorted({u"Portra"_s, u"travel"_s, u"bw"_s});
        QCOMPARE(sorted(setup.frame(0)->tags()), three);
        QCOMPARE(sorted(setup.frame(2)->tags()), three);
        QCOMPARE(setup.frame(1)->tags(), QStringList());
        QCOMPARE(countOf(setup.store.tagCounts(), "travel"), std::optional<std::int64_t>(2));

        // The operation texts, seen when the catalogue refuses.
        QVERIFY(test_support::runCatalogSql(refuseTags));
        // Two names give the plural message without naming them. The next call has one name left
        // after trimming and quotes it without its trailing space.
        setup.store.addTags(u"a, b"_s);
        setup.store.addTags(u"Portra "_s);
        // addTag takes its text as one name, so the comma stays in it and the message quotes "one,
        // two" whole.
        setup.store.addTag(u"one, two"_s);
        QVERIFY(test_support::runCatalogSql(allowTags));
        // A failure is reported once per call, not once per name: the first call carried two
        // names, and three calls still give three messages.
        QCOMPARE(setup.failures.size(), 3);
        QVERIFY(setup.failures.at(0).startsWith(u"Couldn't add the tags: "_s));
        QVERIFY(setup.failures.at(1).startsWith(u"Couldn't add the tag \u201CPortra\u201D: "_s));
        QVERIFY(setup.failures.at(2).startsWith(u"Couldn't add the tag \u201Cone, two\u201D: "_s));
    }

    void commasAndSpacesOnlyWriteNothing() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 1));
        // With the trigger in place an attempted insert would end up in the failures, so an empty
        // list afterwards shows that no write was tried.
        QVERIFY(test_support::runCatalogSql(refuseTags));
        setup.store.addTags(u" , ,"_s);
        setup.store.addTag(u"  "_s);
        QVERIFY(test_support::runCatalogSql(allowTags));
        QCOMPARE(setup.failures, QStringList());
    }

    void targetsFollowTheSelection() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 2));
        // One selected frame that isn't current is the target.
        setup.store.setSelection(TextSet{setup.frame(1)->file()});
        setup.store.addTags(u"selected"_s);
        QCOMPARE(setup.frame(1)->tags(), QStringList{u"selected"_s});
        QCOMPARE(setup.frame(0)->tags(), QStringList());
        // None selected: the current frame.
        setup.store.setSelection({});
        setup.store.addTags(u"current"_s);
        QCOMPARE(setup.frame(0)->tags(), QStringList{u"current"_s});
        QCOMPARE(setup.frame(1)->tags(), QStringList{u"selected"_s});
    }

    void removingTheLastUseDropsTheTag() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 2));
        // Nothing is selected yet, so both tags go to the current frame, which is frame 0 after
        // opening.
        setup.store.addTags(u"lonely, kept"_s);
        setup.store.setSelection(TextSet{setup.frame(1)->file()});
        setup.store.addTags(u"kept"_s);
        QVERIFY(countOf(setup.store.tagCounts(), "lonely"));
        // The selection moves back to frame 0 so that the removals below leave frame 1 alone.
        setup.store.setSelection(TextSet{setup.frame(0)->file()});
        setup.store.removeTag(u"lonely"_s);
        QCOMPARE(countOf(setup.store.tagCounts(), "lonely"), std::optional<std::int64_t>());
        QCOMPARE(setup.frame(0)->tags(), QStringList{u"kept"_s});
        setup.store.removeTag(u"kept"_s);
        // "kept" was on both frames; taking it off frame 0 brings its count from 2 to 1, so the
        // tag stays listed, unlike "lonely", whose last use went.
        QCOMPARE(countOf(setup.store.tagCounts(), "kept"), std::optional<std::int64_t>(1));
    }

    void aBrowsedFolderOnlyUpdatesTheCounts() {
        Setup setup;
        // A tag the catalogue holds for a roll the store doesn't show.
        const std::shared_ptr<Roll> other = setup.open(setup.makeRoll(u"other"_s, 1));
        // The id is read before the browsed folder opens, because frame(0) then means a frame of
        // that folder. The tag is written straight to the catalogue, past the store, so
        // refreshTags has something new to find.
        const std::string image = setup.frame(0)->catalogID()->toStdString();
        Library::catalog()->addTags({image}, {"elsewhere"});
        setup.browse(setup.makeRoll(u"browsed"_s, 1));
        QVERIFY(setup.store.roll()->isBrowsing());
        // This tag exists on the frame object alone. If refreshTags read frame tags again for a
        // browsed folder, it would be lost.
        setup.frame(0)->setTags({u"in memory"_s});
        setup.store.refreshTags();
        QVERIFY(countOf(setup.store.tagCounts(), "elsewhere"));
        QCOMPARE(setup.frame(0)->tags(), QStringList{u"in memory"_s});
        Q_UNUSED(other);
    }

    void foundImagesReadTheirTagsIn250s() {
        OrganisingSetup<BatchStore> setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 1));
        const std::string tagged = setup.frame(0)->catalogID()->toStdString();
        Library::catalog()->addTags({tagged}, {"found"});
        std::vector<CorvelCore::FoundImage> images;
        // The real image last, so its tags come with the last batch.
        for (int i = 0; i < 599; ++i) {
            // Each copy starts as the real image and then gets an id the catalogue doesn't hold.
            // With the real one added after the loop there are 600 images, which makes batches of
            // 250, 250 and 100.
            CorvelCore::FoundImage image = Setup::found(*roll, *setup.frame(0));
            image.imageId = "missing-" + std::to_string(i);
            image.fileName = "x" + std::to_string(i) + ".tif";
            images.push_back(image);
        }
        images.push_back(Setup::found(*roll, *setup.frame(0)));
        // The second argument runs parallel to the images: one absent entry for each of the 600.
        const HitList hits =
            setup.store.hits(images, std::vector<std::optional<CorvelCore::ConversionSettings>>(images.size()));
        setup.store.presentResults(hits, u"\u201Cx\u201D"_s);
        setup.idle();
        QCOMPARE(setup.store.batches, (std::vector<std::size_t>{250, 250, 100}));
        // Hits whose id the catalogue doesn't know count as read too; otherwise presenting the
        // same hits again would ask for them once more.
        QVERIFY(std::ranges::all_of(hits, [](const std::shared_ptr<SearchHit>& hit) { return hit->tagsRead(); }));
        QCOMPARE(hits.back()->frame()->tags(), QStringList{u"found"_s});
        // Presenting them again reads nothing more.
        setup.store.presentResults(hits, u"\u201Cx\u201D"_s);
        setup.idle();
        QCOMPARE(setup.store.batches.size(), std::size_t{3});
    }
};

#include "support/TestMain.h"
TEST_MAIN(TagsTest)
#include "TagsTest.moc"

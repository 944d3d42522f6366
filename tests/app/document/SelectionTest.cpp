// Showing rolls and moving between frames: clicks with Ctrl and Shift,
// stepping, indexes outside the roll, offline rolls, the digit keys, the
// thumbnails of search results around the current one, and the filmstrip's
// model of the frames.
#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "RecordingStore.h"
#include "app/document/FilmstripRoles.h"
#include "app/document/FramesModel.h"

using namespace Qt::StringLiterals;

namespace {

// The files of the frames at these indexes.
TextSet filesAt(const Roll& roll, std::initializer_list<int> indexes) {
    TextSet files;
    // The indexes must lie inside the roll; they are used without a check.
    for (int index : indexes) files.insert(roll.frames()[static_cast<std::size_t>(index)]->file());
    return files;
}

// Both ends are included, so 0 and 4 give five files; a last below first gives an empty set.
TextSet filesFrom(const Roll& roll, int first, int last) {
    TextSet files;
    for (int index = first; index <= last; ++index)
        files.insert(roll.frames()[static_cast<std::size_t>(index)]->file());
    return files;
}

// A results roll of `count` frames with `hits` hits behind it.
std::pair<std::shared_ptr<Roll>, HitList> resultsOf(int count, int hits) {
    auto roll = rollOf(u"/Results"_s, count);
    roll->setIsResults(true);
    HitList list;
    // Hit i stands for frame i, and its number is written into the image id for hitNumber to read
    // back. With more hits than frames the frames are used again from the first, so count must not
    // be zero when there are hits.
    for (int i = 0; i < hits; ++i) {
        CorvelCore::FoundImage found{};
        found.imageId = "img-" + std::to_string(i);
        list.push_back(std::make_shared<SearchHit>(found, roll->frames()[static_cast<std::size_t>(i % count)],
                                                   QString::fromStdString(found.imageId)));
    }
    return {roll, list};
}

// Opens the roll as the results roll with its hits, as presenting results
// does: shown first, then the hits stored.
void presentResults(RollStore& store, const std::shared_ptr<Roll>& roll, const HitList& hits) {
    // The order matters: showing a roll ends the results shown before, so hits stored earlier
    // could be lost.
    store.show(roll, 0);
    store.setResultHits(hits);
}

// Skips the four characters of "img-", so "img-42" gives 42.
int hitNumber(const std::shared_ptr<SearchHit>& hit) {
    return QString::fromStdString(hit->found().imageId).mid(4).toInt();
}

}  // namespace

// The store notes its calls by name and in order, and forget drops those made while a test was
// being prepared. Scans open in the background, so the tests wait for idle before they read the
// engine's count of opens; otherwise an open still on its way would be missed.
class SelectionTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the tests, so that texts which depend on the locale don't follow the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A click, a Shift-click and another Shift-click: the range joins the
    // selection from the current frame, which moves to the clicked one.
    // Ctrl with Shift counts as Ctrl.
    void clicks_data() {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("current");
        // The modifiers travel as plain integers, because the column holds a list of int; the test
        // turns them back into flags for each click.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const int both = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("click 3") << QList{3} << QList{none} << QList{3} << 3;
        QTest::newRow("then shift-click 6") << QList{3, 6} << QList{none, shift} << QList{3, 4, 5, 6} << 6;
        // The second range runs from the current frame 6 back to 1 and joins 3 to 6, which gives 1
        // to 6.
        QTest::newRow("then shift-click 1")
            << QList{3, 6, 1} << QList{none, shift, shift} << QList{1, 2, 3, 4, 5, 6} << 1;
        QTest::newRow("plain click ends a range") << QList{3, 6, 2} << QList{none, shift, none} << QList{2} << 2;
        // Taken as Shift, this would select 3 to 6; taken as Ctrl, it adds only frame 6.
        QTest::newRow("ctrl and shift toggle") << QList{3, 6} << QList{none, both} << QList{3, 6} << 6;
        QTest::newRow("ctrl-click adds") << QList{0, 7} << QList{none, ctrl} << QList{0, 7} << 7;
        // The roll has 8 frames, so 8 is the first index past its end. Neither that plain click
        // nor the Shift-click on -1 touches the selection left by the click on 3.
        QTest::newRow("outside the roll") << QList{3, 8, -1} << QList{none, none, shift} << QList{3} << 3;
    }
    void clicks() {
        QFETCH(QList<int>, indexes);
        QFETCH(QList<int>, modifiers);
        QFETCH(QList<int>, selection);
        QFETCH(int, current);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 8);
        // Frame 0 starts out as current and selected, which is why the row "ctrl-click adds"
        // clicks 0 plainly first and then 7.
        store.show(roll, 0);
        for (qsizetype i = 0; i < indexes.size(); ++i) store.click(indexes[i], Qt::KeyboardModifiers(modifiers[i]));
        TextSet expected;
        for (int index : selection) expected.unite(filesAt(*roll, {index}));
        QCOMPARE(store.selection(), expected);
        QCOMPARE(store.selected(), current);
        // The frame is compared as well as its index, so the two can't drift apart.
        QCOMPARE(store.frame(), roll->frames()[static_cast<std::size_t>(current)]);
    }

    // Ctrl-click on one of two selected frames removes it and keeps the
    // current frame, even when it is the one removed; on the only selected
    // frame it keeps it and opens it again.
    void ctrlClickToggles() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 6);
        store.show(roll, 0);
        store.click(2, Qt::NoModifier);
        store.click(4, Qt::ControlModifier);
        QCOMPARE(store.selection(), filesAt(*roll, {2, 4}));
        QCOMPARE(store.selected(), 4);
        setup.fixture.jobs.waitForIdle();
        // Read once everything is idle, so that the checks below count only the opens of the
        // clicks that follow.
        const int opens = setup.fixture.engine.calls().open;

        store.click(4, Qt::ControlModifier);
        QCOMPARE(store.selection(), filesAt(*roll, {2}));
        // The current frame need not be part of the selection: 4 is still shown while only 2 is
        // selected.
        QCOMPARE(store.selected(), 4);
        QVERIFY(store.scan() != nullptr);
        setup.fixture.jobs.waitForIdle();
        // Taking a frame out of the selection opens no scan.
        QCOMPARE(setup.fixture.engine.calls().open, opens);

        // Frame 2 is the only selected frame but not the current one. The click can't empty the
        // selection, so it keeps 2 and makes it current; this is the first of the two opens
        // counted below.
        store.click(2, Qt::ControlModifier);
        QCOMPARE(store.selection(), filesAt(*roll, {2}));
        QCOMPARE(store.selected(), 2);
        // Lets the first open finish before the next click asks for the same frame again, so that
        // both are counted.
        setup.fixture.jobs.waitForIdle();
        // Now frame 2 is both current and the only one selected, and the click still opens its
        // scan again.
        store.click(2, Qt::ControlModifier);
        QCOMPARE(store.selection(), filesAt(*roll, {2}));
        QCOMPARE(store.selected(), 2);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.fixture.engine.calls().open, opens + 2);
    }

    // Stepping stops at both ends, where it leaves the end frame as it is
    // (its scan is not opened again); on a roll without frames it does
    // nothing.
    void stepStopsAtTheEnds() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        FakeImageEngine& engine = setup.fixture.engine;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 3);
        store.show(roll, 0);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.opened(), QStringList{roll->frames()[0]->file()});

        store.step(-1);
        QCOMPARE(store.selected(), 0);
        setup.fixture.jobs.waitForIdle();
        // Still the one open from showing the roll: the step before the first frame did not select
        // frame 0 anew.
        QCOMPARE(engine.calls().open, 1);

        store.step(+1);
        store.step(+1);
        QCOMPARE(store.selected(), 2);
        setup.fixture.jobs.waitForIdle();
        // Two quick steps came before this, and how many scans they opened isn't fixed here; the
        // count is taken as it stands and must only stay the same after the step past the end.
        const int opens = engine.calls().open;
        store.step(+1);
        QCOMPARE(store.selected(), 2);
        QCOMPARE(store.selection(), filesAt(*roll, {2}));
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.calls().open, opens);
        QCOMPARE(engine.opened().back(), roll->frames()[2]->file());
        QVERIFY(store.scan() != nullptr);

        const auto empty = rollOf(setup.fixture.path(u"empty"_s), 0);
        store.show(empty, 0);
        const int none = engine.calls().open;
        // Drops the calls made by showing the empty roll, so that the check below speaks only of
        // the two steps.
        store.forget();
        store.step(+1);
        store.step(-1);
        QCOMPARE(store.selected(), 0);
        QVERIFY(store.calls.isEmpty());
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.calls().open, none);
    }

    // An index outside the roll, or no roll at all: nothing changes, nothing
    // is saved, nothing opens.
    void selectOutsideTheRoll() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        // No roll is open yet, so even index 0 is outside.
        store.select(0);
        QVERIFY(store.calls.isEmpty());
        QCOMPARE(store.selected(), 0);

        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 5);
        store.show(roll, 2);
        setup.fixture.jobs.waitForIdle();
        store.forget();
        const int opens = setup.fixture.engine.calls().open;
        // The five frames have the indexes 0 to 4, so 5 is the nearest one past the end. Both
        // select and click must turn these down.
        for (int index : {5, -1, 99}) {
            store.select(index);
            store.click(index, Qt::NoModifier);
        }
        // Prints the recorded calls on a failure, which tells what ran when it shouldn't have.
        QVERIFY2(store.calls.isEmpty(), qPrintable(store.calls.join(u", ")));
        QCOMPARE(store.selected(), 2);
        QCOMPARE(store.selection(), filesAt(*roll, {2}));
        // The open scan stays: an index that is turned down must not clear the current frame
        // first.
        QVERIFY(store.scan() != nullptr);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.fixture.engine.calls().open, opens);
    }

    // Showing: the frame asked for, else the first; saves flushed first; a
    // loaded roll read again, a shell loaded; the thumbnails of the roll left
    // released; results, collection and search ended.
    void showARoll() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto first = rollOf(setup.fixture.path(u"first"_s), 3);
        store.show(first, 1);
        setup.fixture.jobs.waitForIdle();
        // Thumbnails are put on the roll about to be left, so that their release can be seen
        // below.
        first->frames()[0]->setThumbnail(QImage(4, 4, QImage::Format_RGB32));
        first->frames()[1]->setThumbnail(QImage(4, 4, QImage::Format_RGB32));
        // A collection, a home roll and a search text are set so that showing the next roll has
        // something to end.
        store.setCollection(Collection{u"all"_s, u"All Photos"_s, {}});
        store.setHomeRoll(first);
        store.setSearch(u"tree"_s);
        store.forget();

        const auto second = rollOf(setup.fixture.path(u"second"_s), 4);
        second->setLoaded(false);
        // Index 10 lies outside the four frames, so frame 0 is chosen.
        store.show(second, 10);
        QCOMPARE(store.roll(), second);
        QCOMPARE(store.selected(), 0);
        QCOMPARE(store.selection(), filesAt(*second, {0}));
        QVERIFY(store.loading());
        // Nothing waits to be decoded, because the first frame of the new roll is already being
        // decoded.
        QCOMPARE(store.wantedDecode(), nullptr);
        QCOMPARE(store.decoding(), second->frames()[0]);
        QVERIFY(first->frames()[0]->thumbnail().isNull());
        QVERIFY(first->frames()[1]->thumbnail().isNull());
        QVERIFY(!store.collection());
        QCOMPARE(store.homeRoll(), nullptr);
        QVERIFY(store.search().isEmpty());
        // Only the first three calls are compared, as their order is the rule: notes and saves of
        // the roll left are flushed before the new one is loaded. Later calls are free to change.
        QCOMPARE(store.calls.mid(0, 3), (QStringList{u"flushNotes"_s, u"flushSaves"_s, u"ensureLoaded second"_s}));
        QCOMPARE(store.count(u"makeThumbnails second"_s), 1);

        // A loaded roll is read again; showing the open roll keeps its
        // thumbnails; a negative index counts as outside.
        second->frames()[3]->setThumbnail(QImage(4, 4, QImage::Format_RGB32));
        store.forget();
        store.show(second, -1);
        QCOMPARE(store.selected(), 0);
        // The roll still counts as not loaded, so showing it again asks for loading again, after
        // the same flushes.
        QCOMPARE(store.calls.mid(0, 3), (QStringList{u"flushNotes"_s, u"flushSaves"_s, u"ensureLoaded second"_s}));
        second->setLoaded(true);
        store.show(second, 3);
        // Once loaded, the roll is read again from the catalogue instead.
        QCOMPARE(store.count(u"refreshFromCatalog second"_s), 1);
        QCOMPARE(store.selected(), 3);
        // The thumbnail has outlived two shows of the same roll; only leaving a roll releases its
        // thumbnails.
        QVERIFY(!second->frames()[3]->thumbnail().isNull());

        // A roll without frames clears the viewer.
        store.setAfter(QImage(4, 4, QImage::Format_RGB32));
        store.setHistogram(std::vector<std::uint32_t>(768, 1));
        store.setError(u"Broken."_s);
        const auto empty = rollOf(setup.fixture.path(u"empty"_s), 0);
        // Index 3 is outside here too, but there is no first frame to fall back to: the index
        // becomes 0 and the current frame is null.
        store.show(empty, 3);
        QCOMPARE(store.roll(), empty);
        QCOMPARE(store.selected(), 0);
        QVERIFY(store.selection().isEmpty());
        QCOMPARE(store.scan(), nullptr);
        QVERIFY(!store.info());
        QVERIFY(store.after().isNull());
        QVERIFY(store.histogram().empty());
        QVERIFY(!store.error());
        // Nothing will be opened, so the viewer must not be left waiting for a picture.
        QVERIFY(!store.loading());
        QCOMPARE(store.frame(), nullptr);
    }

    // An offline roll that stays offline is only announced, by its title or
    // its folder's name; one that a recheck finds is shown.
    void offlineRoll_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notice");
        QTest::newRow("folder name")
            << QString()
            << u"\u201cSummer 1998\u201d isn\u2019t available. Connect the drive it\u2019s on, "
               u"or choose Locate\u2026 from its menu."_s;
        QTest::newRow("custom title") << u"Beach"_s
                                      << u"\u201cBeach\u201d isn\u2019t available. Connect the drive it\u2019s on, "
                                         u"or choose Locate\u2026 from its menu."_s;
    }
    void offlineRoll() {
        QFETCH(QString, title);
        QFETCH(QString, notice);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto open = rollOf(setup.fixture.path(u"open"_s), 3);
        store.show(open, 1);
        // Frames 1 and 2 are selected with 2 as current, a state that showing a roll wouldn't
        // give, so a reset by the failed show would be noticed.
        store.click(2, Qt::ShiftModifier);
        store.forget();

        // Without a title of its own the roll is named in the notice by the last part of this
        // path.
        const auto gone = rollOf(u"/media/disk/Summer 1998"_s, 2);
        gone->setOffline(true);
        // A null title means that none is set, and the roll then goes by its folder.
        if (!title.isNull()) gone->setCustomTitle(title);
        store.show(gone, 0);
        QCOMPARE(store.notice().value_or(QString()), notice);
        QCOMPARE(store.roll(), open);
        QCOMPARE(store.selected(), 2);
        QCOMPARE(store.selection(), filesAt(*open, {1, 2}));
        // The recheck is the only call: nothing is flushed or loaded for a roll that can't be
        // shown.
        QCOMPARE(store.calls, QStringList{u"recheckOffline"_s});

        // Names the roll that the store's recheck will find again, so the same request now goes
        // through.
        store.comesOnline = gone;
        store.show(gone, 1);
        QCOMPARE(store.roll(), gone);
        QCOMPARE(store.selected(), 1);
    }

    // The digit keys: 0 to 5 rate, 6 to 9 label, to the current frame or to
    // the selection; other keys are not handled.
    void keys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("toSelection");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("call");
        QTest::newRow("3 rates 3") << u"3"_s << false << true << u"setRating 3 f2.tif"_s;
        QTest::newRow("0 clears") << u"0"_s << false << true << u"setRating 0 f2.tif"_s;
        QTest::newRow("5 to the selection") << u"5"_s << true << true << u"rateSelection 5"_s;
        QTest::newRow("6 is red") << u"6"_s << false << true << u"toggleLabel red"_s;
        QTest::newRow("7 toggles yellow") << u"7"_s << false << true << u"toggleLabel yellow"_s;
        QTest::newRow("8 is green") << u"8"_s << true << true << u"labelSelection green"_s;
        QTest::newRow("9 is blue") << u"9"_s << false << true << u"toggleLabel blue"_s;
        // Digits count by their decimal value in whatever script: this one is a 4, and so it rates
        // 4.
        QTest::newRow("arabic-indic 4") << u"\u0664"_s << false << true << u"setRating 4 f2.tif"_s;
        QTest::newRow("fullwidth 7") << u"\uff17"_s << true << true << u"labelSelection yellow"_s;
        // This digit lies beyond U+FFFF and takes two UTF-16 units in a QString. A test for a
        // length of 1 would refuse it, yet the text "12", also two units long, must be refused.
        QTest::newRow("mathematical bold 2") << u"\U0001D7D0"_s << false << true << u"setRating 2 f2.tif"_s;
        QTest::newRow("a") << u"a"_s << false << false << QString();
        // Circled and Roman ten have a numeric value but aren't decimal digits, so they aren't
        // handled.
        QTest::newRow("circled ten") << u"\u2469"_s << false << false << QString();
        QTest::newRow("roman ten") << u"\u2169"_s << false << false << QString();
        QTest::newRow("two digits") << u"12"_s << false << false << QString();
        QTest::newRow("nothing") << QString() << false << false << QString();
    }
    void keys() {
        QFETCH(QString, key);
        QFETCH(bool, toSelection);
        QFETCH(bool, handled);
        QFETCH(QString, call);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        // Frame 1 is the current one, which is why the expected ratings name f2.tif.
        store.show(rollOf(setup.fixture.path(u"roll"_s), 3), 1);
        store.forget();
        QCOMPARE(store.handleKey(key, toSelection), handled);
        // A null call in the row stands for no call at all, so a key that isn't handled must leave
        // the record empty.
        QCOMPARE(store.calls, call.isNull() ? QStringList{} : QStringList{call});
    }

    // Without a current frame a digit is still handled; nothing is rated.
    void keysWithoutAFrame() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        QVERIFY(store.handleKey(u"3", false));
        QVERIFY(store.calls.isEmpty());
        QVERIFY(store.handleKey(u"3", true));
        // The call for the selection is made even without a roll; the check for a current frame
        // belongs only to rating that single frame.
        QCOMPARE(store.calls, QStringList{u"rateSelection 3"_s});
    }

    // The hits around the selected frame of the results roll get their
    // thumbnails: 12 before and 12 after, in order; none when the hits and
    // the frames differ in number.
    void hitThumbnails_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // 30 - 12 = 18 and 30 + 12 = 42, so 25 hits are asked for, the selected one among them.
        QTest::newRow("30 of 100") << 100 << 100 << 30 << 18 << 42;
        // 5 - 12 falls below the first hit, so the range starts at 0. It isn't made longer at the
        // other end: 5 + 12 = 17.
        QTest::newRow("5 of 100") << 100 << 100 << 5 << 0 << 17;
        // 95 + 12 = 107 is past the last hit, so the range ends at 99.
        QTest::newRow("95 of 100") << 100 << 100 << 95 << 83 << 99;
        QTest::newRow("0 of 1") << 1 << 1 << 0 << 0 << 0;
        // A range from 0 to -1 makes the loop in the test expect an empty list.
        QTest::newRow("hits differ") << 100 << 99 << 30 << 0 << -1;
    }
    void hitThumbnails() {
        QFETCH(int, frames);
        QFETCH(int, hits);
        QFETCH(int, index);
        QFETCH(int, first);
        QFETCH(int, last);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto [roll, list] = resultsOf(frames, hits);
        presentResults(store, roll, list);
        // What was asked for while the results were presented is dropped, so the list holds only
        // the requests of the select below.
        store.forget();
        // In the row "0 of 1" this is the frame already shown, and selecting it again still asks
        // for its thumbnail.
        store.select(index);
        QList<int> asked;
        for (const auto& hit : store.thumbnailsAsked) asked << hitNumber(hit);
        QList<int> expected;
        for (int i = first; i <= last; ++i) expected << i;
        QCOMPARE(asked, expected);
    }

    // An ordinary roll asks for no hit thumbnails, even with hits stored.
    void noHitThumbnailsOutsideResults() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        // As many hits as frames, so a difference in number can't be the reason that nothing is
        // asked for; only the kind of roll is left.
        const auto [results, list] = resultsOf(10, 10);
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 10);
        store.show(roll, 0);
        store.setResultHits(list);
        store.select(4);
        QVERIFY(store.thumbnailsAsked.empty());
    }

    // Select All takes every frame, in roll order, and moves nothing else.
    void selectAll() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        // Without a roll there is nothing to select, and the call must cope with that.
        store.selectAll();
        QVERIFY(store.selection().isEmpty());
        QVERIFY(store.selectedFrames().empty());

        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 5);
        store.show(roll, 3);
        setup.fixture.jobs.waitForIdle();
        // Kept for comparison: selecting all frames must neither start nor end a load.
        const bool loading = store.loading();
        const int opens = setup.fixture.engine.calls().open;
        store.selectAll();
        QCOMPARE(store.selection(), filesFrom(*roll, 0, 4));
        // The selection is a set of files without the roll's order; selectedFrames gives the
        // frames back as the roll has them.
        QCOMPARE(store.selectedFrames(), roll->frames());
        QCOMPARE(store.selected(), 3);
        QCOMPARE(store.loading(), loading);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.fixture.engine.calls().open, opens);

        // Files of no frame of the open roll are passed over.
        TextSet withStranger = store.selection();
        withStranger.insert(u"/elsewhere/x.tif"_s);
        // With the second frame taken out and a foreign file put in, four files of the roll
        // remain, and the second one chosen is the roll's frame 2.
        withStranger.remove(roll->frames()[1]->file());
        store.setSelection(withStranger);
        const FrameList chosen = store.selectedFrames();
        QCOMPARE(chosen.size(), 4u);
        QCOMPARE(chosen[1], roll->frames()[2]);
    }

    // Another frame: the dust tools and the scan go, the previous picture
    // stays while the new one loads.
    void selectClearsTheFrameLeft() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 3);
        store.show(roll, 0);
        setup.fixture.jobs.waitForIdle();
        const QImage picture(8, 8, QImage::Format_RGB32);
        store.setAfter(picture);
        // Cleared here, so that loading is known to come from the select below.
        store.setLoading(false);
        // From here on every value that belongs to the frame being left is given something, so
        // that its clearing can be seen.
        store.setSelectedSpot(2);
        store.setSpotThumbs({{u"k"_s, picture}});
        store.setCloneSource(CorvelCore::Point{0.5f, 0.5f});
        store.setCloneOffset(CorvelCore::Point{0.1f, 0.1f});
        store.setDustView(picture);
        store.setAnalysisKey(std::string("key"));
        store.setError(u"Broken."_s);
        store.setZoomSize(QSize(10, 10));
        store.forget();

        // Holds the engine's open, so the state between the two frames lasts while it is checked.
        // Without this the new scan could arrive before the check that there is none.
        setup.fixture.engine.openLatch().hold();
        store.select(1);
        // Flushing comes first, so pending notes and saves are dealt with before the tools of the
        // frame left are cleared.
        QCOMPARE(store.calls.mid(0, 4),
                 (QStringList{u"flushNotes"_s, u"flushSaves"_s, u"clearDustCandidates"_s, u"disarmEyedropper"_s}));
        QVERIFY(!store.selectedSpot());
        QVERIFY(store.spotThumbs().isEmpty());
        QVERIFY(!store.cloneSource());
        QVERIFY(!store.cloneOffset());
        QVERIFY(store.dustView().isNull());
        QCOMPARE(store.scan(), nullptr);
        QVERIFY(!store.analysisKey());
        QVERIFY(!store.info());
        QVERIFY(!store.zoomSize());
        QVERIFY(!store.error());
        QVERIFY(store.loading());
        // The old picture is still the one shown, so the viewer doesn't go blank between two
        // frames.
        QCOMPARE(store.after(), picture);
        // Lets the held open go on, so that the background work can finish before the setup is
        // taken down.
        setup.fixture.engine.openLatch().release();
    }

    // The filmstrip's model holds to the item-model rules while rolls are
    // shown, frames clicked, rated, labelled and replaced, and its rows
    // read what the cells show.
    void framesModel() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        // Made before a roll is shown, so the model has to follow the store's changes and not just
        // read a roll once.
        FramesModel model(store);
        // Checks the model by itself at each of its signals, such as rows added or removed, and
        // reports a broken rule as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);

        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 4);
        store.show(roll, 1);
        QCOMPARE(model.rowCount(), 4);
        const auto value = [&](int row, int role) { return model.data(model.index(row), role); };
        // The number shown counts from 1, so row 1 reads 2.
        QCOMPARE(value(1, FilmstripRoles::Number).toInt(), 2);
        QCOMPARE(value(1, FilmstripRoles::Name).toString(), u"f2.tif"_s);
        QCOMPARE(value(1, FilmstripRoles::FilePath).toString(), roll->frames()[1]->file());
        QVERIFY(value(1, FilmstripRoles::Current).toBool());
        QVERIFY(value(1, FilmstripRoles::Selected).toBool());
        QVERIFY(!value(0, FilmstripRoles::Current).toBool());
        // A frame without a label or an error gives an invalid value, not an empty text.
        QVERIFY(!value(1, FilmstripRoles::Label).isValid());
        QVERIFY(!value(1, FilmstripRoles::Unreadable).isValid());
        QVERIFY(value(1, FilmstripRoles::Thumbnail).value<QImage>().isNull());
        QVERIFY(!value(1, FilmstripRoles::Offline).toBool());

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        store.click(3, Qt::ShiftModifier);
        QVERIFY(value(3, FilmstripRoles::Current).toBool());
        QVERIFY(!value(1, FilmstripRoles::Current).toBool());
        QVERIFY(value(1, FilmstripRoles::Selected).toBool());
        QVERIFY(value(2, FilmstripRoles::Selected).toBool());
        QVERIFY(!value(0, FilmstripRoles::Selected).toBool());
        // The Shift-click from 1 to 3 changes rows 1, 2 and 3. Only a lower limit is checked,
        // since a row may be announced more than once.
        QVERIFY(changes.count() >= 3);

        // Drops the signals of the click, so that the four below are those of the frame's own
        // changes.
        changes.clear();
        Frame& frame = *roll->frames()[2];
        frame.setRating(4);
        frame.setLabel(ColorLabel::green);
        frame.setUnreadable(u"The file is damaged."_s);
        frame.setThumbnail(QImage(6, 4, QImage::Format_RGB32));
        // One signal for each of the four setters, and all of them for row 2: a change in one
        // frame doesn't refresh the whole strip.
        QCOMPARE(changes.count(), 4);
        for (const QList<QVariant>& change : changes) QCOMPARE(change.at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(value(2, FilmstripRoles::Rating).toInt(), 4);
        QCOMPARE(value(2, FilmstripRoles::Label).toString(), u"green"_s);
        QCOMPARE(value(2, FilmstripRoles::Unreadable).toString(), u"The file is damaged."_s);
        QCOMPARE(value(2, FilmstripRoles::Thumbnail).value<QImage>().size(), QSize(6, 4));
        // The cells are read through the strip's own roles, and the standard display role gives
        // nothing.
        QVERIFY(!model.data(model.index(2), Qt::DisplayRole).isValid());

        // The state belongs to the roll, yet it is read from row 0: a frame counts as offline when
        // its roll is.
        roll->setOffline(true);
        QVERIFY(value(0, FilmstripRoles::Offline).toBool());
        roll->setOffline(false);

        // A new frame list, a results roll with an offline hit, no roll.
        FrameList fewer = roll->frames();
        // The list is a copy, so the roll changes only when it is handed back with setFrames, and
        // the model must then drop a row.
        fewer.pop_back();
        roll->setFrames(fewer);
        QCOMPARE(model.rowCount(), 3);
        const auto [results, hits] = resultsOf(5, 5);
        presentResults(store, results, hits);
        QCOMPARE(model.rowCount(), 5);
        // In a results roll the hit at the same index decides, so row 3 is offline while its
        // neighbour isn't.
        hits[3]->setOffline(true);
        QVERIFY(value(3, FilmstripRoles::Offline).toBool());
        QVERIFY(!value(2, FilmstripRoles::Offline).toBool());
        store.show(rollOf(setup.fixture.path(u"empty"_s), 0), 0);
        QCOMPARE(model.rowCount(), 0);
        // Takes the roll away directly, without showing another, and the model must cope with
        // having none.
        store.setRoll(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelectionTest)
#include "SelectionTest.moc"

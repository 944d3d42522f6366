// The likely-dust section: Find Likely Dust and its status line, the two
// layouts, the cap note, singular and plural, the offer to search again at a
// moved sensitivity, Clear Marks, healing every mark and its undo, and a
// search whose frame was left.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "HealSetup.h"
#include "app/inspector/HealText.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/PillButton.h"

using namespace Qt::StringLiterals;

namespace {

// Expected at the start, after Clear Marks and when a search was dropped, so the three tests
// compare with one text.
const QString firstNote = u"Marks specks that look like dust on the film. You choose which to heal."_s;

// A real mouse event and not click(), so a disabled button ignores it just as it would for the
// user.
void clickDustButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// A search runs on after the click that starts it: the tests click, let the setup settle and only
// then read the marks. The section has two layouts, one for searching and one for marks, and
// exactly one is expected to show at a time.
class InspectorHealDustTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Searching needs the frame's scan: while it is being read the button
    // waits.
    void findingNeedsTheScan() {
        HealSetup setup(specks(3));
        LikelyDust* likely = setup.likely();
        QVERIFY(likely->findButton()->isEnabled());
        // The latch is held before the frame is selected. Held afterwards, the scan could already
        // be open and the waiting state would never be seen.
        setup.editing.fixture.engine.openLatch().hold();
        setup.store.select(1);
        QVERIFY(!setup.store.info());
        // Selecting another frame may replace the section, so it is fetched again before it is
        // checked.
        likely = setup.likely();
        QVERIFY(!likely->findButton()->isEnabled());
        // The click lands on a disabled button. Neither the store's flag here nor the engine's
        // count at the end of the test may show a search.
        clickDustButton(likely->findButton());
        QVERIFY(!setup.store.findingDust());
        setup.editing.fixture.engine.openLatch().release();
        setup.settle(0);
        QVERIFY(setup.likely()->findButton()->isEnabled());
        QCOMPARE(setup.editing.fixture.engine.calls().findDust, 0);
    }

    void theFirstLayout() {
        HealSetup setup(specks(2));
        LikelyDust* likely = setup.likely();
        QVERIFY(!likely->searchLayout()->isHidden());
        QVERIFY(likely->marksLayout()->isHidden());
        QCOMPARE(likely->findButton()->text(), u"Find Likely Dust"_s);
        QVERIFY(likely->spinner()->isHidden());
        QCOMPARE(likely->status()->text(), firstNote);

        // While the search runs: "Looking…", disabled, with the spinner.
        setup.store.setFindingDust(true);
        QCOMPARE(likely->findButton()->text(), u"Looking…"_s);
        QVERIFY(!likely->findButton()->isEnabled());
        QVERIFY(!likely->spinner()->isHidden());
        setup.store.setFindingDust(false);

        // Nothing found.
        setup.editing.fixture.engine.setDust(setup.editing.frame(0)->file(), {});
        clickDustButton(likely->findButton());
        setup.settle(0);
        QVERIFY(!likely->searchLayout()->isHidden());
        QCOMPARE(likely->status()->text(),
                 u"No likely dust found at this sensitivity. Raise Sensitivity to look for fainter specks."_s);
    }

    // Qt Test pairs this with counts() by its name and runs that slot once for each row. One and
    // two are the counts on either side of the change from singular to plural.
    void counts_data() {
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("heal");
        QTest::newRow("one") << 1 << u"1 likely speck marked"_s << u"Heal 1 Marked Spot"_s;
        QTest::newRow("two") << 2 << u"2 likely specks marked"_s << u"Heal 2 Marked Spots"_s;
    }

    void counts() {
        // QFETCH finds a column by the variable's name and needs the same type as in addColumn; a
        // mismatch stops the test at run time.
        QFETCH(int, found);
        QFETCH(QString, header);
        QFETCH(QString, heal);
        HealSetup setup(specks(found));
        clickDustButton(setup.likely()->findButton());
        setup.settle(0);
        LikelyDust* likely = setup.likely();
        QVERIFY(likely->searchLayout()->isHidden());
        QVERIFY(!likely->marksLayout()->isHidden());
        QCOMPARE(likely->header()->text(), header);
        QCOMPARE(likely->healAllButton()->text(), heal);
        // One or two marks are far below the cap and the sensitivity hasn't moved since the
        // search, so neither extra note has a reason to show.
        QVERIFY(likely->capNote()->isHidden());
        QVERIFY(likely->markedAtRow()->isHidden());
        QCOMPARE(likely->healAllButton()->toolTip(),
                 u"Heals every marked speck at once. Check the marks first; Ctrl+Z undoes it."_s);
    }

    void theCap_data() {
        QTest::addColumn<bool>("slide");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("cap");
        // Each row offers one speck more than its cap, the smallest number that shows the limit:
        // 121 found gives 120 marks, and 401 on slide film gives 400.
        QTest::newRow("negative") << false << 121 << 120;
        QTest::newRow("slide") << true << 401 << 400;
    }

    void theCap() {
        QFETCH(bool, slide);
        QFETCH(int, found);
        QFETCH(int, cap);
        HealSetup setup(specks(found));
        // The film type decides the cap, so it has to be set and settled before the search.
        if (slide) setup.store.setFilmType(CorvelCore::FilmType::slide);
        setup.settle(0);
        setup.find();
        QCOMPARE(int(setup.store.dustCandidates().size()), cap);
        LikelyDust* likely = setup.likely();
        QVERIFY(!likely->capNote()->isHidden());
        QCOMPARE(likely->capNote()->text(),
                 u"The search stops at %1 marks. Heal the marks that are dust, then click Find Likely Dust again "
                 "for more: it skips specks already healed."_s.arg(cap));
        // The header gives the number of marks kept, not the number of specks the engine had to
        // offer.
        QCOMPARE(likely->header()->text(), u"%1 likely specks marked"_s.arg(cap));
    }

    // Moved by 0.5 or more from the sensitivity searched at, the section
    // offers to search again; moved back, the offer goes.
    void aMovedSensitivity() {
        HealSetup setup(specks(3));
        setup.find();
        LikelyDust* likely = setup.likely();
        QVERIFY(likely->markedAtRow()->isHidden());
        SliderRow* sensitivity = setup.panel()->sensitivityRow();
        emit sensitivity->slider()->valueEdited(63);
        QVERIFY(!likely->markedAtRow()->isHidden());
        QCOMPARE(likely->markedAtNote()->text(), u"Marked at Sensitivity 50. Find Again marks at 63 instead."_s);
        QCOMPARE(likely->findAgainButton()->text(), u"Find Again"_s);
        // 50.4 is only 0.4 away from the 50 searched at, so the offer goes, although the slider
        // isn't back at exactly 50.
        emit sensitivity->slider()->valueEdited(50.4F);
        QVERIFY(likely->markedAtRow()->isHidden());
        emit sensitivity->slider()->valueEdited(49.5F);
        // The limit itself counts: 50 − 49.5 is exactly 0.5, so the offer shows. 49.5 is rounded
        // up to 50 for display, which is why the note names the same number twice.
        QCOMPARE(likely->markedAtNote()->text(), u"Marked at Sensitivity 50. Find Again marks at 50 instead."_s);
        QCOMPARE(HealText::markedAtNote(50, 62.5F), u"Marked at Sensitivity 50. Find Again marks at 63 instead."_s);

        // Find Again replaces the marks, found at the new sensitivity.
        emit sensitivity->slider()->valueEdited(63);
        // Two specks where there were three: a final count of 2 proves that the marks were
        // replaced. Added to the old ones they would make 5.
        setup.editing.fixture.engine.setDust(setup.editing.frame(0)->file(), specks(2));
        clickDustButton(likely->findAgainButton());
        setup.settle(0);
        QCOMPARE(setup.store.dustCandidates().size(), 2u);
        // The sensitivity searched at moves to 63 with the new marks. The distance from the slider
        // is then 0, which takes the offer away.
        QCOMPARE(setup.store.dustMarkedAt(), std::optional<float>(63));
        QVERIFY(likely->markedAtRow()->isHidden());
    }

    // Healing every mark leaves the summary; undo brings the marks back
    // with their numbers.
    void healingAllAndUndo() {
        HealSetup setup(specks(5));
        setup.find();
        // A copy, because dismissing and healing change the store's own list.
        const std::vector<CorvelCore::DustCandidate> marks = setup.store.dustCandidates();
        // Taking out the second mark leaves numbers 1, 3, 4 and 5. The gap lets the test see
        // whether undo keeps the numbers or counts afresh.
        setup.store.dismissCandidate(marks[1]);
        clickDustButton(setup.likely()->healAllButton());
        QVERIFY(setup.store.dustCandidates().empty());
        QCOMPARE(setup.settings().spots.size(), 4u);
        QCOMPARE(setup.undo.undoActionName(), u"Heal Dust"_s);
        LikelyDust* likely = setup.likely();
        QVERIFY(!likely->searchLayout()->isHidden());
        QCOMPARE(likely->status()->text(),
                 u"4 marked specks healed, 1 unmarked. Click Find Likely Dust again to look for more."_s);

        // One undo takes back the healing as a whole. The mark dismissed before it stays
        // dismissed, so 4 marks return and not 5.
        setup.undo.undo();
        QCOMPARE(setup.store.dustCandidates().size(), 4u);
        QVERIFY(setup.settings().spots.empty());
        QVERIFY(!likely->marksLayout()->isHidden());
        QCOMPARE(likely->header()->text(), u"4 likely specks marked"_s);
        // Index 1 holds the mark numbered 3, since number 2 was dismissed. The list's title must
        // use that number and not the row.
        QCOMPARE(setup.store.dustNumber(setup.store.dustCandidates()[1]), std::optional<int>(3));
        QCOMPARE(setup.list()->model()->index(1).data(SpotListModel::TitleRole).toString(), u"Speck 3"_s);
    }

    // Clear Marks after healing some brings back the first status line,
    // with no undo step.
    void clearingTheMarks() {
        HealSetup setup(specks(3));
        setup.find();
        // One mark is healed first, so the test can see that clearing drops the remaining marks
        // but keeps the spot already made, and that the status doesn't turn into a summary of
        // healed specks.
        setup.store.healCandidate(setup.store.dustCandidates().front());
        const int steps = setup.undo.undoCount();
        LikelyDust* likely = setup.likely();
        QCOMPARE(likely->clearButton()->toolTip(), u"Removes the marks; nothing is healed."_s);
        clickDustButton(likely->clearButton());
        QVERIFY(setup.store.dustCandidates().empty());
        QCOMPARE(setup.undo.undoCount(), steps);
        QVERIFY(!likely->searchLayout()->isHidden());
        QCOMPARE(likely->status()->text(), firstNote);
        QCOMPARE(setup.settings().spots.size(), 1u);
    }

    // A search whose frame is left before it ends marks nothing on either.
    void aSearchForALeftFrame() {
        HealSetup setup(specks(4));
        // Both frames have specks to find, so marks put on the wrong one would show. With nothing
        // to find on frame 1 the check would prove little.
        setup.editing.fixture.engine.setDust(setup.editing.frame(1)->file(), specks(4));
        clickDustButton(setup.likely()->findButton());
        // Nothing has settled since the click, so the search is still open when the frame is left.
        QVERIFY(setup.store.findingDust());
        setup.store.select(1);
        setup.settle(0);
        // The result is dropped, but the flag must still be cleared, or the button would stay
        // disabled on every frame.
        QVERIFY(!setup.store.findingDust());
        QVERIFY(setup.store.dustCandidates().empty());
        QCOMPARE(setup.likely()->status()->text(), firstNote);
        QVERIFY(setup.likely()->findButton()->isEnabled());
        // Back on the first frame the late result must not turn up either; the user has to search
        // again.
        setup.store.select(0);
        setup.settle(0);
        QVERIFY(setup.store.dustCandidates().empty());
    }
};

#include "support/TestMain.h"
TEST_MAIN(InspectorHealDustTest)
#include "InspectorHealDustTest.moc"

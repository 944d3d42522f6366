// The Crop tab: the ratio buttons fit the crop box about its centre, the
// portrait switch, quarter turns that follow the mirrors, the straighten
// slider's range, Reset, the level-line button, copying the crop to other
// frames, the grid preference and Done.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cmath>

#include "InspectorSetup.h"
#include "app/inspector/CropPanel.h"
#include "app/inspector/SettingRow.h"
#include "app/services/AppDefaults.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/PillButton.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::CropRect;

// Lets the types travel through QVariant, which addColumn and QFETCH use. The macro has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(CorvelCore::CropRect)
Q_DECLARE_METATYPE(CropAspect)

namespace {

bool near(float a, double b) {
    return std::abs(static_cast<double>(a) - b) < 1e-4;
}

bool near(const CropRect& a, const CropRect& b) {
    return near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1);
}

// Goes into the message of QVERIFY2, which would otherwise report a failed comparison without
// saying where the box really was.
QString text(const CropRect& r) {
    return u"(%1, %2, %3, %4)"_s.arg(r.x0).arg(r.y0).arg(r.x1).arg(r.y1);
}

// The inspector on its Crop tab, the frame without an automatic crop.
struct CropSetup : InspectorSetup {
    explicit CropSetup(int frames = 2) : InspectorSetup(frames) {
        // Set on the frames directly and not through a settings change, so no undo step is made:
        // theLevelLineButton counts on starting from 0. With the automatic crop off, only the test
        // itself moves the box.
        for (int at = 0; at < frames; ++at) {
            ConversionSettings settings = editing.frame(at)->settings();
            settings.autoCrop = false;
            editing.frame(at)->setSettings(settings);
        }
        store.setInspectorTab(2);
        // Jobs first, then events: finished work can still change the panel, and clicks need the
        // final layout.
        editing.fixture.jobs.waitForIdle();
        QCoreApplication::processEvents();
    }
    CropPanel* panel() const { return view->findChild<CropPanel*>(); }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

}  // namespace

class InspectorCropTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void theRatioButtons() {
        CropSetup setup;
        CropPanel* panel = setup.panel();
        QVERIFY(panel);
        // Seven shapes and, last, the portrait switch. That is why the list of labels and the
        // loops over checked buttons stop at seven.
        QCOMPARE(panel->ratioButtons().size(), 8);
        const QStringList labels{u"Free"_s, u"Original"_s, u"1:1"_s, u"3:2"_s, u"4:3"_s, u"5:4"_s, u"16:9"_s};
        for (int i = 0; i < labels.size(); ++i) QCOMPARE(panel->ratioButtons()[i]->text(), labels[i]);
        QCOMPARE(panel->ratioButtons()[4]->toolTip(),
                 u"Crops to 4:3 and keeps that shape while you drag. The last button turns it portrait or landscape."_s);
        QCOMPARE(panel->ratioButtons()[7]->toolTip(), u"Turns the crop shape between portrait and landscape."_s);
        // As many columns of 58 px (6 px apart) as fit.
        QCOMPARE(CropPanel::columnsFor(57), 1);
        // n columns take 58n + 6(n - 1) px. Two need 122, so 121 still gives one; 500 gives seven,
        // as eight would need 506. A width of 57 holds no full column but still gives one.
        QCOMPARE(CropPanel::columnsFor(121), 1);
        QCOMPARE(CropPanel::columnsFor(122), 2);
        QCOMPARE(CropPanel::columnsFor(500), 7);
        // The width below means something only after the layout has run.
        QCoreApplication::processEvents();
        const int width = panel->ratioButtons()[0]->parentWidget()->width();
        QVERIFY(width > 200);
        QCOMPARE(panel->columns(), CropPanel::columnsFor(width));
        // The last button has to line up with the top button of its column. With four columns that
        // is the button at 7 % 4 = 3.
        QCOMPARE(panel->ratioButtons()[7]->x(), panel->ratioButtons()[7 % panel->columns()]->x());
    }

    void aspect_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<CropRect>("expected");
        // The picture is 1.5 times as wide as high, so a full-height square takes 1 / 1.5 = 2/3 of
        // the width and leaves 1/6 on each side.
        QTest::newRow("1:1") << 2 << false << CropRect{1.0F / 6, 0, 5.0F / 6, 1};
        // Wider than the picture, so the width stays full and the height becomes 1.5 / (16/9) =
        // 0.84375, with 0.078125 left above and below.
        QTest::newRow("16:9") << 6 << false << CropRect{0, 0.078125F, 1, 0.921875F};
        // Upright 3:2 is 2/3 as wide as high: (2/3) / 1.5 = 0.4444 of the width, which leaves
        // 0.2778 on each side.
        QTest::newRow("3:2 upright") << 3 << true << CropRect{0.277778F, 0, 0.722222F, 1};
        QTest::newRow("original") << 1 << false << CropRect{0, 0, 1, 1};
        QTest::newRow("original upright") << 1 << true << CropRect{0, 0, 1, 1};
    }

    // From the box (0, 0)–(1, 1) on a picture of aspect 1.5.
    void aspect() {
        QFETCH(int, button);
        QFETCH(bool, portrait);
        QFETCH(CropRect, expected);
        CropSetup setup;
        // Guards the expected boxes, which hold for an aspect of 1.5 only. Whole numbers avoid a
        // rounded division.
        QCOMPARE(setup.store.after().width() * 2, setup.store.after().height() * 3);
        // Portrait and box are set before the click, because the button fits the shape from the
        // state it finds.
        setup.store.setCropPortrait(portrait);
        setup.store.setCropBox(CropRect{0, 0, 1, 1});
        setup.click(setup.panel()->ratioButtons()[button]);
        QCOMPARE(setup.store.cropAspect(), CropPanel::aspects()[button]);
        QVERIFY2(near(setup.store.cropBox(), expected), qPrintable(text(setup.store.cropBox())));
        for (int i = 0; i < 7; ++i) QCOMPARE(setup.panel()->ratioButtons()[i]->isChecked(), i == button);
    }

    // A ratio pressed while the next frame, an upright one, is still being
    // decoded asks that frame for the shape: the box is 3:2 in its own
    // pixels, not in the shape of the picture still on screen.
    void aRatioPressedWhileTheNextFrameLoads() {
        CropSetup setup;
        FakeImageEngine& engine = setup.editing.fixture.engine;
        // The size has to be in place before the frame is selected, since selecting is what starts
        // the decoding. The held latch then keeps that decoding from ending until the button has
        // been pressed.
        engine.setScan(setup.editing.frame(1)->file(), FakeImageEngine::ScanSpec{.width = 400, .height = 600});
        engine.openLatch().hold();
        setup.store.select(1);
        // The earlier picture is still shown, and its shape is the wrong one to measure the new
        // frame by.
        QVERIFY(!setup.store.after().isNull());
        setup.click(setup.panel()->ratioButtons()[3]);
        engine.openLatch().release();
        setup.editing.fixture.jobs.waitForIdle();
        // The shape is applied through follow-up work, so time moves on in small steps to let each
        // wait fall due in turn.
        for (int i = 0; i < 5; ++i) setup.editing.advance(20);
        QCOMPARE(setup.settings().cropRatio, std::optional(1.5F));
        // The box is 400 px wide and 400 / 1.5 = 266.7 px high, which is 0.4444 of 600: from
        // 0.2778 to 0.7222. Measured by the landscape picture on screen, 3:2 would have filled the
        // whole frame.
        const CropRect expected{0, 0.5F - 400.0F / 1.5F / 600 / 2, 1, 0.5F + 400.0F / 1.5F / 600 / 2};
        QVERIFY2(near(setup.store.cropBox(), expected), qPrintable(text(setup.store.cropBox())));
        QVERIFY(!setup.editing.frame(0)->settings().cropRatio);
    }

    // Free only changes which button is chosen.
    void freeKeepsTheBox() {
        CropSetup setup;
        const CropRect box{0.1F, 0.2F, 0.6F, 0.9F};
        setup.store.setCropBox(box);
        const ConversionSettings before = setup.settings();
        setup.click(setup.panel()->ratioButtons()[0]);
        QCOMPARE(setup.store.cropAspect(), CropAspect::free);
        // Compared exactly and not with near, because the box must not be computed again at all.
        QCOMPARE(setup.store.cropBox(), box);
        QCOMPARE(setup.settings(), before);
        QVERIFY(setup.panel()->ratioButtons()[0]->isChecked());
        QVERIFY(!setup.panel()->ratioButtons()[1]->isChecked());
    }

    // The portrait button turns a fixed ratio at once; Original keeps the
    // picture's proportions.
    void thePortraitButton() {
        CropSetup setup;
        setup.store.setCropBox(CropRect{0, 0, 1, 1});
        setup.click(setup.panel()->ratioButtons()[1]);
        setup.click(setup.panel()->ratioButtons()[7]);
        QVERIFY(setup.store.cropPortrait());
        // Turning Original to portrait changes the switch but not the box, as its shape is that of
        // the picture.
        QVERIFY2(near(setup.store.cropBox(), CropRect{0, 0, 1, 1}), qPrintable(text(setup.store.cropBox())));
        setup.click(setup.panel()->ratioButtons()[2]);
        QVERIFY2(near(setup.store.cropBox(), CropRect{1.0F / 6, 0, 5.0F / 6, 1}), qPrintable(text(setup.store.cropBox())));
        // Back to the whole picture, so that the 3:2 case does not start from the square left by
        // 1:1.
        setup.store.setCropBox(CropRect{0, 0, 1, 1});
        setup.store.setCropPortrait(false);
        setup.click(setup.panel()->ratioButtons()[3]);
        QVERIFY2(near(setup.store.cropBox(), CropRect{0, 0, 1, 1}), qPrintable(text(setup.store.cropBox())));
        setup.click(setup.panel()->ratioButtons()[7]);
        QVERIFY2(near(setup.store.cropBox(), CropRect{0.277778F, 0, 0.722222F, 1}),
                 qPrintable(text(setup.store.cropBox())));
    }

    void quarterTurns_data() {
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("turns");
        // Turns are counted clockwise from 0 to 3, so one to the left is stored as 3.
        QTest::newRow("left") << false << true << 3;
        QTest::newRow("right") << false << false << 1;
        // A mirror reverses the sense of a turn. For the picture to turn left on screen, the
        // stored count has to go up by one and not down.
        QTest::newRow("left, mirrored") << true << true << 1;
    }

    void quarterTurns() {
        QFETCH(bool, flipped);
        QFETCH(bool, left);
        QFETCH(int, turns);
        CropSetup setup;
        if (flipped) setup.click(setup.panel()->flipHorizontalButton());
        QCOMPARE(setup.settings().orientation.flipHorizontal, flipped);
        setup.click(left ? setup.panel()->rotateLeftButton() : setup.panel()->rotateRightButton());
        QCOMPARE(int(setup.settings().orientation.quarterTurns), turns);
        QCOMPARE(setup.settings().orientation.flipHorizontal, flipped);
        setup.click(setup.panel()->flipVerticalButton());
        QVERIFY(setup.settings().orientation.flipVertical);
        // Mirroring after the turn only sets the flag; the stored turns stay as they are.
        QCOMPARE(int(setup.settings().orientation.quarterTurns), turns);
    }

    // Beyond ±15° the slider widens to ±45°; Reset brings it back.
    void straightenAndReset() {
        CropSetup setup;
        SettingRow* row = setup.panel()->straightenRow();
        QCOMPARE(row->slider()->upper(), 15.0);
        QCOMPARE(row->valuePart()->text(), u"+0.0°"_s);
        // 20° does not fit the usual ±15° range, so the slider has to widen for its handle to show
        // the value.
        setup.change([](ConversionSettings& s) {
            s.straighten = 20;
            s.crop = CropRect{0.1F, 0.1F, 0.9F, 0.9F};
            s.cropRatio = 1.5F;
        });
        QCOMPARE(row->slider()->lower(), -45.0);
        QCOMPARE(row->slider()->upper(), 45.0);
        QCOMPARE(row->valuePart()->text(), u"+20.0°"_s);
        const int steps = setup.undo.undoCount();
        setup.click(setup.panel()->resetButton());
        QCOMPARE(setup.settings().straighten, 0.0F);
        QVERIFY(!setup.settings().crop);
        QVERIFY(!setup.settings().cropRatio);
        // CropSetup turned the automatic crop off and Reset leaves it off here, so the box below
        // is the whole picture.
        QVERIFY(!setup.settings().autoCrop);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(row->slider()->lower(), -15.0);
        QCOMPARE(row->slider()->upper(), 15.0);
        QCOMPARE(row->valuePart()->text(), u"+0.0°"_s);
        QVERIFY2(near(setup.store.cropBox(), CropRect{0, 0, 1, 1}), qPrintable(text(setup.store.cropBox())));

        // A move of the slider is one settings change.
        setup.editing.advance(1000);
        // End jumps to the upper limit. The stored 15 shows that the range really is narrow again;
        // the wide one would have given 45.
        QTest::keyClick(row->slider(), Qt::Key_End);
        QCOMPARE(setup.settings().straighten, 15.0F);
    }

    void theLevelLineButton() {
        CropSetup setup;
        CropPanel* panel = setup.panel();
        QCOMPARE(panel->levelButton()->text(), u"Draw Level Line"_s);
        QVERIFY(!panel->levelButton()->prominent());
        // isHidden asks about the note's own flag, whatever its parents do, so the check does not
        // depend on the panel being on screen.
        QVERIFY(panel->levelNote()->isHidden());
        setup.click(panel->levelButton());
        QVERIFY(setup.store.levelTool());
        QCOMPARE(panel->levelButton()->text(), u"Cancel Level Line"_s);
        QVERIFY(panel->levelButton()->prominent());
        QVERIFY(!panel->levelButton()->isHidden());
        QCOMPARE(panel->levelButton()->toolTip(), u"Stops drawing the level line; nothing changes."_s);
        QVERIFY(!panel->levelNote()->isHidden());
        setup.click(panel->levelButton());
        QVERIFY(!setup.store.levelTool());
        QVERIFY(panel->levelNote()->isHidden());
        // Counted from 0 and not from an earlier value: switching the tool on and off must leave
        // no undo step.
        QCOMPARE(setup.undo.undoCount(), 0);
    }

    // With fewer than two frames selected the whole roll is asked for;
    // with two the crop goes to them at once.
    void applyingTheCrop() {
        // Three frames, so that one stays outside the selection of two and can show that the crop
        // did not reach it.
        CropSetup setup(3);
        PillButton* apply = setup.panel()->applyButton();
        QCOMPARE(apply->text(), u"Apply Crop to Roll…"_s);
        setup.click(apply);
        QVERIFY(setup.store.confirmCropRoll());
        // Cleared by hand, so that the flag can prove further down that the second click did not
        // ask again.
        setup.store.setConfirmCropRoll(false);

        setup.change([](ConversionSettings& s) { s.crop = CropRect{0.2F, 0.2F, 0.8F, 0.8F}; });
        setup.store.setSelection(TextSet{setup.editing.frame(0)->file(), setup.editing.frame(1)->file()});
        QCOMPARE(apply->text(), u"Apply Crop to 2 Selected"_s);
        setup.click(apply);
        QVERIFY(!setup.store.confirmCropRoll());
        // The extra parentheses keep the commas inside the braces from being taken as further
        // macro arguments.
        QCOMPARE(setup.editing.frame(1)->settings().crop, (std::optional(CropRect{0.2F, 0.2F, 0.8F, 0.8F})));
        QVERIFY(!setup.editing.frame(2)->settings().crop);
        QCOMPARE(setup.undo.undoActionName(), u"Apply Crop"_s);
    }

    // The shortcuts in the help are the platform's.
    void helpTexts() {
        CropSetup setup;
        CropPanel* panel = setup.panel();
        QCOMPARE(panel->rotateLeftButton()->toolTip(),
                 u"Turns this frame a quarter turn left. Ctrl+[ turns every selected frame."_s);
        QCOMPARE(panel->rotateRightButton()->toolTip(),
                 u"Turns this frame a quarter turn right. Ctrl+] turns every selected frame."_s);
        QCOMPARE(panel->resetButton()->toolTip(),
                 u"Back to the automatic crop, with no straightening. Ctrl+Z undoes it."_s);
        QVERIFY(panel->applyButton()->toolTip().endsWith(u"Nothing else changes; Ctrl+Z undoes it."_s));
    }

    // The grid switch is the shared preference and outlives the panel.
    void showGridIsKept() {
        {
            // The inner block destroys the first panel before the stored value is read, so nothing
            // can come from a widget still alive.
            CropSetup setup;
            QCheckBox* grid = setup.panel()->gridBox();
            QVERIFY(grid->isChecked());
            grid->click();
            QVERIFY(!grid->isChecked());
        }
        AppDefaults::store().sync();
        QSettings reopened(AppDefaults::storeFile(), QSettings::IniFormat);
        // The fallback is true, so false can only come from the file. The last check passes false
        // for the same reason.
        QVERIFY(!AppDefaults::boolValue(reopened, u"cropGrid"_s, true));
        CropSetup again;
        QVERIFY(!again.panel()->gridBox()->isChecked());
        // Switched on again because the preference is shared: tests that run later would otherwise
        // find the grid off.
        again.panel()->gridBox()->click();
        QVERIFY(AppDefaults::boolValue(AppDefaults::store(), u"cropGrid"_s, false));
    }

    void doneGoesToAdjust() {
        CropSetup setup;
        setup.click(setup.panel()->doneButton());
        QCOMPARE(setup.store.inspectorTab(), 0);
        QVERIFY(!setup.store.cropMode());
        QVERIFY(setup.view->findChild<QWidget*>(u"adjustTab"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(InspectorCropTest)
#include "InspectorCropTest.moc"

// The Tone, Color and Detail sections: their rows and help texts by film
// type and process version, how their controls write the frame's settings
// and how those writes fall into undo steps.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "InspectorSetup.h"
#include "app/inspector/ColorSection.h"
#include "app/inspector/DetailSection.h"
#include "app/inspector/SettingRow.h"
#include "app/inspector/ToneSection.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/PillButton.h"

using namespace Qt::StringLiterals;
using CorvelCore::BalanceMode;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// Expected for color and black-and-white negatives at every process version in the table; for
// contrast, the version matters only with slides and positives.
const QString printCurve =
    u"Steepens or flattens the print curve. More separates the tones; too much blocks up "
    "shadows and burns out highlights."_s;
// For slides and positives before process 3. The warning about pure white goes away with
// keepsEnds, which replaces this text from version 3.
const QString noPrintCurve =
    u"Steepens or flattens the tones around middle gray. Slides and positives have no print "
    "curve to roll the ends off, so even +25 can turn bright areas pure white: watch the "
    "histogram's right triangle."_s;
const QString keepsEnds =
    u"Steepens or flattens the tones around middle gray, keeping white and black where they "
    "are. More separates the tones while bright areas roll off gently; less softens the "
    "picture without turning white gray."_s;
// For negatives of process 3 only. Earlier ones get updateBlacks, which says that true black needs
// an update first.
const QString trueBlack =
    u"Darkens or lifts the tones nearest black. Lower it for deeper blacks, true black at "
    "−100; raise it for a faded look."_s;
const QString updateBlacks =
    u"Darkens or lifts the tones nearest black; raise it for a faded look. Update to the "
    "current conversion to let blacks reach true black."_s;
// For slides and positives at any of the tested versions, so it promises neither true black nor an
// update.
const QString positiveBlacks =
    u"Darkens or lifts the tones nearest black. Lower it for deeper blacks; raise it for a faded look."_s;

// Aims at the number shown in the row, since that part takes the double-click that resets the
// setting.
void doubleClick(SliderRow* row) {
    QTest::mouseDClick(row->valuePart(), Qt::LeftButton);
}

}  // namespace

// Each test opens its own inspector, changes the frame through a control or through the store, and
// then looks at the other side: the settings and undo steps, or the texts and states of the rows.
class InspectorSectionsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before the tests; if the catalog is missing, the failure is reported once here and the
    // others aren't run.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void toneHelpByFilmTypeAndVersion_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<uint>("version");
        QTest::addColumn<QString>("contrast");
        QTest::addColumn<QString>("blacks");
        // Each help text depends on the film type first and on the version second. The version
        // switches blacks for negatives and contrast for slides and positives, so every film type
        // appears with an old and a current version.
        QTest::newRow("negative 3") << FilmType::colorNegative << 3u << printCurve << trueBlack;
        QTest::newRow("negative 2") << FilmType::colorNegative << 2u << printCurve << updateBlacks;
        QTest::newRow("black and white 3") << FilmType::blackAndWhite << 3u << printCurve << trueBlack;
        QTest::newRow("black and white 1") << FilmType::blackAndWhite << 1u << printCurve << updateBlacks;
        QTest::newRow("slide 2") << FilmType::slide << 2u << noPrintCurve << positiveBlacks;
        QTest::newRow("slide 3") << FilmType::slide << 3u << keepsEnds << positiveBlacks;
        QTest::newRow("positive 1") << FilmType::positive << 1u << noPrintCurve << positiveBlacks;
        QTest::newRow("positive 3") << FilmType::positive << 3u << keepsEnds << positiveBlacks;
    }

    // The texts follow the frame at once, also on the rows shown.
    void toneHelpByFilmTypeAndVersion() {
        QFETCH(FilmType, type);
        QFETCH(uint, version);
        QFETCH(QString, contrast);
        QFETCH(QString, blacks);
        InspectorSetup setup;
        setup.openAll();
        // Changed after the sections are open, so rows already on screen have to take the new
        // texts. Rows built from the right settings would pass even if they never updated.
        setup.store.update([&](ConversionSettings& s) {
            s.filmType = type;
            s.processVersion = version;
        });
        auto* tone = setup.section<ToneSection>(u"tone"_s);
        QVERIFY(tone);
        // Rows are picked by position: 0 is exposure, 1 contrast and 5 blacks. A new or moved row
        // in the section means changing these indexes.
        QCOMPARE(tone->rows()[1]->toolTip(), contrast);
        QCOMPARE(tone->rows()[5]->toolTip(), blacks);
        QVERIFY(tone->rows()[4]->toolTip().endsWith(u"watch the histogram's right triangle."_s));
        QVERIFY(tone->autoButton()->toolTip().endsWith(u"Whites and Blacks go to 0. Ctrl+Z undoes it."_s));
    }

    // Exposure stops at ±3 and shows a sign and two decimals; a stored value
    // outside the range is shown as it is and never written back.
    void exposureStopsAtThreeStops() {
        InspectorSetup setup;
        setup.openAll();
        SettingRow* exposure = setup.section<ToneSection>(u"tone"_s)->rows()[0];
        QCOMPARE(exposure->spec().format, u"%+.2f"_s);
        QCOMPARE(exposure->valuePart()->text(), u"+0.00"_s);
        // End takes the slider to its upper limit and Home to the lower one, so the limits are
        // tested through the control and not just read from its spec.
        QTest::keyClick(exposure->slider(), Qt::Key_End);
        QCOMPARE(setup.settings().exposure, 3.0F);
        QCOMPARE(exposure->valuePart()->text(), u"+3.00"_s);
        QTest::keyClick(exposure->slider(), Qt::Key_Home);
        QCOMPARE(setup.settings().exposure, -3.0F);
        QCOMPARE(exposure->valuePart()->text(), u"-3.00"_s);

        // Beyond the slider's limit of 3. The row has to show +4.50 even though its slider can't
        // reach that place.
        setup.change([](ConversionSettings& s) { s.exposure = 4.5F; });
        QCOMPARE(exposure->valuePart()->text(), u"+4.50"_s);
        const int steps = setup.undo.undoCount();
        // Time is moved on so that a delayed write-back would have happened by now. Neither the
        // value nor the number of undo steps may change.
        setup.editing.advance(2000);
        QCOMPARE(setup.settings().exposure, 4.5F);
        QCOMPARE(setup.undo.undoCount(), steps);
    }

    // A double-click on a row's value puts that one field back to 0, one
    // undo step.
    void doubleClickResetsOneField() {
        InspectorSetup setup;
        setup.openAll();
        setup.change([](ConversionSettings& s) {
            s.exposure = 1.5F;
            s.contrast = 20;
            s.shadows = -10;
        });
        ToneSection* tone = setup.section<ToneSection>(u"tone"_s);
        // Counted after the change above, so only the step made by the double-click is measured.
        const int steps = setup.undo.undoCount();
        doubleClick(tone->rows()[1]);
        QCOMPARE(setup.settings().contrast, 0.0F);
        // The other two fields were given values other than 0 on purpose: a reset of the whole
        // section would show up here.
        QCOMPARE(setup.settings().exposure, 1.5F);
        QCOMPARE(setup.settings().shadows, -10.0F);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        setup.undo.undo();
        QCOMPARE(setup.settings().contrast, 20.0F);
        QCOMPARE(tone->rows()[1]->valuePart()->text(), u"+20"_s);
    }

    // Six quick changes of the six rows are one undo step.
    void quickChangesAreOneStep() {
        InspectorSetup setup;
        setup.openAll();
        const ConversionSettings before = setup.settings();
        ToneSection* tone = setup.section<ToneSection>(u"tone"_s);
        for (SettingRow* row : tone->rows()) {
            QTest::keyClick(row->slider(), Qt::Key_PageUp);
            // Pauses of 100 are short enough for the changes to join into one undo step, even
            // across different rows. detailRows waits 1000 between its changes and gets separate
            // steps.
            setup.editing.advance(100);
        }
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        // Contrast is the second row and blacks the last. One Page Up moved each from 0 to 20, so
        // the single step really holds several fields.
        QCOMPARE(setup.settings().contrast, 20.0F);
        QCOMPARE(setup.settings().blacks, 20.0F);
        setup.undo.undo();
        // Compares the whole settings, so one undo has to bring back all six rows.
        QCOMPARE(setup.settings(), before);
    }

    // While auto tone runs only the Auto button is disabled.
    void autoToneDisablesOnlyAuto() {
        InspectorSetup setup;
        setup.openAll();
        ToneSection* tone = setup.section<ToneSection>(u"tone"_s);
        QCOMPARE(tone->autoButton()->text(), u"Auto"_s);
        QVERIFY(tone->autoButton()->isEnabled());
        // Only the flag is set and no auto tone is started, so the busy state lasts until the test
        // ends it.
        setup.store.setAutoToning(true);
        QCOMPARE(tone->autoButton()->text(), u"Working…"_s);
        QVERIFY(!tone->autoButton()->isEnabled());
        for (SettingRow* row : tone->rows()) QVERIFY(row->isEnabled());
        setup.store.setAutoToning(false);
        QVERIFY(tone->autoButton()->isEnabled());
        QCOMPARE(tone->autoButton()->text(), u"Auto"_s);
    }

    void colorRowsByFilmType_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<uint>("version");
        QTest::addColumn<BalanceMode>("balance");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("eyedropper");
        QTest::addColumn<bool>("autoColor");
        QTest::addColumn<QString>("cc");
        const auto border = BalanceMode::filmBorder;
        // Auto Color needs a color negative, process 2 or later and the film border balance; the
        // rows with version 1 and with auto levels each lack one of these. The eyedropper works on
        // negatives of any version here, but on slides and positives only at 3.
        QTest::newRow("negative 3") << FilmType::colorNegative << 3u << border << u"Film border"_s << true << true
                                    << u"about 30 CC"_s;
        QTest::newRow("negative 2") << FilmType::colorNegative << 2u << border << u"Film border"_s << true << true
                                    << u"about 30 CC"_s;
        QTest::newRow("negative 1") << FilmType::colorNegative << 1u << border << u"Film border"_s << true << false
                                    << u"about 30 CC"_s;
        QTest::newRow("negative, auto levels") << FilmType::colorNegative << 3u << BalanceMode::autoLevels
                                               << u"Film border"_s << true << false << u"about 30 CC"_s;
        QTest::newRow("slide 2") << FilmType::slide << 2u << border << u"Auto balance"_s << false << false
                                 << u"about 15 CC"_s;
        QTest::newRow("slide 3") << FilmType::slide << 3u << border << u"As shot"_s << true << false
                                 << u"about 15 CC"_s;
        QTest::newRow("positive 3") << FilmType::positive << 3u << border << u"As scanned"_s << true << false
                                    << u"about 15 CC"_s;
        QTest::newRow("positive 1") << FilmType::positive << 1u << border << u"As scanned"_s << false << false
                                    << u"about 15 CC"_s;
    }

    void colorRowsByFilmType() {
        QFETCH(FilmType, type);
        QFETCH(uint, version);
        QFETCH(BalanceMode, balance);
        QFETCH(QString, name);
        QFETCH(bool, eyedropper);
        QFETCH(bool, autoColor);
        QFETCH(QString, cc);
        InspectorSetup setup;
        setup.openAll();
        setup.store.update([&](ConversionSettings& s) {
            s.filmType = type;
            s.processVersion = version;
            s.balance = balance;
        });
        auto* color = setup.section<ColorSection>(u"color"_s);
        QVERIFY(color);
        QCOMPARE(color->foldButton()->text(), u"Color"_s);
        QCOMPARE(color->balanceName()->text(), name);
        // Reset belongs to a picked gray, and no row of the table has one.
        QVERIFY(color->resetButton()->isHidden());
        QCOMPARE(color->eyedropper()->isEnabled(), eyedropper);
        QCOMPARE(color->eyedropper()->accessibleName(), u"White balance eyedropper"_s);
        // isHidden() reads the row's own state, so the answer doesn't depend on whether the
        // widgets around it are on screen.
        QCOMPARE(!color->autoColorRow()->isHidden(), autoColor);
        QStringList labels;
        for (SettingRow* row : color->rows()) {
            QVERIFY(!row->isHidden());
            labels << row->spec().label;
        }
        QCOMPARE(labels, (QStringList{u"Cyan – Red"_s, u"Magenta – Green"_s, u"Yellow – Blue"_s, u"Saturation"_s}));
        // The first three rows are the color pairs, whose help gives an amount in CC that differs
        // between negatives and the other types. Saturation, the fourth, has no such amount and no
        // gradient.
        for (int i = 0; i < 3; ++i) QVERIFY(color->rows()[std::size_t(i)]->toolTip().contains(cc));
        QVERIFY(color->rows()[0]->spec().gradient.has_value());
        QVERIFY(!color->rows()[3]->spec().gradient.has_value());
        if (autoColor) QCOMPARE(color->autoColorRow()->valuePart()->text(), u"25%"_s);
    }

    // The eyedropper arms the store's pick; a picked gray is named, offers a
    // Reset and disables Auto Color; the Reset is one undo step.
    void pickedGrayAndItsReset() {
        InspectorSetup setup;
        setup.openAll();
        auto* color = setup.section<ColorSection>(u"color"_s);
        QTest::mouseClick(color->eyedropper(), Qt::LeftButton);
        QVERIFY(setup.store.eyedropper());
        QVERIFY(color->eyedropper()->active());
        // A second press puts the eyedropper away without picking anything.
        QTest::mouseClick(color->eyedropper(), Qt::LeftButton);
        QVERIFY(!setup.store.eyedropper());

        setup.change([](ConversionSettings& s) { s.neutralPoint = CorvelCore::Point{0.3F, 0.7F}; });
        QCOMPARE(color->balanceName()->text(), u"Picked neutral"_s);
        QVERIFY(!color->resetButton()->isHidden());
        // Disabled but not hidden: the picked gray takes over the balance, and the row comes back
        // into use once the gray is gone.
        QVERIFY(!color->autoColorRow()->isEnabled());
        QVERIFY(color->resetButton()->toolTip().endsWith(u"Ctrl+Z undoes it."_s));

        const int steps = setup.undo.undoCount();
        QTest::mouseClick(color->resetButton(), Qt::LeftButton);
        QVERIFY(!setup.settings().neutralPoint);
        QCOMPARE(color->balanceName()->text(), u"Film border"_s);
        QVERIFY(color->resetButton()->isHidden());
        QVERIFY(color->autoColorRow()->isEnabled());
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        // Undo has to restore the picked point and also what depends on it: the name and the
        // disabled row.
        setup.undo.undo();
        QVERIFY(setup.settings().neutralPoint.has_value());
        QCOMPARE(color->balanceName()->text(), u"Picked neutral"_s);
        QVERIFY(!color->autoColorRow()->isEnabled());
    }

    // Auto Color shows 25 while unset; a double-click stores 25.
    void autoColorDoubleClickStoresTwentyFive() {
        InspectorSetup setup;
        setup.openAll();
        // Unset and 25 look the same in the row but are different settings. Checking for unset
        // first shows that the 25 found later was stored by the double-click.
        QVERIFY(!setup.settings().autoColor.has_value());
        auto* color = setup.section<ColorSection>(u"color"_s);
        QCOMPARE(color->autoColorRow()->value(), 25.0F);
        doubleClick(color->autoColorRow());
        QCOMPARE(setup.settings().autoColor, std::optional<float>(25.0F));
        // The shown number stays at 25, yet going from unset to a stored value is a change and
        // makes an undo step.
        QCOMPARE(setup.undo.undoCount(), 1);
        QTest::keyClick(color->autoColorRow()->slider(), Qt::Key_End);
        QCOMPARE(setup.settings().autoColor, std::optional<float>(100.0F));
        QCOMPARE(color->autoColorRow()->valuePart()->text(), u"100%"_s);
    }

    // Defaults 0, 1.0 px and 0; each row changes its one field.
    void detailRows() {
        InspectorSetup setup;
        setup.openAll();
        auto* detail = setup.section<DetailSection>(u"detail"_s);
        QVERIFY(detail);
        QStringList shown;
        for (SettingRow* row : detail->rows()) shown << row->valuePart()->text();
        // The radius starts at 1.0 and not at 0, so that is also the value its double-click has to
        // bring back.
        QCOMPARE(shown, (QStringList{u"0"_s, u"1.0 px"_s, u"0"_s}));

        QTest::keyClick(detail->rows()[1]->slider(), Qt::Key_End);
        // The end of the radius slider. The two checks after it make sure that a row writes its
        // own field and leaves the rest of the sharpening alone.
        QCOMPARE(setup.settings().sharpening.radius, 3.0F);
        QCOMPARE(setup.settings().sharpening.amount, 0.0F);
        QCOMPARE(setup.settings().sharpening.masking, 0.0F);
        QCOMPARE(detail->rows()[1]->valuePart()->text(), u"3.0 px"_s);

        // A long enough pause to close the undo step. Without these waits the four changes could
        // be joined, as in quickChangesAreOneStep.
        setup.editing.advance(1000);
        QTest::keyClick(detail->rows()[0]->slider(), Qt::Key_End);
        QCOMPARE(setup.settings().sharpening.amount, 150.0F);
        QCOMPARE(setup.settings().sharpening.radius, 3.0F);
        setup.editing.advance(1000);
        QTest::keyClick(detail->rows()[2]->slider(), Qt::Key_End);
        QCOMPARE(setup.settings().sharpening.masking, 100.0F);

        setup.editing.advance(1000);
        doubleClick(detail->rows()[1]);
        QCOMPARE(setup.settings().sharpening.radius, 1.0F);
        QCOMPARE(setup.settings().sharpening.amount, 150.0F);
        // One step each for radius, amount, masking and the reset of the radius.
        QCOMPARE(setup.undo.undoCount(), 4);
        QVERIFY(detail->findChild<QLabel*>(u"detailNote"_s)->text().startsWith(u"Masking keeps sharpening"_s));
    }
};

#include "support/TestMain.h"
// The .moc file below belongs to the Q_OBJECT class in this .cpp file and has to be included after
// it.
TEST_MAIN(InspectorSectionsTest)
#include "InspectorSectionsTest.moc"

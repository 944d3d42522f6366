// The roll details sheet: what it shows for a roll, the push/pull stepper,
// the developer field following "Developed by", the growing notes, saving
// with Return and cancelling with Escape; and the sheet following the
// sidebar's request, from the sidebar or from anywhere that sets it.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "../document/OrganisingSetup.h"
#include "app/document/Roll.h"
#include "app/sidebar/RollDetailsSheet.h"
#include "app/sidebar/SidebarView.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;

namespace {

using DetailsSetup = OrganisingSetup<>;

// A roll as the catalogue lists it, not loaded, in no catalogue.
std::shared_ptr<Roll> shell(const QString& folder) {
    auto roll = std::make_shared<Roll>(folder);
    roll->setLoaded(false);
    return roll;
}

// Gives no field here the value a plain roll has: developed at home instead of at the lab, pushed
// by one instead of box speed, no text empty. A field that the form fails to carry over then shows
// up when the details are compared whole.
RollDetails someDetails() {
    RollDetails details;
    details.camera = u"Leica M6"_s;
    details.lens = u"35mm Summilux"_s;
    details.iso = u"800"_s;
    details.developedAt = RollDetails::Development::home;
    details.pushPull = 1;
    details.developer = u"HC-110"_s;
    details.shot = u"July 2025, Cayman"_s;
    details.notes = u"Light leak on 12"_s;
    return details;
}

// The sidebar and a window for the sheets.
struct DetailsSheetSetup {
    DetailsSetup setup;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, setup.fixture.dialogs};
    QWidget window;
    // The sidebar is a child of the window and a member too. Declared after the window, it is
    // destroyed first and leaves the window's list of children; the other way round the window
    // would delete a member.
    SidebarView sidebar{setup.store, layout, defaults, SidebarView::Actions{}, &window};

    DetailsSheetSetup() {
        // Joins the sidebar's request to the sheets: from here on setRenaming() opens, replaces or
        // closes one with this window as parent.
        RollDetailsSheet::follow(sidebar, setup.store, &window);
        window.resize(900, 700);
        window.show();
    }
    // Gives the visible sheet, or null. A closed sheet may still be a child of the window, so
    // being found isn't enough.
    RollDetailsSheet* shown() const {
        for (RollDetailsSheet* sheet : window.findChildren<RollDetailsSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
};

}  // namespace

class RollDetailsSheetTest : public QObject {
    Q_OBJECT

  private slots:
    // The stock prompt is taken from the folder's name where it can be: Portra400 in it gives
    // Kodak Portra 400. The name without a stock gets a general example starting with e.g.
    void aPlainRollShowsPlaceholders_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("stockPrompt");
        QTest::newRow("stock in the name") << u"25-028_Cayman_Portra400"_s << u"Kodak Portra 400"_s;
        QTest::newRow("no stock") << u"Holiday scans"_s << u"e.g. Kodak Portra 400"_s;
    }
    void aPlainRollShowsPlaceholders() {
        QFETCH(QString, folder);
        QFETCH(QString, stockPrompt);
        DetailsSetup setup;
        // The sheet is never shown here; its fields are filled on construction.
        RollDetailsSheet sheet(setup.store, shell(u"/films/"_s + folder));
        QCOMPARE(sheet.titleField()->text(), QString());
        // The folder's name and the stock are placeholders while the text stays empty, so a
        // suggestion is not mistaken for something entered.
        QCOMPARE(sheet.titleField()->placeholderText(), folder);
        QCOMPARE(sheet.stockField()->text(), QString());
        QCOMPARE(sheet.stockField()->placeholderText(), stockPrompt);
        QCOMPARE(sheet.details(), RollDetails{});
        QCOMPARE(sheet.pushPullLabel()->text(), u"Box speed"_s);
        QCOMPARE(sheet.developerLabel()->text(), u"Lab"_s);
        QCOMPARE(sheet.developerField()->placeholderText(), u"e.g. The Darkroom"_s);
        QCOMPARE(sheet.developedPicker()->selection().toInt(), int(RollDetails::Development::lab));
        QCOMPARE(sheet.width(), 480);
        QCOMPARE(sheet.findChild<QLabel*>(u"rollDetailsTitle"_s)->text(), u"Roll Details"_s);
    }

    void aDescribedRollFillsTheForm() {
        DetailsSetup setup;
        auto roll = shell(u"/films/25-028_Cayman_Portra400"_s);
        // The roll is described before the sheet is built, since the form takes its values from
        // the roll in the constructor.
        roll->setCustomTitle(u"Cayman"_s);
        roll->setCustomStock(u"Portra 800"_s);
        roll->setDetails(someDetails());
        RollDetailsSheet sheet(setup.store, roll);
        QCOMPARE(sheet.titleField()->text(), u"Cayman"_s);
        QCOMPARE(sheet.stockField()->text(), u"Portra 800"_s);
        QCOMPARE(sheet.cameraField()->text(), u"Leica M6"_s);
        QCOMPARE(sheet.lensField()->text(), u"35mm Summilux"_s);
        QCOMPARE(sheet.isoField()->text(), u"800"_s);
        QCOMPARE(sheet.shotField()->text(), u"July 2025, Cayman"_s);
        QCOMPARE(sheet.developerField()->text(), u"HC-110"_s);
        QCOMPARE(sheet.developerLabel()->text(), u"Developer"_s);
        QCOMPARE(sheet.pushPullStepper()->value(), 1);
        QCOMPARE(sheet.pushPullLabel()->text(), u"Push +1"_s);
        QCOMPARE(sheet.notesField()->toPlainText(), u"Light leak on 12"_s);
        // A round trip: what the roll held comes back from the form unchanged when nothing is
        // edited.
        QCOMPARE(sheet.details(), someDetails());
    }

    // The range runs from -2 to 3 and isn't symmetrical. Six steps down from 0 stop at -2, and
    // nine steps up from there stop at 3 instead of reaching 7. Stepper, details and label have to
    // agree at both ends.
    void theStepperStopsAtItsEnds() {
        QCOMPARE(RollDetailsSheet::pushPullText(0), u"Box speed"_s);
        QCOMPARE(RollDetailsSheet::pushPullText(2), u"Push +2"_s);
        QCOMPARE(RollDetailsSheet::pushPullText(-1), u"Pull -1"_s);
        DetailsSetup setup;
        RollDetailsSheet sheet(setup.store, shell(u"/films/a"_s));
        QSpinBox* stepper = sheet.pushPullStepper();
        for (int i = 0; i < 6; ++i)
            stepper->stepDown();
        QCOMPARE(stepper->value(), -2);
        QCOMPARE(sheet.details().pushPull, -2);
        QCOMPARE(sheet.pushPullLabel()->text(), u"Pull -2"_s);
        for (int i = 0; i < 9; ++i)
            stepper->stepUp();
        QCOMPARE(stepper->value(), 3);
        QCOMPARE(sheet.details().pushPull, 3);
        QCOMPARE(sheet.pushPullLabel()->text(), u"Push +3"_s);
        // A value set from code must update the label too, not just a step.
        stepper->setValue(0);
        QCOMPARE(sheet.pushPullLabel()->text(), u"Box speed"_s);
    }

    // A roll developed at box speed shows the label and no number; other
    // values show theirs, and a box emptied by typing is box speed again.
    void boxSpeedShowsNoNumber() {
        DetailsSetup setup;
        RollDetailsSheet sheet(setup.store, shell(u"/films/a"_s));
        QSpinBox* stepper = sheet.pushPullStepper();
        QCOMPARE(sheet.pushPullLabel()->text(), u"Box speed"_s);
        QCOMPARE(stepper->text(), QString());
        stepper->stepUp();
        QCOMPARE(stepper->text(), u"1"_s);
        stepper->stepDown();
        stepper->stepDown();
        QCOMPARE(stepper->text(), u"-1"_s);
        QCOMPARE(sheet.details().pushPull, -1);
        QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(stepper, Qt::Key_Backspace);
        QCOMPARE(stepper->text(), QString());
        // The emptied box counts as 0 at once; it must not hold on to the -1 until editing ends.
        QCOMPARE(stepper->value(), 0);
        QCOMPARE(sheet.details().pushPull, 0);
        QCOMPARE(sheet.pushPullLabel()->text(), u"Box speed"_s);
    }

    void homeDevelopmentRelabelsTheDeveloper() {
        DetailsSetup setup;
        RollDetailsSheet sheet(setup.store, shell(u"/films/a"_s));
        QTest::keyClicks(sheet.developerField(), u"The Lab Downtown"_s);
        // Segment 1 is home development and segment 0 the lab.
        sheet.developedPicker()->segments().at(1)->click();
        QCOMPARE(sheet.details().developedAt, RollDetails::Development::home);
        QCOMPARE(sheet.developedPicker()->selection().toInt(), int(RollDetails::Development::home));
        QCOMPARE(sheet.developerLabel()->text(), u"Developer"_s);
        QCOMPARE(sheet.developerField()->placeholderText(), u"e.g. HC-110 dil. B"_s);
        // Switching changes the label and the prompt but keeps what was typed, so trying the other
        // choice loses nothing.
        QCOMPARE(sheet.developerField()->text(), u"The Lab Downtown"_s);
        sheet.developedPicker()->segments().at(0)->click();
        QCOMPARE(sheet.developerLabel()->text(), u"Lab"_s);
        QCOMPARE(sheet.developerField()->placeholderText(), u"e.g. The Darkroom"_s);
        QCOMPARE(sheet.details().developer, u"The Lab Downtown"_s);
    }

    void notesGrowFromTwoToFourLines() {
        DetailsSetup setup;
        RollDetailsSheet sheet(setup.store, shell(u"/films/a"_s));
        QPlainTextEdit* notes = sheet.notesField();
        // The height is read straight after the text is set, so the field has to resize itself on
        // the change and not in a later event.
        const auto heightFor = [&](const QString& text) {
            notes->setPlainText(text);
            return notes->height();
        };
        const int empty = heightFor(QString());
        // More than two bare lines, because the field's own margins come on top.
        QVERIFY(empty > 2 * notes->fontMetrics().lineSpacing());
        QCOMPARE(heightFor(u"one"_s), empty);
        QCOMPARE(heightFor(u"one\ntwo"_s), empty);
        const int three = heightFor(u"one\ntwo\nthree"_s);
        // Three lines add one line's spacing to the two-line minimum, and four lines add two.
        QCOMPARE(three, empty + notes->fontMetrics().lineSpacing());
        const int four = heightFor(u"1\n2\n3\n4"_s);
        QCOMPARE(four, empty + 2 * notes->fontMetrics().lineSpacing());
        // Seven lines keep the height of four; just the height is limited, and the check below
        // finds the text whole.
        QCOMPARE(heightFor(u"1\n2\n3\n4\n5\n6\n7"_s), four);
        QCOMPARE(sheet.details().notes, u"1\n2\n3\n4\n5\n6\n7"_s);
    }

    void returnSavesEverything() {
        DetailsSetup setup;
        auto roll = shell(u"/films/25-028_Cayman_Portra400"_s);
        roll->setCustomTitle(u"Old title"_s);
        RollDetailsSheet sheet(setup.store, roll);
        sheet.show();
        sheet.titleField()->clear();
        // The spaces around the name are there to be trimmed: it is saved as Ektar 100.
        QTest::keyClicks(sheet.stockField(), u"  Ektar 100 "_s);
        QTest::keyClicks(sheet.cameraField(), u"Nikon FM2"_s);
        sheet.pushPullStepper()->stepDown();
        sheet.notesField()->setPlainText(u"first\nsecond"_s);
        // Nothing changes before Save.
        QCOMPARE(roll->customTitle(), std::optional<QString>(u"Old title"_s));
        QCOMPARE(roll->details(), RollDetails{});
        // Return in a one-line field accepts the form and saves the other fields with it: the
        // stock, the stepper and the notes.
        QTest::keyClick(sheet.cameraField(), Qt::Key_Return);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QVERIFY(!sheet.isVisible());
        // An emptied name means the folder's name again.
        QCOMPARE(roll->customTitle(), std::nullopt);
        // Without a custom title, name() falls back to the last part of the folder's path.
        QCOMPARE(roll->name(), u"25-028_Cayman_Portra400"_s);
        QCOMPARE(roll->customStock(), std::optional<QString>(u"Ektar 100"_s));
        QCOMPARE(roll->details().camera, u"Nikon FM2"_s);
        QCOMPARE(roll->details().pushPull, -1);
        QCOMPARE(roll->details().notes, u"first\nsecond"_s);
    }

    void escapeAndCancelChangeNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Cancel") << false;
    }
    // Both ways out must leave the roll alone. The form differs from the roll by a title and a
    // changed lens when it closes, so a value written too early would be found here.
    void escapeAndCancelChangeNothing() {
        QFETCH(bool, escape);
        DetailsSetup setup;
        auto roll = shell(u"/films/a"_s);
        roll->setDetails(someDetails());
        RollDetailsSheet sheet(setup.store, roll);
        sheet.show();
        QTest::keyClicks(sheet.titleField(), u"New name"_s);
        QTest::keyClicks(sheet.lensField(), u" extra"_s);
        if (escape)
            QTest::keyClick(sheet.titleField(), Qt::Key_Escape);
        else
            sheet.cancelButton()->click();
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QCOMPARE(roll->customTitle(), std::nullopt);
        QCOMPARE(roll->details(), someDetails());
    }

    void theSheetFollowsTheSidebarsRequest() {
        DetailsSheetSetup one;
        auto first = shell(u"/films/first"_s);
        auto second = shell(u"/films/second"_s);
        QVERIFY(!one.shown());
        one.sidebar.setRenaming(first);
        // The request is answered within the call, so the sheet can be looked up right away.
        RollDetailsSheet* sheet = one.shown();
        QVERIFY(sheet);
        QCOMPARE(sheet->roll(), first);
        QVERIFY(sheet->isModal() || sheet->windowModality() == Qt::WindowModal);

        // Asked for another roll meanwhile: that roll's sheet, the first unsaved.
        QTest::keyClicks(sheet->titleField(), u"Unsaved"_s);
        one.sidebar.setRenaming(second);
        // From here the first sheet's pointer isn't used again; the lookup gives the one now
        // visible.
        RollDetailsSheet* next = one.shown();
        QVERIFY(next);
        QCOMPARE(next->roll(), second);
        QCOMPARE(first->customTitle(), std::nullopt);
        // Closing a sheet normally clears the request. The one replaced here must not, or the
        // request for the second roll would be lost with the first sheet.
        QCOMPARE(one.sidebar.renaming(), second);

        // Closing the sheet clears the request.
        QTest::keyClicks(next->titleField(), u"Second"_s);
        next->saveButton()->click();
        QCOMPARE(second->customTitle(), std::optional<QString>(u"Second"_s));
        // Saving ends the request as well, so that the sidebar and the sheet agree that nothing is
        // open.
        QCOMPARE(one.sidebar.renaming(), nullptr);
        QVERIFY(!one.shown());

        // Clearing the request closes the sheet unsaved.
        one.sidebar.setRenaming(first);
        QVERIFY(one.shown());
        one.shown()->titleField()->setText(u"Dropped"_s);
        // The link works both ways: closing the sheet clears the request, and clearing the request
        // closes the sheet as a cancel would.
        one.sidebar.setRenaming(nullptr);
        QVERIFY(!one.shown());
        QCOMPARE(first->customTitle(), std::nullopt);
    }
};

#include "support/TestMain.h"
TEST_MAIN(RollDetailsSheetTest)
#include "RollDetailsSheetTest.moc"

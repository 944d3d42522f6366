/*
 * Checks the top bar's controls by what a user or a screen reader gets from them: accessible
 * names, size hints, painted colours and clicks. Qt Test calls initTestCase first, which applies
 * the theme the colour checks compare with, then runs the private slots as tests; a slot ending in
 * _data fills the rows for the slot it is named after. Painting is checked by grabbing a widget
 * into an image and sampling single pixels, and clicks are counted by signal spies set up before
 * the mouse event is sent.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "app/widgets/AppLogo.h"
#include "app/widgets/FadesWhenDisabled.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ToolButton.h"
#include "app/widgets/ToolbarLogo.h"

using namespace Qt::StringLiterals;

namespace {

// Sums the differences of the three colour channels, from 0 for equal colours to 765 for black
// against white. Alpha is left out, so it suits pixels that are already blended onto an opaque
// ground.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

class TopBarControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    // The rows fix the order of the sources: a name from the symbol table, then the help up to its
    // first mark, then the symbol with its dots turned into spaces.
    void iconButtonsNameThemselves_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("name");
        QTest::newRow("table, no help") << u"rotate.left"_s << QString() << u"Rotate left"_s;
        QTest::newRow("the table wins over the help")
            << u"eyedropper"_s << u"Pick a gray (E)"_s << u"White balance eyedropper"_s;
        // The help is cut at its first mark, here the bracket, so the later full stop plays no
        // part; trimming then removes the space left before the bracket.
        QTest::newRow("cut before the bracket, trailing space removed")
            << u"xmark.circle"_s << u"Clear the search (Ctrl+K). More."_s << u"Clear the search"_s;
        QTest::newRow("a colon first") << u"gearshape"_s << u"  Options : more. (x)"_s << u"Options"_s;
        QTest::newRow("no help: the symbol's words") << u"folder.badge.plus"_s << QString() << u"folder badge plus"_s;
        // Cutting at a bracket in first place leaves nothing, and an empty name would leave the
        // button unnamed, so the symbol's words are used.
        QTest::newRow("help opening with a bracket") << u"folder.badge.plus"_s << u"(Ctrl+N) New"_s
                                                     << u"folder badge plus"_s;
        // A tab and a no-break space count as blank too, so this help is as good as empty once it
        // is cut at the full stop.
        QTest::newRow("only spaces before the mark")
            << u"square.and.arrow.up"_s << u" \t\u00a0. Export"_s << u"square and arrow up"_s;
        // The semicolon is a cutting mark, while a line break inside the kept part is neither a
        // mark nor trimmed.
        QTest::newRow("a line break stays") << u"tray"_s << u"Two\nlines; more"_s << u"Two\nlines"_s;
    }
    void iconButtonsNameThemselves() {
        QFETCH(QString, symbol);
        QFETCH(QString, help);
        QTEST(accessibleName(symbol, help), "name");
    }

    // The explicit label replaces even a name from the table, which for this symbol would be
    // "White balance eyedropper". The help is not lost: it becomes the tooltip and the accessible
    // description.
    void aGivenLabelWinsAndTheHelpStaysTheHint() {
        IconButton named(u"eyedropper"_s, u"Pick a gray"_s, false, u"Gray picker"_s);
        QCOMPARE(named.accessibleName(), u"Gray picker"_s);
        QCOMPARE(named.accessibleDescription(), u"Pick a gray"_s);
        QCOMPARE(named.toolTip(), u"Pick a gray"_s);
        IconButton computed(u"rotate.right"_s, u"Turn right (Ctrl+])"_s);
        QCOMPARE(computed.accessibleName(), u"Rotate right"_s);
        QCOMPARE(computed.size(), QSize(28, 26));
    }

    void aDisabledIconButtonStaysVisibleAtFortyPercentAndIgnoresClicks() {
        QWidget host;
        // The grounds of the buttons are translucent, so the host must paint its own ground for
        // the sampled pixels to have a known colour beneath them.
        host.setAutoFillBackground(true);
        auto* on = new IconButton(u"photo"_s, u"Result only"_s, true, std::nullopt, &host);
        auto* off = new IconButton(u"photo"_s, u"Result only"_s, true, std::nullopt, &host);
        // Buttons are 28 px wide, so an offset of 40 keeps the two apart and each sample belongs
        // to one button.
        off->move(40, 0);
        off->setEnabled(false);
        host.resize(80, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(off->isVisible());
        QVERIFY(off->isChecked());  // still active, still selected
        const QImage picture = host.grab().toImage();
        const QColor ground = Theme::window();
        // Both samples are taken 3 px in from the left edge at half of the 26 px height, so they
        // differ only by the enabled state. Opacities of 0.25 and 0.1 put the lit pixel about 2.5
        // times as far from the ground; asking for more than twice leaves room for rounding.
        const QColor lit = picture.pixelColor(on->geometry().topLeft() + QPoint(3, 13));
        const QColor dim = picture.pixelColor(off->geometry().topLeft() + QPoint(3, 13));
        // The accent ground at 0.25, and at 0.25 × 0.4.
        QVERIFY2(distance(lit, ground) > 2 * distance(dim, ground), qPrintable(lit.name() + u' ' + dim.name()));
        // Faded must not mean gone: the disabled button still has to differ from the bare window.
        QVERIFY(distance(dim, ground) > 0);
        QSignalSpy clicks(off, &QAbstractButton::clicked);
        QTest::mouseClick(off, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
    }

    void toolButtonsAreAtLeast74Wide() {
        ToolButton shortTitle(u"Sync"_s, u"rectangle.stack"_s);
        QCOMPARE(shortTitle.sizeHint().width(), 74);
        ToolButton longTitle(u"A caption much longer than the button"_s, u"folder"_s);
        QVERIFY(longTitle.sizeHint().width() > 74);
    }

    // The host is never shown, as grab() renders a hidden widget too. Without a layout the buttons
    // have to be sized and placed by hand.
    void anActiveToolButtonLiesOnTheAccent() {
        QWidget host;
        auto* lit = new ToolButton(u"Edit"_s, u"slider.horizontal.3"_s, true, &host);
        auto* plain = new ToolButton(u"Library"_s, u"square.grid.2x2"_s, false, &host);
        for (ToolButton* button : {lit, plain})
            button->resize(button->sizeHint());
        plain->move(100, 0);
        host.resize(200, 80);
        const QImage picture = host.grab().toImage();
        // Sampled 3 px below the top edge, at the middle of each button. The small tolerance
        // absorbs rounding, and the large one below shows that an inactive button has no accent
        // ground at all.
        QVERIFY(distance(picture.pixelColor(lit->geometry().center().x(), 3), Theme::accent()) <= 6);
        QVERIFY(distance(picture.pixelColor(plain->geometry().center().x(), 3), Theme::accent()) > 100);
    }

    void aDisabledProminentPillIgnoresClicks() {
        QWidget host;
        auto* pill = new PillButton(u"Detect"_s, u"wand.and.stars"_s, true, &host);
        auto* plain = new PillButton(u"Detect"_s, std::nullopt, false, &host);
        plain->move(0, 40);
        pill->setEnabled(false);
        host.resize(200, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy clicks(pill, &QAbstractButton::clicked);
        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        // The accent ground faded to 0.4 over the window's ground.
        const QColor faded = host.grab().toImage().pixelColor(pill->geometry().center().x(), 2);
        const QColor accent = Theme::accent();
        const QColor ground = Theme::window();
        // Red stands for the whole blend: with an accent red of 200 over a ground of 50, 200 × 0.4
        // + 50 × 0.6 gives 110, and 3 either way is accepted.
        QVERIFY2(std::abs(faded.red() - int(accent.red() * 0.4 + ground.red() * 0.6)) <= 3, qPrintable(faded.name()));
        // Without a symbol only the title, with the same paddings.
        QCOMPARE(plain->sizeHint().width(), 10 + QFontMetrics(plain->font()).horizontalAdvance(u"Detect"_s) + 10);
        // Both pills carry the same title, so the difference in width is what the symbol adds, 16
        // px.
        QCOMPARE(pill->sizeHint().width(), plain->sizeHint().width() + 11 + 5);
    }

    void fadingFollowsTheEnabledState() {
        QWidget parent;
        auto* label = new QLabel(u"Start at login"_s, &parent);
        fadesWhenDisabled(label);
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), Theme::text());
        QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), Theme::secondary());
        // Disabling the parent disables the label with it, and the label's palette then reads from
        // its Disabled group. The fade therefore needs no call when the state changes.
        parent.setEnabled(false);
        QVERIFY(!label->isEnabled());
        QCOMPARE(label->palette().color(label->palette().currentColorGroup(), QPalette::WindowText),
                 Theme::secondary());
    }

    void segmentsReportEveryClick() {
        Segmented picker({{1, u"Color"_s}, {2, u"B&W"_s}, {3, u"Slide"_s}}, 2);
        picker.resize(240, picker.sizeHint().height());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.segments().size(), 3);
        QVERIFY(picker.segments()[1]->isChecked());
        QSignalSpy chosen(&picker, &Segmented::chosen);
        // Segments are indexed from 0 while the options carry their own values, so index 1 is the
        // option with value 2.
        QTest::mouseClick(picker.segments()[1], Qt::LeftButton);  // already selected: written again
        QTest::mouseClick(picker.segments()[2], Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen[0][0].toInt(), 2);
        QCOMPARE(chosen[1][0].toInt(), 3);
        QVERIFY(picker.segments()[1]->isChecked());  // the owner has not answered
        // The selection belongs to the owner: clicks only report, and setSelection moves the check
        // mark. An unknown value clears every segment instead of keeping the old one checked.
        picker.setSelection(7);                      // matches no option
        for (QAbstractButton* segment : picker.segments())
            QVERIFY(!segment->isChecked());
        // Three short labels in a wide row: equal segments 2 px apart inside the 2-px inset.
        QCOMPARE(picker.segments()[0]->geometry().left(), 2);
        // QRect::right() is left + width - 1, so one more is taken off to get the true gap.
        QCOMPARE(picker.segments()[1]->geometry().left() - picker.segments()[0]->geometry().right() - 1, 2);
        // Of 240 px, 4 go to the insets and 4 to the gaps; the remaining 232 don't divide by
        // three, so widths may differ by a pixel.
        QVERIFY(std::abs(picker.segments()[0]->width() - picker.segments()[2]->width()) <= 1);
    }

    void theLogoKeepsItsAspect() {
        AppLogo logo(28);
        QCOMPARE(logo.sizeHint().height(), 28);
        QCOMPARE(logo.sizeHint().width(), AppLogo::widthFor(28));
        QVERIFY(!AppLogo::image(28).isNull());
        QCOMPARE(AppLogo::image(56).height(), 56);
    }

    void theToolbarLogoIsAButtonOnlyWhileTheSidebarIsHidden() {
        QWidget host;
        auto* logo = new ToolbarLogo(false, &host);
        host.resize(200, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy clicks(logo, &QAbstractButton::clicked);
        QVERIFY(logo->toolTip().isEmpty());
        QVERIFY(logo->testAttribute(Qt::WA_TransparentForMouseEvents));
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        // The event goes straight to the logo, past the hit testing that the transparency
        // attribute affects, so the logo itself has to refuse the hover in this state.
        QApplication::sendEvent(logo, &enter);
        QVERIFY(!logo->hovering());

        logo->setOpensSidebar(true);
        QCOMPARE(logo->toolTip(), u"Show Sidebar (Ctrl+Alt+S)"_s);
        QCOMPARE(logo->accessibleName(), u"Show Sidebar"_s);
        QApplication::sendEvent(logo, &enter);
        QVERIFY(logo->hovering());
        // Half the halo in from the left, at mid-height, the pixel shows the hover ground rather
        // than the mark.
        const QColor hover = logo->grab().toImage().pixelColor(1 + ToolbarLogo::halo / 2, logo->height() / 2);
        QVERIFY2(distance(hover, Theme::raised()) <= 3, qPrintable(hover.name()));
        QTest::mouseClick(logo, Qt::LeftButton, {}, logo->markRect().center());
        QCOMPARE(clicks.count(), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(logo, &leave);
        QVERIFY(!logo->hovering());
        QApplication::sendEvent(logo, &enter);
        // No Leave event is sent here: hiding alone has to end the hover, or the logo would still
        // report it while out of sight.
        logo->hide();  // the sidebar came back and the button went
        QVERIFY(!logo->hovering());
    }
};

#include "support/TestMain.h"
TEST_MAIN(TopBarControlsTest)
#include "TopBarControlsTest.moc"

/*
 * Checks the app's panel widgets and their helpers through Qt Test: popup placement, theme, slider
 * rows, folding sections, badges, thumbnail placeholders, symbols, shortcuts and menu titles.
 * Slots ending in _data fill a table, and the slot of the same name without the suffix runs once
 * per row, fetching the columns by name. Widget tests drive real widgets with synthetic mouse and
 * wheel events, then read signal spies, palettes or rendered pixels. The theme is applied to the
 * application once, before the first test, and later tests rely on its colours and fonts. Tests
 * that need an exposed window wait for it, so a working display platform is required.
 */
#include <cmath>
#include <limits>

#include <QApplication>
#include <QIcon>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QRegularExpression>
#include <QTest>

#include "app/widgets/DoubleSlider.h"
#include "app/widgets/FormatBadge.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/MenuTitle.h"
#include "app/widgets/PanelSection.h"
#include "app/widgets/PopupPlace.h"
#include "app/widgets/SliderRow.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

namespace {

// The fields are positional: the nullopt means no gradient, and the last 0 is the value a double
// click resets to. Tests that need a variation copy this spec or write their own, so changing it
// here shifts what several tests expect, such as the "+250" text.
SliderRow::Spec exposure() {
    return {u"Exposure"_s, -100.0F, 100.0F, 1.0F, u"%+.0f"_s, std::nullopt, 0.0F};
}

// Delivers the event synchronously, so the effects can be checked on the next line. The button is
// fixed to the left one, while buttons is the state after the event: LeftButton for a press or a
// move in a drag, NoButton for the release. The point is in the target's own coordinates.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Asks the style where the handle is drawn, in the slider's coordinates. The option is filled by
// hand because QSlider::initStyleOption is protected. Range and position must match the slider's
// current state, or the rectangle would be that of another value.
QPoint handleCentre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

}  // namespace

// Qt Test finds the tests as private slots and runs them in the order of declaration. Because
// Q_OBJECT is used in a source file, the moc output has to be included after the class, at the
// very end.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // A popup goes under its control, centred, and stays whole inside the
    // window: along the edge where it would cross it, above the control
    // when there is no room below. In a window 1000 × 700 at (100, 50).
    void popupPlaces_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        // Horizontally the popup's centre meets the anchor's: 500 + 20 - 160 = 360. Vertically it
        // starts 4 px below the anchor: 100 + 20 + 4 = 124.
        QTest::newRow("centred under") << QRect(500, 100, 40, 20) << QSize(320, 200) << QPoint(360, 124);
        // Centring would give 110 + 20 - 160 = -30, left of the window, so the popup stops 8 px
        // inside the edge at 100 + 8 = 108.
        QTest::newRow("left edge") << QRect(110, 100, 40, 20) << QSize(320, 200) << QPoint(108, 124);
        // Centring would give 1075 - 160 = 915 and end at 1235, past the window's right edge at
        // 1100. The popup is pushed back to 1100 - 8 - 320 = 772.
        QTest::newRow("right edge") << QRect(1060, 100, 30, 20) << QSize(320, 200) << QPoint(772, 124);
        // Below, the popup would run from 674 to 874, past the window's bottom at 750. Above, it
        // ends 4 px over the anchor: 650 - 4 - 200 = 446.
        QTest::newRow("above, low in the window") << QRect(500, 650, 40, 20) << QSize(320, 200) << QPoint(360, 446);
        // 600 px fit neither below (324 to 924) nor above (starting at -304). The popup then
        // covers the anchor and rests 8 px over the window's bottom: 750 - 8 - 600 = 142.
        QTest::newRow("taller than both sides") << QRect(500, 300, 40, 20) << QSize(320, 600) << QPoint(360, 142);
        // A popup of 1200 px cannot keep both side margins in a window of 1000 px. The left one
        // wins, so the start of the popup stays in view and the rest runs over the right edge.
        QTest::newRow("wider than the window") << QRect(500, 100, 40, 20) << QSize(1200, 200) << QPoint(108, 124);
    }
    void popupPlaces() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        QCOMPARE(PopupPlace::under(anchor, QRect(100, 50, 1000, 700), size), at);
    }

    // Qt Test calls this slot before the first test, wherever it stands in the class. Without it
    // the palette, style and font checks would see the platform's defaults.
    void initTestCase() { Theme::apply(*qApp); }

    void themeColoursMakeTheDarkPalette() {
        QCOMPARE(Theme::accent(), QColor::fromRgbF(0.91F, 0.64F, 0.38F));
        QCOMPARE(Theme::secondary().alphaF(), 0.55F);
        const QPalette p = qApp->palette();
        QCOMPARE(p.color(QPalette::Window), Theme::window());
        QCOMPARE(p.color(QPalette::Highlight), Theme::accent());
        QCOMPARE(qApp->style()->name().toLower(), u"fusion"_s);
    }

    void theFontIsTheBundledDejaVuSansInPixels() {
        QVERIFY2(Theme::loadFont(), "fonts-dejavu-core is not installed");
        const QFont f = Theme::font(12, QFont::Bold);
        QCOMPARE(f.pixelSize(), 12);
        // QFontInfo reports the font actually found, whereas QFont::family would merely repeat the
        // name asked for and hide a substitute.
        QCOMPARE(QFontInfo(f).family(), u"DejaVu Sans"_s);
        QCOMPARE(qApp->font().pixelSize(), 13);
    }

    void valueTextNeverPutsAMinusBeforeZero_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << u"%+.0f"_s << 0.0F << u"+0"_s;
        QTest::newRow("negative zero") << u"%+.0f"_s << -0.0F << u"+0"_s;
        // The sign is dropped for a value equal to zero, not for a text that rounds to it: -0.3
        // keeps the minus that printf formatting gives and prints as "-0".
        QTest::newRow("rounds to zero") << u"%+.0f"_s << -0.3F << u"-0"_s;
        QTest::newRow("positive") << u"%+.0f"_s << 12.6F << u"+13"_s;
        QTest::newRow("unit") << u"%.0f px"_s << 4.0F << u"4 px"_s;
        QTest::newRow("percent sign") << u"%.0f%%"_s << 50.0F << u"50%"_s;
        QTest::newRow("not a number") << u"%+.0f"_s << std::numeric_limits<float>::quiet_NaN() << u"+nan"_s;
        // A format taking anything but one floating-point number must not reach a printf-style
        // call, where a mismatched argument is undefined behaviour. The value then appears as a
        // plain number, here "2.5"; the next row does the same for a format that wants two
        // numbers.
        QTest::newRow("string conversion refused") << u"%s"_s << 2.5F << u"2.5"_s;
        QTest::newRow("two conversions refused") << u"%f %f"_s << 2.5F << u"2.5"_s;
    }
    void valueTextNeverPutsAMinusBeforeZero() {
        QFETCH(QString, format);
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(SliderRow::formatValue(format, value), text);
    }

    void aDragChangesTheValueOftenAndCommitsOnce() {
        SliderRow row(exposure());
        row.resize(400, 30);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QSignalSpy changes(&row, &SliderRow::valueChanged);
        QSignalSpy commits(&row, &SliderRow::committed);
        QSlider* slider = row.slider();
        // Pressing on the handle's centre begins a drag. A press on the groove could move the
        // value by itself and blur what the moves did.
        const QPoint start = handleCentre(slider);
        sendMouse(slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
        QCOMPARE(commits.count(), 0);  // the start of an edit calls nothing
        // Fifteen moves of 10 px each go out. The check below asks for more than 5 changes rather
        // than an exact count, since how pixels map to values depends on the style's slider
        // length.
        for (int dx = 10; dx <= 150; dx += 10)
            sendMouse(slider, QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        QVERIFY(changes.count() > 5);
        QCOMPARE(commits.count(), 0);
        sendMouse(slider, QEvent::MouseButtonRelease, start + QPoint(150, 0), Qt::NoButton);
        QCOMPARE(commits.count(), 1);
        QVERIFY(row.value() > 0.0F);
        // The last value reported must be the one the row holds after the release, so an owner
        // that listens to valueChanged alone ends up with the right number.
        QCOMPARE(changes.last().first().toFloat(), row.value());
    }

    // The wheel over a slider scrolls the panel around it; only a slider
    // with keyboard focus takes the wheel as an edit.
    void theWheelScrollsThePanelUnlessTheSliderHasFocus() {
        QScrollArea area;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* elsewhere = new QLineEdit;
        column->addWidget(elsewhere);
        auto* row = new SliderRow(exposure());
        column->addWidget(row);
        // Makes the content far taller than the 200 px area, so that the scroll bar has somewhere
        // to go. Without it the bar would stay at 0 and the first half of the test could not pass.
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Puts the focus on the line edit explicitly, so that the slider cannot already hold it
        // when the first wheel event arrives.
        elsewhere->setFocus(Qt::OtherFocusReason);
        QSignalSpy changes(row, &SliderRow::valueChanged);
        const auto wheel = [&] {
            QWidget* slider = row->slider();
            const QPointF at = QPointF(slider->rect().center());
            // An angle of -240 is two notches of 120 towards the user, which scrolls down. The
            // event goes straight to the slider; if the slider ignores it, QApplication passes it
            // on to the parents until the scroll area takes it.
            QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &event);
        };

        wheel();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(row->value(), 0.0F);
        QVERIFY(area.verticalScrollBar()->value() > 0);

        // Undoes the scrolling of the first half, because the last check reads a bar at 0 as proof
        // that the second wheel event did not reach the panel.
        area.verticalScrollBar()->setValue(0);
        row->slider()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(row->slider()->hasFocus());
        wheel();
        QVERIFY(changes.size() > 0);
        QVERIFY(row->value() != 0.0F);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
    }

    // A label too long for its 100 px shrinks as far as 80 % to show whole;
    // only a longer one is cut short.
    void aLongLabelShrinksBeforeItIsCutShort() {
        const QFont font = Theme::font(12);
        const QFontMetricsF metrics(font);
        const QString magentaGreen = u"Magenta \u2013 Green"_s;
        const double natural = metrics.horizontalAdvance(magentaGreen);
        // Guards the premise of the test: the label must be wider than 100 px yet fit at 80 %, so
        // its natural width lies above 100 and at most 125 px. With other font metrics this line
        // fails, rather than the checks on fitLabel.
        QVERIFY(natural > 100 && natural * 0.8 <= 100);
        const SliderRow::LabelFit shrunk = SliderRow::fitLabel(magentaGreen, font, 100);
        QCOMPARE(shrunk.text, magentaGreen);
        QVERIFY(shrunk.scale < 1.0 && shrunk.scale >= 0.8);
        // The extra 0.001 px allows for floating-point rounding when the scale is multiplied back
        // by the width.
        QVERIFY(natural * shrunk.scale <= 100.001);

        QCOMPARE(SliderRow::fitLabel(u"Exposure"_s, font, 100).scale, 1.0);
        const QString longer = u"Highlight recovery strength"_s;
        // At 80 % the text may have a natural width of up to 125 px, so it is shortened against
        // that width, with the ellipsis counted in.
        const SliderRow::LabelFit cut = SliderRow::fitLabel(longer, font, 100);
        QCOMPARE(cut.scale, 0.8);
        QVERIFY(cut.text.endsWith(u"\u2026"_s));
        QVERIFY(metrics.horizontalAdvance(cut.text) * 0.8 <= 100.001);

        SliderRow row({magentaGreen, -100.0F, 100.0F, 1.0F, u"%+.0f"_s, std::nullopt, 0.0F});
        // The label widget keeps the full text; shrinking concerns how it is shown, not what
        // text() returns.
        QCOMPARE(row.labelPart()->text(), magentaGreen);
    }

    void settingTheValueFromTheOwnerReportsNothing() {
        SliderRow row(exposure());
        QSignalSpy changes(&row, &SliderRow::valueChanged);
        QSignalSpy commits(&row, &SliderRow::committed);
        row.setValue(250.0F);  // outside the range: shown, not clamped back
        QCOMPARE(row.value(), 250.0F);
        QCOMPARE(row.valuePart()->text(), u"+250"_s);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(commits.count(), 0);
    }

    void aDoubleClickOnTheValueResets() {
        SliderRow row({u"Tint"_s, -100.0F, 100.0F, 1.0F, u"%+.0f"_s, std::nullopt, 5.0F});
        row.setValue(40.0F);
        QSignalSpy commits(&row, &SliderRow::committed);
        // Neither the label nor the slider may reset the row. The slider is hit on its handle,
        // since a click on the groove could change the value without any reset.
        QTest::mouseDClick(row.labelPart(), Qt::LeftButton);
        QTest::mouseDClick(row.slider(), Qt::LeftButton, {}, handleCentre(row.slider()));
        QCOMPARE(commits.count(), 0);
        QCOMPARE(row.value(), 40.0F);
        // A single click on the value must do nothing, so that the reset below is due to the
        // double click alone. The target is the 5 at the end of the spec, not zero, and it is
        // committed exactly once.
        QTest::mouseClick(row.valuePart(), Qt::LeftButton);
        QCOMPARE(row.value(), 40.0F);
        QTest::mouseDClick(row.valuePart(), Qt::LeftButton);
        QCOMPARE(row.value(), 5.0F);
        QCOMPARE(row.valuePart()->text(), u"+5"_s);
        QCOMPARE(commits.count(), 1);
        QCOMPARE(row.valuePart()->toolTip(), u"Double-click to reset"_s);
    }

    void theCentreMarkShowsForRangesAroundZero_data() {
        QTest::addColumn<float>("lower");
        QTest::addColumn<float>("upper");
        QTest::addColumn<bool>("mark");
        QTest::newRow("-100...100") << -100.0F << 100.0F << true;
        // Zero has to lie strictly between the bounds. When it is one of the ends, as here and in
        // the next row, there is no mark.
        QTest::newRow("0...100") << 0.0F << 100.0F << false;
        QTest::newRow("-5...0") << -5.0F << 0.0F << false;
    }
    void theCentreMarkShowsForRangesAroundZero() {
        QFETCH(float, lower);
        QFETCH(float, upper);
        QFETCH(bool, mark);
        SliderRow row({u"x"_s, lower, upper, 1.0F, u"%.0f"_s, std::nullopt, 0.0F});
        QCOMPARE(row.hasCentreMark(), mark);
    }

    void aDisabledRowShowsLabelAndValueAtHalfOpacity() {
        SliderRow row(exposure());
        // Read while the row is still enabled: color() without a group follows the palette's
        // current group, which turns to Disabled together with the widget.
        const float enabled = row.labelPart()->palette().color(QPalette::WindowText).alphaF();
        row.setEnabled(false);
        QCOMPARE(row.labelPart()->palette().color(QPalette::Disabled, QPalette::WindowText).alphaF(), enabled * 0.5F);
        QCOMPARE(row.valuePart()->palette().color(QPalette::Disabled, QPalette::WindowText).alphaF(), enabled * 0.5F);
        QVERIFY(!row.slider()->isEnabled());
    }

    void aGradientRowClearsTheSlidersGroove() {
        SliderRow plain(exposure());
        SliderRow::Spec spec = exposure();
        spec.gradient = QList<QColor>{Qt::blue, Qt::yellow};
        SliderRow tinted(spec);
        // A plain row carries no style sheet, so its slider is coloured by the theme's palette.
        // Only the gradient row makes its groove transparent.
        QVERIFY(plain.slider()->styleSheet().isEmpty());
        QCOMPARE(plain.slider()->palette().color(QPalette::Highlight), Theme::accent());
        QVERIFY(tinted.slider()->styleSheet().contains(u"transparent"_s));
    }

    void theSectionAsksItsOwnerToFold() {
        auto* content = new QWidget;
        PanelSection section(u"Tone"_s, false, nullptr, content);
        section.show();
        // isVisibleTo asks whether the content would show if the section did, so the answer
        // depends on the fold and not on the window being mapped.
        QVERIFY(!content->isVisibleTo(&section));
        QSignalSpy asks(&section, &PanelSection::expandRequested);
        QTest::mouseClick(section.foldButton(), Qt::LeftButton);
        QCOMPARE(asks.count(), 1);
        // The signal carries the state wished for, not the current one: a folded section asks with
        // true.
        QCOMPARE(asks.first().first().toBool(), true);
        QVERIFY(!content->isVisibleTo(&section));  // the owner decides
        section.setExpanded(true);
        QVERIFY(content->isVisibleTo(&section));
    }

    // A fold the owner grants in answer to the click turns the chevron and
    // opens the content together, eased out over 0.15 s; a change made
    // elsewhere takes effect at once.
    void aClickedFoldAnimates() {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* body = new QWidget;
        body->setFixedHeight(100);
        column->addWidget(body);
        PanelSection section(u"Tone"_s, false, nullptr, content);
        // Plays the owner that always agrees. The connection is direct, so setExpanded runs within
        // the click, and the fold is already granted and animating when mouseClick returns.
        QObject::connect(&section, &PanelSection::expandRequested, &section, &PanelSection::setExpanded);
        section.show();
        QVariantAnimation* fold = section.foldAnimation();
        QCOMPARE(fold->duration(), 150);
        QCOMPARE(fold->easingCurve().type(), QEasingCurve::OutCubic);

        QTest::mouseClick(section.foldButton(), Qt::LeftButton);
        QVERIFY(section.expanded());
        QCOMPARE(fold->state(), QAbstractAnimation::Running);
        QVERIFY(content->isVisibleTo(&section));
        // Moves the animation by hand instead of waiting. At 40 of 150 ms the OutCubic curve
        // stands at 1 - (110/150)³, about 0.61, so the content is partly open.
        fold->setCurrentTime(40);
        QVERIFY(content->maximumHeight() > 0 && content->maximumHeight() < 100);
        // Setting the time to the full duration ends the animation. The height limit must then be
        // lifted again, or the content could not grow later.
        fold->setCurrentTime(150);
        QCOMPARE(fold->state(), QAbstractAnimation::Stopped);
        QCOMPARE(content->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(content->isVisibleTo(&section));

        QTest::mouseClick(section.foldButton(), Qt::LeftButton);
        QCOMPARE(fold->state(), QAbstractAnimation::Running);
        // While folding, the content stays visible so that it can be seen closing; it is hidden
        // once the animation has ended.
        QVERIFY(content->isVisibleTo(&section));
        fold->setCurrentTime(150);
        QVERIFY(!content->isVisibleTo(&section));

        // No click precedes this call, so the section opens at once: the animation is not started
        // and no height limit remains.
        section.setExpanded(true);
        QCOMPARE(fold->state(), QAbstractAnimation::Stopped);
        QVERIFY(content->isVisibleTo(&section));
        QCOMPARE(content->maximumHeight(), QWIDGETSIZE_MAX);
    }

    void theBadgeShowsTheExtensionInCapitals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("tif") << u"/rolls/r1/frame 01.tif"_s << u"TIF"_s;
        QTest::newRow("raw") << u"/rolls/r1/IMG_0001.cr3"_s << u"CR3"_s;
        // Without an extension the badge's text is empty; the tooltip still gives the file name.
        QTest::newRow("none") << u"/rolls/r1/README"_s << QString();
    }
    void theBadgeShowsTheExtensionInCapitals() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        FormatBadge badge(path);
        QCOMPARE(badge.text(), text);
        QCOMPARE(badge.toolTip(), QFileInfo(path).fileName());
    }

    void thePlaceholderSaysWhyThereIsNoPicture_data() {
        QTest::addColumn<bool>("hasProblem");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("look");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("making") << false << false << int(ThumbPlaceholder::Look::Spinner) << QString() << QString();
        // Being offline does not count by itself. As long as no problem is reported the spinner
        // shows, and offline merely decides which look a problem gets.
        QTest::newRow("making, offline") << false << true << int(ThumbPlaceholder::Look::Spinner) << QString() << QString();
        QTest::newRow("offline") << true << true << int(ThumbPlaceholder::Look::Offline) << u"Offline"_s
                                 << u"externaldrive.badge.xmark"_s;
        QTest::newRow("unreadable") << true << false << int(ThumbPlaceholder::Look::CantOpen) << u"Can't open"_s
                                    << u"exclamationmark.triangle"_s;
    }
    void thePlaceholderSaysWhyThereIsNoPicture() {
        QFETCH(bool, hasProblem);
        QFETCH(bool, offline);
        QFETCH(int, look);
        QFETCH(QString, caption);
        QFETCH(QString, symbol);
        const QString why = u"The file is damaged."_s;
        ThumbPlaceholder placeholder(hasProblem ? std::optional(why) : std::nullopt, offline);
        QCOMPARE(int(placeholder.look()), look);
        QCOMPARE(ThumbPlaceholder::caption(placeholder.look()), caption);
        QCOMPARE(ThumbPlaceholder::symbol(placeholder.look()), symbol);
        QCOMPARE(placeholder.toolTip(), hasProblem ? why : QString());
    }

    // A spinner drawn in a list's or grid's cell turns: its area is painted
    // again, at later phases, for as long as it is drawn.
    void aDrawnSpinnerTurns() {
        struct Cells : QWidget {
            ThumbPlaceholder::Look look = ThumbPlaceholder::Look::Spinner;
            QSet<int> phases;
            int paints = 0;
            void paintEvent(QPaintEvent*) override {
                QPainter painter(this);
                ++paints;
                // Multiplying by 12 and rounding lumps close phases together: 0.26 and 0.27 both
                // count as 3. Three different entries therefore mean the spinner has really
                // turned, not just been painted three times.
                phases.insert(qRound(ThumbPlaceholder::spinnerPhase() * 12));
                ThumbPlaceholder::paint(painter, QRectF(10, 10, 80, 60), look);
            }
        };
        // A list's viewport lies inside its window, as the filmstrip's does.
        QWidget window;
        window.resize(300, 200);
        // The window owns the cells after setParent and deletes them. The parent is set before the
        // window is shown, so that they appear along with it.
        auto& cells = *new Cells;
        cells.setParent(&window);
        // The offset makes the cell's coordinates differ from the window's. A repaint asked for at
        // the window's position, (130, 100) instead of (10, 10), would fall outside the 100 × 80
        // cell and the spinner would stop.
        cells.setGeometry(120, 90, 100, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing here calls update() on the cells, so the further paints have to be brought about
        // by drawing the spinner itself.
        QTRY_VERIFY(cells.phases.size() >= 3);
        // A placeholder that says why there is no picture stands still.
        cells.look = ThumbPlaceholder::Look::CantOpen;
        // repaint() paints at once, so the new look is already drawn and counted when the number
        // of paints is read.
        cells.repaint();
        const int paints = cells.paints;
        QTest::qWait(300);
        // At most the one step already asked for.
        QVERIFY(cells.paints <= paints + 1);
    }

    void symbolsComeFromTheIconThemeInTheirColour() {
        QCOMPARE(QIcon::themeName(), Symbols::iconTheme());
        QCOMPARE(Symbols::themeName(u"star.fill"), std::optional(u"starred-symbolic"_s));
        if (!Symbols::inTheme(u"star.fill"))
            QSKIP("adwaita-icon-theme or the SVG icon engine (qt6-svg) is not installed");
        // Has to come before the drawing that prints the warning. Qt Test also fails the test if
        // an expected message never arrives, so this checks the warning as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, "No picture for the symbol \"no.such.symbol\": it shows as a framed dot.");
        for (QStringView symbol : {u"star.fill", u"no.such.symbol"}) {
            const QImage image = Symbols::pixmap(symbol, 32, Theme::accent()).toImage();
            int tinted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Only fully opaque pixels are compared. At soft edges the alpha is lower, and
                    // premultiplied storage can round the colour away from the exact accent.
                    if (c.alpha() == 255) {
                        QCOMPARE(c.rgb(), Theme::accent().rgb());
                        ++tinted;
                    }
                }
            QVERIFY2(tinted > 20, qPrintable(symbol.toString()));
        }
    }

    // Every symbol the views name has a picture of its own, from the theme
    // or drawn here; a name without one shows a framed dot and is named
    // once on standard error.
    void everySymbolOfTheViewsHasAPicture() {
        if (!Symbols::inTheme(u"star.fill"))
            QSKIP("adwaita-icon-theme or the SVG icon engine (qt6-svg) is not installed");
        for (QStringView symbol :
             {u"tag", u"character.cursor.ibeam", u"checkmark", u"checkmark.circle.fill", u"chevron.left.chevron.right",
              u"exclamationmark.bubble", u"eyedropper", u"ruler", u"clock", u"doc.on.clipboard",
              u"line.3.horizontal.decrease", u"line.3.horizontal.decrease.circle",
              u"line.3.horizontal.decrease.circle.fill", u"wand.and.stars", u"waveform.path.ecg",
              u"arrow.left.and.right", u"circle.lefthalf.filled", u"photo.stack", u"doc",
              u"arrow.up.left.and.arrow.down.right", u"textformat", u"square.on.square", u"star", u"film", u"rotate.left", u"magnifyingglass"})
            QVERIFY2(Symbols::hasPicture(symbol), qPrintable(symbol.toString()));
        // The split handle's pair of chevrons points both ways: its picture
        // is its own mirror image, as a single chevron's is not.
        const QImage pair = Symbols::pixmap(u"chevron.left.chevron.right", 16, Theme::text()).toImage();
        const QImage mirrored = pair.mirrored(true, false);
        int unlike = 0;
        for (int y = 0; y < pair.height(); ++y)
            for (int x = 0; x < pair.width(); ++x)
                unlike += qAbs(pair.pixelColor(x, y).alpha() - mirrored.pixelColor(x, y).alpha()) > 64 ? 1 : 0;
        QVERIFY2(unlike <= 3, qPrintable(u"%1 pixels unlike their mirror image"_s.arg(unlike)));
        QVERIFY(!Symbols::hasPicture(u"not.a.symbol"));
        // The name differs from the one in the previous test because the warning comes once per
        // name in a run; a name already used would print nothing here and the expected message
        // would be missed.
        QTest::ignoreMessage(QtWarningMsg, "No picture for the symbol \"not.a.symbol\": it shows as a framed dot.");
        const QImage first = Symbols::pixmap(u"not.a.symbol", 16, Theme::text()).toImage();
        // From here on a repeated warning fails the test. It must follow the first drawing, which
        // is meant to warn; the second has to yield the same picture silently.
        QTest::failOnWarning(QRegularExpression(u"No picture for the symbol"_s));
        const QImage again = Symbols::pixmap(u"not.a.symbol", 16, Theme::text()).toImage();
        QCOMPARE(again, first);
        int inked = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                inked += first.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        QVERIFY(inked > 10);
    }

    void shortcutsPrintInTheLinuxWords_data() {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("text");
        QTest::newRow("control command") << u"⌃⌘S"_s << u"Ctrl+Alt+S"_s;
        // Control and Option both turn into Alt when combined with Command, so two shortcuts that
        // differ only in that key on the Mac would end up the same here.
        QTest::newRow("option command") << u"⌥⌘I"_s << u"Ctrl+Alt+I"_s;
        QTest::newRow("command") << u"⌘O"_s << u"Ctrl+O"_s;
        QTest::newRow("shift command") << u"⇧⌘E"_s << u"Ctrl+Shift+E"_s;
        // Help is a case of its own: the whole combination becomes F1, with no Ctrl left over.
        QTest::newRow("help") << u"⌘?"_s << u"F1"_s;
        QTest::newRow("bracket") << u"⌘["_s << u"Ctrl+["_s;
        QTest::newRow("delete") << u"⌘⌫"_s << u"Ctrl+Backspace"_s;
    }
    void shortcutsPrintInTheLinuxWords() {
        QFETCH(QString, mac);
        QFETCH(QString, text);
        const std::optional<QKeySequence> keys = KeyTable::fromMac(mac);
        QVERIFY(keys);
        QCOMPARE(keys->toString(QKeySequence::NativeText), text);
    }

    void tooltipsNameTheShortcutOfTheTable() {
        QCOMPARE(KeyTable::text(u"toggleSidebar"), u"Ctrl+Alt+S"_s);
        QCOMPARE(KeyTable::withShortcut(u"Show Sidebar"_s, u"toggleSidebar"), u"Show Sidebar (Ctrl+Alt+S)"_s);
        QCOMPARE(KeyTable::withShortcut(u"Open a folder"_s, u"openFolder"), u"Open a folder (Ctrl+O)"_s);
        // An unknown command leaves the tooltip as it is, without empty brackets.
        QCOMPARE(KeyTable::withShortcut(u"No keys"_s, u"noSuchCommand"), u"No keys"_s);
        // A modifier alone and a modifier with two keys both give no shortcut, rather than a guess
        // at part of the text.
        QVERIFY(!KeyTable::fromMac(u"⌘"));
        QVERIFY(!KeyTable::fromMac(u"⌘OO"));
    }

    // A menu item titled with a user's name shows the name as typed and
    // takes no mnemonic from it.
    void menuTitlesShowNamesAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("inside") << u"Salt & Pepper"_s;
        QTest::newRow("first") << u"&Trip"_s;
        QTest::newRow("last") << u"Trip &"_s;
        // In a menu text "&&" shows as a single "&", so this name put in unchanged would read
        // "R&D". Likewise "&Trip" would lose its sign and claim Alt+T.
        QTest::newRow("doubled") << u"R&&D"_s;
        QTest::newRow("none") << u"Portra 400"_s;
    }
    void menuTitlesShowNamesAsTyped() {
        QFETCH(QString, name);
        QMenu menu;
        QAction* item = menu.addAction(MenuTitle::literal(name));
        // The text a menu shows, mnemonic marks taken out.
        QCOMPARE(item->iconText(), name);
        QCOMPARE(QKeySequence::mnemonic(item->text()), QKeySequence());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ControlsTest)
#include "ControlsTest.moc"

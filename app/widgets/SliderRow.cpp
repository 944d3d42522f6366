/*
 * Joins a label, a slider over a painted track and a value text into one row around `value_`. User
 * edits come in from the slider, update `value_` and the text, and go out as `valueChanged`, with
 * `committed` when the edit ends. A double click on the text takes the same way out through
 * `resetToDefault`, while `setValue` only updates what is shown. The row also filters the slider's
 * wheel events and dims its own texts when disabled.
 */
#include "app/widgets/SliderRow.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWheelEvent>

#include "app/widgets/DoubleSlider.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

// The track: centre mark and gradient behind the slider.
class SliderTrack : public QWidget {
public:
    // Keeps a reference, not a copy, so the spec must stay in place while the track is in use. The
    // constructor of `SliderRow` passes its own member for this.
    SliderTrack(const SliderRow::Spec& spec, QWidget* parent) : QWidget(parent), spec_(spec) {}

    // Zero must lie strictly inside the range: -1 to 1 has a mark, 0 to 1 has none.
    bool centreMark() const { return spec_.lower < 0.0F && spec_.upper > 0.0F; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (centreMark()) {
            QColor mark = Theme::secondary();
            mark.setAlphaF(mark.alphaF() * 0.6F);
            p.fillRect(QRectF(r.center().x() - 0.5, r.center().y() - 4.5, 1, 9), mark);
        }
        // Drawn after the mark, so the three-pixel strip covers the middle of the nine-pixel mark
        // and leaves its ends showing.
        if (spec_.gradient && !spec_.gradient->isEmpty()) {
            const QRectF capsule(r.left() + 2, r.center().y() - 1.5, r.width() - 4, 3);
            QLinearGradient g(capsule.topLeft(), capsule.topRight());
            const QList<QColor>& colours = *spec_.gradient;
            // Spreads the colours evenly: three of them sit at 0, 0.5 and 1. A single colour is
            // placed at 0, since the division would be 0 by 0.
            for (qsizetype i = 0; i < colours.size(); ++i)
                g.setColorAt(colours.size() == 1 ? 0.0 : double(i) / double(colours.size() - 1), colours[i]);
            QPainterPath path;
            path.addRoundedRect(capsule, 1.5, 1.5);
            p.fillPath(path, g);
        }
    }

private:
    const SliderRow::Spec& spec_;
};

namespace {

// The value text, which a double click resets.
class ValueText : public QLabel {
public:
    ValueText(std::function<void()> reset, QWidget* parent) : QLabel(parent), reset_(std::move(reset)) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && isEnabled())
            reset_();
    }

private:
    std::function<void()> reset_;
};

// The row's label, shrunk to fit before it is cut short.
class FittedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRect area = contentsRect();
        const SliderRow::LabelFit fit = SliderRow::fitLabel(text(), font(), area.width());
        // Puts the origin at the left edge and middle height, the point that stays fixed while the
        // text is scaled, so a shrunken label remains aligned left and centred vertically.
        painter.translate(area.left(), area.center().y() + 0.5);
        painter.scale(fit.scale, fit.scale);
        // Divided by the scale so that it covers the label's area again once the painter scales
        // it: at 0.8, an area of 100 by 16 becomes 125 by 20, from -10 to 10 in height.
        const QRectF scaled(0, -area.height() / (2 * fit.scale), area.width() / fit.scale, area.height() / fit.scale);
        painter.drawText(scaled, Qt::AlignLeading | Qt::AlignVCenter, fit.text);
    }
};

// Exactly one floating-point conversion and otherwise only "%%".
bool oneFloatConversion(const QString& format) {
    // The first group is "%" for a literal percent sign, otherwise the flags, width, precision and
    // letter; the third is the letter alone.
    static const QRegularExpression conversion(u"%(%|[-+ #0]*[0-9]*(\\.[0-9]*)?([a-zA-Z]))"_s);
    int floats = 0;
    for (auto it = conversion.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == u"%")
            continue;
        // The value is passed as a double, so a conversion such as "%d" or "%s" would read the
        // argument wrongly. "%lf" is refused too, because its "l" is taken as the letter.
        if (!u"eEfFgGaA"_s.contains(m.captured(3)))
            return false;
        ++floats;
    }
    // Counts the percent signs the pattern accounted for, to catch those it skipped. "%.1f %%" has
    // three and matches 1 + 2, so it passes; "%*f" has one that matches nothing and is refused.
    const qsizetype percents = format.count(u'%');
    qsizetype matched = 0;
    for (auto it = conversion.globalMatch(format); it.hasNext();)
        matched += it.next().captured(1) == u"%" ? 2 : 1;
    return floats == 1 && matched == percents;
}

}  // namespace

SliderRow::SliderRow(Spec spec, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), value_(spec_.defaultValue) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    label_ = new FittedLabel(spec_.label, this);
    label_->setFont(Theme::font(12));
    // The label and the value text have fixed widths and the track takes the rest, so sliders in
    // rows of equal width line up.
    label_->setFixedWidth(100);
    label_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(label_);

    // Given the member `spec_`, not the parameter `spec`, which has been moved from. The slider
    // becomes the track's child and so is painted on top of it.
    track_ = new SliderTrack(spec_, this);
    auto* trackLayout = new QHBoxLayout(track_);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    slider_ = new DoubleSlider(track_);
    slider_->setRange(spec_.lower, spec_.upper);
    if (spec_.gradient) {
        // The gradient is the track's fill: the slider's own groove is clear.
        slider_->setStyleSheet(
            u"QSlider::groove:horizontal{background:transparent;height:4px;}"
            "QSlider::sub-page:horizontal{background:transparent;}"
            "QSlider::add-page:horizontal{background:transparent;}"
            "QSlider::handle:horizontal{background:#e8e8e8;width:12px;margin:-5px 0;border-radius:6px;}"_s);
    } else {
        QPalette tint = slider_->palette();
        tint.setColor(QPalette::Highlight, Theme::accent());
        slider_->setPalette(tint);
    }
    trackLayout->addWidget(slider_);
    row->addWidget(track_, 1);

    valueText_ = new ValueText([this] { resetToDefault(); }, this);
    // DejaVu Sans's digits are all one width.
    const QFont digits = Theme::font(11);
    valueText_->setFont(digits);
    valueText_->setFixedWidth(44);
    valueText_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    valueText_->setToolTip(u"Double-click to reset"_s);
    row->addWidget(valueText_);

    // A wheel passing over the row scrolls the panel: only a slider the user
    // has given keyboard focus takes it.
    slider_->setFocusPolicy(Qt::StrongFocus);
    // Strong focus comes by Tab or click but not by the wheel, so turning the wheel cannot itself
    // give the slider focus. The filter sees each event before the slider does.
    slider_->installEventFilter(this);

    // `value_` and the text are updated before the signal, so a listener that reads the row back
    // finds the new value.
    connect(slider_, &DoubleSlider::valueEdited, this, [this](double v) {
        value_ = float(v);
        showValue();
        emit valueChanged(value_);
    });
    connect(slider_, &DoubleSlider::editingFinished, this, &SliderRow::committed);

    slider_->setValue(value_);
    showValue();
    updateColours();
}

// For the owner's changes: the method itself emits neither `valueChanged` nor `committed`, and it
// stores the value without clamping it to the spec's range.
void SliderRow::setValue(float value) {
    value_ = value;
    slider_->setValue(value);
    showValue();
}

bool SliderRow::hasCentreMark() const { return track_->centreMark(); }

// For a width of 100, a label of 90 stays at full size and one of 110 is drawn whole at about
// 0.91. One of 140 would still need 112 at the smallest scale, so it is elided to 125, which is
// 100 after scaling by 0.8. Empty text has no natural width and returns before the division.
SliderRow::LabelFit SliderRow::fitLabel(const QString& text, const QFont& font, int width) {
    constexpr double smallest = 0.8;
    const QFontMetricsF metrics(font);
    const double natural = metrics.horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return {1.0, text};
    if (natural * smallest <= width)
        return {width / natural, text};
    return {smallest, metrics.elidedText(text, Qt::ElideRight, width / smallest)};
}

QString SliderRow::formatValue(const QString& format, float value) {
    // Negative zero compares equal to zero and is replaced, so it is not printed with a minus
    // sign.
    const double shown = value == 0.0F ? 0.0 : double(value);
    // A format that does not take exactly one double must not reach `asprintf`, where a mismatch
    // is undefined behaviour. The value is then shown with "%g", 0.5 as "0.5".
    if (!oneFloatConversion(format))
        return QString::asprintf("%g", shown);
    // The format was checked above to hold one floating-point conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return QString::asprintf(format.toUtf8().constData(), shown);
#pragma GCC diagnostic pop
}

void SliderRow::showValue() {
    valueText_->setText(formatValue(spec_.format, value_));
}

// Sends both signals itself because `setValue` does not, in the order of a finished edit: first
// the value, then the commit.
void SliderRow::resetToDefault() {
    setValue(spec_.defaultValue);
    emit valueChanged(value_);
    emit committed();
}

bool SliderRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::Wheel && !slider_->hasFocus()) {
        // The wheel goes to the scrolling panel around the row.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Walks up to the nearest enclosing scroll area; areas further out are not tried.
        for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            if (area == nullptr)
                continue;
            // A new event is needed because the position must be relative to the viewport; the
            // deltas, phase and modifiers are carried over unchanged. `sendEvent` delivers it
            // before returning, so it can live on the stack.
            QWheelEvent passed(area->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(area->viewport(), &passed);
            break;
        }
        // The event counts as handled even when no scroll area was found, so an unfocused slider
        // does not move under the wheel.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Qt also sends this change when a parent is enabled or disabled, so the texts follow the whole
// panel's state.
void SliderRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        updateColours();
    QWidget::changeEvent(event);
}

void SliderRow::updateColours() {
    QColor colour = Theme::secondary();
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.5F);
    for (QLabel* part : {label_, valueText_}) {
        QPalette p = part->palette();
        // Setting every group to one colour keeps the style's own inactive and disabled shades
        // out; the halved alpha alone marks a disabled row. `FittedLabel` reads the active or the
        // disabled group, so both must be set.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::WindowText, colour);
        part->setPalette(p);
    }
}

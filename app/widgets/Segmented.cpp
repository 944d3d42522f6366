/*
 * Lays out one checkable button per option and paints the well behind them. A click travels out as
 * `chosen` with the option's value and leaves the highlight alone; it moves only when
 * `setSelection` compares that value with every option. `segments_` and `options_` run in
 * parallel, so an index means the same option in both.
 */
#include "app/widgets/Segmented.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/widgets/SegmentsLayout.h"
#include "app/widgets/Theme.h"

namespace {

constexpr int segmentFontSize = 11;
constexpr int labelPadding = 5;
constexpr double minimumScale = 0.8;

// One segment: its label centred, shrinking to 80 % before it is cut short.
class Segment : public QAbstractButton {
public:
    Segment(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setFont(Theme::font(segmentFontSize, QFont::Medium));
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(label);
        setCheckable(true);
    }

    void setSelected(bool selected) {
        setChecked(selected);
        update();
    }

    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()), labelPadding + m.height() + labelPadding};
    }
    // A minimum width of 0 lets the row squeeze a segment below its label's width; `paintEvent`
    // then shrinks or cuts the text.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // A click would normally toggle a checkable button. Doing nothing here leaves `setSelected` as
    // the way the check state changes.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        if (selected) {
            QPainterPath shape;
            // The half-pixel inset puts the one-pixel outline on pixel centres and inside the
            // widget, so it is neither blurred nor clipped.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            QColor fill = Theme::accent();
            fill.setAlphaF(0.22F);
            p.fillPath(shape, fill);
            QColor outline = Theme::accent();
            outline.setAlphaF(0.7F);
            p.setPen(QPen(outline, 1));
            p.drawPath(shape);
        }
        QFont f = font();
        const int natural = QFontMetrics(f).horizontalAdvance(text());
        if (natural > width() && natural > 0) {
            // A label 100 wide in a segment of 90 gets scale 0.9 and a font of int(9.9) = 9
            // pixels. In a segment of 60 the scale stops at 0.8, which gives 8 pixels, and the
            // label is then elided.
            const double scale = std::max(minimumScale, double(width()) / natural);
            f.setPixelSize(std::max(1, int(segmentFontSize * scale)));
        }
        const QFontMetrics m(f);
        p.setFont(f);
        p.setPen(selected ? Theme::accent() : Theme::secondary());
        p.drawText(rect(), Qt::AlignCenter, m.elidedText(text(), Qt::ElideRight, width()));
    }
};

}  // namespace

Segmented::Segmented(QList<Option> options, const QVariant& selection, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(selection) {
    auto* row = new SegmentsLayout(spacing, this);
    row->setContentsMargins(inset, inset, inset, inset);
    for (const Option& option : options_) {
        auto* segment = new Segment(option.label, this);
        row->addWidget(segment);
        segments_ << segment;
        const QVariant value = option.value;
        // The value is captured by copy, so the signal does not look into `options_` when the
        // click comes.
        connect(segment, &QAbstractButton::clicked, this, [this, value] { emit chosen(value); });
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelection(selection);
}

// Rewrites every segment, which clears the former highlight without having to remember it. It
// emits nothing, so an owner can call it from its `chosen` slot without a loop.
void Segmented::setSelection(const QVariant& value) {
    selection_ = value;
    for (qsizetype i = 0; i < segments_.size(); ++i)
        static_cast<Segment*>(segments_[i])->setSelected(options_[i].value == value);
}

void Segmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath well;
    well.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(well, Theme::raised());
}

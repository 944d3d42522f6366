/*
 * Paints three channel shapes on one shared vertical scale and lights a triangle under either end
 * when the picture clips there. setCounts is the way in: it stores the counts, sets both marks
 * from them and asks for a repaint. The graph keeps no copy but reads the view's own vector when
 * it paints. The arithmetic sits in static functions, and fullScale and clipped both test drawable
 * first, so a vector of the wrong size leaves a bare ground and unlit marks.
 */
#include "app/inspector/HistogramView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <numeric>

#include "app/widgets/SystemColors.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The three channel shapes over a dark rounded ground.
class Graph : public QWidget {
  public:
    // `counts` is held by reference and must outlive this widget. The view passes its own member,
    // so new counts need only an update().
    Graph(const HistogramView::Counts& counts, QWidget* parent) : QWidget(parent), counts_(counts) {
        setFixedHeight(HistogramView::graphHeight);
        setToolTip(HistogramView::graphHelp());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 4, 4);
        p.setClipPath(ground);
        // The alpha is 35 % rounded to a whole step: 0.35 * 255 + 0.5 = 89.75, cut to 89. The
        // ground is filled before the test below, so an empty histogram still shows its box.
        p.fillPath(ground, QColor(0, 0, 0, int(0.35 * 255 + 0.5)));
        if (!HistogramView::drawable(counts_)) return;

        const double scale = HistogramView::fullScale(counts_);
        const double w = width();
        const double h = height();
        // Where the shapes overlap their colours add up: all three read
        // as grey to white.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setPen(Qt::NoPen);
        const QColor colours[] = {SystemColors::red, SystemColors::green, SystemColors::blue};
        for (int channel = 0; channel < 3; ++channel) {
            QPainterPath shape;
            shape.moveTo(0, h);
            for (int i = 0; i < HistogramView::bins; ++i) {
                // The scale ignores the end bins and the highest interior ones, so a count can
                // exceed it; the cap keeps such a spike inside the graph. At a height of 72 a full
                // share ends at y = 72 * 0.05 = 3.6.
                const double share = std::min(1.0, counts_[std::size_t(channel * HistogramView::bins + i)] / scale);
                // Dividing by 255, not 256, puts bin 0 on the left edge and bin 255 exactly on the
                // right one.
                shape.lineTo(i * w / 255.0, h * (1 - 0.95 * share));
            }
            shape.lineTo(w, h);
            shape.closeSubpath();
            QColor colour = colours[channel];
            colour.setAlphaF(0.55f);
            p.fillPath(shape, colour);
        }
    }

  private:
    const HistogramView::Counts& counts_;
};

// A small triangle pointing out of the graph's end: left for the shadows,
// right for the highlights.
class ClipMark : public QWidget {
  public:
    ClipMark(bool shadows, QWidget* parent) : QWidget(parent), shadows_(shadows) {
        setFixedSize(10, 10);
        setLit(false);
    }

    // Flag and tooltip change together so the text matches the colour. The constructor calls this
    // too, which gives the mark its help before any counts arrive.
    void setLit(bool lit) {
        lit_ = lit;
        setToolTip(HistogramView::clipHelp(shadows_, lit));
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor colour;
        if (lit_) {
            colour = shadows_ ? SystemColors::blue : QColor(Qt::white);
        } else {
            colour = Theme::secondary();
            // Scales the alpha the theme colour already has instead of replacing it.
            colour.setAlphaF(colour.alphaF() * 0.4f);
        }
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPolygonF triangle;
        if (shadows_)
            triangle << QPointF(box.left(), box.center().y()) << box.topRight() << box.bottomRight();
        else
            triangle << QPointF(box.right(), box.center().y()) << box.topLeft() << box.bottomLeft();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(triangle);
    }

  private:
    bool shadows_;
    bool lit_ = false;
};

}  // namespace

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    graph_ = new Graph(counts_, this);
    graph_->setObjectName(u"histogramGraph"_s);
    column->addWidget(graph_);

    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(0, 0, 0, 0);
    shadowMark_ = new ClipMark(true, this);
    shadowMark_->setObjectName(u"shadowClip"_s);
    highlightMark_ = new ClipMark(false, this);
    highlightMark_->setObjectName(u"highlightClip"_s);
    auto* title = new QLabel(u"Histogram"_s, this);
    title->setFont(Theme::font(10));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary());
    title->setPalette(palette);
    caption->addWidget(shadowMark_);
    caption->addStretch(1);
    caption->addWidget(title);
    caption->addStretch(1);
    caption->addWidget(highlightMark_);
    column->addLayout(caption);
}

void HistogramView::setCounts(Counts counts) {
    // The marks below read the member, because `counts` has been moved from by then.
    counts_ = std::move(counts);
    // The header knows the marks only as QWidget, since ClipMark is local to this file. The cast
    // holds because the constructor puts nothing else in these fields.
    static_cast<ClipMark*>(shadowMark_)->setLit(clipped(counts_, 0));
    static_cast<ClipMark*>(highlightMark_)->setLit(clipped(counts_, bins - 1));
    graph_->update();
}

bool HistogramView::drawable(const Counts& counts) {
    return counts.size() == std::size_t(3 * bins);
}

double HistogramView::fullScale(const Counts& counts) {
    if (!drawable(counts)) return 1;
    std::vector<std::uint32_t> interior;
    interior.reserve(3 * (bins - 2));
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 1; i < bins - 1; ++i) interior.push_back(counts[std::size_t(channel * bins + i)]);
    std::sort(interior.begin(), interior.end());
    // With 3 * 254 = 762 sorted counts this is 761 * 0.97 = 738.17, cut to 738, so at most 23
    // counts lie above the chosen one.
    const auto at = std::size_t(double(interior.size() - 1) * 0.97);
    // The floor of 1 keeps paintEvent from dividing by zero when the interior bins are all empty.
    return std::max(1.0, double(interior[at]) * 1.15);
}

bool HistogramView::clipped(const Counts& counts, int at) {
    if (!drawable(counts) || at < 0 || at >= bins) return false;
    // Each pixel is counted once per channel, so the red counts alone add up to the number of
    // pixels. Starting from 0.0 makes the sum a double, which a 32-bit total could overflow.
    const double total = std::accumulate(counts.begin(), counts.begin() + bins, 0.0);
    const auto bin = std::size_t(at);
    const std::uint32_t most = std::max({counts[bin], counts[bins + bin], counts[2 * bins + bin]});
    // The limit itself does not count: of 1,000,000 pixels, 1000 in the bin leave the mark dark
    // and 1001 light it. The test for a total above 0 comes first to avoid dividing by zero.
    return total > 0 && double(most) / total > 0.001;
}

QString HistogramView::graphHelp() {
    return u"How much of the picture, as shown, sits at each brightness in red, green and blue: blacks at the left, "
           "whites at the right."_s;
}

QString HistogramView::clipHelp(bool shadows, bool clipped) {
    if (shadows)
        return clipped ? u"Shadows are clipping: over 0.1% of the picture is pure black in a channel, so detail there "
                         "is lost."_s
                       : u"No shadow clipping. Lights up when over 0.1% of the picture is pure black in a channel."_s;
    return clipped ? u"Highlights are clipping: over 0.1% of the picture is pure white in a channel, so detail there "
                     "is lost."_s
                   : u"No highlight clipping. Lights up when over 0.1% of the picture is pure white in a channel."_s;
}

/*
 * Draws a bar chart of per-frame exposure corrections and turns pointer positions on it into frame
 * numbers. The strip holds the report, the current frame's number and the hovered index; its two
 * child widgets keep a reference back to it and read that state whenever they paint. Pointer
 * events enter at the bar widget, go through indexAt to setHover or clicked, and end as a repaint
 * with a new caption or as a call of the select callback. Hover is an index into the report's
 * frames, while current and the callback's argument are frame numbers, so the two must not be
 * compared directly.
 */
#include "app/inspector/RollExposureStrip.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

// ---- The arithmetic --------------------------------------------------------------

RollExposureStrip::Scale::Scale(const RollReport& report, double width, double height) {
    const auto& frames = report.frames;
    if (!frames.empty()) {
        const auto [low, high] = std::minmax_element(
            frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.exposure < b.exposure; });
        // Corrections of +1.0 and -0.5 in a height of 54 give top 1, bottom 0.5, span 1.5, usable
        // 50 and a zero line at about 35.3. The tallest bar then starts at 2 and the lowest one
        // ends at 52, which leaves 2 pixels free at both edges.
        top = high->exposure > 0 ? double(high->exposure) : 0.0;
        bottom = low->exposure < 0 ? -double(low->exposure) : 0.0;
    }
    // The floor keeps the divisions by span valid when no frame is corrected, and keeps small
    // corrections small: +0.1 as the largest fills a fifth of the usable height.
    span = std::max(top + bottom, 0.5);
    slot = width / double(frames.empty() ? 1 : frames.size());
    usable = height - 4;
    zero = 2 + top / span * usable;
}

QRectF RollExposureStrip::Scale::bar(int index, float exposure) const {
    // At least one pixel high, so an uncorrected frame still shows a bar, drawn above the line.
    const double h = std::max(1.0, std::fabs(double(exposure)) / span * usable);
    const double y = exposure >= 0 ? zero - h : zero;
    // The bar takes the middle 40% of its slot: index 2 with a slot of 10 runs from 23 to 27.
    return {(index + 0.3) * slot, y, std::max(1.0, 0.4 * slot), h};
}

std::optional<int> RollExposureStrip::indexAt(double x, double width, int count) {
    if (count <= 0 || width <= 0) return std::nullopt;
    const double slot = width / count;
    // With 5 frames in a width of 100, x = 39 gives 1.95 and so index 1. x = 100 gives 5, which
    // the clamp brings back to 4, and a negative x ends at 0.
    const double index = std::trunc(x / slot);
    return int(std::clamp(index, 0.0, double(count - 1)));
}

int RollExposureStrip::labelStep(int count) {
    if (count < 13) return 1;
    if (count < 25) return 2;
    if (count < 41) return 4;
    return 6;
}

bool RollExposureStrip::labelled(int index, int number, std::optional<int> current, int count) {
    // The step counts positions from the first frame, not frame numbers: 30 frames label indices
    // 0, 4, 8 and so on. The current frame gets its number even between two steps.
    return index % labelStep(count) == 0 || (current && *current == number);
}

QString RollExposureStrip::caption(const RollReport& report, std::optional<int> hover) {
    if (!hover || *hover < 0 || std::size_t(*hover) >= report.frames.size())
        return u"Exposure correction per frame · click a bar to open it"_s;
    const RollReport::FrameResult& frame = report.frames[std::size_t(*hover)];
    // With both flags set, only the missing border is named.
    const QString flag = frame.noBorder       ? u", no border"_s
                         : frame.nearClipping ? u", border near clipping"_s
                                              : QString();
    return u"Frame %1: %2 stops%3 · click to open"_s.arg(frame.number)
        .arg(QString::asprintf("%+.2f", double(frame.exposure)))
        .arg(flag);
}

// ---- The bar area and the number row --------------------------------------------

class StripBars : public QWidget {
  public:
    explicit StripBars(RollExposureStrip& strip) : QWidget(&strip), strip_(strip) {
        setObjectName(u"stripBars"_s);
        // Without tracking, Qt reports moves only while a button is held, and the hover would not
        // follow the pointer.
        setMouseTracking(true);
        if (!strip_.report().frames.empty()) setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const RollReport& report = strip_.report();
        // Worked out anew for each paint from the present size, so a resize needs no handling of
        // its own.
        const RollExposureStrip::Scale scale(report, width(), height());
        QColor line = Theme::secondary();
        line.setAlphaF(line.alphaF() * 0.6F);
        painter.fillRect(QRectF(0, scale.zero - 0.5, width(), 1), line);
        for (std::size_t i = 0; i < report.frames.size(); ++i) {
            const RollReport::FrameResult& frame = report.frames[i];
            QColor fill = Theme::secondary();
            // The accent is tested first, so a current or hovered frame loses its warning colour
            // while it has the accent.
            if ((strip_.current() && *strip_.current() == frame.number) || strip_.hover() == int(i))
                fill = Theme::accent();
            else if (frame.noBorder || frame.nearClipping)
                fill = Theme::warn();
            QPainterPath bar;
            bar.addRoundedRect(scale.bar(int(i), frame.exposure), 1, 1);
            painter.fillPath(bar, fill);
        }
    }
    void enterEvent(QEnterEvent* event) override { hoverAt(event->position().x()); }
    void mouseMoveEvent(QMouseEvent* event) override { hoverAt(event->position().x()); }
    void leaveEvent(QEvent*) override { strip_.setHover(std::nullopt); }
    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // A click needs the left button pressed and released inside the area, so dragging out
        // cancels it. The flag is cleared before the callback runs.
        pressed_ = false;
        if (click) strip_.clicked(event->position().x(), event->modifiers());
    }

  private:
    void hoverAt(double x) {
        strip_.setHover(RollExposureStrip::indexAt(x, width(), int(strip_.report().frames.size())));
    }

    RollExposureStrip& strip_;
    bool pressed_ = false;
};

class StripNumbers : public QWidget {
  public:
    explicit StripNumbers(RollExposureStrip& strip) : QWidget(&strip), strip_(strip) {
        setObjectName(u"stripNumbers"_s);
        setFixedHeight(10);
        QFont font = Theme::font(8);
        font.setStyleStrategy(QFont::PreferAntialias);
        setFont(font);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        const auto& frames = strip_.report().frames;
        const int count = int(frames.size());
        // Must match the slot width in Scale. Both widgets share one column without margins, so
        // each number is centred under its bar.
        const double slot = width() / double(count == 0 ? 1 : count);
        const QFontMetricsF metrics(font());
        for (int i = 0; i < count; ++i) {
            const int number = frames[std::size_t(i)].number;
            if (!RollExposureStrip::labelled(i, number, strip_.current(), count)) continue;
            const bool current = strip_.current() && *strip_.current() == number;
            painter.setPen(current ? Theme::accent() : Theme::secondary());
            const QString text = QString::number(number);
            const double w = metrics.horizontalAdvance(text);
            const QRectF box((i + 0.5) * slot - w / 2 - 1, 0, w + 2, 10);
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }

  private:
    RollExposureStrip& strip_;
};

// ---- The strip -------------------------------------------------------------------

RollExposureStrip::RollExposureStrip(RollReport report, std::optional<int> current,
                                     std::function<void(int, Qt::KeyboardModifiers)> select, QWidget* parent)
    : QWidget(parent), report_(std::move(report)), current_(current), select_(std::move(select)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The children read the report in their constructors or when painting, so they are created
    // after the initialisers have set it.
    bars_ = new StripBars(*this);
    column->addWidget(bars_, 1);
    numbers_ = new StripNumbers(*this);
    column->addWidget(numbers_);
    caption_ = new QLabel(this);
    caption_->setObjectName(u"stripCaption"_s);
    caption_->setFont(Theme::font(9));
    QPalette palette = caption_->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary());
    caption_->setPalette(palette);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Ignoring the text's width keeps a longer hover caption from widening the strip.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    caption_->setText(caption(report_, hover_));
    column->addWidget(caption_);
}

void RollExposureStrip::setHover(std::optional<int> index) {
    // Moves within one slot end here and cause no repaint. The number row doesn't depend on the
    // hover, so only the bars are updated below.
    if (index == hover_) return;
    hover_ = index;
    caption_->setText(caption(report_, hover_));
    bars_->update();
}

void RollExposureStrip::clicked(double x, Qt::KeyboardModifiers modifiers) {
    const std::optional<int> index = indexAt(x, bars_->width(), int(report_.frames.size()));
    // There is no index without frames, and calling an empty std::function would throw.
    if (index && select_) select_(report_.frames[std::size_t(*index)].number, modifiers);
}

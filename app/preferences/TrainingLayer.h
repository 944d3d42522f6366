// The callout of the lesson step on screen, drawn over the main window's
// content: a ring around the control the step points at, the bubble beside
// it and a small arrow from the bubble to the control.
//
// The layer is a child widget covering its parent (the window's content),
// so that pictures of the window show the callout; it lets every click pass
// to the controls below, and the bubble, a sibling above it, takes its own.
// It follows the lesson controller and the tagged controls: a new step
// replaces the bubble's content, a moved control moves the callout. Nothing
// is drawn without a lesson, while a sheet is up, or when none of the step's
// targets is shown; the controller's `drawn` says what is drawn.
#pragma once

#include <functional>
#include <optional>

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "app/widgets/Training.h"

class TrainingBubble;

class TrainingLayer : public QWidget {
    Q_OBJECT

public:
    static constexpr double bubbleWidth = 280;
    static constexpr double assumedHeight = 180;
    static constexpr double gap = 12;
    static constexpr double margin = 8;
    static constexpr double arrowInset = 14;
    static constexpr double arrowLength = 18;
    static constexpr double arrowDepth = 10;

    // Where the bubble and its arrow go.
    struct Placement {
        QRectF bubble;
        QRectF arrow;           // the arrow's box
        TrainingEdge pointing;  // the side the arrow's tip points to
    };

    // The side of `target` the bubble goes on inside `size`: the preferred
    // side, then leading, trailing, top and bottom, the first that fits;
    // the preferred side when none does.
    static TrainingEdge side(TrainingEdge preferred, const QRectF& target, const QSizeF& size);
    // The header strip of a section that a section's callout rings.
    static QRectF headerStrip(const QRectF& section);
    // The ring's rectangle: 3 px outside the target on every side.
    static QRectF ringRect(const QRectF& target);
    // The bubble of `bubble` size beside `target` on `side` inside `bounds`,
    // kept 8 px from the edges along that side, and the arrow following the
    // target's centre 14 px from the bubble's corners.
    static Placement place(const QRectF& target, TrainingEdge side, const QSizeF& bubble, const QSizeF& bounds);
    // The arrow's triangle in its box, the tip on `pointing`; `open` leaves
    // out the base.
    static QPainterPath arrowPath(const QRectF& box, TrainingEdge pointing, bool open);

    // Covers `content`. `openLink` opens the manual pages.
    TrainingLayer(Training& training, QWidget* content, std::function<void(const QUrl&)> openLink = {});
    ~TrainingLayer() override;

    TrainingBubble* bubble() const { return bubble_; }
    // What speaks a step when the bubble shows it; `Training::announce`
    // unless set.
    using Announcer = std::function<void(TrainingFlow, int, QWidget*)>;
    void setAnnouncer(Announcer announcer) { announcer_ = std::move(announcer); }
    // Follows the controller and the controls now rather than on the next
    // turn of the event loop.
    void refresh();

    // What is drawn: the target and its ring's rectangle (section targets:
    // the header strip); none when nothing is.
    std::optional<TrainingTarget> shownTarget() const { return shown_ ? std::optional(shown_->target) : std::nullopt; }
    std::optional<QRectF> targetRect() const { return shown_ ? std::optional(shown_->rect) : std::nullopt; }
    std::optional<TrainingEdge> shownSide() const { return shown_ ? std::optional(shown_->side) : std::nullopt; }
    std::optional<Placement> placement() const { return shown_ ? std::optional(shown_->placement) : std::nullopt; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        TrainingTarget target;
        QRectF rect;
        TrainingEdge side;
        Placement placement;
    };

    void scheduleRefresh();
    void hideCallout();
    bool ours(const QObject* object) const;

    Training& training_;
    QWidget* content_;  // the parent: outlives the layer
    TrainingBubble* bubble_ = nullptr;
    std::optional<Shown> shown_;
    QString announced_;
    Announcer announcer_;
    bool pending_ = false;
};

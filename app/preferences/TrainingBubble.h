// The bubble of a lesson callout: the lesson's progress ("Heal · 3 of 4"),
// the step's title and text, and its buttons — Skip and Next on every step
// but the last; on the last Done and, when the lesson has a manual page,
// "Learn more". It is 280 px wide and as tall as its text needs.
//
// The bubble is one accessible element named after the lesson and the step;
// a screen reader hears each step once, when it comes on screen.
#pragma once

#include <functional>
#include <optional>

#include <QFrame>
#include <QLineF>
#include <QUrl>

#include "app/widgets/Training.h"

class QLabel;
class QPushButton;
class PillButton;

class TrainingBubble : public QFrame {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 280;

    // `openLink` opens the manual page in the browser.
    TrainingBubble(Training& training, std::function<void(const QUrl&)> openLink, QWidget* parent = nullptr);

    // Shows a lesson's step; the same step again changes nothing.
    void setStep(TrainingFlow flow, int index);
    std::optional<TrainingFlow> flow() const { return flow_; }
    int index() const { return index_; }
    // The height the bubble takes at its fixed width.
    int neededHeight() const;

    // Where the arrow's base meets the bubble's border, in the bubble's
    // coordinates: the border is covered there.
    void setArrowBase(std::optional<QRectF> base);

    QLabel* progressLabel() const { return progress_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* textLabel() const { return text_; }
    QPushButton* learnMore() const { return learnMore_; }
    QPushButton* skip() const { return skip_; }
    PillButton* next() const { return next_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Training& training_;
    std::function<void(const QUrl&)> openLink_;
    std::optional<TrainingFlow> flow_;
    int index_ = -1;
    std::optional<QUrl> link_;
    std::optional<QRectF> arrowBase_;
    QLabel* progress_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* learnMore_ = nullptr;
    QPushButton* skip_ = nullptr;
    PillButton* next_ = nullptr;
};

/*
 * Builds a section as a header row above its content and drives the fold between them. A click
 * only emits `expandRequested`; the state changes when the owner calls `setExpanded`, which either
 * jumps to the end state or starts the animation. Both routes, and every animation frame, end in
 * `showFold`, so the chevron's turn and the content's height stay in step.
 */
#include "app/widgets/PanelSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

namespace {

// The chevron and the title; the whole rectangle, gaps included, takes
// clicks.
class FoldButton : public QAbstractButton {
public:
    FoldButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setFont(Theme::font(13, QFont::DemiBold));
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
    }

    // How far the chevron has turned from pointing right (0) to pointing
    // down (1).
    void setTurn(double turn) {
        turn_ = turn;
        update();
    }

    // The chevron, a gap of 6 and the title: a title 40 pixels wide gives 11 + 6 + 40 = 57.
    // `paintEvent` starts the text at the same offset, so the two sums must change together.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {chevron + 6 + m.horizontalAdvance(text()), std::max(chevron, m.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(0, (height() - chevron) / 2.0, chevron, chevron);
        p.save();
        // Moves the origin to the chevron's centre and back around the turn; rotating about the
        // widget's corner would swing the mark out of its square. The save and restore keep the
        // title upright.
        p.translate(mark.center());
        p.rotate(90.0 * turn_);
        p.translate(-mark.center());
        p.drawPixmap(mark.toRect(), Symbols::pixmap(u"chevron.right", chevron, Theme::text(), devicePixelRatioF()));
        p.restore();
        p.setPen(Theme::text());
        p.setFont(font());
        p.drawText(QRect(chevron + 6, 0, width() - chevron - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int chevron = 11;
    double turn_ = 0.0;
};

}  // namespace

// Both `fold_` and `foldAnimation_` must exist before the closing `setExpanded`, which uses them.
PanelSection::PanelSection(const QString& title, bool expanded, QWidget* accessory, QWidget* content,
                           QWidget* parent)
    : QWidget(parent), expanded_(expanded), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* fold = new FoldButton(title, this);
    fold_ = fold;
    header->addWidget(fold);
    header->addStretch(1);
    if (accessory)
        header->addWidget(accessory);
    column->addLayout(header);
    if (content_)
        column->addWidget(content_);

    // A fold the user asked for turns the chevron and opens or closes the
    // content together, eased out over 0.15 s.
    foldAnimation_ = new QVariantAnimation(this);
    foldAnimation_->setDuration(foldMilliseconds);
    foldAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    foldAnimation_->setStartValue(0.0);
    foldAnimation_->setEndValue(1.0);
    // The animation runs from 0 to 1 in both directions and `expanded_` gives the meaning: when
    // folding, a value of 0.25 shows the content 0.75 open. `setExpanded` therefore updates
    // `expanded_` before it starts a run.
    connect(foldAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        showFold(expanded_ ? value.toDouble() : 1.0 - value.toDouble(), false);
    });
    connect(foldAnimation_, &QVariantAnimation::finished, this, [this] { showFold(expanded_ ? 1.0 : 0.0, true); });

    connect(fold_, &QAbstractButton::clicked, this, [this] {
        // Set only while the signal is delivered, so an owner that calls `setExpanded` directly
        // from its slot gets the animated fold. An answer that arrives later, through a queued
        // connection for example, is applied at once.
        clicked_ = true;
        emit expandRequested(!expanded_);
        clicked_ = false;
    });
    setExpanded(expanded);
}

void PanelSection::setExpanded(bool expanded) {
    // Compared before `expanded_` is overwritten. Giving the current state again is no change: it
    // ends a running fold and settles it.
    const bool animate = clicked_ && expanded != expanded_;
    expanded_ = expanded;
    // Stops a fold still under way, whose next frame would otherwise overwrite what is shown
    // below.
    foldAnimation_->stop();
    if (!animate) {
        showFold(expanded ? 1.0 : 0.0, true);
        return;
    }
    // The content's height at full size, from where the fold starts.
    if (content_) {
        // An interrupted fold may have left a partial height limit behind, which is lifted here.
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
        openHeight_ = content_->sizeHint().height();
    }
    // Puts the first frame in place before the run starts: height limit 0 when opening, full
    // height when folding.
    showFold(expanded ? 0.0 : 1.0, false);
    foldAnimation_->start();
}

// Without content only the chevron turns. The cast holds because the constructor puts nothing but
// a `FoldButton` in `fold_`.
void PanelSection::showFold(double open, bool settled) {
    static_cast<FoldButton*>(fold_)->setTurn(open);
    if (!content_)
        return;
    // At rest the height limit is removed, so open content can grow later, and folded content is
    // hidden rather than kept at height 0, which also frees the column's spacing.
    if (settled) {
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
        content_->setVisible(open >= 1.0);
        return;
    }
    // With an `openHeight_` of 200, a quarter-open fold limits the content to 50 pixels. The
    // content stays visible throughout a fold, also while closing.
    content_->setMaximumHeight(static_cast<int>(openHeight_ * open));
    content_->setVisible(true);
}

void PanelSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke());
}

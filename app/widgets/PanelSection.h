// A titled section of a panel that folds: a header (the fold button with
// chevron and title, then the owner's accessory at the trailing end) and the
// content below it while expanded, with a divider along the bottom edge.
//
// The owner keeps the open state: a click on the fold button asks for the
// other state through `expandRequested`; the section shows whatever
// `setExpanded` last gave it. A change given in answer to the click
// animates (the chevron's turn and the content opening or closing, eased out
// over 0.15 s); any other change takes effect at once.
#pragma once

#include <QAbstractButton>
#include <QWidget>

class QVariantAnimation;

class PanelSection : public QWidget {
    Q_OBJECT

public:
    // `accessory` and `content` become the section's children; either may be
    // null.
    PanelSection(const QString& title, bool expanded, QWidget* accessory, QWidget* content,
                 QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);

    QAbstractButton* foldButton() const { return fold_; }
    QWidget* content() const { return content_; }
    // The fold's animation, running while a clicked fold is under way.
    QVariantAnimation* foldAnimation() const { return foldAnimation_; }
    static constexpr int foldMilliseconds = 150;

signals:
    void expandRequested(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the fold `open` of the way from folded (0) to open (1); not
    // `settled` while the fold is under way.
    void showFold(double open, bool settled);

    bool expanded_;
    QAbstractButton* fold_;
    QWidget* content_;
    QVariantAnimation* foldAnimation_ = nullptr;
    bool clicked_ = false;
    int openHeight_ = 0;
};

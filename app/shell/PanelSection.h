// A titled section of a panel that folds: a header (the fold button with
// chevron and title, then the owner's accessory at the trailing end) and the
// content below it while expanded, with a divider along the bottom edge.
//
// The owner keeps the open state: a click on the fold button asks for the
// other state through `expandRequested`; the section shows whatever
// `setExpanded` last gave it.
#pragma once

#include <QAbstractButton>
#include <QWidget>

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

signals:
    void expandRequested(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool expanded_;
    QAbstractButton* fold_;
    QWidget* content_;
};

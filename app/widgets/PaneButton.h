// The small borderless symbol button that hides or shows a side panel. The
// two the application uses follow the layout store: the sidebar's
// ("sidebar.left") and the inspector's ("sidebar.right"); their label and
// tooltip say what a click does next, and a click flips only their own flag,
// in one change of the layout.
#pragma once

#include <QAbstractButton>

#include "app/widgets/PanelLayout.h"

class LayoutStore;

class PaneButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Pane { sidebar, inspector };

    // What the button shows for a layout.
    struct Look {
        QString symbol;
        QString label;
        QString help;
        friend bool operator==(const Look&, const Look&) = default;
    };

    static constexpr QSize frame{24, 22};

    PaneButton(LayoutStore& layout, Pane pane, QWidget* parent = nullptr);

    static Look look(Pane pane, const PanelLayout& layout);
    // The layout with the pane's flag flipped and nothing else changed.
    static PanelLayout flipped(Pane pane, PanelLayout layout);

    Pane pane() const { return pane_; }
    QSize sizeHint() const override { return frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    LayoutStore& layout_;
    Pane pane_;
    QString symbol_;
};

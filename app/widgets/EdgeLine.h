// A hairline in the stroke colour laid over the top or bottom edge of its
// parent widget: it takes no room in the parent's layout, follows the
// parent's size and lets every click through.
#pragma once

#include <QWidget>

class EdgeLine : public QWidget {
    Q_OBJECT

public:
    enum class Edge { top, bottom };

    EdgeLine(Edge edge, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Edge edge_;
};

/*
 * Keeps a one-pixel line on an edge of its parent by watching the parent's events instead of
 * joining its layout.
 */
#include "app/widgets/EdgeLine.h"

#include <QEvent>

#include "app/widgets/Theme.h"

EdgeLine::EdgeLine(Edge edge, QWidget* parent) : QWidget(parent), edge_(edge) {
    setObjectName(QStringLiteral("edgeLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette line = palette();
    line.setColor(QPalette::Window, Theme::stroke());
    setPalette(line);
    // The parent is used without a check here and in place(), so it must not be null.
    parent->installEventFilter(this);
    place();
}

bool EdgeLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void EdgeLine::place() {
    const QWidget* parent = parentWidget();
    setGeometry(0, edge_ == Edge::top ? 0 : parent->height() - 1, parent->width(), 1);
    // Siblings added later would otherwise cover the line.
    raise();
}

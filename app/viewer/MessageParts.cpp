/*
 * Small factories for message widgets; what they create belongs to the widget passed in, and
 * labels still have to be added to a layout by the caller.
 */
#include "app/viewer/MessageParts.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/WrappedLabel.h"

namespace MessageParts {

QVBoxLayout* stack(QWidget* widget, int spacing) {
    // Constructing the layout with the widget installs it there, so the widget must not have a
    // layout yet.
    auto* layout = new QVBoxLayout(widget);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

QLabel* symbol(const QString& name, int pixelSize, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The parent must not be null: its pixel ratio decides the resolution of the symbol.
    label->setPixmap(Symbols::pixmap(name, pixelSize, colour, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* text(const QString& content, int pixelSize, bool semibold, const QColor& colour, QWidget* parent,
             int width) {
    // A wrapped line asks for the height of all its lines at the width it
    // gets.
    QLabel* label = width > 0 ? new WrappedLabel(content, width, parent) : new QLabel(content, parent);
    // Roll names can reach these labels; plain text keeps a name such as "<b>" from being read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(pixelSize, semibold ? QFont::DemiBold : QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace MessageParts

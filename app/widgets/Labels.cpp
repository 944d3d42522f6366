/*
 * Builds ready-styled labels and flat buttons, each created under the given parent. Text colour is
 * set through the palette by setTextColour, which can also recolour a widget later.
 */
#include "app/widgets/Labels.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

QLabel* textLabel(const QString& text, int pixels, const QColor& colour, QWidget* parent, QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(pixels, weight));
    setTextColour(label, colour);
    return label;
}

QLabel* rowLabel(const QString& text, QWidget* parent) { return textLabel(text, 13, Theme::text(), parent); }

QLabel* symbolLabel(QStringView symbol, int pixels, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The parent is read for its pixel ratio, so unlike in textLabel it must not be null.
    label->setPixmap(Symbols::pixmap(symbol, pixels, colour, parent->devicePixelRatioF()));
    label->setFixedSize(pixels, pixels);
    return label;
}

QPushButton* textButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(Theme::font(11));
    button->setCursor(Qt::ArrowCursor);
    // The sheet names no colour, leaving the text colour to the palette set below.
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;padding:0;}"));
    setTextColour(button, Theme::accent());
    return button;
}

// Labels, buttons and input-like widgets take their text from different palette roles, so all
// three are set. Starting from the widget's present palette keeps its other colours.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Plain labels in the theme's font: a line of text in a colour, a symbol
// at a size, a borderless button that reads as an accent-coloured link, and
// recolouring a widget's text (labels, buttons and checkboxes).
#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

class QColor;
class QLabel;
class QPushButton;
class QWidget;

QLabel* textLabel(const QString& text, int pixels, const QColor& colour, QWidget* parent,
                  QFont::Weight weight = QFont::Normal);
// A form row's label: 13 px in the text colour.
QLabel* rowLabel(const QString& text, QWidget* parent);
QLabel* symbolLabel(QStringView symbol, int pixels, const QColor& colour, QWidget* parent);
// An 11 px accent-coloured text button without border or padding.
QPushButton* textButton(const QString& title, QWidget* parent);
void setTextColour(QWidget* widget, const QColor& colour);

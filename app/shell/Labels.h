// Plain labels in the theme's font: a line of text in a colour, a symbol
// at a size, and recolouring a widget's text (labels, buttons and checkboxes).
#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

class QColor;
class QLabel;
class QWidget;

QLabel* textLabel(const QString& text, int pixels, const QColor& colour, QWidget* parent,
                  QFont::Weight weight = QFont::Normal);
QLabel* symbolLabel(QStringView symbol, int pixels, const QColor& colour, QWidget* parent);
void setTextColour(QWidget* widget, const QColor& colour);

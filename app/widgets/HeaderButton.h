// The small borderless symbol button a section header carries on its right:
// "+" or a "More" menu, drawn in the secondary colour without the menu
// indicator.
#pragma once

#include <QString>
#include <QStringView>

class QToolButton;
class QWidget;

QToolButton* headerButton(QStringView symbol, const QString& name, const QString& help, QWidget* parent);

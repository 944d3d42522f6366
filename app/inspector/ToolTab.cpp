#include "app/inspector/ToolTab.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Inspector {

QWidget* toolTab(QWidget* panel, QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(panel);
    column->addStretch(1);
    return tab;
}

}  // namespace Inspector

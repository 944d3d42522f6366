#include "app/inspector/InspectorPlaceholders.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/inspector/NoteText.h"
#include "app/shell/PanelSection.h"

namespace Inspector {

QWidget* placeholderTab(const QString& title, QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(noteText(title, tab));
    return tab;
}

PanelSection* placeholderSection(const QString& title, bool expanded, QWidget* accessory, QWidget* parent) {
    // The null argument is the body: the section keeps its title, open state and accessory without
    // content.
    return new PanelSection(title, expanded, accessory, nullptr, parent);
}

}  // namespace Inspector

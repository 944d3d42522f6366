/*
 * Puts both colours into the widget's palette once, under the enabled and disabled groups, so Qt
 * picks the right one at each paint.
 */
#include "app/widgets/FadesWhenDisabled.h"

#include <QPalette>
#include <QWidget>

#include "app/widgets/Theme.h"

void fadesWhenDisabled(QWidget* widget) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, Theme::text());
        palette.setColor(QPalette::Disabled, role, Theme::secondary());
    }
    widget->setPalette(palette);
}

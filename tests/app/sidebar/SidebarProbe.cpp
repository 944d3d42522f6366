// A helper the sidebar tests start as a process of their own, to see what a
// relaunch reads back.
//
// Usage (developer mode and the catalogue folder come from the environment):
//   sidebar_probe sections <settings file>   each section's open state
//   sidebar_probe sort                       the film-roll list's order
// Prints "key=value" lines.
#include <cstdio>

#include <QApplication>
#include <QSettings>
#include <QStringList>

#include "app/document/RollStore.h"
#include "app/sidebar/SidebarSection.h"
#include "app/sidebar/SidebarView.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

namespace {

void print(const QString& key, const QString& value) {
    std::printf("%s=%s\n", key.toUtf8().constData(), value.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    StoreFixture fixture;
    if (arguments.value(1) == QStringLiteral("sections") && arguments.size() == 3) {
        QSettings defaults(arguments[2], QSettings::IniFormat);
        LayoutStore layout(defaults, {}, fixture.dialogs);
        SidebarView sidebar(fixture.store(), layout, defaults, {});
        for (const QString& key : SidebarView::sectionKeys())
            print(key, sidebar.section(key)->isOpen() ? QStringLiteral("true") : QStringLiteral("false"));
        return 0;
    }
    if (arguments.value(1) == QStringLiteral("sort")) {
        print(QStringLiteral("rollSort"), storedName(fixture.store().rollSort()));
        return 0;
    }
    return 2;
}

/*
 * Reads and writes a few settings in a QSettings store, with a fallback for values that are
 * missing or unusable. The overloads without a store pass AppDefaults::store() to the ones that
 * take it. The opening mode depends on two settings: the last mode if it can be used, else the
 * start mode of the stored workflow, which itself falls back to camera.
 */
#include "app/services/Preferences.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/services/AppDefaults.h"
#include "app/services/FolderAccess.h"
#include "app/services/UserHome.h"

using namespace Qt::StringLiterals;

namespace Preferences {

namespace {

const QString workflowStoreKey = u"workflow"_s;
const QString lastModeKey = u"lastMode"_s;

// The text stored under `key`; empty for anything that is not text.
QString storedText(const QSettings& store, const QString& key) {
    const QVariant value = store.value(key);
    // toString alone would turn a stored number 5 into "5"; the type check makes it empty, which
    // names no workflow.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

QString libraryFolder() {
    return libraryFolder(AppDefaults::store());
}

QString libraryFolder(QSettings& store) {
    const QString libraryKey = QStringLiteral("libraryFolder");
    if (const std::optional<QString> remembered = FolderAccess::folder(libraryKey, store)) {
        // Comparing first spares the store a write on every read when the two already agree.
        if (store.value(libraryKey).toString() != *remembered)
            store.setValue(libraryKey, *remembered);
        return *remembered;
    }
    const QString stored = store.value(libraryKey).toString();
    return stored.isEmpty() ? defaultLibrary() : stored;
}

QString defaultLibrary() {
    return QDir::cleanPath(UserHome::real() + u"/Pictures/Orvane"_s);
}

QString workflowKey(Workflow workflow) {
    switch (workflow) {
    case Workflow::camera: return u"camera"_s;
    case Workflow::flatbed: return u"flatbed"_s;
    case Workflow::lab: return u"lab"_s;
    }
    // Reached only by a value outside the enum. With no default label above, the compiler can
    // still warn when a new workflow has no case.
    return u"camera"_s;
}

// Searches by workflowKey, so the two stay inverses without a second table. A workflow left out of
// allWorkflows would read back as unknown.
std::optional<Workflow> workflowNamed(QStringView key) {
    for (Workflow workflow : allWorkflows)
        if (key == workflowKey(workflow))
            return workflow;
    return std::nullopt;
}

QString workflowTitle(Workflow workflow) {
    switch (workflow) {
    case Workflow::camera: return u"Camera Scans"_s;
    case Workflow::flatbed: return u"Flatbed Scans"_s;
    case Workflow::lab: return u"Lab Positives"_s;
    }
    return u"Camera Scans"_s;
}

AppMode startMode(Workflow workflow) {
    return workflow == Workflow::camera ? AppMode::Capture : AppMode::Library;
}

Workflow workflow() {
    return workflow(AppDefaults::store());
}

Workflow workflow(const QSettings& store) {
    return workflowNamed(storedText(store, workflowStoreKey)).value_or(Workflow::camera);
}

AppMode lastMode() {
    return lastMode(AppDefaults::store());
}

AppMode lastMode(const QSettings& store) {
    const std::optional<AppMode> stored = appModeNamed(storedText(store, lastModeKey));
    // A stored Print is passed over: with the lab workflow, the result is then Library.
    if (stored && *stored != AppMode::Print)
        return *stored;
    return startMode(workflow(store));
}

void setLastMode(AppMode mode) {
    setLastMode(mode, AppDefaults::store());
}

void setLastMode(AppMode mode, QSettings& store) {
    store.setValue(lastModeKey, appModeName(mode));
}

}  // namespace Preferences

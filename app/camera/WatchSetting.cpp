/*
 * Reads and writes the watch folder and the launch switch directly in the settings store, keeping
 * no copy. Each setter writes first and then announces, so a listener that reads back on `changed`
 * sees the new value. A shared list of living objects lets a write through one reach the others on
 * the same store.
 */
#include "app/camera/WatchSetting.h"

#include <algorithm>
#include <vector>

#include <QPointer>
#include <QSettings>

#include "app/services/AppDefaults.h"
#include "app/services/FolderAccess.h"
#include "app/services/MainThread.h"

using namespace Qt::StringLiterals;

namespace {

const QString folderKey = u"watchFolder"_s;
const QString onLaunchKey = u"watchOnLaunch"_s;

// Every reader alive, each told of the writes to its store.
std::vector<WatchSetting*>& readers() {
    // The pointers don't own; constructor and destructor keep the list to living objects.
    static std::vector<WatchSetting*> all;
    return all;
}

}  // namespace

WatchSetting::WatchSetting(QSettings& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    assertMainThread();
    readers().push_back(this);
}

WatchSetting::~WatchSetting() {
    std::erase(readers(), this);
}

QString WatchSetting::folder() const {
    return defaults_.value(folderKey).toString();
}

std::optional<QString> WatchSetting::reopened() const {
    return FolderAccess::folder(folderKey, defaults_);
}

bool WatchSetting::onLaunch() const {
    return AppDefaults::boolValue(defaults_, onLaunchKey, false);
}

void WatchSetting::setFolder(const QString& folder) {
    FolderAccess::remember(folder, folderKey, defaults_);
    defaults_.setValue(folderKey, folder);
    announce();
}

void WatchSetting::setOnLaunch(bool on) {
    defaults_.setValue(onLaunchKey, on);
    announce();
}

void WatchSetting::announce() {
    assertMainThread();
    // A reader may be gone by the time it is its turn: one told earlier may
    // have dropped it.
    std::vector<QPointer<WatchSetting>> told;
    // Copied before anything is emitted, because a listener that creates or drops a reader changes
    // the shared list. Stores are matched by address.
    for (WatchSetting* reader : readers())
        if (&reader->defaults_ == &defaults_)
            told.emplace_back(reader);
    for (const QPointer<WatchSetting>& reader : told)
        if (reader)
            emit reader->changed();
}

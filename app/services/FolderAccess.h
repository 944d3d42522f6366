// Folders the user granted, remembered across launches, and the two panels
// that choose a roll folder.
//
// A remembered folder is kept as a `FolderBookmark`: a small record of its
// cleaned absolute path. It resolves while the folder is there, and it is
// kept, not dropped, while it is not (an unplugged drive comes back).
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class Dialogs;
class QSettings;

class FolderBookmark {
public:
    // A bookmark of an existing folder; a relative path is taken from the
    // current directory. Absent when there is no such folder.
    static std::optional<FolderBookmark> of(const QString& folder);
    // Reads stored bookmark data; absent when it is not a bookmark.
    static std::optional<FolderBookmark> fromData(const QByteArray& data);

    QByteArray data() const;
    const QString& path() const { return path_; }

    struct Resolved {
        QString folder;
        bool stale;  // the stored record is not in today's form: store a fresh one
    };
    // The folder while it exists; absent while it does not.
    std::optional<Resolved> resolve() const;

private:
    FolderBookmark(QString path, bool stale) : path_(std::move(path)), stale_(stale) {}
    QString path_;
    bool stale_;
};

namespace FolderAccess {

// Stores a bookmark of `folder` under "bookmark." + name, replacing any
// earlier one. A folder that is not there is not stored.
void remember(const QString& folder, QStringView name);
void remember(const QString& folder, QStringView name, QSettings& store);

// The folder remembered under `name` with access started; absent when none
// was remembered or it is not there now (its bookmark is kept). A stale
// bookmark is replaced by a fresh one.
std::optional<QString> folder(QStringView name);
std::optional<QString> folder(QStringView name, QSettings& store);

// Starts access to a folder once per process; every spelling of one folder
// counts as that folder. Main thread only.
void start(const QString& folder);

// Ends the access `start` began for the folder (any spelling of it), if
// any; nothing happens for a folder never started. Main thread only.
void stop(const QString& folder);

// The folders started so far, cleaned, in no particular order.
QStringList startedFolders();

}  // namespace FolderAccess

// What the roll-folder panels hand their folder to: the document store.
class RollOpener {
public:
    virtual ~RollOpener() = default;
    // Creates the folder (it need not exist yet) and opens it as a roll.
    virtual void newRoll(const QString& folder) = 0;
    // Opens an existing folder as a roll, or browses the rolls inside it.
    virtual void openFolder(const QString& folder) = 0;
};

namespace RollPicker {

// New Roll: names a new folder in the library folder, then hands it to
// `opener.newRoll`. Cancelling does nothing.
void newRoll(RollOpener& opener, Dialogs& dialogs);
void newRoll(RollOpener& opener, Dialogs& dialogs, QSettings& store);

// Open Folder of Scans: chooses a folder starting in the library folder, then
// hands it to `opener.openFolder`. Cancelling does nothing.
void open(RollOpener& opener, Dialogs& dialogs);
void open(RollOpener& opener, Dialogs& dialogs, QSettings& store);

}  // namespace RollPicker

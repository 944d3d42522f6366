// The store behind the sidebar's Folders section, and the finder of roll
// folders below any folder.
//
// `FolderBrowser` keeps the top-level locations (folders or drives the user
// added, and by default the Pictures folder), the subfolders listed for each
// folder opened so far with their scan counts, which folders are shown open
// and which are being listed now. The locations persist in the defaults
// store; everything else is rebuilt in each process.
//
// A roll folder is a folder that directly holds at least one scan file
// (`ScanExtensions`). Walks never follow a symbolic link to a folder, so a
// link that points back up the tree cannot make them loop.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class Dialogs;
class QSettings;

class FolderBrowser : public QObject {
    Q_OBJECT

public:
    // One subfolder row.
    struct Entry {
        QString url;  // the subfolder's path
        int scans = 0;  // scan files directly inside
        bool hasSubfolders = false;  // it directly holds a visible folder
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // What `findRolls` found.
    struct Rolls {
        QStringList folders;  // roll folders, sorted by path
        bool deeper = false;  // some folders were left unread below the depth
        friend bool operator==(const Rolls&, const Rolls&) = default;
    };

    // Restores the locations from `AppDefaults::store()`; "--screenshot"
    // among the application's arguments keeps it from writing anything.
    explicit FolderBrowser(QObject* parent = nullptr);
    // The same over a given store, process arguments and Pictures folder.
    FolderBrowser(QSettings& store, const QStringList& arguments, const QString& pictures,
                  QObject* parent = nullptr);
    ~FolderBrowser() override;

    const QStringList& locations() const { return locations_; }
    const QHash<QString, QList<Entry>>& children() const { return children_; }
    const QSet<QString>& expanded() const { return expanded_; }
    const QSet<QString>& loading() const { return loading_; }
    bool persist() const { return persist_; }
    const QHash<QString, QString>& placeSymbols() const { return placeSymbols_; }

    // Adds a location (unless an equal one is there), opens it and lists it.
    void add(const QString& folder);
    // Asks for a folder or drive, then adds it.
    void addLocation(Dialogs& dialogs);
    // Removes every location equal to `folder`.
    void remove(const QString& folder);
    // Opens or closes a folder; lists it when it is opened the first time.
    void toggle(const QString& folder);
    // Forgets a folder's listing and lists it again.
    void reload(const QString& folder);
    // Lists a folder's subfolders into `children()` in the background;
    // `loaded` follows. Nothing happens while a listing of it runs.
    void load(const QString& folder);
    // "folder", "internaldrive" or "externaldrive", cached for the process.
    QString placeSymbol(const QString& location);

    // The Pictures folder of the current user: the parent of the default
    // library folder.
    static QString picturesFolder();

    // The folder's visible subfolders in the file system's order; symbolic
    // links to folders are not folders here. Empty when it cannot be read.
    static QStringList folders(const QString& folder);
    // A row for each visible subfolder, sorted by name as a file browser does.
    static QList<Entry> subfolders(const QString& folder);
    // The roll folders at most `depth` levels below `folder` (0: the folder
    // alone), skipping hidden folders, folders named "Exports" in any case
    // and system folders.
    static Rolls findRolls(const QString& folder, int depth);
    // Folders the roll finder never walks.
    static bool isSystemFolder(const QString& folder);

signals:
    void locationsChanged();
    void childrenChanged();
    void expandedChanged();
    void loadingChanged();
    void placeSymbolsChanged();
    // A listing of `folder` has been stored in `children()`.
    void loaded(const QString& folder);

private:
    // A stored location that does not resolve now (a drive that is not
    // connected). It is written back at every save, after the location it
    // followed, so that it returns when the drive does.
    struct Away {
        QByteArray bookmark;
        QString path;
        QString after;  // the shown location it followed; empty: the first
    };

    void restore();
    void save();
    void setLocations(QStringList locations);
    void setPicturesRemoved(bool removed);
    void queueLoad(const QString& folder);
    void finishLoad(const QString& folder, const QList<Entry>& rows);
    bool isPictures(const QString& folder) const;

    QSettings& store_;
    QString pictures_;
    QStringList locations_;
    QHash<QString, QList<Entry>> children_;
    QSet<QString> expanded_;
    QSet<QString> loading_;
    bool persist_;
    QHash<QString, QString> placeSymbols_;

    std::vector<Away> away_;
    QHash<QString, QByteArray> bookmarks_;  // the last bookmark known for each location
};

size_t qHash(const FolderBrowser::Entry& entry, size_t seed = 0);

/*
 * Passes folders from the desktop to the open-folder hook, or queues them until a hook is set, and
 * picks the folders out of a command line. Directories are checked on arrival, not again when the
 * queue is delivered.
 */
#include "app/shell/AppDelegate.h"

#include <QDir>
#include <QFileInfo>

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

void AppDelegate::setOpenFolder(OpenFolder hook) {
    openFolder_ = std::move(hook);
    if (!openFolder_)
        return;
    // The hook may open a folder that changes the queue: take it first.
    const QStringList queued = std::exchange(pending_, {});
    for (const QString& folder : queued)
        openFolder_(folder);
}

void AppDelegate::open(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.isEmpty() || !QFileInfo(path).isDir())
            continue;
        if (openFolder_)
            openFolder_(path);
        else
            pending_.append(path);
    }
}

void AppDelegate::selectAll() {
    if (selectAllFrames_)
        selectAllFrames_();
}

QStringList AppDelegate::folderArguments(const QStringList& arguments, const QString& workingDirectory,
                                         const std::function<bool(QStringView)>& takesValue) {
    const QDir base(workingDirectory);
    QStringList folders;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" ends the options; a later one is taken as a folder name.
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-')) {
            // Skips the option's value, which would otherwise be taken for a folder.
            if (takesValue && takesValue(argument))
                ++i;
            continue;
        }
        // With the working directory "/data", "scans/../roll1" becomes "/data/roll1".
        if (!argument.isEmpty())
            folders.append(QDir::cleanPath(base.absoluteFilePath(argument)));
    }
    return folders;
}

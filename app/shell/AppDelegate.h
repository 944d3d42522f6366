// Where folders handed over by the desktop arrive, and the application-wide
// Select All.
//
// Folders come as the program's positional arguments, or forwarded by a
// second launch (`SingleInstance`). Until the launch task sets the open-folder
// hook they wait in a queue, in arrival order; setting the hook delivers the
// queue once. Only directories are taken; anything else is dropped without
// a word. The delegate owns no document state.
#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

class AppDelegate : public QObject {
    Q_OBJECT

public:
    using OpenFolder = std::function<void(const QString& folder)>;

    explicit AppDelegate(QObject* parent = nullptr);

    // Stores the hook; a hook then receives every queued folder in order and
    // the queue empties. An empty hook is only stored.
    void setOpenFolder(OpenFolder hook);
    bool hasOpenFolder() const { return bool(openFolder_); }
    void setSelectAllFrames(std::function<void()> hook) { selectAllFrames_ = std::move(hook); }

    // Folders the desktop asks the application to open: the directories
    // among `paths`, in order, go to the hook, or to the queue while there
    // is none.
    void open(const QStringList& paths);
    // Select All when no focused widget takes it: the hook, else nothing.
    void selectAll();

    const QStringList& pending() const { return pending_; }

    // The positional arguments of a command line (without the program's
    // name), made absolute against `workingDirectory`: every argument that
    // does not begin with "-", and after a lone "--" every argument. An
    // option for which `takesValue` is true keeps its next argument as its
    // value.
    static QStringList folderArguments(const QStringList& arguments, const QString& workingDirectory,
                                       const std::function<bool(QStringView option)>& takesValue = {});

private:
    OpenFolder openFolder_;
    std::function<void()> selectAllFrames_;
    QStringList pending_;
};

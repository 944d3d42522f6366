// Changes of one folder, from inotify: entries made, removed, renamed,
// rewritten or given new attributes inside it, and the folder itself moved,
// deleted or unmounted. The watch holds no descriptor on the folder, so it
// never keeps a drive from being unmounted. Events arrive on the GUI thread
// through a socket notifier; one read drains everything queued so far and
// reports once, through a queued call on the context object (so the handler
// may drop the watch), and never after the watch is gone.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class QObject;
class QSocketNotifier;

class FolderEvents {
  public:
    // What one batch of events amounts to: the folder is gone from its
    // place (moved, deleted, unmounted), or only its contents changed.
    enum class Kind { changed, moved };
    using Handler = std::function<void(Kind)>;

    // A watch on the folder (links resolved by the caller); null when the
    // folder can't be watched (missing, not a folder, not readable).
    static std::unique_ptr<FolderEvents> open(const QString& folder, QObject* context, Handler handler);
    ~FolderEvents();

    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

  private:
    FolderEvents(int fd, QObject* context, Handler handler);
    void drain();

    int fd_ = -1;
    QObject* context_;
    Handler handler_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<QSocketNotifier> notifier_;
};

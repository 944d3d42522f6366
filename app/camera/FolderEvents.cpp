/*
 * Turns inotify's events for one folder into a single queued notice per batch. open() makes the
 * descriptor and the watch, a socket notifier calls drain() when there is something to read, and
 * drain() empties the descriptor and passes on `moved` or `changed`.
 */
#include "app/camera/FolderEvents.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QObject>
#include <QSocketNotifier>

namespace {

constexpr std::uint32_t contentEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE;
constexpr std::uint32_t goneEvents = IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED;

}  // namespace

std::unique_ptr<FolderEvents> FolderEvents::open(const QString& folder, QObject* context, Handler handler) {
    // Non-blocking is required: drain() reads until nothing is left, and the last read would
    // otherwise hang the thread.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const QByteArray path = QFile::encodeName(folder);
    if (::inotify_add_watch(fd, path.constData(), contentEvents | goneEvents | IN_ONLYDIR) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FolderEvents>(new FolderEvents(fd, context, std::move(handler)));
}

FolderEvents::FolderEvents(int fd, QObject* context, Handler handler)
    : fd_(fd), context_(context), handler_(std::move(handler)) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

FolderEvents::~FolderEvents() {
    // The notifier goes first, as it must not watch a closed descriptor.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderEvents::drain() {
    alignas(inotify_event) std::array<char, 16384> buffer{};
    bool any = false;
    bool gone = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            any = true;
            if ((event.mask & goneEvents) != 0)
                gone = true;
            // Records vary in length: with the 16-byte header and a name padded to 16, the next
            // one starts 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    if (!any)
        return;
    const Kind kind = gone ? Kind::moved : Kind::changed;
    // The queued call holds its own copy of the handler, so the handler may destroy this object
    // while running; the weak pointer shows whether the object still exists on delivery.
    QMetaObject::invokeMethod(
        context_,
        [alive = std::weak_ptr<int>(alive_), handler = handler_, kind] {
            if (!alive.expired())
                handler(kind);
        },
        Qt::QueuedConnection);
}

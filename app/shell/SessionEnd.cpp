/*
 * Carries SIGTERM from the signal handler into the event loop: onTerm writes a byte to a pipe, the
 * notifier on its read end wakes, and ended() closes the window and stops the loop.
 */
#include "app/shell/SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "app/services/Timing.h"
#include "app/shell/QuitWaiting.h"

using namespace Qt::StringLiterals;

namespace {

// The write end of the pipe the signal handler tells through; a signal
// handler can reach nothing else.
std::atomic<int> signalled{-1};

// The pipe doesn't block: when it is full the byte is dropped, and those already there still wake
// the loop.
void onTerm(int) {
    const int end = signalled.load();
    if (end >= 0) {
        const char byte = 1;
        (void)!::write(end, &byte, 1);
    }
}

}  // namespace

SessionEnd::SessionEnd(QWidget& window) : window_(window) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalled.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::ended);
    struct sigaction action {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

SessionEnd::~SessionEnd() {
    if (pipe_[0] < 0)
        return;
    // The default action returns first, so that no later signal writes to a closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    signalled.store(-1);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void SessionEnd::ended() {
    char bytes[16];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    Timing::line(u"the session ends"_s);
    QuitWaiting::letGo(&window_);
    window_.close();
    // Ends the loop even when the window refuses to close.
    QApplication::exit(0);
}

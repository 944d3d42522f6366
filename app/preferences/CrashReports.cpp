#include "app/preferences/CrashReports.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <memory>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Set once before the handler is installed; read only by the handler.
int folderHandle = -1;
std::array<char, 64> fileName{};

void writeText(int file, const char* text) {
    const ssize_t written = ::write(file, text, std::strlen(text));
    static_cast<void>(written);
}

void onCrash(int signal) {
    if (folderHandle >= 0) {
        const int file = ::openat(folderHandle, fileName.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file >= 0) {
            writeText(file, "Orvane crashed: ");
            writeText(file, sigabbrev_np(signal) ? sigabbrev_np(signal) : "signal");
            writeText(file, "\n\nBacktrace:\n");
            std::array<void*, 128> frames{};
            const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
            ::backtrace_symbols_fd(frames.data(), count, file);
            ::close(file);
        }
    }
    // The handler was reset to the default on entry: raised again, the
    // signal ends the process as it would have.
    std::raise(signal);
}

// The handler's own stack: a crash from a worn-out stack has no room left
// on the crashing one. A stack is per thread; this one serves the main
// thread, where runaway recursion (a deep folder walk, a layout loop) runs.
constexpr std::size_t handlerStackSize = 256 * 1024;

}  // namespace

namespace CrashReports {

QString folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/Orvane/crashes"_s;
}

void install() {
    if (folderHandle >= 0)
        return;
    const QString path = folder();
    if (!QDir().mkpath(path))
        return;
    folderHandle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle < 0)
        return;
    const QByteArray name =
        (u"Orvane-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd'T'HH-mm-ss"_s) + u".crash"_s).toUtf8();
    std::memcpy(fileName.data(), name.constData(), std::min<std::size_t>(name.size(), fileName.size() - 1));
    // The first backtrace loads the unwinder; do it now, not in the handler.
    std::array<void*, 4> warmUp{};
    ::backtrace(warmUp.data(), static_cast<int>(warmUp.size()));
    static std::unique_ptr<char[]> handlerStack;
    handlerStack = std::make_unique<char[]>(std::max<std::size_t>(handlerStackSize, SIGSTKSZ));
    stack_t own{};
    own.ss_sp = handlerStack.get();
    own.ss_size = std::max<std::size_t>(handlerStackSize, SIGSTKSZ);
    const bool ownStack = ::sigaltstack(&own, nullptr) == 0;
    struct sigaction action{};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | (ownStack ? SA_ONSTACK : 0);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(signal, &action, nullptr);
}

}  // namespace CrashReports

/*
 * Copies the open catalogue into the backups folder, either at once on the caller's thread or
 * repeatedly in the background. For the repeated copy a timer descriptor wakes the event loop, a
 * worker thread runs the copy, and the worker's end re-arms the timer, so two of these copies do
 * not overlap. Failures of automatic copies become a sentence for the failure hook, while a copy
 * on demand throws to its caller.
 */
#include "app/services/Backups.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include "app/services/ErrorText.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"

using namespace Qt::StringLiterals;

namespace Library {

// text_ is built from the member, as the parameter has been moved from by then; this relies on
// description_ being declared first.
NotOpen::NotOpen(QString description) : description_(std::move(description)), text_(description_.toUtf8()) {}

QString backupFailure(const QString& cause) {
    return u"Today's catalog backup couldn't be made: "_s + cause + u" Your edits are still saved. "_s +
           u"Make sure the disk has free space, then choose File \u203A Back Up Catalog Now."_s;
}

namespace {

std::string backupsPath() {
    return QFile::encodeName(backupsFolder()).toStdString();
}

}  // namespace

void backUpIfDue() {
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr)
        return;
    try {
        (void)open->backupIfDue(backupsPath(), backupsKept, backupAgeHours);
    } catch (const std::exception& error) {
        Timing::line(QString(u"backup failed: "_s + describe(error)));
        reportFailure(backupFailure(ErrorText::plain(error)));
    }
}

void backUpWhileOpen() {
    static bool started = false;
    const std::shared_ptr<const CorvelCore::Catalog> open = sharedCatalog();
    // An early call without a catalogue leaves `started` false, so a later call can still start
    // the test.
    if (!open || started)
        return;
    started = true;
    // Captured by value together with the shared pointer, which keeps the catalogue alive for a
    // copy still running on the worker.
    const std::string path = backupsPath();
    // Lives as long as the application.
    new PeriodicBackup(
        backupTestPeriod,
        [open, path]() -> std::optional<QString> {
            try {
                (void)open->backupIfDue(path, backupsKept, backupAgeHours);
                return std::nullopt;
            } catch (const std::exception& error) {
                return ErrorText::plain(error);
            }
        },
        [](const QString& cause) { reportFailure(backupFailure(cause)); }, QCoreApplication::instance());
}

QString backUpNow() {
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr)
        throw NotOpen(u"The catalog isn't open ("_s + openError().value_or(u"unknown reason"_s) + u")."_s);
    // An age of 0 replaces the 24 hours of the automatic tests.
    const std::optional<std::string> made = open->backupIfDue(backupsPath(), backupsKept, 0);
    return made ? QFile::decodeName(QByteArray::fromStdString(*made)) : backupsFolder();
}

}  // namespace Library

PeriodicBackup::PeriodicBackup(std::chrono::milliseconds period, Copy copy, Report report, QObject* parent)
    : QObject(parent), period_(period), copy_(std::move(copy)), report_(std::move(report)) {
    // CLOCK_BOOTTIME keeps counting while the computer sleeps.
    timer_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    // The fallback clock stops during sleep, so 8 hours asleep delay the next copy by 8 hours.
    if (timer_ < 0)
        timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ < 0) {
        qWarning("The hourly catalog backup can't run: no timer");
        return;
    }
    notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PeriodicBackup::due);
    arm();
}

PeriodicBackup::~PeriodicBackup() {
    if (timer_ >= 0)
        ::close(timer_);
}

void PeriodicBackup::arm() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(period_).count();
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // An all-zero time would disarm the timer, so a zero period waits one nanosecond instead.
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1;
    ::timerfd_settime(timer_, 0, &spec, nullptr);
}

void PeriodicBackup::due() {
    std::uint64_t expirations = 0;
    // Reading also clears the expiry; otherwise the descriptor would stay readable and the
    // notifier would fire again.
    if (::read(timer_, &expirations, sizeof expirations) != sizeof expirations)
        return;  // woken without an expiry: keep waiting
    notifier_->setEnabled(false);
    // Shared by the worker, which writes it, and the finished handler, which reads it after the
    // thread's work is done, so it needs no lock.
    auto failure = std::make_shared<std::optional<QString>>();
    // The worker gets its own copy of the function because this object may be destroyed while the
    // copy runs.
    QThread* worker = QThread::create([copy = copy_, failure] { *failure = copy(); });
    // Delivered on this object's thread, and dropped when it is gone.
    connect(worker, &QThread::finished, this, [this, failure] { finished(*failure); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
}

void PeriodicBackup::finished(const std::optional<QString>& failure) {
    if (failure && !reported_) {
        reported_ = true;
        report_(*failure);
    }
    notifier_->setEnabled(true);
    arm();
}

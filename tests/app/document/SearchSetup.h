// Helpers of the search, folder-search, collection and found-image tests:
// waiting for deliveries while background work is held, and a folder index
// whose refreshes a test holds and whose progress it scripts, over a real
// index file so that the real catalogue can search it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include "app/services/FolderIndexAccess.h"
#include "app/services/FolderSearch.h"
#include "client/FolderIndex.h"

// Delivers finished background work until `done` holds; false when it
// didn't within a generous limit (a broken test, not a slow one).
template <class Done>
bool settle(Done done) {
    const QDeadlineTimer limit(60000);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

class ScriptedIndex final : public FolderIndexAccess {
  public:
    explicit ScriptedIndex(const QString& file) : real_(*FolderSearch::open(file)) {}
    ~ScriptedIndex() override { open(); }

    bool covers(const QString& root) const override { return real_.covers(root.toStdString()); }
    std::uint64_t progress() const override { return progress_.load(); }
    void cancel() const override {
        {
            const std::lock_guard lock(mutex_);
            ++cancels_;
        }
        changed_.notify_all();
        real_.cancel();
    }
    std::optional<CorvelCore::IndexRefresh> refresh(const QString& root) const override {
        std::function<void(const QString&)> first;
        int cancelsAtStart = 0;
        {
            const std::lock_guard lock(mutex_);
            asked_.append(root);
            first = beforeHold_;
            cancelsAtStart = cancels_;
        }
        if (first)
            first(root);
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !held_ || cancels_ > cancelsAtStart; });
            --waiting_;
            if (held_)
                return CorvelCore::IndexRefresh{0, 0, false, true};
        }
        return real_.refresh(root.toStdString());
    }
    const CorvelCore::FolderIndex& index() const override { return real_; }

    // Refreshes stop before reading their root until `open` (or a cancel).
    void hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Runs on the refresh's thread before it stops: what it has read by
    // then (a part of the root, say).
    void beforeHold(std::function<void(const QString&)> step) {
        const std::lock_guard lock(mutex_);
        beforeHold_ = std::move(step);
    }
    void setProgress(std::uint64_t folders) { progress_.store(folders); }
    // Reads `root` into the index now, on the test's thread.
    void read(const QString& root) const { real_.refresh(root.toStdString()); }

    int waiting() const {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    int cancels() const {
        const std::lock_guard lock(mutex_);
        return cancels_;
    }
    QStringList asked() const {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    CorvelCore::FolderIndex real_;
    std::atomic<std::uint64_t> progress_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool held_ = false;
    mutable int waiting_ = 0;
    mutable int cancels_ = 0;
    mutable QStringList asked_;
    std::function<void(const QString&)> beforeHold_;
};

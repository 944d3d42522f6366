// A scripted camera layer: the attached devices are a list the test edits;
// opening a device answers from a script (success with its abilities, access
// refused, claimed by another program, gone); each device has a card.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "app/camera/CameraBackend.h"
#include "app/camera/FileCopy.h"
#include "app/camera/PtpTransport.h"

class FakeCameraBackend final : public CameraBackend {
  public:
    CameraResult<std::vector<CameraDevice>> devices() override {
        std::lock_guard lock(mutex);
        ++polls;
        if (browseFailure)
            return std::unexpected(*browseFailure);
        return attached;
    }

    CameraResult<SessionAbilities> open(const CameraDevice& device) override {
        std::lock_guard lock(mutex);
        open_.reset();
        opened.push_back(device.port);
        const auto failure = openFailures.find(device.port);
        if (failure != openFailures.end())
            return std::unexpected(failure->second);
        open_ = device.port;
        const auto found = abilities.find(device.port);
        return found == abilities.end() ? SessionAbilities{true, false} : found->second;
    }

    void close() override {
        std::lock_guard lock(mutex);
        if (open_)
            ++closes;
        open_.reset();
    }

    CameraResult<std::vector<CardFile>> listCard(const std::function<void(int)>& progress = {}) override {
        if (whileListing)
            whileListing();
        std::lock_guard lock(mutex);
        if (!open_)
            return std::unexpected(CameraFailure{CameraFailure::Kind::gone, QStringLiteral("no session")});
        if (listFailure)
            return std::unexpected(*listFailure);
        if (progress) {
            for (const int percent : listProgress)
                progress(percent);
        }
        return cards[*open_];
    }

    // Writes the card file's name as its contents, never over another file.
    CameraResult<void> download(const CardFile& file, const QString& path) override {
        std::lock_guard lock(mutex);
        downloads.emplace_back(file.name, path);
        if (downloadFailure)
            return std::unexpected(*downloadFailure);
        auto written = FileCopy::writeNew(file.name.toUtf8(), path);
        if (!written)
            return std::unexpected(CameraFailure{CameraFailure::Kind::other, written.error().description});
        return {};
    }
    CameraResult<void> trigger() override {
        std::lock_guard lock(mutex);
        ++triggers;
        return {};
    }

    CameraResult<std::vector<CardFile>> addedFiles(int milliseconds) override {
        std::lock_guard lock(mutex);
        eventWaits.push_back(milliseconds);
        std::vector<CardFile> out;
        out.swap(added);
        return out;
    }

    PtpTransport* ptpTransport() override {
        std::lock_guard lock(mutex);
        const auto found = abilities.find(open_.value_or(QString()));
        return found != abilities.end() && found->second.acceptsPtpCommands ? ptp : nullptr;
    }

    void setCancelCheck(std::function<bool()> check) override { cancelled = std::move(check); }

    std::optional<QString> session() {
        std::lock_guard lock(mutex);
        return open_;
    }

    std::mutex mutex;
    std::vector<int> eventWaits;  // how long each look for card events waited, in milliseconds
    std::vector<CameraDevice> attached;
    std::map<QString, CameraFailure> openFailures;
    std::map<QString, SessionAbilities> abilities;  // by port; default: can trigger, no PTP
    std::map<QString, std::vector<CardFile>> cards;
    std::optional<CameraFailure> listFailure;
    std::optional<CameraFailure> browseFailure;
    std::vector<CardFile> added;
    PtpTransport* ptp = nullptr;
    std::function<bool()> cancelled;
    std::vector<QString> opened;
    int polls = 0;
    int closes = 0;
    std::vector<int> listProgress;  // the figures the card listing reports
    std::vector<std::pair<QString, QString>> downloads;  // (card name, path)
    std::optional<CameraFailure> downloadFailure;
    int triggers = 0;
    std::function<void()> whileListing;  // runs inside each card listing

  private:
    std::optional<QString> open_;
};

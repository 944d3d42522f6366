// The camera layer under the capture manager: which USB cameras are attached,
// the session with one of them, its card's files, downloads, the shutter, its
// events, and the raw PTP transport of a session that speaks PTP over USB.
//
// Every call blocks and runs on the camera worker thread, one at a time; the
// manager never calls a backend from its own thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

class PtpTransport;

// A camera attached to the computer.
struct CameraDevice {
    QString port;  // the port path, "usb:BBB,DDD" for a USB device
    QString name;  // the model name; empty when the device gives none
    std::uint16_t vendorId = 0;  // USB vendor id; 0 when unknown
    friend bool operator==(const CameraDevice&, const CameraDevice&) = default;
};

// Why a camera call failed.
struct CameraFailure {
    enum class Kind {
        accessDenied,  // this account may not open the device
        claimed,       // another program holds the device
        gone,          // the device is no longer attached
        cancelled,     // the worker was cancelled
        other,
    };
    Kind kind = Kind::other;
    QString message;  // the library's or the system's own text
    friend bool operator==(const CameraFailure&, const CameraFailure&) = default;
};

// What an open session can do.
struct SessionAbilities {
    bool canTrigger = false;          // the shutter can be fired from the computer
    bool acceptsPtpCommands = false;  // raw PTP transactions can be sent (PTP over USB)
    friend bool operator==(const SessionAbilities&, const SessionAbilities&) = default;
};

// A file on the camera's card: its folder on the camera, its name and, when
// the camera tells, when it was made.
struct CardFile {
    QString folder;
    QString name;
    std::optional<QDateTime> created;
    friend bool operator==(const CardFile&, const CardFile&) = default;
};

template <class T>
using CameraResult = std::expected<T, CameraFailure>;

class CameraBackend {
  public:
    virtual ~CameraBackend() = default;

    // The USB cameras attached now (never a card reader or a phone's disk).
    // A failed look says nothing about which cameras are there.
    virtual CameraResult<std::vector<CameraDevice>> devices() = 0;

    // Opens a session with the device, ending any session before.
    virtual CameraResult<SessionAbilities> open(const CameraDevice& device) = 0;
    // Ends the session, if there is one.
    virtual void close() = 0;

    // Every file on the camera's card, folder by folder. `progress` hears
    // the share of folders read so far, in percent (0–100).
    virtual CameraResult<std::vector<CardFile>> listCard(const std::function<void(int percent)>& progress = {}) = 0;
    // Copies a card file to `path`, which must not exist yet: the file takes
    // that name only once it is whole, and a taken name leaves the other
    // file untouched.
    virtual CameraResult<void> download(const CardFile& file, const QString& path) = 0;
    // Fires the shutter; the picture goes wherever the camera stores it.
    virtual CameraResult<void> trigger() = 0;
    // Waits up to `milliseconds` for the camera's events and gives the files
    // it reported as added to its card.
    virtual CameraResult<std::vector<CardFile>> addedFiles(int milliseconds) = 0;

    // The session's PTP transport; none without a session that accepts PTP
    // commands. Valid until the session ends.
    virtual PtpTransport* ptpTransport() = 0;

    // Asked during long calls; true ends them as `cancelled`. Thread-safe.
    virtual void setCancelCheck(std::function<bool()> cancelled) = 0;
};

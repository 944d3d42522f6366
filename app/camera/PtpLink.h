// The command channel to a Nikon camera over PTP (ISO 15740).
//
// Every command passes a fixed allow-list first, so that nothing the link
// sends can delete, format, move or overwrite anything on the camera's card;
// the only device properties it may write are the live-view image size and
// magnification. The link builds the command block, numbers the transactions
// and reads the camera's answer; a `PtpTransport` carries the blocks.
//
// A link belongs to the camera worker thread: it is made, used and dropped
// there, so transaction ids follow the order of the commands without locks.
// Every operation blocks until the camera has answered (or the transfer timed
// out); the waits between polls use the injected clock.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class CaptureClock;
class PtpTransport;

class PTPLink {
  public:
    // The camera's answer to one command.
    struct Response {
        std::uint16_t code = 0;  // 0x2001 OK, 0x2019 busy, anything else a refusal
        std::vector<std::uint32_t> params;
        QByteArray data;  // the data phase; empty when the camera sent none
    };

    // Why a command or an operation failed. `description()` is the text the
    // user reads inside the capture and live-view messages.
    struct PTPError {
        enum class Kind {
            refused,    // the camera answered `code`
            forbidden,  // operation `code` is outside the allow-list; nothing was sent
            timedOut,   // the camera didn't answer or finish in time
            transport,  // the connection failed; `message` says how
            cancelled,  // the worker was cancelled during a wait or a transfer
        };
        Kind kind = Kind::transport;
        std::uint16_t code = 0;
        QString message;
        QString description() const;
        friend bool operator==(const PTPError&, const PTPError&) = default;
    };

    template <class T>
    using Result = std::expected<T, PTPError>;

    struct Event {
        std::uint16_t code = 0;
        std::uint32_t param = 0;
        friend bool operator==(const Event&, const Event&) = default;
    };

    struct CapturedFile {
        QString name;
        QByteArray data;
    };

    // One live-view picture with its geometry in the header's (sensor)
    // units; the three geometry fields are all present or all absent.
    struct LiveFrame {
        QImage image;
        std::optional<QSizeF> whole;
        std::optional<QRectF> shown;
        std::optional<QRectF> focus;
    };

    // The allow-list: the operations the link sends, and the properties
    // SetDevicePropValue may write.
    struct AllowList {
        std::set<std::uint16_t> operations;
        std::set<std::uint32_t> settableProps;
    };
    static const AllowList& allowList();

    // A new link on a camera; its first command carries `transaction` + 1.
    PTPLink(PtpTransport& transport, CaptureClock& clock, std::uint32_t transaction = 0x4000);

    // The one way to talk to the camera. `forbidden` for a command outside the
    // allow-list (nothing sent, the id not advanced); a transport failure as
    // `timedOut`, `cancelled` or `transport`. The response code is not judged.
    Result<Response> send(std::uint16_t code, const std::vector<std::uint32_t>& params = {},
                          const std::optional<QByteArray>& data = std::nullopt);

    // The id of the last command sent.
    std::uint32_t transaction() const { return transaction_; }

    static bool permitted(std::uint16_t code, std::span<const std::uint32_t> params);
    static bool permitted(const AllowList& list, std::uint16_t code, std::span<const std::uint32_t> params);

    // The command block (little-endian): length 12 + 4n, type 1, code,
    // transaction id, parameters.
    static QByteArray commandBlock(std::uint16_t code, std::uint32_t transaction,
                                   std::span<const std::uint32_t> params);

    // Reads a response block: the code at offset 6 (0 for a block shorter
    // than 8 bytes) and every whole 32-bit parameter from offset 12.
    static Response parse(QByteArrayView block, const QByteArray& data);

    // A Nikon camera: by its USB vendor id when it has one, else by its name.
    static bool isNikon(std::uint16_t vendorId, const QString& name);

    // Self-test: the list refuses every card-changing operation and every
    // device property other than the two live-view ones.
    static bool refusesCardChanges();
    static bool refusesCardChanges(const AllowList& list);

    // Camera operations.

    // The camera's pending events (GetEvent); empty unless it answered OK.
    Result<std::vector<Event>> events();
    // Polls DeviceReady while the camera answers busy, for up to `timeout`
    // seconds; true when it answered OK. A time-out of 0 or less sends nothing.
    Result<bool> waitReady(double timeout);
    // Fires the shutter and downloads the new files from the camera's memory.
    Result<std::vector<CapturedFile>> captureToComputer();
    // Starts live view and sets its image size and magnification.
    Result<bool> startLiveView();
    // True when the camera answered OK.
    bool setMagnification(std::uint16_t shownWidth);
    // Moves the focus area; answers and errors are ignored.
    void moveFocusArea(QPointF sensorPoint);

    // Camera data.

    // The file name in an ObjectInfo dataset, if it has one.
    static std::optional<QString> objectName(QByteArrayView info);
    // The first JPEG in live-view data, decoded; a null image when none.
    static QImage jpeg(QByteArrayView data);
    // The geometry header in front of live-view data, checked against the picture.
    static LiveFrame frame(const QImage& image, QByteArrayView header);

  private:
    PtpTransport& transport_;
    CaptureClock& clock_;
    std::uint32_t transaction_;
};

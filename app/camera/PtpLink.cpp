/*
 * Turns camera operations into numbered PTP commands and decodes what comes back. Each command
 * passes through `send`, which checks the allow-list, advances the transaction id and hands the
 * block to the transport; `parse` then splits the answer into code, parameters and data. `send`
 * doesn't judge the response code, so the operations built on it decide what a refusal or a busy
 * camera means. Their polling loops take time and pauses from the clock, and an interrupted pause
 * ends them as `cancelled`. The byte decoders check lengths themselves, because the PtpBytes reads
 * don't.
 */
#include "app/camera/PtpLink.h"

#include <algorithm>
#include <cmath>

#include "app/camera/CaptureClock.h"
#include "app/camera/PtpBytes.h"
#include "app/camera/PtpCodes.h"
#include "app/camera/PtpTransport.h"

namespace {

using namespace PtpBytes;
using namespace PtpCodes;

// Timing of the camera operations, in seconds.
constexpr double readyPoll = 0.05;
constexpr double liveViewReadyLimit = 5;
constexpr double capturePoll = 0.1;
constexpr double captureSettle = 1.5;
constexpr double captureDeadline = 30;

// Leaves `message` empty, since `description()` words these kinds from `kind` and `code`; `send`
// builds the `transport` error itself because that one carries text.
PTPLink::PTPError error(PTPLink::PTPError::Kind kind, std::uint16_t code = 0) {
    return PTPLink::PTPError{kind, code, {}};
}

// Busy counts as accepted, so live view goes on to `waitReady` and a capture goes on to poll for
// events instead of reporting a refusal.
bool acceptedOrBusy(std::uint16_t code) {
    return code == responseOk || code == responseBusy;
}

std::uint32_t sensorCoordinate(double value) {
    // The negated test also catches NaN, which compares false with everything; converting NaN or a
    // negative number to an unsigned integer would be undefined.
    if (!(value > 0))
        return 0;
    return static_cast<std::uint32_t>(std::trunc(value));
}

// The rectangle of the given size around the given centre.
QRectF rect(QSizeF size, QPointF center) {
    // Size 40 x 20 around (100, 50) gives a left edge of 80 and a top edge of 40.
    return QRectF(center.x() - size.width() * 0.5, center.y() - size.height() * 0.5, size.width(), size.height());
}

}  // namespace

QString PTPLink::PTPError::description() const {
    // Padded to four digits, so code 0x5 reads "0005".
    const QString hex = QString::number(code, 16).toUpper().rightJustified(4, u'0');
    switch (kind) {
        case Kind::refused:
            return QStringLiteral("the camera answered 0x") + hex;
        case Kind::forbidden:
            return QStringLiteral("operation 0x") + hex +
                   QStringLiteral(" isn't one Orvane sends (it only reads from the camera's card)");
        case Kind::timedOut:
            return QStringLiteral("the camera didn't finish in time");
        case Kind::cancelled:
            return QStringLiteral("the camera operation was cancelled");
        case Kind::transport:
            break;
    }
    return message;
}

const PTPLink::AllowList& PTPLink::allowList() {
    static const AllowList list{
        {
            0x1004,  // GetStorageIDs
            0x1008,  // GetObjectInfo
            0x1009,  // GetObject
            0x90C0,  // InitiateCaptureRecInSdram
            0x9207,  // InitiateCaptureRecInMedia
            0x90C7,  // GetEvent
            0x90C8,  // DeviceReady
            0x9201,  // StartLiveView
            0x9202,  // EndLiveView
            0x9203,  // GetLiveViewImage
            0x9205,  // ChangeAfArea
            0x1016,  // SetDevicePropValue, for the properties below only
        },
        {propLiveViewImageSize, propLiveViewMagnification},
    };
    return list;
}

PTPLink::PTPLink(PtpTransport& transport, CaptureClock& clock, std::uint32_t transaction)
    : transport_(transport), clock_(clock), transaction_(transaction) {}

bool PTPLink::permitted(std::uint16_t code, std::span<const std::uint32_t> params) {
    return permitted(allowList(), code, params);
}

bool PTPLink::permitted(const AllowList& list, std::uint16_t code, std::span<const std::uint32_t> params) {
    if (!list.operations.contains(code))
        return false;
    // Other listed operations pass with whatever parameters they have; only a property write is
    // judged by its first parameter, the property code.
    if (code != opSetDevicePropValue)
        return true;
    // The emptiness test must come first: `front()` on an empty span is undefined.
    return !params.empty() && list.settableProps.contains(params.front());
}

QByteArray PTPLink::commandBlock(std::uint16_t code, std::uint32_t transaction,
                                 std::span<const std::uint32_t> params) {
    QByteArray block;
    block.reserve(12 + 4 * static_cast<qsizetype>(params.size()));
    // The length counts the whole block including this field: two parameters give 12 + 4 * 2 = 20.
    put32(block, static_cast<std::uint32_t>(12 + 4 * params.size()));
    put16(block, 1);  // command block
    put16(block, code);
    put32(block, transaction);
    for (const std::uint32_t param : params)
        put32(block, param);
    return block;
}

PTPLink::Response PTPLink::parse(QByteArrayView block, const QByteArray& data) {
    Response response;
    // A code of 0 equals neither OK nor busy, so a truncated block is handled as a refusal by the
    // callers.
    response.code = block.size() >= 8 ? le16(block, 6) : 0;
    // A 20-byte block yields the parameters at 12 and 16; one to three bytes left over at the end
    // are dropped.
    for (qsizetype at = 12; at + 4 <= block.size(); at += 4)
        response.params.push_back(le32(block, at));
    response.data = data;
    return response;
}

PTPLink::Result<PTPLink::Response> PTPLink::send(std::uint16_t code, const std::vector<std::uint32_t>& params,
                                                 const std::optional<QByteArray>& data) {
    if (!permitted(code, params))
        return std::unexpected(error(PTPError::Kind::forbidden, code));
    // The id stays advanced when the transfer fails, so the next command gets a new one and a late
    // answer to this one can be told apart.
    ++transaction_;  // wraps from 0xFFFFFFFF to 0
    auto exchange = transport_.transact(commandBlock(code, transaction_, params), data);
    if (!exchange) {
        switch (exchange.error().kind) {
            case PtpTransferError::Kind::timedOut:
                return std::unexpected(error(PTPError::Kind::timedOut));
            case PtpTransferError::Kind::cancelled:
                return std::unexpected(error(PTPError::Kind::cancelled));
            case PtpTransferError::Kind::failed:
                break;
        }
        return std::unexpected(PTPError{PTPError::Kind::transport, 0, exchange.error().message});
    }
    return parse(exchange->response, exchange->dataIn);
}

bool PTPLink::isNikon(std::uint16_t vendorId, const QString& name) {
    // A non-zero vendor id decides alone, whatever the name says. The name counts only when the id
    // is 0, and its "Z " prefix is case-sensitive and needs the space.
    if (vendorId != 0)
        return vendorId == 0x04B0;
    return name.contains(u"nikon", Qt::CaseInsensitive) || name.startsWith(u"Z ");
}

bool PTPLink::refusesCardChanges() {
    return refusesCardChanges(allowList());
}

bool PTPLink::refusesCardChanges(const AllowList& list) {
    // DeleteObject, SendObjectInfo, SendObject, FormatStore, ResetDevice,
    // SetObjectProtection, MoveObject, CopyObject, and Nikon's DeleteImagesInSdram.
    static constexpr std::uint16_t cardChanging[] = {0x100B, 0x100C, 0x100D, 0x100F, 0x1010,
                                                     0x1012, 0x1019, 0x101A, 0x90C3};
    // Each code is tried without and with a parameter, so a rule that looks at parameters can't
    // let one form through unnoticed.
    const std::uint32_t any[] = {0xFFFFFFFF};
    for (const std::uint16_t code : cardChanging) {
        if (permitted(list, code, {}) || permitted(list, code, any))
            return false;
    }
    if (permitted(list, opSetDevicePropValue, {}))
        return false;
    // Both ends are included, and the 32-bit counter can step past 0xDFFF to end the loop. The two
    // skipped properties may be writable but needn't be, so an empty list passes too.
    for (const auto& [first, last] : {std::pair{0x5000u, 0x5FFFu}, std::pair{0xD000u, 0xDFFFu}}) {
        for (std::uint32_t prop = first; prop <= last; ++prop) {
            if (prop == propLiveViewImageSize || prop == propLiveViewMagnification)
                continue;
            const std::uint32_t params[] = {prop};
            if (permitted(list, opSetDevicePropValue, params))
                return false;
        }
    }
    return true;
}

PTPLink::Result<std::vector<PTPLink::Event>> PTPLink::events() {
    auto response = send(opGetEvent);
    if (!response)
        return std::unexpected(response.error());
    std::vector<Event> events;
    // A refusal or busy answer gives no events rather than an error, which lets a polling caller
    // simply ask again.
    if (response->code != responseOk)
        return events;
    const QByteArray& data = response->data;
    if (data.size() < 2)
        return events;
    const std::uint16_t count = le16(data, 0);
    // Entries of six bytes (16-bit code, 32-bit parameter) follow the two-byte count. Both limits
    // apply: a count of 3 in 14 bytes gives two events, from offsets 2 and 8.
    for (qsizetype at = 2; events.size() < count && at + 6 <= data.size(); at += 6)
        events.push_back({le16(data, at), le32(data, at + 2)});
    return events;
}

PTPLink::Result<bool> PTPLink::waitReady(double timeout) {
    const double deadline = clock_.now() + timeout;
    while (clock_.now() < deadline) {
        auto response = send(opDeviceReady);
        if (!response)
            return std::unexpected(response.error());
        // The first answer other than busy ends the wait. False therefore means either a refusal
        // or a time-out; transfer failures and cancellation come back as errors.
        if (response->code != responseBusy)
            return response->code == responseOk;
        if (!clock_.pauseUntil(clock_.now() + readyPoll))
            return std::unexpected(error(PTPError::Kind::cancelled));
    }
    return false;
}

PTPLink::Result<std::vector<PTPLink::CapturedFile>> PTPLink::captureToComputer() {
    // Objects already waiting in the camera's memory go first.
    std::vector<std::uint32_t> handles;
    {
        auto before = events();
        if (!before)
            return std::unexpected(before.error());
        for (const Event& event : *before) {
            if (event.code == eventObjectAddedInSdram)
                handles.push_back(event.param);
        }
    }
    // Marks where the new handles begin. Older files are downloaded as well, but only handles
    // beyond this count show that the shot produced something.
    const std::size_t waiting = handles.size();

    auto fired = send(opCaptureInSdram, {0xFFFFFFFF});
    if (!fired)
        return std::unexpected(fired.error());
    // The second command is tried only when the camera refuses the first; a transfer failure has
    // already returned.
    if (!acceptedOrBusy(fired->code)) {
        auto toMedia = send(opCaptureInMedia, {0xFFFFFFFF, 1});
        if (!toMedia)
            return std::unexpected(toMedia.error());
        if (!acceptedOrBusy(toMedia->code))
            return std::unexpected(error(PTPError::Kind::refused, toMedia->code));
    }

    // Poll for the new objects; once one is seen, wait a little for the
    // second file of a RAW + JPEG shot.
    const double deadline = clock_.now() + captureDeadline;
    // Set once, at the first new handle, so later files don't extend the wait: a file seen at 2.0
    // s lets polling end once the clock passes 3.5 s.
    std::optional<double> settle;
    bool complete = false;
    while (clock_.now() < deadline) {
        auto polled = events();
        if (!polled)
            return std::unexpected(polled.error());
        for (const Event& event : *polled) {
            if (event.code == eventObjectAdded || event.code == eventObjectAddedInSdram) {
                // An object may be announced more than once or under both codes; it is kept once,
                // and a handle that was already waiting doesn't count as new.
                if (std::ranges::find(handles, event.param) == handles.end())
                    handles.push_back(event.param);
            } else if (event.code == eventCaptureCompleteInSdram) {
                complete = true;
            }
        }
        if (handles.size() > waiting) {
            if (!settle)
                settle = clock_.now() + captureSettle;
            if (clock_.now() > *settle)
                break;
        }
        if (!clock_.pauseUntil(clock_.now() + capturePoll))
            return std::unexpected(error(PTPError::Kind::cancelled));
        // Completion ends the polling after the pause without waiting out the settle time.
        if (complete)
            break;
    }
    if (handles.size() <= waiting)
        return std::unexpected(error(PTPError::Kind::timedOut));

    std::vector<CapturedFile> files;
    for (const std::uint32_t handle : handles) {
        auto info = send(opGetObjectInfo, {handle});
        if (!info)
            return std::unexpected(info.error());
        // An object whose info is refused is passed over, while a refused or empty download below
        // fails the whole operation, including files already fetched.
        if (info->code != responseOk)
            continue;
        auto object = send(opGetObject, {handle});
        if (!object)
            return std::unexpected(object.error());
        if (object->code != responseOk || object->data.isEmpty())
            return std::unexpected(error(PTPError::Kind::refused, object->code));
        files.push_back({objectName(info->data).value_or(QStringLiteral("capture.NEF")), object->data});
    }
    // Reached when the info of every handle was refused.
    if (files.empty())
        return std::unexpected(error(PTPError::Kind::timedOut));
    return files;
}

PTPLink::Result<bool> PTPLink::startLiveView() {
    auto started = send(opStartLiveView);
    if (!started)
        return std::unexpected(started.error());
    if (!acceptedOrBusy(started->code))
        return false;
    auto ready = waitReady(liveViewReadyLimit);
    if (!ready)
        return std::unexpected(ready.error());
    // The properties are written only once the camera reports ready. False covers both a refusal
    // and a camera still busy at the limit.
    if (!*ready)
        return false;
    // The image size; its answer does not matter.
    (void)send(opSetDevicePropValue, {propLiveViewImageSize}, QByteArray(1, '\x03'));
    (void)setMagnification(0);
    return true;
}

// The width travels as two little-endian bytes, so 640 goes out as 0x80 0x02. A refusal and a
// transfer failure both give false.
bool PTPLink::setMagnification(std::uint16_t shownWidth) {
    QByteArray width;
    put16(width, shownWidth);
    auto response = send(opSetDevicePropValue, {propLiveViewMagnification}, width);
    return response && response->code == responseOk;
}

// Coordinates are cut to whole units and never go below zero: (-3, 10.7) is sent as 0 and 10.
void PTPLink::moveFocusArea(QPointF sensorPoint) {
    (void)send(opChangeAfArea, {sensorCoordinate(sensorPoint.x()), sensorCoordinate(sensorPoint.y())});
}

std::optional<QString> PTPLink::objectName(QByteArrayView info) {
    if (info.size() <= 53)
        return std::nullopt;
    const qsizetype units = byteAt(info, 52);  // with the terminating zero
    // The count byte sits at 52 and the text starts at 53. "A.NEF" has a count of 6 and needs 53 +
    // 12 = 65 bytes; a count of 1 is only the terminator.
    if (units <= 1 || info.size() < 53 + 2 * units)
        return std::nullopt;
    // UTF-16, every unpaired surrogate repaired as U+FFFD.
    QString name;
    name.reserve(units - 1);
    for (qsizetype i = 0; i < units - 1; ++i) {
        const char16_t unit = le16(info, 53 + 2 * i);
        // The bound keeps the pair inside the name, so a high surrogate right before the
        // terminator is replaced instead of being joined with it.
        if (QChar::isHighSurrogate(unit) && i + 1 < units - 1 && QChar::isLowSurrogate(le16(info, 55 + 2 * i))) {
            name.append(QChar(unit));
            name.append(QChar(le16(info, 55 + 2 * i)));
            // Steps over the low half, which was appended with its partner.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            name.append(QChar::ReplacementCharacter);
        } else {
            name.append(QChar(unit));
        }
    }
    return name;
}

QImage PTPLink::jpeg(QByteArrayView data) {
    for (qsizetype at = 0; at + 3 <= data.size(); ++at) {
        // Skips whatever precedes the picture by looking for the JPEG start bytes. Only the first
        // match is decoded; if that fails, the image is null.
        if (byteAt(data, at) == 0xFF && byteAt(data, at + 1) == 0xD8 && byteAt(data, at + 2) == 0xFF) {
            const QByteArrayView rest = data.sliced(at);
            return QImage::fromData(rest, "JPEG");
        }
    }
    return {};
}

PTPLink::LiveFrame PTPLink::frame(const QImage& image, QByteArrayView header) {
    LiveFrame frame{image, {}, {}, {}};
    // `first()` requires a count no larger than the view, hence the minimum.
    const QByteArrayView head = header.first(std::min<qsizetype>(header.size(), 64));
    // The last field read starts at 30 and takes two bytes, so 32 are needed.
    if (head.size() < 32)
        return frame;
    const QSizeF whole(be16(head, 12), be16(head, 14));
    // A zero size or a width that differs from the decoded picture's leaves all geometry absent,
    // so the caller still gets the image.
    if (whole.width() == 0 || whole.height() == 0 || be16(head, 8) != image.width())
        return frame;
    frame.whole = whole;
    // Size comes before centre in the header: 400 x 300 at (1000, 800) gives a left edge of 800
    // and a top edge of 650.
    frame.shown = rect(QSizeF(be16(head, 16), be16(head, 18)), QPointF(be16(head, 20), be16(head, 22)));
    frame.focus = rect(QSizeF(be16(head, 24), be16(head, 26)), QPointF(be16(head, 28), be16(head, 30)));
    return frame;
}

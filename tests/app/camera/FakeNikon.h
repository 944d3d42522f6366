// A Nikon camera behind the PTP transport: it answers the link's command
// blocks from a script (events, busy answers, objects in its memory,
// live-view start) and records every command it was sent.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "app/camera/PtpLink.h"
#include "app/camera/PtpTransport.h"

namespace fake {

// Low byte first, as PTP over USB sends its numbers: 0x2001 becomes 01 20.
inline void put16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

inline void put32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Works down from the highest byte. The cast to an unsigned byte matters where char is signed: a
// byte of 0x80 or more would otherwise extend its sign over the bits already gathered. The caller
// must make sure four bytes exist from `at`.
inline std::uint32_t le32(QByteArrayView bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

inline std::uint16_t le16(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// A PTP-USB container: length, type, code, transaction id, payload.
inline QByteArray container(std::uint16_t type, std::uint16_t code, std::uint32_t transaction,
                            const QByteArray& payload = {}) {
    QByteArray out;
    // The length counts the 12 header bytes as well, so a block with one 4-byte parameter says 16.
    put32(out, static_cast<std::uint32_t>(12 + payload.size()));
    put16(out, type);
    put16(out, code);
    put32(out, transaction);
    return out + payload;
}

// A response is a container of type 3 whose payload is its parameters, four bytes each.
inline QByteArray responseBlock(std::uint16_t code, std::uint32_t transaction,
                                const std::vector<std::uint32_t>& params = {}) {
    QByteArray payload;
    for (const std::uint32_t param : params)
        put32(payload, param);
    return container(3, code, transaction, payload);
}

// An ObjectInfo dataset with the file name at offset 52; `lengthByte`
// overrides the name's length in code units.
inline QByteArray objectInfo(const QString& name, std::optional<int> lengthByte = std::nullopt) {
    QByteArray out(52, '\0');
    // The count includes the closing zero: "DSC_0001.NEF" has 12 characters and gives 13. Passing
    // `lengthByte` changes only this byte, not the text written, so a test can make the two
    // disagree.
    const int units = name.isEmpty() ? 0 : static_cast<int>(name.size()) + 1;
    out.append(static_cast<char>(lengthByte.value_or(units)));
    for (const QChar c : name)
        put16(out, c.unicode());
    put16(out, 0);
    out.append(QByteArray(16, '\0'));  // the dates and keywords that follow
    return out;
}

// Two bytes of count, then six per event, so two events take 14 bytes. A `count` that differs from
// the list imitates a reply that is cut short or carries extra bytes.
inline QByteArray eventData(const std::vector<PTPLink::Event>& events, std::optional<int> count = std::nullopt) {
    QByteArray out;
    put16(out, static_cast<std::uint16_t>(count.value_or(static_cast<int>(events.size()))));
    for (const auto& event : events) {
        put16(out, event.code);
        put32(out, event.param);
    }
    return out;
}

}  // namespace fake

class FakeNikon final : public PtpTransport {
  public:
    struct Command {
        std::uint16_t code = 0;
        std::uint32_t transaction = 0;
        std::vector<std::uint32_t> params;
        // Empty when the command came without a data phase, which is not the same as one with zero
        // bytes of data.
        std::optional<QByteArray> data;
    };
    // Info and data have separate response codes, so a test can let the info through and refuse
    // the picture itself.
    struct Object {
        QByteArray info;
        QByteArray data;
        std::uint16_t infoCode = 0x2001;
        std::uint16_t objectCode = 0x2001;
    };

    // Records the command first, then runs the hook, then answers, so even an unanswered command
    // is in `received`. The block must hold at least the 12-byte header.
    std::expected<PtpExchange, PtpTransferError> transact(QByteArrayView block,
                                                         const std::optional<QByteArray>& dataOut) override {
        std::lock_guard lock(mutex);
        Command command{fake::le16(block, 6), fake::le32(block, 8), {}, dataOut};
        // Parameters are read while four whole bytes remain: a 20-byte block gives two, and a
        // shorter tail is ignored.
        for (qsizetype at = 12; at + 4 <= block.size(); at += 4)
            command.params.push_back(fake::le32(block, at));
        received.push_back(command);
        // The hook can still change the script for this very command. It runs with the mutex held,
        // so it must not lock the mutex or send another command.
        if (onCommand)
            onCommand(command);
        // Returns before answer(), so a silent camera uses up neither an event batch nor a busy
        // answer.
        if (silent)
            return std::unexpected(PtpTransferError{PtpTransferError::Kind::timedOut, {}});
        auto [code, data] = answer(command);
        // The reply repeats the command's transaction id, which ties it to its request.
        return PtpExchange{fake::responseBlock(code, command.transaction), data};
    }

    // The operation codes received, in order.
    std::vector<std::uint16_t> codes() const {
        std::vector<std::uint16_t> out;
        for (const auto& command : received)
            out.push_back(command.code);
        return out;
    }
    // Neither this nor codes() takes the mutex, so both can be called from `onCommand`.
    int count(std::uint16_t code) const {
        return static_cast<int>(std::ranges::count(codes(), code));
    }

    std::vector<Command> received;
    std::deque<std::vector<PTPLink::Event>> eventBatches;  // one batch per GetEvent; none after
    std::optional<QByteArray> rawEventData;                // every GetEvent answers these bytes
    std::uint16_t eventCode = 0x2001;
    int busyReadies = 0;  // DeviceReady answers busy this often first (negative: always)
    std::uint16_t readyCode = 0x2001;
    std::map<std::uint16_t, std::uint16_t> answers;  // response codes of other operations
    std::map<std::uint32_t, Object> objects;
    QByteArray liveViewData;  // the header and the JPEG; busy while empty
    std::function<void(const Command&)> onCommand;
    bool silent = false;
    std::mutex mutex;

  private:
    // Called from transact() with the mutex held, since it uses up event batches and busy answers
    // as it goes.
    std::pair<std::uint16_t, QByteArray> answer(const Command& command) {
        switch (command.code) {
            case 0x90C7: {  // GetEvent
                // Raw bytes take precedence and leave the queued batches untouched.
                if (rawEventData)
                    return {eventCode, *rawEventData};
                std::vector<PTPLink::Event> batch;
                // Once the batches run out, each request gets a well-formed list of zero events.
                if (!eventBatches.empty()) {
                    batch = eventBatches.front();
                    eventBatches.pop_front();
                }
                return {eventCode, fake::eventData(batch)};
            }
            case 0x90C8:  // DeviceReady
                // A value of 2 answers busy twice and then `readyCode`. A negative value isn't
                // counted down, so it stays busy.
                if (busyReadies != 0) {
                    if (busyReadies > 0)
                        --busyReadies;
                    return {0x2019, {}};
                }
                return {readyCode, {}};
            case 0x9203:  // GetLiveViewImage
                return {liveViewData.isEmpty() ? std::uint16_t(0x2019) : std::uint16_t(0x2001), liveViewData};
            case 0x1008:
            case 0x1009: {
                // A command without parameters looks up handle 0, which loadShot-style scripts
                // numbering from 1 don't fill, so it is answered as an invalid handle.
                const auto found = objects.find(command.params.empty() ? 0 : command.params.front());
                if (found == objects.end())
                    return {0x2009, {}};  // invalid object handle
                const Object& object = found->second;
                // Any code other than 0x2001 drops the bytes, so a refused object never comes with
                // its contents.
                if (command.code == 0x1008)
                    return {object.infoCode, object.infoCode == 0x2001 ? object.info : QByteArray()};
                return {object.objectCode, object.objectCode == 0x2001 ? object.data : QByteArray()};
            }
            default:
                break;
        }
        // Reached only by operations not handled above: an entry for 0x90C8, say, has no effect,
        // as `readyCode` decides there. Operations without an entry succeed with no data.
        const auto found = answers.find(command.code);
        return {found == answers.end() ? std::uint16_t(0x2001) : found->second, {}};
    }
};

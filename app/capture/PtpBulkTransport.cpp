/*
 * Runs one PTP transaction over a bulk pipe: transact() writes the command and any outgoing data,
 * then collects the camera's optional data container and its response. The pipe's reads need not
 * line up with containers, so readContainer() cuts the bytes by the length in each header and
 * leaves the surplus in pending_ for its next call. readContainerOf() sits between the two and
 * drops containers of other transactions.
 */
#include "app/capture/PtpBulkTransport.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/capture/PtpBytes.h"

namespace {

using namespace PtpBytes;

constexpr qsizetype headerSize = 12;
// The largest single read; a whole number of packets is asked for each time.
constexpr qsizetype readChunk = 64 * 1024;

PtpTransferError failure(const char* text) {
    return {PtpTransferError::Kind::failed, QString::fromLatin1(text)};
}

// Rounds up to whole packets: with 512-byte packets, 4464 becomes 4608 and 512 stays 512. A packet
// size of 0 would divide by zero, hence the max(1, …) before the calls.
qsizetype roundUp(qsizetype bytes, qsizetype packet) {
    return (bytes + packet - 1) / packet * packet;
}

}  // namespace

PtpBulkTransport::PtpBulkTransport(BulkPipe& pipe) : pipe_(pipe) {}

std::expected<QByteArray, PtpTransferError> PtpBulkTransport::readContainer() {
    const qsizetype packet = std::max(1, pipe_.packetSize());
    const qsizetype chunk = roundUp(readChunk, packet);
    QByteArray container = std::exchange(pending_, {});
    if (container.isEmpty()) {
        auto first = pipe_.read(chunk);
        if (!first)
            return first;
        // The zero-length packet that ended the previous data phase.
        if (first->isEmpty()) {
            first = pipe_.read(chunk);
            if (!first)
                return first;
        }
        container = std::move(*first);
    }
    while (container.size() < headerSize) {
        auto more = pipe_.read(chunk);
        if (!more)
            return more;
        if (more->isEmpty())
            return std::unexpected(failure("the camera sent a short PTP container"));
        container += *more;
    }
    const qsizetype length = le32(container, 0);
    if (length < headerSize)
        return std::unexpected(failure("the camera sent a malformed PTP container"));
    while (container.size() < length) {
        // Asks only for what is still lacking, in whole packets: with 65536 of 70000 bytes read,
        // 4464 remain and 4608 are requested.
        auto more = pipe_.read(std::min(chunk, roundUp(length - container.size(), packet)));
        if (!more)
            return more;
        if (more->isEmpty())
            return std::unexpected(failure("the camera's PTP data ended early"));
        container += *more;
    }
    // Bytes past the length belong to the next container, so they are set aside before truncate()
    // drops them.
    pending_ = container.sliced(length);
    container.truncate(length);
    return container;
}

std::expected<QByteArray, PtpTransferError> PtpBulkTransport::readContainerOf(std::uint32_t transaction) {
    // A few late answers at most can be waiting: one per timed-out command.
    constexpr int staleLimit = 8;
    // Reads at most nine containers: up to eight are dropped, and the ninth is returned whatever
    // its transaction. Offset 8 is readable because readContainer() returns nothing shorter than a
    // header.
    for (int stale = 0;; ++stale) {
        auto container = readContainer();
        if (!container || le32(*container, 8) == transaction || stale == staleLimit)
            return container;
    }
}

std::expected<PtpExchange, PtpTransferError> PtpBulkTransport::transact(QByteArrayView command,
                                                                       const std::optional<QByteArray>& dataOut) {
    // After a failure nothing read so far can be trusted.
    const auto fail = [this](PtpTransferError error) -> std::expected<PtpExchange, PtpTransferError> {
        pending_.clear();
        return std::unexpected(std::move(error));
    };
    if (command.size() < headerSize)
        return std::unexpected(failure("a PTP command block is at least 12 bytes"));
    if (auto written = pipe_.write(command); !written)
        return std::unexpected(written.error());

    if (dataOut) {
        QByteArray container;
        container.reserve(headerSize + dataOut->size());
        put32(container, static_cast<std::uint32_t>(headerSize + dataOut->size()));
        put16(container, dataType);
        container.append(command.sliced(6, 6));  // the command's code and transaction id
        container.append(*dataOut);
        if (auto written = pipe_.write(container); !written)
            return std::unexpected(written.error());
        const qsizetype packet = std::max(1, pipe_.packetSize());
        // A packet that isn't full ends a transfer. 500 data bytes plus the header fill a 512-byte
        // packet exactly, so an empty write has to mark the end.
        if (container.size() % packet == 0) {
            if (auto written = pipe_.write({}); !written)
                return std::unexpected(written.error());
        }
    }

    const std::uint32_t transaction = le32(command, 8);
    PtpExchange exchange;
    auto container = readContainerOf(transaction);
    if (!container)
        return fail(container.error());
    // The data phase is optional: if the response comes first, dataIn stays empty. dataIn is
    // stored without its header, the response with it.
    if (le16(*container, 4) == dataType) {
        exchange.dataIn = container->sliced(headerSize);
        container = readContainerOf(transaction);
        if (!container)
            return fail(container.error());
    }
    if (le16(*container, 4) != responseType)
        return fail(failure("the camera sent no PTP response"));
    exchange.response = std::move(*container);
    return exchange;
}

/*
 * Carries PTP transactions over a bulk pipe: transact() writes the command and any outgoing data,
 * then reads containers until the response. readContainer() cuts the byte stream into containers
 * and keeps surplus bytes in pending_ for the next call. readContainerOf() matches them to the
 * transaction and drops late answers to failed ones listed in unanswered_. Both members carry over
 * between transactions and have no lock, so transactions must run one at a time.
 */
#include "app/camera/PtpBulkTransport.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/camera/PtpBytes.h"

namespace {

using namespace PtpBytes;

// Length (4 bytes), type (2), code (2) and transaction id (4), all little-endian.
constexpr qsizetype headerSize = 12;
// The largest single read; a whole number of packets is asked for each time.
constexpr qsizetype readChunk = 64 * 1024;

PtpTransferError failure(const char* text) {
    return {PtpTransferError::Kind::failed, QString::fromLatin1(text)};
}

PtpTransferError failure(QString text) {
    return {PtpTransferError::Kind::failed, std::move(text)};
}

// The most transactions remembered as waiting for a late answer.
constexpr std::size_t unansweredKept = 8;

QString hex32(std::uint32_t value) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, u'0');
}

qsizetype roundUp(qsizetype bytes, qsizetype packet) {
    // With 512-byte packets, 513 bytes become 1024 and 512 stay 512. The packet size must be at
    // least 1.
    return (bytes + packet - 1) / packet * packet;
}

}  // namespace

QString foreignAnswer(std::uint32_t got, std::uint32_t waiting) {
    return QStringLiteral("the camera's answer belongs to another command (transaction ") + hex32(got) +
           QStringLiteral(", not ") + hex32(waiting) + QStringLiteral(")");
}

PtpBulkTransport::PtpBulkTransport(BulkPipe& pipe) : pipe_(pipe) {}

std::expected<QByteArray, PtpTransferError> PtpBulkTransport::readContainer() {
    const qsizetype packet = std::max(1, pipe_.packetSize());
    const qsizetype chunk = roundUp(readChunk, packet);
    // Bytes read past the end of the last container come first; they won't arrive again.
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
    // A header may arrive in pieces. An empty block here is an error, so empty reads can't keep
    // the loop going.
    while (container.size() < headerSize) {
        auto more = pipe_.read(chunk);
        if (!more)
            return more;
        if (more->isEmpty())
            return std::unexpected(failure("the camera sent a short PTP container"));
        container += *more;
    }
    // The length counts the header too, so 12 is the smallest valid value; the callers read the
    // type and transaction id without checking the size again.
    const qsizetype length = le32(container, 0);
    if (length < headerSize)
        return std::unexpected(failure("the camera sent a malformed PTP container"));
    while (container.size() < length) {
        // Asks for no more than is missing, in whole packets, since a packet larger than the
        // remaining buffer would overflow the transfer. With 34464 bytes missing and 512-byte
        // packets it asks for 34816.
        auto more = pipe_.read(std::min(chunk, roundUp(length - container.size(), packet)));
        if (!more)
            return more;
        if (more->isEmpty())
            return std::unexpected(failure("the camera's PTP data ended early"));
        container += *more;
    }
    // One read may bring a data container together with the response behind it. The rest is saved
    // before the truncation drops it.
    pending_ = container.sliced(length);
    container.truncate(length);
    return container;
}

std::expected<QByteArray, PtpTransferError> PtpBulkTransport::readContainerOf(std::uint32_t transaction) {
    // A late answer is a data container and a response at most.
    for (std::size_t skipped = 0;; ++skipped) {
        auto container = readContainer();
        if (!container)
            return container;
        const std::uint32_t belongs = le32(*container, 8);
        if (belongs == transaction)
            return container;
        const auto late = std::ranges::find(unanswered_, belongs);
        // An answer to an unknown transaction is an error, not something to skip. The limit of 16
        // allows two containers for each of the eight remembered transactions.
        if (late == unanswered_.end() || skipped == 2 * unansweredKept)
            return std::unexpected(failure(foreignAnswer(belongs, transaction)));
        // A late answer: its response is the last of it.
        if (le16(*container, 4) == responseType)
            unanswered_.erase(late);
    }
}

std::expected<PtpExchange, PtpTransferError> PtpBulkTransport::transact(QByteArrayView command,
                                                                       const std::optional<QByteArray>& dataOut) {
    // Checked before any byte is read or sent: the transaction id is at offset 8, and a block
    // refused here isn't remembered as unanswered.
    if (command.size() < headerSize)
        return std::unexpected(failure("a PTP command block is at least 12 bytes"));
    const std::uint32_t transaction = le32(command, 8);
    // After a failure nothing read so far can be trusted, and the camera may
    // still answer this transaction later.
    const auto fail = [this, transaction](PtpTransferError error) -> std::expected<PtpExchange, PtpTransferError> {
        pending_.clear();
        if (std::ranges::find(unanswered_, transaction) == unanswered_.end())
            unanswered_.push_back(transaction);
        // The oldest go first; an answer to a forgotten transaction is then reported as foreign.
        while (unanswered_.size() > unansweredKept)
            unanswered_.pop_front();
        return std::unexpected(std::move(error));
    };
    if (auto written = pipe_.write(command); !written)
        return fail(written.error());

    if (dataOut) {
        QByteArray container;
        container.reserve(headerSize + dataOut->size());
        // The length includes the header: 100 bytes of data give 112.
        put32(container, static_cast<std::uint32_t>(headerSize + dataOut->size()));
        put16(container, dataType);
        container.append(command.sliced(6, 6));  // the command's code and transaction id
        container.append(*dataOut);
        if (auto written = pipe_.write(container); !written)
            return fail(written.error());
        const qsizetype packet = std::max(1, pipe_.packetSize());
        // A transfer ends with a short packet. 500 data bytes plus the header fill a 512-byte
        // packet exactly, so an empty one must follow or the camera would keep waiting for more.
        if (container.size() % packet == 0) {
            if (auto written = pipe_.write({}); !written)
                return fail(written.error());
        }
    }

    PtpExchange exchange;
    auto container = readContainerOf(transaction);
    if (!container)
        return fail(container.error());
    // The data phase is optional: a command without one is answered by the response straight away.
    if (le16(*container, 4) == dataType) {
        exchange.dataIn = container->sliced(headerSize);
        container = readContainerOf(transaction);
        if (!container)
            return fail(container.error());
    }
    if (le16(*container, 4) != responseType)
        return fail(failure("the camera sent no PTP response"));
    // The response keeps its header, unlike dataIn, which holds the payload alone.
    exchange.response = std::move(*container);
    return exchange;
}

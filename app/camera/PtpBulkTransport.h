// PTP over USB bulk endpoints: the framing of one transaction as PTP-USB
// containers (a 12-byte header of length, type, code and transaction id, then
// the payload) on a pipe that moves raw transfers.
//
// The command block goes out in one write; outgoing data as a data container,
// followed by a zero-length packet when its length is a whole number of
// packets; incoming data is read to its container's length; then the
// response container, returned unchanged. Bytes read past a container's end
// (a device that leaves out the zero-length packet) start the next one.
// A container is only ever taken as the answer of its own transaction:
// containers of an earlier transaction of this transport that ended without
// its answer (a late answer to a command that timed out) are skipped, and
// any other transaction's container ends the transaction with an error of
// its own. Every transfer has its own time
// limit (the pipe's), so a camera that never answers ends the transaction
// with `timedOut` instead of holding the worker for good.
#pragma once

#include <cstdint>
#include <deque>

#include "app/camera/PtpTransport.h"

// The raw bulk endpoints of one USB device.
class BulkPipe {
  public:
    virtual ~BulkPipe() = default;
    // The endpoints' maximum packet size, in bytes.
    virtual int packetSize() = 0;
    // Writes the bytes as one transfer; zero bytes send a zero-length packet.
    virtual std::expected<void, PtpTransferError> write(QByteArrayView bytes) = 0;
    // Reads one transfer of at most `maxBytes` (a whole number of packets);
    // an empty result is a zero-length packet.
    virtual std::expected<QByteArray, PtpTransferError> read(qsizetype maxBytes) = 0;
};

class PtpBulkTransport final : public PtpTransport {
  public:
    explicit PtpBulkTransport(BulkPipe& pipe);

    std::expected<PtpExchange, PtpTransferError> transact(QByteArrayView command,
                                                         const std::optional<QByteArray>& dataOut) override;

    // Container types.
    static constexpr std::uint16_t commandType = 1;
    static constexpr std::uint16_t dataType = 2;
    static constexpr std::uint16_t responseType = 3;

  private:
    // One whole container: its length read from the header, the rest read on.
    std::expected<QByteArray, PtpTransferError> readContainer();
    // The next container of the given transaction.
    std::expected<QByteArray, PtpTransferError> readContainerOf(std::uint32_t transaction);

    BulkPipe& pipe_;
    QByteArray pending_;  // bytes read beyond the last container
    // Transactions that ended without their response, newest last: their
    // late containers may still come and are passed over.
    std::deque<std::uint32_t> unanswered_;
};

// The sentence for a container of transaction `got` that came while
// transaction `waiting` waited for its answer.
QString foreignAnswer(std::uint32_t got, std::uint32_t waiting);

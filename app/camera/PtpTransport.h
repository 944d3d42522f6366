// One raw PTP transaction with a camera: the command block goes out, then the
// optional outgoing data; the data the camera sends back and its response
// block come in. The PTP link numbers and checks the commands; a transport
// only carries them.
#pragma once

#include <expected>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Why a transfer failed: no answer within the per-transfer time limit, the
// worker was cancelled, or the connection failed (with the port's own text).
struct PtpTransferError {
    enum class Kind { timedOut, cancelled, failed };
    Kind kind = Kind::failed;
    QString message;
    friend bool operator==(const PtpTransferError&, const PtpTransferError&) = default;
};

// What came back: the response block unchanged (header included) and the
// payload of the data phase (empty when there was none).
struct PtpExchange {
    QByteArray response;
    QByteArray dataIn;
};

class PtpTransport {
  public:
    virtual ~PtpTransport() = default;
    // `command` is a whole command block as the link builds it.
    virtual std::expected<PtpExchange, PtpTransferError> transact(QByteArrayView command,
                                                                 const std::optional<QByteArray>& dataOut) = 0;
};

#include "app/camera/GphotoPtpTransport.h"

#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-port.h>

namespace {

PtpTransferError transferError(int result) {
    if (result == GP_ERROR_TIMEOUT)
        return {PtpTransferError::Kind::timedOut, QString::fromUtf8(gp_port_result_as_string(result))};
    return {PtpTransferError::Kind::failed, QString::fromUtf8(gp_port_result_as_string(result))};
}

}  // namespace

// The bulk endpoints of the session's port.
//
// The port belongs to the camera driver (the camera's `port` member is the
// drivers' own); it is borrowed here only between the driver's calls, on the
// same thread, and left as it was found: open, claimed, with its own time-out.
class GphotoPtpTransport::PortPipe final : public BulkPipe {
  public:
    PortPipe(Camera* camera, std::function<bool()> cancelled)
        : port_(camera->port), cancelled_(std::move(cancelled)) {}

    int packetSize() override {
        GPPortSettings settings{};
        if (gp_port_get_settings(port_, &settings) >= GP_OK && settings.usb.maxpacketsize > 0)
            return settings.usb.maxpacketsize;
        return 512;  // high-speed bulk
    }

    std::expected<void, PtpTransferError> write(QByteArrayView bytes) override {
        if (cancelled_ && cancelled_())
            return std::unexpected(PtpTransferError{PtpTransferError::Kind::cancelled, {}});
        // A zero-length packet still needs a buffer to point at.
        static const char none = 0;
        const char* data = bytes.isEmpty() ? &none : bytes.data();
        const int result = gp_port_write(port_, data, static_cast<int>(bytes.size()));
        if (result < GP_OK)
            return std::unexpected(transferError(result));
        if (result != bytes.size())
            return std::unexpected(PtpTransferError{PtpTransferError::Kind::failed,
                                                    QStringLiteral("the camera took only part of a PTP block")});
        return {};
    }

    std::expected<QByteArray, PtpTransferError> read(qsizetype maxBytes) override {
        if (cancelled_ && cancelled_())
            return std::unexpected(PtpTransferError{PtpTransferError::Kind::cancelled, {}});
        QByteArray bytes(maxBytes, Qt::Uninitialized);
        const int result = gp_port_read(port_, bytes.data(), static_cast<int>(maxBytes));
        if (result < GP_OK)
            return std::unexpected(transferError(result));
        bytes.truncate(result);
        return bytes;
    }

    GPPort* port() const { return port_; }

  private:
    GPPort* port_;
    std::function<bool()> cancelled_;
};

GphotoPtpTransport::GphotoPtpTransport(_Camera* camera, std::function<bool()> cancelled)
    : pipe_(std::make_unique<PortPipe>(camera, std::move(cancelled))), bulk_(*pipe_) {}

GphotoPtpTransport::~GphotoPtpTransport() = default;

std::expected<PtpExchange, PtpTransferError> GphotoPtpTransport::transact(QByteArrayView command,
                                                                         const std::optional<QByteArray>& dataOut) {
    // Every transfer of this transaction gets the link's own time limit;
    // the driver's limit is put back afterwards.
    int driverTimeout = 0;
    const bool restore = gp_port_get_timeout(pipe_->port(), &driverTimeout) >= GP_OK;
    gp_port_set_timeout(pipe_->port(), transferTimeout);
    auto exchange = bulk_.transact(command, dataOut);
    if (restore)
        gp_port_set_timeout(pipe_->port(), driverTimeout);
    return exchange;
}

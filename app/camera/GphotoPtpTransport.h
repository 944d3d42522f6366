// Raw PTP transactions on an open libgphoto2 session.
//
// libgphoto2 has no public call that carries one PTP transaction with a data
// phase and hands back the response parameters, so the link's blocks are
// framed as PTP-USB bulk containers and moved with the public port calls on
// the session's own port, after the session has opened it. The transactions
// run on the camera worker, between the library's own calls, never during
// one. Each transfer is limited to 5 s.
#pragma once

#include <functional>
#include <memory>

#include "app/camera/PtpBulkTransport.h"

struct _Camera;

class GphotoPtpTransport final : public PtpTransport {
  public:
    // `camera` is an initialised session on a USB port; it must outlive the
    // transport. `cancelled` is asked before every transfer.
    GphotoPtpTransport(_Camera* camera, std::function<bool()> cancelled);
    ~GphotoPtpTransport() override;

    std::expected<PtpExchange, PtpTransferError> transact(QByteArrayView command,
                                                         const std::optional<QByteArray>& dataOut) override;

    // The time limit of one transfer, in milliseconds.
    static constexpr int transferTimeout = 5000;

  private:
    class PortPipe;
    std::unique_ptr<PortPipe> pipe_;
    PtpBulkTransport bulk_;
};

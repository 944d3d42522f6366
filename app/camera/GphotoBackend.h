// The camera layer over libgphoto2.
//
// Browsing loads the port list and asks libgphoto2 to detect cameras on it,
// keeping USB devices only: the disk port would turn any mounted card into a
// "camera". The vendor id comes from the camera's abilities, or else from the
// device's sysfs entry. Before a USB device is opened its device node is
// tested for read and write access: libgphoto2 reports a refused open only as
// a general I/O error.
//
// This layer only reads from the camera: it never deletes, uploads or
// captures through the library's own capture calls (which may write to the
// card); the shutter is the trigger call.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "app/camera/CameraBackend.h"

class GphotoBackend final : public CameraBackend {
  public:
    // `usbNodes` is the folder of USB device nodes, `usbDevices` the sysfs
    // folder of USB devices (tests point them elsewhere).
    explicit GphotoBackend(QString usbNodes = QStringLiteral("/dev/bus/usb"),
                           QString usbDevices = QStringLiteral("/sys/bus/usb/devices"));
    ~GphotoBackend() override;

    CameraResult<std::vector<CameraDevice>> devices() override;
    CameraResult<SessionAbilities> open(const CameraDevice& device) override;
    void close() override;
    CameraResult<std::vector<CardFile>> listCard(const std::function<void(int percent)>& progress = {}) override;
    CameraResult<void> download(const CardFile& file, const QString& path) override;
    CameraResult<void> trigger() override;
    CameraResult<std::vector<CardFile>> addedFiles(int milliseconds) override;
    PtpTransport* ptpTransport() override;
    void setCancelCheck(std::function<bool()> cancelled) override;

    // The bus and device numbers of a "usb:BBB,DDD" port path.
    struct UsbAddress {
        int bus = 0;
        int device = 0;
    };
    static std::optional<UsbAddress> usbAddress(const QString& port);
    // The device node of a USB port path under `usbNodes` ("…/BBB/DDD").
    static std::optional<QString> usbNode(const QString& port, const QString& usbNodes);
    // The vendor id of the USB device at that address, read from sysfs; 0
    // when no device there says.
    static std::uint16_t sysfsVendorId(UsbAddress address, const QString& usbDevices);
    // A camera libgphoto2 detected: its model, its port path, whether that
    // port is a USB port, and the vendor id its abilities give (0 for none).
    struct Detected {
        QString model;
        QString port;
        bool usbPort = false;
        std::uint16_t vendorId = 0;
    };
    // The cameras browsing offers of those detected: USB ports with a bus
    // and device address only, the vendor id read from sysfs under
    // `usbDevices` where the abilities give none.
    static std::vector<CameraDevice> browsed(const std::vector<Detected>& detected, const QString& usbDevices);
    // A libgphoto2 result as a failure.
    static CameraFailure failure(int result);

  private:
    struct Library;
    struct Session;

    Library& library();
    bool cancelled() const;

    QString usbNodes_;
    QString usbDevices_;
    mutable std::mutex cancelMutex_;
    std::function<bool()> cancelled_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<Session> session_;
};

#include <grp.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-port.h>

#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/GphotoBackend.h"
#include "app/camera/GphotoPtpTransport.h"
#include "app/camera/PtpLink.h"
#include "app/camera/PtpTransport.h"
#include "support/TestFiles.h"

using namespace Qt::StringLiterals;
using test_support::readFile;

namespace {

constexpr uid_t nobody = 65534;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class GphotoBackendTest : public QObject {
    Q_OBJECT

  private slots:
    // The packaged "Directory Browse" driver on a disk port stands in for a
    // camera: its card is a folder.
    void listsAndDownloadsFromACard() {
        QTemporaryDir card;
        QTemporaryDir out;
        QVERIFY(card.isValid() && out.isValid());
        const QByteArray raw = QByteArray("raw frame ") + QByteArray(5000, 'r');
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF jpeg ") + QByteArray(3000, 'j');
        QVERIFY(writeFile(card.filePath(u"DCIM/100TEST/DSC_0001.NEF"_s), raw));
        QVERIFY(writeFile(card.filePath(u"DCIM/100TEST/DSC_0002.JPG"_s), jpeg));

        GphotoBackend backend;
        const auto opened = backend.open({u"disk:"_s + card.path(), u"Directory Browse"_s, 0});
        QVERIFY2(opened.has_value(), qPrintable(opened ? QString() : opened.error().message));
        QVERIFY(!opened->acceptsPtpCommands);
        QVERIFY(!backend.ptpTransport());

        std::vector<int> progress;
        const auto files = backend.listCard([&](int percent) { progress.push_back(percent); });
        QVERIFY(!progress.empty());
        QCOMPARE(progress.front(), 0);
        QCOMPARE(progress.back(), 100);
        QVERIFY(std::ranges::is_sorted(progress));
        QVERIFY2(files.has_value(), qPrintable(files ? QString() : files.error().message));
        QCOMPARE(files->size(), std::size_t(2));
        std::vector<CardFile> sorted = *files;
        std::ranges::sort(sorted, {}, &CardFile::name);
        QCOMPARE(sorted.at(0).folder, u"/DCIM/100TEST"_s);
        QCOMPARE(sorted.at(0).name, u"DSC_0001.NEF"_s);
        QCOMPARE(sorted.at(1).folder, u"/DCIM/100TEST"_s);
        QCOMPARE(sorted.at(1).name, u"DSC_0002.JPG"_s);
        // The card's dates are the files' modification times.
        for (const CardFile& file : sorted) {
            QVERIFY(file.created);
            QVERIFY(qAbs(file.created->secsTo(QDateTime::currentDateTimeUtc())) < 3600);
        }

        for (const CardFile& file : sorted)
            QVERIFY(backend.download(file, out.filePath(file.name)).has_value());
        QCOMPARE(readFile(out.filePath(u"DSC_0001.NEF"_s)), raw);
        QCOMPARE(readFile(out.filePath(u"DSC_0002.JPG"_s)), jpeg);

        // A download never overwrites a file.
        QVERIFY(writeFile(out.filePath(u"taken"_s), "mine"_ba));
        const auto refused = backend.download(sorted.at(0), out.filePath(u"taken"_s));
        QVERIFY(!refused);
        QCOMPARE(readFile(out.filePath(u"taken"_s)), "mine"_ba);
        // Nothing half-written is left behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"DSC_0001.NEF"_s, u"DSC_0002.JPG"_s, u"taken"_s}));

        backend.close();
        QCOMPARE(backend.listCard().error().kind, CameraFailure::Kind::gone);
    }

    // The USB transport on a session's port: a port that carries nothing
    // fails the transaction with the port's own words, a cancelled worker
    // sends nothing, and the driver's time limit is put back either way.
    void usbTransportOnAPortThatCarriesNothing() {
        Camera* raw = nullptr;
        QCOMPARE(gp_camera_new(&raw), GP_OK);
        const std::unique_ptr<Camera, decltype(&gp_camera_unref)> camera(raw, &gp_camera_unref);
        QCOMPARE(gp_port_set_timeout(camera->port, 1234), GP_OK);
        const QByteArray command = PTPLink::commandBlock(0x1001, 0x4001, {});
        bool cancel = false;
        GphotoPtpTransport transport(camera.get(), [&cancel] { return cancel; });
        const auto failed = transport.transact(command, std::nullopt);
        QVERIFY(!failed);
        QCOMPARE(failed.error().kind, PtpTransferError::Kind::failed);
        QVERIFY(!failed.error().message.isEmpty());
        int timeout = 0;
        QCOMPARE(gp_port_get_timeout(camera->port, &timeout), GP_OK);
        QCOMPARE(timeout, 1234);
        cancel = true;
        const auto cancelled = transport.transact(command, std::nullopt);
        QVERIFY(!cancelled);
        QCOMPARE(cancelled.error().kind, PtpTransferError::Kind::cancelled);
    }

    // Of what libgphoto2 detects, browsing keeps USB devices with a bus and
    // device address only: a mounted card on the disk port, a network port,
    // the generic "usb:" entry and a path on another kind of port are no
    // cameras. The vendor id comes from the abilities, or else from sysfs.
    void browsingKeepsUsbOnly() {
        QTemporaryDir sysfs;
        QVERIFY(writeFile(sysfs.filePath(u"1-3/busnum"_s), "1\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-3/devnum"_s), "7\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-3/idVendor"_s), "04a9\n"));
        const std::vector<GphotoBackend::Detected> detected{
            {u"Nikon DSC Z 9"_s, u"usb:001,005"_s, true, 0x04B0},
            {u"Mass Storage Camera"_s, u"disk:/media/card"_s, false, 0},
            {u"USB PTP Class Camera"_s, u"usb:"_s, true, 0},
            {u"PTP/IP Camera"_s, u"ptpip:192.168.1.20"_s, false, 0},
            {u"Serial Camera"_s, u"usb:002,003"_s, false, 0},
            {u"Canon EOS R5"_s, u"usb:001,007"_s, true, 0},
        };
        const std::vector<CameraDevice> kept = GphotoBackend::browsed(detected, sysfs.path());
        QCOMPARE(kept, (std::vector<CameraDevice>{{u"usb:001,005"_s, u"Nikon DSC Z 9"_s, 0x04B0},
                                                  {u"usb:001,007"_s, u"Canon EOS R5"_s, 0x04A9}}));

        // The machine's own detection gives USB devices only too (none on a
        // machine without cameras).
        GphotoBackend backend;
        const auto devices = backend.devices();
        QVERIFY(devices.has_value());
        for (const CameraDevice& device : *devices)
            QVERIFY2(device.port.startsWith(u"usb:"), qPrintable(device.port));
    }

    // Looking for cameras again and again, as the capture manager does
    // every few seconds, keeps no memory: the port drivers stay loaded and
    // the port list is read again only when the USB devices change.
    void pollingKeepsNoMemory() {
        GphotoBackend backend;
        QVERIFY(backend.devices().has_value());
        const std::size_t before = ::mallinfo2().uordblks;
        constexpr int polls = 100;
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < polls; ++i)
            QVERIFY(backend.devices().has_value());
        const qint64 ms = took.elapsed();
        const std::size_t after = ::mallinfo2().uordblks;
        const qint64 grown = qint64(after) - qint64(before);
        // For the record only: what a poll costs.
        qInfo("heap grew by %lld bytes over %d polls, %lld ms", grown, polls, ms);
        QVERIFY2(grown < 256, qPrintable(u"grew by %1 bytes"_s.arg(grown)));
    }

    void usbPaths_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("node");
        QTest::newRow("camera") << u"usb:001,005"_s << u"/dev/bus/usb/001/005"_s;
        QTest::newRow("short numbers") << u"usb:3,12"_s << u"/dev/bus/usb/003/012"_s;
        QTest::newRow("generic usb") << u"usb:"_s << QString();
        QTest::newRow("disk") << u"disk:/media/card"_s << QString();
        QTest::newRow("trailing text") << u"usb:001,005x"_s << QString();
    }

    void usbPaths() {
        QFETCH(QString, port);
        QFETCH(QString, node);
        QCOMPARE(GphotoBackend::usbNode(port, u"/dev/bus/usb"_s).value_or(QString()), node);
    }

    void vendorFromSysfs() {
        QTemporaryDir sysfs;
        QVERIFY(writeFile(sysfs.filePath(u"1-1/busnum"_s), "1\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-1/devnum"_s), "4\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-1/idVendor"_s), "05ac\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-2/busnum"_s), "1\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-2/devnum"_s), "5\n"));
        QVERIFY(writeFile(sysfs.filePath(u"1-2/idVendor"_s), "04b0\n"));
        QVERIFY(writeFile(sysfs.filePath(u"usb1/busnum"_s), "1\n"));
        QVERIFY(writeFile(sysfs.filePath(u"usb1/devnum"_s), "1\n"));
        QCOMPARE(GphotoBackend::sysfsVendorId({1, 5}, sysfs.path()), std::uint16_t(0x04B0));
        QCOMPARE(GphotoBackend::sysfsVendorId({1, 4}, sysfs.path()), std::uint16_t(0x05AC));
        QCOMPARE(GphotoBackend::sysfsVendorId({1, 1}, sysfs.path()), std::uint16_t(0));
        QCOMPARE(GphotoBackend::sysfsVendorId({2, 5}, sysfs.path()), std::uint16_t(0));
    }

    void libraryResults_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<CameraFailure::Kind>("kind");
        QTest::newRow("claimed") << GP_ERROR_IO_USB_CLAIM << CameraFailure::Kind::claimed;
        QTest::newRow("not found") << GP_ERROR_IO_USB_FIND << CameraFailure::Kind::gone;
        QTest::newRow("cancelled") << -112 << CameraFailure::Kind::cancelled;
        QTest::newRow("plain I/O") << GP_ERROR_IO << CameraFailure::Kind::other;
    }

    void libraryResults() {
        QFETCH(int, result);
        QFETCH(CameraFailure::Kind, kind);
        const CameraFailure failure = GphotoBackend::failure(result);
        QCOMPARE(failure.kind, kind);
        QVERIFY(!failure.message.isEmpty());
    }

    // libgphoto2 reports a refused open only as an I/O error: the device
    // node is tested first. Runs as an ordinary user in a child process.
    void refusedDeviceNode() {
        QTemporaryDir nodes;
        QVERIFY(writeFile(nodes.filePath(u"001/005"_s), {}));
        QCOMPARE(::chmod(QFile::encodeName(nodes.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(nodes.filePath(u"001"_s)).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(nodes.filePath(u"001/005"_s)).constData(), 0600), 0);
        const bool root = ::geteuid() == 0;
        if (!root) {
            // The node belongs to this user: make it unreadable instead.
            QCOMPARE(::chmod(QFile::encodeName(nodes.filePath(u"001/005"_s)).constData(), 0), 0);
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(2);
            GphotoBackend backend(nodes.path());
            const auto opened = backend.open({u"usb:001,005"_s, u"Nikon Z 9"_s, 0x04B0});
            ::_exit(!opened && opened.error().kind == CameraFailure::Kind::accessDenied ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(GphotoBackendTest)
#include "GphotoBackendTest.moc"

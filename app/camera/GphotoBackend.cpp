/*
 * Finds USB cameras through libgphoto2 and keeps at most one session open, through which it lists
 * the card, copies files off, triggers the shutter and picks up new files. devices() yields a port
 * and a model name, and open() looks both up again before it connects. The card and capture calls
 * answer `gone` while no session is open. The library's context is made on first need and passed
 * to the camera calls, which ask the cancel check through it. Only that check is guarded by a
 * lock; session and library state are not, so the other calls must not overlap.
 */
#include "app/camera/GphotoBackend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <gphoto2/gphoto2.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include "app/camera/FileCopy.h"
#include "app/camera/GphotoPtpTransport.h"

namespace {

// The library allocates these objects itself, so each pointer type below has to release through
// the matching library call; a plain delete would be wrong for them.
struct ContextUnref {
    void operator()(GPContext* context) const { gp_context_unref(context); }
};
struct AbilitiesFree {
    void operator()(CameraAbilitiesList* list) const { gp_abilities_list_free(list); }
};
struct PortInfoFree {
    void operator()(GPPortInfoList* list) const { gp_port_info_list_free(list); }
};
struct CameraUnref {
    void operator()(Camera* camera) const { gp_camera_unref(camera); }
};
struct ListUnref {
    void operator()(CameraList* list) const { gp_list_unref(list); }
};
struct FileUnref {
    void operator()(CameraFile* file) const { gp_file_unref(file); }
};

using ContextPtr = std::unique_ptr<GPContext, ContextUnref>;
using AbilitiesPtr = std::unique_ptr<CameraAbilitiesList, AbilitiesFree>;
using PortInfoPtr = std::unique_ptr<GPPortInfoList, PortInfoFree>;
using CameraPtr = std::unique_ptr<Camera, CameraUnref>;
using ListPtr = std::unique_ptr<CameraList, ListUnref>;
using FilePtr = std::unique_ptr<CameraFile, FileUnref>;

// An empty pointer means failure. The list is owned before it is loaded, so a failed load still
// frees it.
PortInfoPtr loadPorts() {
    GPPortInfoList* ports = nullptr;
    if (gp_port_info_list_new(&ports) < GP_OK)
        return {};
    PortInfoPtr owned(ports);
    if (gp_port_info_list_load(ports) < GP_OK)
        return {};
    return owned;
}

ListPtr newList() {
    CameraList* list = nullptr;
    if (gp_list_new(&list) < GP_OK)
        return {};
    return ListPtr(list);
}

// The entries of a list: (name, value) pairs.
std::vector<std::pair<QString, QString>> entries(CameraList* list) {
    // The strings are copied, so the result may outlive the list. A negative count, which is how
    // the library reports an error, skips the loop and gives an empty result; a missing name or
    // value becomes an empty string.
    std::vector<std::pair<QString, QString>> out;
    const int count = gp_list_count(list);
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        gp_list_get_name(list, i, &name);
        gp_list_get_value(list, i, &value);
        out.emplace_back(QString::fromUtf8(name ? name : ""), QString::fromUtf8(value ? value : ""));
    }
    return out;
}

// The root already ends in a slash: "/" and "DCIM" give "/DCIM", while "/DCIM" and "100" give
// "/DCIM/100".
QString childFolder(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// When a card file was made: its modification time on the card, if the
// camera gives one.
std::optional<QDateTime> made(Camera* camera, const QString& folder, const QString& name, GPContext* context) {
    // The time counts only if the camera set its flag in `fields`; a zero or negative value is
    // taken as not given. A failed query also gives no time rather than an error, so the file is
    // still listed.
    CameraFileInfo info{};
    if (gp_camera_file_get_info(camera, folder.toUtf8().constData(), name.toUtf8().constData(), &info, context) <
            GP_OK ||
        !(info.file.fields & GP_FILE_INFO_MTIME) || info.file.mtime <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(info.file.mtime), QTimeZone::utc());
}

}  // namespace

struct PortFree {
    void operator()(GPPort* port) const { gp_port_free(port); }
};
using PortPtr = std::unique_ptr<GPPort, PortFree>;

// The library's context and its list of camera drivers, loaded once; the
// port list, read again only when the USB devices change; and one USB port
// that keeps its driver loaded between polls (loading it afresh at every
// poll costs memory that the driver never gives back).
struct GphotoBackend::Library {
    ContextPtr context;
    AbilitiesPtr abilities;
    PortInfoPtr ports;
    QStringList usbSeen;
    PortPtr keptDriver;
};

namespace {

// The USB devices as the system lists them: a port list read when they were
// the same still holds.
QStringList usbDeviceNames(const QString& usbDevices) {
    // Sorted by name, so that two readings of the same devices compare equal. A folder that
    // doesn't exist reads as empty, which devices() takes as no USB device at all.
    return QDir(usbDevices).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A port on the generic USB entry of the list, which loads the USB driver
// without opening any device.
PortPtr usbDriverHolder(GPPortInfoList* ports) {
    // Setting the port's info is the step that loads the driver; the port is never opened here.
    // Any failure gives an empty pointer, and devices() then tries again the next time it reads
    // the port list.
    const int index = gp_port_info_list_lookup_path(ports, "usb:");
    GPPortInfo info;
    if (index < GP_OK || gp_port_info_list_get_info(ports, index, &info) < GP_OK)
        return {};
    GPPort* port = nullptr;
    if (gp_port_new(&port) < GP_OK)
        return {};
    PortPtr owned(port);
    if (gp_port_set_info(port, info) < GP_OK)
        return {};
    return owned;
}

}  // namespace

// The open session.
struct GphotoBackend::Session {
    CameraPtr camera;
    std::unique_ptr<GphotoPtpTransport> ptp;  // declared last: ends before the camera
    ~Session() {
        ptp.reset();
        camera.reset();
    }
};

// `usbNodes` is the folder of device nodes, laid out as bus/device, which open() checks for
// access. `usbDevices` holds one subfolder per device with its busnum, devnum and idVendor files.
GphotoBackend::GphotoBackend(QString usbNodes, QString usbDevices)
    : usbNodes_(std::move(usbNodes)), usbDevices_(std::move(usbDevices)) {}

// The session goes first, because its camera was opened with the context that the library state
// owns.
GphotoBackend::~GphotoBackend() {
    session_.reset();
    library_.reset();
}

// The lock lets the check be replaced while a camera call is asking it.
void GphotoBackend::setCancelCheck(std::function<bool()> cancelled) {
    std::lock_guard lock(cancelMutex_);
    cancelled_ = std::move(cancelled);
}

// The check runs with the lock held, so once setCancelCheck() returns, the former check is no
// longer running. The check itself must therefore not call back into setCancelCheck(). Without a
// check, nothing is cancelled.
bool GphotoBackend::cancelled() const {
    std::lock_guard lock(cancelMutex_);
    return cancelled_ && cancelled_();
}

// Built on the first call and kept until the backend ends. If the driver list can't be made,
// `abilities` stays empty and is not tried again, and devices() and open() both test for that.
GphotoBackend::Library& GphotoBackend::library() {
    if (!library_) {
        library_ = std::make_unique<Library>();
        library_->context.reset(gp_context_new());
        // The context keeps a bare pointer to this backend, so the backend must stay at its
        // address for as long as the context lives.
        gp_context_set_cancel_func(
            library_->context.get(),
            [](GPContext*, void* self) {
                return static_cast<GphotoBackend*>(self)->cancelled() ? GP_CONTEXT_FEEDBACK_CANCEL
                                                                      : GP_CONTEXT_FEEDBACK_OK;
            },
            this);
        CameraAbilitiesList* abilities = nullptr;
        if (gp_abilities_list_new(&abilities) >= GP_OK) {
            library_->abilities.reset(abilities);
            gp_abilities_list_load(abilities, library_->context.get());
        }
    }
    return *library_;
}

// Callers decide by the kind; the text is the library's own wording. `claimed` means the USB
// interface could not be taken, typically because another program holds it. A code without a case
// of its own becomes `other`.
CameraFailure GphotoBackend::failure(int result) {
    const QString text = QString::fromUtf8(gp_result_as_string(result));
    switch (result) {
        case GP_ERROR_IO_USB_CLAIM:
            return {CameraFailure::Kind::claimed, text};
        case GP_ERROR_IO_USB_FIND:
            return {CameraFailure::Kind::gone, text};
        case GP_ERROR_CANCEL:
            return {CameraFailure::Kind::cancelled, text};
        default:
            return {CameraFailure::Kind::other, text};
    }
}

// "usb:001,005" gives bus 1 and device 5. The generic entry "usb:" and ports that aren't USB don't
// match and give nothing.
std::optional<GphotoBackend::UsbAddress> GphotoBackend::usbAddress(const QString& port) {
    static const QRegularExpression pattern(QStringLiteral("^usb:(\\d{1,3}),(\\d{1,3})$"));
    const auto match = pattern.match(port);
    if (!match.hasMatch())
        return std::nullopt;
    return UsbAddress{match.captured(1).toInt(), match.captured(2).toInt()};
}

// Both numbers are padded to three digits, as the node folders are named: "usb:1,5" with
// "/dev/bus/usb" gives "/dev/bus/usb/001/005".
std::optional<QString> GphotoBackend::usbNode(const QString& port, const QString& usbNodes) {
    const auto address = usbAddress(port);
    if (!address)
        return std::nullopt;
    return QStringLiteral("%1/%2/%3")
        .arg(usbNodes)
        .arg(address->bus, 3, 10, QChar(u'0'))
        .arg(address->device, 3, 10, QChar(u'0'));
}

// Zero stands for not found or not readable.
std::uint16_t GphotoBackend::sysfsVendorId(UsbAddress address, const QString& usbDevices) {
    const auto readNumber = [](const QString& path, int base) -> std::optional<unsigned> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bool ok = false;
        const unsigned value = QString::fromLatin1(file.readAll()).trimmed().toUInt(&ok, base);
        return ok ? std::optional(value) : std::nullopt;
    };
    const QDir folder(usbDevices);
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString device = folder.filePath(entry);
        // A file that is missing or isn't a number reads as no value, which is unequal to any
        // number, so entries without these files, such as a device's interfaces, are passed over.
        if (readNumber(device + QStringLiteral("/busnum"), 10) != unsigned(address.bus) ||
            readNumber(device + QStringLiteral("/devnum"), 10) != unsigned(address.device))
            continue;
        // Unlike the bus and device numbers, the vendor is written in hexadecimal: "04a9" reads as
        // 1193. The search ends at the matching device even if its vendor can't be read.
        const auto vendor = readNumber(device + QStringLiteral("/idVendor"), 16);
        return vendor && *vendor <= 0xFFFF ? static_cast<std::uint16_t>(*vendor) : 0;
    }
    return 0;
}

CameraResult<std::vector<CameraDevice>> GphotoBackend::devices() {
    const QStringList usbSeen = usbDeviceNames(usbDevices_);
    // Without any USB device there is no camera to find. libgphoto2's USB
    // driver, asked anyway, lists the (absent) devices once for every camera
    // model it knows and loses each list: some 160 kB at every poll.
    if (usbSeen.isEmpty())
        return std::vector<CameraDevice>{};
    Library& lib = library();
    // A failed load leaves `ports` empty, so the next poll tries again even if the devices are the
    // same. The driver holder is made once and survives later readings of the list.
    if (!lib.ports || usbSeen != lib.usbSeen) {
        lib.ports = loadPorts();
        lib.usbSeen = usbSeen;
        if (lib.ports && !lib.keptDriver)
            lib.keptDriver = usbDriverHolder(lib.ports.get());
    }
    GPPortInfoList* const ports = lib.ports.get();
    ListPtr detected = newList();
    if (!lib.abilities || !ports || !detected)
        return std::unexpected(CameraFailure{CameraFailure::Kind::other, QStringLiteral("no camera drivers or ports")});
    // Detection fills the list with the model as the name and the port path as the value.
    if (const int result =
            gp_abilities_list_detect(lib.abilities.get(), ports, detected.get(), lib.context.get());
        result < GP_OK)
        return std::unexpected(failure(result));
    std::vector<Detected> found;
    for (const auto& [model, path] : entries(detected.get())) {
        const QByteArray pathBytes = path.toUtf8();
        const int portIndex = gp_port_info_list_lookup_path(ports, pathBytes.constData());
        GPPortInfo info;
        GPPortType type = GP_PORT_NONE;
        // Starts as not USB with no vendor. A failed lookup below leaves it so, and browsed() then
        // drops the entry instead of the whole poll failing.
        Detected one{model, path, false, 0};
        one.usbPort = portIndex >= GP_OK && gp_port_info_list_get_info(ports, portIndex, &info) >= GP_OK &&
                      gp_port_info_get_type(info, &type) >= GP_OK && type == GP_PORT_USB;
        const int modelIndex = gp_abilities_list_lookup_model(lib.abilities.get(), model.toUtf8().constData());
        CameraAbilities abilities;
        // A driver entry may carry no vendor number; the zero then makes browsed() read it from
        // the system's device folder.
        if (one.usbPort && modelIndex >= GP_OK &&
            gp_abilities_list_get_abilities(lib.abilities.get(), modelIndex, &abilities) >= GP_OK)
            one.vendorId = static_cast<std::uint16_t>(abilities.usb_vendor);
        found.push_back(one);
    }
    return browsed(found, usbDevices_);
}

// Keeps only cameras on a USB port with an exact bus and device number, in the order they were
// detected. A vendor of zero is looked up under `usbDevices` by that address.
std::vector<CameraDevice> GphotoBackend::browsed(const std::vector<Detected>& detected, const QString& usbDevices) {
    std::vector<CameraDevice> devices;
    for (const Detected& one : detected) {
        if (!one.usbPort)
            continue;
        const auto address = usbAddress(one.port);
        if (!address)
            continue;
        devices.push_back(
            CameraDevice{one.port, one.model, one.vendorId != 0 ? one.vendorId : sysfsVendorId(*address, usbDevices)});
    }
    return devices;
}

CameraResult<SessionAbilities> GphotoBackend::open(const CameraDevice& device) {
    // Ends any earlier session first, even if this open then fails.
    close();
    if (const auto node = usbNode(device.port, usbNodes_)) {
        const QByteArray nodeBytes = QFile::encodeName(*node);
        // Tested up front so that missing rights to the node get their own kind of failure. Other
        // errors, such as a node that isn't there, are left for the library to report below.
        if (::access(nodeBytes.constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return std::unexpected(CameraFailure{CameraFailure::Kind::accessDenied,
                                                 QString::fromLocal8Bit(std::strerror(EACCES))});
    }
    Library& lib = library();
    if (!lib.abilities)
        return std::unexpected(CameraFailure{CameraFailure::Kind::other, QStringLiteral("no camera drivers")});

    // The name has to be the model exactly as devices() gave it, since the driver is found by that
    // text.
    const int modelIndex = gp_abilities_list_lookup_model(lib.abilities.get(), device.name.toUtf8().constData());
    CameraAbilities abilities;
    if (modelIndex < GP_OK)
        return std::unexpected(failure(modelIndex));
    if (const int result = gp_abilities_list_get_abilities(lib.abilities.get(), modelIndex, &abilities); result < GP_OK)
        return std::unexpected(failure(result));

    // Read afresh, because the list kept by devices() is only as new as the last poll and is
    // absent if there was none. It must live until the port is set on the camera, as `portInfo`
    // points into it.
    PortInfoPtr ports = loadPorts();
    if (!ports)
        return std::unexpected(CameraFailure{CameraFailure::Kind::other, QStringLiteral("no camera ports")});
    const int portIndex = gp_port_info_list_lookup_path(ports.get(), device.port.toUtf8().constData());
    // A port that is no longer listed means the camera was unplugged, so the code is swapped for
    // one that failure() turns into `gone`.
    if (portIndex < GP_OK)
        return std::unexpected(failure(portIndex == GP_ERROR_UNKNOWN_PORT ? GP_ERROR_IO_USB_FIND : portIndex));
    GPPortInfo portInfo;
    GPPortType portType = GP_PORT_NONE;
    if (const int result = gp_port_info_list_get_info(ports.get(), portIndex, &portInfo); result < GP_OK)
        return std::unexpected(failure(result));
    gp_port_info_get_type(portInfo, &portType);

    Camera* raw = nullptr;
    if (const int result = gp_camera_new(&raw); result < GP_OK)
        return std::unexpected(failure(result));
    CameraPtr camera(raw);
    if (const int result = gp_camera_set_abilities(raw, abilities); result < GP_OK)
        return std::unexpected(failure(result));
    if (const int result = gp_camera_set_port_info(raw, portInfo); result < GP_OK)
        return std::unexpected(failure(result));
    // This is where the camera is actually contacted; the model and port have to be set before it.
    // On failure `camera` frees the object and no session is left behind.
    if (const int result = gp_camera_init(raw, lib.context.get()); result < GP_OK)
        return std::unexpected(failure(result));

    SessionAbilities opened;
    opened.canTrigger = (abilities.operations & (GP_OPERATION_TRIGGER_CAPTURE | GP_OPERATION_CAPTURE_IMAGE)) != 0;
    // Raw PTP commands need the USB port and the library's PTP driver. The driver is told by its
    // file name without the suffix, so a path ending in "ptp2.so" counts.
    opened.acceptsPtpCommands =
        portType == GP_PORT_USB && QFileInfo(QString::fromUtf8(abilities.library)).completeBaseName() == u"ptp2";

    // Stored only now that the connection stands, so an existing session_ means an initialized
    // camera. `raw` stays valid after the move, since only the ownership changes hands.
    session_ = std::make_unique<Session>();
    session_->camera = std::move(camera);
    if (opened.acceptsPtpCommands)
        session_->ptp = std::make_unique<GphotoPtpTransport>(raw, [this] { return cancelled(); });
    return opened;
}

// Does nothing without a session, so it may be called at any time. The camera must be exited while
// it and the context still exist, hence before the reset.
void GphotoBackend::close() {
    if (session_ && library_)
        gp_camera_exit(session_->camera.get(), library_->context.get());
    session_.reset();
}

// Walks the card from the root without recursion. A failure in any folder ends the walk and drops
// what was found so far, so a result is always the complete listing.
CameraResult<std::vector<CardFile>> GphotoBackend::listCard(const std::function<void(int percent)>& progress) {
    if (!session_)
        return std::unexpected(CameraFailure{CameraFailure::Kind::gone, QStringLiteral("no camera session")});
    Camera* camera = session_->camera.get();
    GPContext* context = library().context.get();
    std::vector<CardFile> files;
    std::vector<QString> folders{QStringLiteral("/")};
    // The share of folders done among those found so far.
    std::size_t found = 1;
    std::size_t done = 0;
    int shown = 0;
    if (progress)
        progress(0);
    while (!folders.empty()) {
        const QString folder = folders.front();
        folders.erase(folders.begin());
        const QByteArray folderBytes = folder.toUtf8();
        ListPtr names = newList();
        if (!names)
            return std::unexpected(failure(GP_ERROR_NO_MEMORY));
        if (const int result = gp_camera_folder_list_files(camera, folderBytes.constData(), names.get(), context);
            result < GP_OK)
            return std::unexpected(failure(result));
        for (const auto& [name, value] : entries(names.get()))
            files.push_back({folder, name, made(camera, folder, name, context)});
        ListPtr children = newList();
        if (!children)
            return std::unexpected(failure(GP_ERROR_NO_MEMORY));
        if (const int result = gp_camera_folder_list_folders(camera, folderBytes.constData(), children.get(), context);
            result < GP_OK)
            return std::unexpected(failure(result));
        std::vector<QString> inside;
        for (const auto& [name, value] : entries(children.get()))
            inside.push_back(childFolder(folder, name));
        found += inside.size();
        ++done;
        // Subfolders go to the front, so a folder's whole tree is finished before its next sibling
        // begins, and a folder's own files come before those of its subfolders.
        folders.insert(folders.begin(), inside.begin(), inside.end());
        // New folders found on the way never make the figure go back.
        shown = std::max(shown, static_cast<int>(done * 100 / found));
        if (progress)
            progress(shown);
    }
    return files;
}

CameraResult<void> GphotoBackend::download(const CardFile& cardFile, const QString& path) {
    if (!session_)
        return std::unexpected(CameraFailure{CameraFailure::Kind::gone, QStringLiteral("no camera session")});
    auto out = FileCopy::NewFile::create(path);
    if (!out)
        return std::unexpected(CameraFailure{CameraFailure::Kind::other, out.error().description});
    // The library writes straight into the temporary file and closes its own
    // descriptor when the file object goes.
    const int libraryFd = ::dup(out->fd());
    if (libraryFd < 0)
        return std::unexpected(CameraFailure{CameraFailure::Kind::other, QString::fromLocal8Bit(std::strerror(errno))});
    CameraFile* raw = nullptr;
    if (const int result = gp_file_new_from_fd(&raw, libraryFd); result < GP_OK) {
        ::close(libraryFd);
        return std::unexpected(failure(result));
    }
    {
        // The block releases the file object, and with it the library's descriptor, before the
        // commit. A failed or cancelled transfer returns from here, so a partial file is never
        // committed.
        FilePtr file(raw);
        if (const int result = gp_camera_file_get(session_->camera.get(), cardFile.folder.toUtf8().constData(),
                                                  cardFile.name.toUtf8().constData(), GP_FILE_TYPE_NORMAL, raw,
                                                  library().context.get());
            result < GP_OK)
            return std::unexpected(failure(result));
    }
    if (auto committed = out->commit(); !committed)
        return std::unexpected(CameraFailure{CameraFailure::Kind::other, committed.error().description});
    return {};
}

// Returns without the picture: the library does not wait for the file here. The new file shows up
// later as an event, which addedFiles() collects.
CameraResult<void> GphotoBackend::trigger() {
    if (!session_)
        return std::unexpected(CameraFailure{CameraFailure::Kind::gone, QStringLiteral("no camera session")});
    if (const int result = gp_camera_trigger_capture(session_->camera.get(), library().context.get()); result < GP_OK)
        return std::unexpected(failure(result));
    return {};
}

// Waits for one event, up to the given time, so it returns at most one file. An empty list is no
// error: the time ran out or the event was of another kind, and the caller has to ask again.
CameraResult<std::vector<CardFile>> GphotoBackend::addedFiles(int milliseconds) {
    if (!session_)
        return std::unexpected(CameraFailure{CameraFailure::Kind::gone, QStringLiteral("no camera session")});
    std::vector<CardFile> files;
    CameraEventType type = GP_EVENT_UNKNOWN;
    void* data = nullptr;
    const int result =
        gp_camera_wait_for_event(session_->camera.get(), milliseconds, &type, &data, library().context.get());
    if (result < GP_OK)
        return std::unexpected(failure(result));
    if (type == GP_EVENT_FILE_ADDED && data) {
        // The names are copied into strings before the data is freed below.
        const auto* path = static_cast<const CameraFilePath*>(data);
        const QString folder = QString::fromUtf8(path->folder);
        const QString name = QString::fromUtf8(path->name);
        files.push_back({folder, name, made(session_->camera.get(), folder, name, library().context.get())});
    }
    // Done for every kind of event, as others can carry data too; freeing null does nothing.
    std::free(data);  // the event's data is the caller's
    return files;
}

// Null without a session or when the camera doesn't take PTP commands. The session owns the
// transport, so the pointer must not be used after close() or another open().
PtpTransport* GphotoBackend::ptpTransport() {
    return session_ ? session_->ptp.get() : nullptr;
}

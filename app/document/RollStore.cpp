#include "app/document/RollStore.h"

#include <exception>
#include <utility>

#include <QPointer>
#include <QSettings>

#include "app/camera/CaptureManager.h"
#include "app/document/LookLibrary.h"
#include "app/services/AppDefaults.h"
#include "app/services/Delay.h"
#include "app/services/ImageEngine.h"
#include "app/services/Library.h"
#include "app/services/Opener.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// The counts follow a roll added or removed as they follow the launch.
constexpr auto rollCountsWait = std::chrono::milliseconds(300);

// A list read from the catalogue at start; empty without a catalogue or when
// it can't be read. Nothing is reported: the banner shows the catalogue's
// own problem.
template <class Read>
auto readList(const CorvelCore::Catalog* catalog, Read read) -> decltype(read(*catalog)) {
    if (catalog == nullptr)
        return {};
    try {
        return read(*catalog);
    } catch (const std::exception&) {
        return {};
    }
}

// The Looks the user imported, from the Looks folder.
std::vector<CorvelCore::Look> importedLooks() {
    return LookLibrary::loadImported();
}

}  // namespace

RollStore::RollStore(StoreServices services, QObject* parent) : QObject(parent), services_(services) {
    Observed::assertGuiThread();
    capture_ = new CaptureManager(this);

    std::vector<CorvelCore::Look> looks = CorvelCore::builtinLooks();
    std::vector<CorvelCore::Look> imported = importedLooks();
    looks.insert(looks.end(), imported.begin(), imported.end());
    looks_ = std::move(looks);

    const CorvelCore::Catalog* catalog = Library::catalog();
    flatFields_ = readList(catalog, [](const CorvelCore::Catalog& open) { return open.flatFields(); });

    const QString sortName = AppDefaults::store().value(u"rollSort"_s).toString();
    rollSort_ = fromStoredName<RollSort>(sortName).value_or(RollSort::recent);

    std::vector<CorvelCore::SmartFolder> smartFolders = CorvelCore::builtinSmartFolders();
    std::vector<CorvelCore::SmartFolder> own =
        readList(catalog, [](const CorvelCore::Catalog& open) { return open.smartFolders(); });
    smartFolders.insert(smartFolders.end(), own.begin(), own.end());
    smartFolders_ = std::move(smartFolders);

    projects_ = readList(catalog, [](const CorvelCore::Catalog& open) { return open.projects(); });
    presets_ = readList(catalog, [](const CorvelCore::Catalog& open) { return open.presets(); });
    tagCounts_ = readList(catalog, [](const CorvelCore::Catalog& open) { return open.tags(); });

    noticeTask_ = std::make_shared<Delay>(services_.clock, std::chrono::milliseconds(3500),
                                          [this] { setNotice(std::nullopt); });
    connect(this, &RollStore::viewModeChanged, this, &RollStore::makeBeforeIfNeeded);
    // A different map setting or sensitivity wants a new dust map.
    connect(this, &RollStore::dustVisualizeChanged, this, &RollStore::refreshDustView);
    connect(this, &RollStore::dustSensitivityChanged, this, &RollStore::refreshDustView);
    // A roll added or removed changes what the library views count.
    connect(this, &RollStore::rollsChanged, this, [this] { refreshCounts(rollCountsWait); });
    // What the desktop didn't open is said, with its path.
    services_.opener.whenFailed([store = QPointer<RollStore>(this)](const QString& sentence) {
        if (store)
            store->announceFailure(sentence);
    });
}

// Pending waits hold the store: they are called off with it.
RollStore::~RollStore() = default;

std::shared_ptr<Frame> RollStore::frame() const {
    if (!roll_)
        return nullptr;
    const FrameList& frames = roll_->frames();
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= frames.size())
        return nullptr;
    return frames[static_cast<std::size_t>(selected_)];
}

const std::optional<QString>& RollStore::gpu() {
    static const std::optional<QString> name = []() -> std::optional<QString> {
        const std::optional<std::string> found = CorvelCore::gpuName();
        if (!found)
            return std::nullopt;
        return QString::fromStdString(*found);
    }();
    return name;
}

// ---- View mode -------------------------------------------------------------

bool RollStore::viewShowsResultOnly() const {
    return cropMode_ || dustMode_ || zoom_.has_value();
}

ViewMode RollStore::shownViewMode() const {
    return viewShowsResultOnly() ? ViewMode::after : viewMode_;
}

void RollStore::chooseViewMode(ViewMode mode) {
    if (cropMode_ || dustMode_)
        return;
    if (mode != ViewMode::after && zoom_)
        setZoom(std::nullopt);
    const bool same = viewMode_ == mode;
    setViewMode(mode);
    // A change answers its own signal; an unchanged mode still checks.
    if (same)
        makeBeforeIfNeeded();
}

void RollStore::makeBeforeIfNeeded() {
    if (viewMode_ == ViewMode::after || beforeIsCurrent())
        return;
    if (!before_.isNull())
        setBefore({});
    render();
}

void RollStore::settingsChanged(bool save) {
    render();
    if (save)
        scheduleSave();
}

void RollStore::remakeThumbnails(const std::shared_ptr<Roll>& roll) {
    if (roll)
        makeThumbnails(roll, std::nullopt);
}

// ---- Zoom ------------------------------------------------------------------

void RollStore::setZoom(std::optional<double> zoom) {
    Observed::assertGuiThread();
    const bool wasFit = !zoom_.has_value();
    if (zoom_ != zoom) {
        zoom_ = zoom;
        emit zoomChanged();
    }
    if (!zoom_)
        setZoomAnchor(std::nullopt);
    else
        setZoomMagnification(*zoom_);
    if (wasFit != !zoom_.has_value()) {
        resetZoomTile();
        render();
        if (dustMode_ && dustVisualize_)
            refreshDustView();
    }
}

void RollStore::resetZoomTile() {
    setZoomTile(std::nullopt);
    setZoomSize(std::nullopt);
    setTileRendered(std::nullopt);
}

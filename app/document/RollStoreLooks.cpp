// The Adjust tab's Look tiles: the current frame rendered small with every
// Look at full strength, and once without a Look, a quarter of a second
// after the viewer's render settled.
#include <chrono>

#include <QPointer>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"

namespace {

constexpr auto lookTileWait = std::chrono::milliseconds(250);
constexpr std::uint32_t lookTileEdge = 220;

// Every tile, one after another: "" for no Look first, then the Looks in
// list order. A tile whose image can't be made is left out.
ImageMap renderLookTiles(const OpenedScan& scan, CorvelCore::ConversionSettings settings,
                         const CorvelCore::Analysis& analysis, const std::vector<CorvelCore::Look>& looks) {
    ImageMap tiles;
    auto tile = [&](const QString& key, std::optional<CorvelCore::Look> look) {
        settings.look = std::move(look);
        QImage image = DisplayImage::fromPreview(
            scan.renderPreview(settings, analysis, lookTileEdge, CorvelCore::OutputSpace::displayP3));
        if (image.isNull())
            tiles.remove(key);
        else
            tiles.insert(key, std::move(image));
    };
    tile(QString(), std::nullopt);
    for (const CorvelCore::Look& look : looks)
        tile(QString::fromStdString(look.id), look);
    return tiles;
}

}  // namespace

void RollStore::refreshLookThumbs() {
    const std::shared_ptr<Frame> current = frame();
    if (inspectorTab_ != 0 || !scan_ || !current || !current->analysis())
        return;
    CorvelCore::ConversionSettings settings = current->settings();
    settings.lookAmount = 100;
    CorvelCore::Analysis analysis = *current->analysis();
    std::shared_ptr<const OpenedScan> scan = scan_;
    std::vector<CorvelCore::Look> looks = looks_;

    cancelTask(lookThumbTask_);
    TaskHandle task = newTask();
    lookThumbTask_ = task;
    services_.clock.schedule(lookTileWait, [guard = QPointer<RollStore>(this), task, current,
                                            settings = std::move(settings), analysis = std::move(analysis),
                                            scan = std::move(scan), looks = std::move(looks)]() mutable {
        RollStore* store = guard.data();
        if (store == nullptr || task->cancelled())
            return;
        store->services_.jobs.run(
            Lane::utility, store,
            [scan = std::move(scan), settings = std::move(settings), analysis = std::move(analysis),
             looks = std::move(looks)] { return renderLookTiles(*scan, settings, analysis, looks); },
            [guard, task, current](std::expected<ImageMap, QString> tiles) {
                RollStore* self = guard.data();
                if (self == nullptr || task->cancelled() || self->frame() != current || !tiles)
                    return;
                self->setLookThumbs(std::move(*tiles));
            });
    });
}

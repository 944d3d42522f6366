// The current frame's version history: listing and naming its saved
// versions, restoring and previewing one, and moving frames made with an
// older conversion process to the current one.
#include <algorithm>

#include "app/document/DisplayImage.h"
#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

// ---- The version list --------------------------------------------------------

std::vector<Revision> RollStore::revisions(const Frame& frame) const {
    if (!frame.catalogID())
        return {};
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return {};
    try {
        return revisionsOf(catalog->history(frame.catalogID()->toStdString()));
    } catch (const std::exception&) {
        // The panel shows no versions; nothing to tell the user.
        return {};
    }
}

QString RollStore::versionNameOperation(const QString& name) {
    if (name.isEmpty())
        return u"remove the version's name"_s;
    return u"name the version \u201C"_s + name + u"\u201D"_s;
}

void RollStore::nameVersion(const Revision& revision, const QString& name) {
    Library::KeptChange change;
    change.kind = Library::KeptChange::Kind::nameVersion;
    change.what = versionNameOperation(name);
    change.ids = {revision.entryID};
    change.text = name.toStdString();
    Library::change(std::move(change));
}

// ---- Restoring and previewing --------------------------------------------------

ConversionSettings RollStore::originalSettings(const OpenedScan& scan) {
    ConversionSettings settings = CorvelCore::defaultSettings();
    settings.filmType = scan.guessFilmType();
    settings.orientation = scan.info().orientation;
    return settings;
}

void RollStore::restoreVersion(const std::optional<std::string>& json) {
    endUndoBurst();
    const std::shared_ptr<Frame> current = frame();
    if (!scan_ || !current)
        return;
    ConversionSettings restored;
    if (json) {
        // A version that can't be read comes back as the plain defaults.
        restored = CorvelCore::settingsFromJson(*json).value_or(CorvelCore::defaultSettings());
    } else {
        restored = originalSettings(*scan_);
    }
    // A calibration is never brought back or dropped by a restore.
    restored.lens.flatField = current->settings().lens.flatField;
    const bool changed = update([&restored](ConversionSettings& settings) { settings = restored; });
    // Restoring what is already there leaves the user's last step its name.
    if (changed)
        nameUndoStep(u"Restore Version"_s);
    if (cropMode_)
        loadCropBox();
}

void RollStore::renderVersion(const std::optional<std::string>& json, std::uint32_t maxEdge,
                              std::function<void(QImage)> done) {
    if (!scan_) {
        done({});
        return;
    }
    std::optional<ConversionSettings> settings;
    if (json)
        settings = CorvelCore::settingsFromJson(*json);
    services_.jobs.run(
        Lane::viewer, this,
        [scan = scan_, settings, maxEdge] {
            const ConversionSettings used = settings ? *settings : originalSettings(*scan);
            const CorvelCore::Analysis analysis = scan->analyze(used);
            return DisplayImage::fromPreview(
                scan->renderPreview(used, analysis, maxEdge, CorvelCore::OutputSpace::displayP3));
        },
        [done = std::move(done)](std::expected<QImage, QString> image) { done(image ? *image : QImage()); });
}

// ---- Updating the conversion process ---------------------------------------------

void RollStore::updateToCurrentProcess(const FrameList& frames) {
    endUndoBurst();
    const std::uint32_t version = CorvelCore::currentProcessVersion();
    FrameList stale;
    for (const std::shared_ptr<Frame>& frame : frames)
        if (frame->settings().processVersion < version)
            stale.push_back(frame);
    if (stale.empty())
        return;

    inUndoGroup([&]() -> std::optional<QString> {
        for (const std::shared_ptr<Frame>& frame : stale) {
            const EditState before{frame->settings(), frame->userEdited(), frame->settingsConfirmed()};
            ConversionSettings settings = before.settings;
            settings.processVersion = version;
            const auto holder = std::ranges::find_if(rolls_, [&frame](const std::shared_ptr<Roll>& roll) {
                return std::ranges::find(roll->frames(), frame) != roll->frames().end();
            });
            if (holder != rolls_.end())
                settings.filmStock = (*holder)->filmStock();
            frame->setSettings(std::move(settings));
            // Measured again under the new process at the next render.
            frame->setAnalysis(std::nullopt);
            // A process update is no edit of the user's: the edit mark stays.
            frame->setSettingsConfirmed(true);
            saveFrame(*frame, false);
            registerUndo(frame, before);
        }
        return stale.size() == 1 ? u"Update to Current Conversion"_s : u"Update Roll to Current Conversion"_s;
    });

    const std::shared_ptr<Frame> current = frame();
    if (current && std::ranges::find(stale, current) != stale.end()) {
        setAnalysisKey(std::nullopt);
        render();
    }
    if (roll_)
        makeThumbnails(roll_, stale);
}

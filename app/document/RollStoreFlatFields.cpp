// Flat-field calibrations: the catalogue's list, making one from a blank
// shot, giving one to every frame of the open roll, renaming and removing.
// Only the measuring of a blank shot leaves the GUI thread.
#include <algorithm>
#include <expected>
#include <memory>
#include <optional>

#include <QFileInfo>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"

using namespace Qt::StringLiterals;
using CorvelCore::Calibration;
using CorvelCore::ConversionSettings;

namespace {

// True when the base setting holds explicit Values rather than another alternative of its variant;
// changeFlatField uses this to choose between a new analysis and a plain render.
bool baseLocked(const Frame& frame) {
    return std::holds_alternative<CorvelCore::BaseSetting::Values>(frame.settings().base.value);
}

}  // namespace

void RollStore::setCalibrationMaker(CalibrationMaker maker) {
    // The maker runs inside a job, so it must be callable off the GUI thread. addFlatField copies
    // it for each call, so replacing it leaves a running job alone, and an empty one brings back
    // the catalogue's own addFlatField.
    calibrationMaker_ = std::move(maker);
}

void RollStore::reloadFlatFields() {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return;
    try {
        setFlatFields(catalog->flatFields());
    } catch (const std::exception&) {
        // The list stays as it was.
    }
}

void RollStore::addFlatField(const QString& path, std::function<void(std::optional<QString>)> done) {
    const auto tell = [&done](std::optional<QString> problem) {
        if (done)
            done(std::move(problem));
    };
    // The job holds a share of the catalogue, so it stays alive until the measuring ends even if
    // the library lets go of it meanwhile.
    const std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    if (!catalog) {
        tell(u"The catalog isn't open."_s);
        return;
    }
    // Only the last suffix is dropped: "blank.f8.tif" becomes "blank.f8".
    const QString name = QFileInfo(path).completeBaseName();
    CalibrationMaker maker = calibrationMaker_;
    if (!maker)
        maker = [](const CorvelCore::Catalog& open, const std::string& file, const std::string& named) {
            return open.addFlatField(file, named);
        };
    // The calibration goes to the roll the user was looking at when asking,
    // and only while it is still shown.
    const std::weak_ptr<Roll> startedFor = roll_;
    services_.jobs.run(
        Lane::viewer, this,
        [catalog, maker = std::move(maker), file = path.toStdString(), named = name.toStdString()] {
            return maker(*catalog, file, named);
        },
        [this, startedFor, hadRoll = roll_ != nullptr, done = std::move(done)](std::expected<Calibration, QString> made) {
            // hadRoll tells a roll that was closed or switched during the measuring from no roll
            // at all at the start. Only the former gets the announcement, and in both cases the
            // caller hears success.
            const auto reply = [&done](std::optional<QString> problem) {
                if (done)
                    done(std::move(problem));
            };
            if (!made) {
                reply(made.error());
                return;
            }
            reloadFlatFields();
            const std::shared_ptr<Roll> roll = startedFor.lock();
            if (roll && roll == roll_)
                setFlatField(QString::fromStdString(made->id));
            else if (hadRoll)
                announce(u"Added the flat field \u201C%1\u201D; choose it for a roll in the Lens panel"_s.arg(
                    QString::fromStdString(made->name)));
            reply(std::nullopt);
        });
}

void RollStore::setFlatField(const std::optional<QString>& id) {
    endUndoBurst();
    if (!roll_ || roll_->projectID() || roll_->isResults())
        return;
    // Compared as optionals, so nullopt matches only frames without a flat field. With "a" wanted
    // and frames holding "a", "b" and nothing, the last two become targets; the first gets no save
    // and no undo entry.
    const std::optional<std::string> wanted = id ? std::optional(id->toStdString()) : std::nullopt;
    FrameList targets;
    for (const std::shared_ptr<Frame>& frame : roll_->frames())
        if (frame->settings().lens.flatField != wanted)
            targets.push_back(frame);
    changeFlatField(targets, wanted);
}

// Callers must have checked that a roll is open, because roll_ is read again after the targets are
// changed.
void RollStore::changeFlatField(const FrameList& targets, const std::optional<std::string>& id) {
    if (targets.empty())
        return;
    inUndoGroup([&]() -> std::optional<QString> {
        for (const std::shared_ptr<Frame>& frame : targets) {
            // Taken before the frame is touched: the undo entry needs the old settings and both
            // flags, and the confirmed flag is overwritten below.
            const EditState before{frame->settings(), frame->userEdited(), frame->settingsConfirmed()};
            ConversionSettings settings = before.settings;
            settings.lens.flatField = id;
            frame->setSettings(std::move(settings));
            frame->setSettingsConfirmed(true);
            saveFrame(*frame, false);
            registerUndo(frame, before);
        }
        return u"Flat Field"_s;
    });
    // A roll whose base Analyze Roll locked measures its bases again through
    // the new flat field; its finishing step renders.
    if (std::ranges::any_of(roll_->frames(), [](const std::shared_ptr<Frame>& frame) { return baseLocked(*frame); })) {
        // One locked frame anywhere in the roll is enough, even if it was not a target.
        analyzeRoll();
        return;
    }
    render();
    makeThumbnails(roll_, std::nullopt);
}

void RollStore::renameFlatField(const QString& id, const QString& name) {
    // all_of is true for an empty string, so an empty name is refused along with one of spaces and
    // tabs. A name such as " a" passes and keeps its leading space.
    const bool blank = std::ranges::all_of(name, [](QChar c) { return c == u' ' || c == u'\t'; });
    if (blank)
        return;
    Library::change(Library::keptChange(Library::KeptChange::Kind::renameCalibration, u"rename the flat field"_s,
                                        {id.toStdString()}, name.toStdString()));
    reloadFlatFields();
}

void RollStore::removeFlatField(const QString& id) {
    const std::string removed = id.toStdString();
    const bool written = Library::change(
        Library::keptChange(Library::KeptChange::Kind::removeCalibration, u"remove the flat field"_s, {removed}));
    // Without the catalogue's change, both the list and the frames stay as they were.
    if (!written)
        return;
    // The list is filtered in memory instead of read again, since a failed read in
    // reloadFlatFields would leave the removed entry showing.
    std::vector<Calibration> kept = flatFields_;
    std::erase_if(kept, [&removed](const Calibration& calibration) { return calibration.id == removed; });
    setFlatFields(std::move(kept));
    // Only frames naming this calibration lose it; others keep theirs.
    endUndoBurst();
    if (!roll_ || roll_->projectID() || roll_->isResults())
        return;
    FrameList targets;
    for (const std::shared_ptr<Frame>& frame : roll_->frames())
        if (frame->settings().lens.flatField == removed)
            targets.push_back(frame);
    changeFlatField(targets, std::nullopt);
}

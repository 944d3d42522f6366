/*
 * Checks a roll's new-frame defaults and the edits that spread from one frame to others, by
 * comparing whole settings records from before and after each step. The holder-edge measurement is
 * a separate coroutine: it sends blocking work to a job lane and sleeps until MeasureDelivery
 * hands over the result. The check group doesn't start that work but reads run.holderEdge, so the
 * measurement has to come first. Within the group each part takes a fresh snapshot, edits through
 * the store, judges frames 1 and 2, then undoes once, so the order of the steps matters.
 */
#include "app/selfcheck/ConversionDefaultChecks.h"

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <set>
#include <utility>

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/library/SettingsGroupsSheet.h"
#include "app/selfcheck/KeptEdits.h"
#include "app/services/AppDefaults.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace ConversionDefaultChecksParts {
namespace {

using GroupSettings = CorvelCore::ConversionSettings;

// tonePastedOnly builds its expected record with this list, so a tone value missing here would
// make a correct paste count as wrong.
void copyTone(GroupSettings& into, const GroupSettings& from) {
    into.exposure = from.exposure;
    into.contrast = from.contrast;
    into.highlights = from.highlights;
    into.shadows = from.shadows;
    into.whites = from.whites;
    into.blacks = from.blacks;
}

// Compares exactly, without a tolerance: the question is whether the four values were left
// untouched, so the smallest difference counts.
bool sameColor(const GroupSettings& a, const GroupSettings& b) {
    return a.cyanRed == b.cyanRed && a.magentaGreen == b.magentaGreen && a.yellowBlue == b.yellowBlue &&
           a.saturation == b.saturation;
}

bool sameSharpening(const GroupSettings& a, const GroupSettings& b) {
    return a.sharpening.amount == b.sharpening.amount && a.sharpening.radius == b.sharpening.radius &&
           a.sharpening.masking == b.sharpening.masking;
}

// The current frame's crop, its shape and straighten reached the frame, and
// nothing else of it changed.
bool croppedOnly(const GroupSettings& now, const GroupSettings& before, const GroupSettings& source) {
    if (!(now.crop == source.crop) || now.cropRatio != source.cropRatio || !(now.straighten == source.straighten))
        return false;
    // Puts the three permitted changes back on a copy and compares the whole record. A change to
    // another setting then shows without being named here.
    GroupSettings back = now;
    back.crop = before.crop;
    back.cropRatio = before.cropRatio;
    back.straighten = before.straighten;
    return back == before;
}

// The frame took the paste source's six tone values and nothing else, and
// the paste changed it.
bool tonePastedOnly(const GroupSettings& now, const GroupSettings& before, const GroupSettings& source) {
    // The expected record is the old one with the source's tone. The last comparison rejects an
    // empty success: had the frame held the same tone already, a paste that did nothing would
    // pass.
    GroupSettings expected = before;
    copyTone(expected, source);
    return now == expected && !(expected == before);
}

// Judges a synced frame in two ways: against the record a preset of the same groups would give,
// and by direct comparison of a few values.
bool syncedWithoutColor(const GroupSettings& now, const GroupSettings& before, const GroupSettings& source,
                        const std::vector<CorvelCore::PresetGroup>& groups) {
    if (!sameColor(now, before))
        return false;
    const CorvelCore::Preset preset = CorvelCore::makePreset("sync", "Sync", source, groups);
    if (!(now == CorvelCore::applyPreset(preset, before)))
        return false;
    // The expected record above comes from makePreset and applyPreset, so a group that both they
    // and the sync dropped would go unnoticed there. Exposure and sharpening are therefore
    // compared with the source itself.
    if (!(now.exposure == source.exposure) || !sameSharpening(now, source))
        return false;
    // Film type, base and orientation have to stay the frame's own, although the groups synced are
    // all but Color.
    return now.filmType == before.filmType && now.base == before.base && now.orientation == before.orientation;
}

// Frames 1 and 2 hold their entries of a snapshot.
bool backToSnapshot(const FrameList& frames, const std::vector<GroupSettings>& snapshot) {
    // Frame 0 is left out because it is the source: its values are set apart from the step being
    // undone.
    return frames[1]->settings() == snapshot[1] && frames[2]->settings() == snapshot[2];
}

// Copies the settings in roll order, so index n here is frame n of the roll, and later edits don't
// reach the snapshot.
std::vector<GroupSettings> settingsOfFrames(const Roll& roll) {
    std::vector<GroupSettings> snapshot;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        snapshot.push_back(frame->settings());
    return snapshot;
}

// Needs at least three frames, which conversionDefaultChecks makes sure of before it starts.
TextSet firstThree(const FrameList& frames) { return TextSet{frames[0]->file(), frames[1]->file(), frames[2]->file()}; }

bool everyFrameOnProcess(const Roll& roll, std::uint32_t process) {
    return std::all_of(roll.frames().cbegin(), roll.frames().cend(), [process](const std::shared_ptr<Frame>& frame) {
        return frame->settings().processVersion == process;
    });
}

// The remembered Sync choice reads back the groups stored under its own key,
// a key that is not Paste's. The key holds what it held before, also when
// that was nothing.
bool syncChoiceRemembered() {
    const QString syncKey = SettingsGroupsSheet::defaultsKey(GroupsAction::sync);
    const KeptEdits::KeptDefault kept = KeptEdits::KeptDefault::of(syncKey);
    AppDefaults::store().setValue(syncKey, QStringList{u"tone"_s, u"look"_s});
    const std::vector<CorvelCore::PresetGroup> read = SettingsGroupsSheet::remembered(GroupsAction::sync);
    // Put back after the read but before the comparison, so the stored choice is restored whatever
    // the outcome.
    kept.putBack();
    // As a set, the order and repeats of the stored names don't matter: look, tone equals tone,
    // look.
    const std::set<CorvelCore::PresetGroup> remembered(read.cbegin(), read.cend());
    return remembered == std::set<CorvelCore::PresetGroup>{CorvelCore::PresetGroup::tone, CorvelCore::PresetGroup::look} &&
           SettingsGroupsSheet::defaultsKey(GroupsAction::paste) != syncKey;
}

}  // namespace

// Waits, without blocking, for the measurement's result to be delivered on
// the GUI thread; the delivery resumes the run directly. A run ended while
// it waits is not resumed.
struct MeasureDelivery {
    // Shared by the waiting run and the job's callback, so it lives until the later of the two
    // lets go. It has no lock and relies on both using it on the same thread.
    struct State {
        bool arrived = false;
        // Empty before the delivery and also when nothing was found; only `arrived` tells the two
        // apart.
        std::optional<HolderEdgeMeasure::Crops> found;
        std::coroutine_handle<> waiting;

        void arrive(std::optional<HolderEdgeMeasure::Crops> result) {
            found = std::move(result);
            arrived = true;
            // The result is stored first, because the resumed run reads it at once. Taking the
            // handle out before resuming means it can't be resumed twice. With no handle, because
            // the run isn't waiting yet or has ended, the result is just kept.
            if (const std::coroutine_handle<> resumed = std::exchange(waiting, {}))
                resumed.resume();
        }
    };

    std::shared_ptr<State> state;

    explicit MeasureDelivery(std::shared_ptr<State> delivery) : state(std::move(delivery)) {}
    // Destroying a suspended run destroys this object with it. Clearing the handle keeps a late
    // delivery from resuming a coroutine that no longer exists.
    ~MeasureDelivery() {
        if (state)
            state->waiting = {};
    }
    // A copy's destructor would clear the shared handle while the original was still waiting, and
    // the run would never resume.
    MeasureDelivery(const MeasureDelivery&) = delete;
    MeasureDelivery& operator=(const MeasureDelivery&) = delete;

    // When the result came before the wait, the run goes straight on; if it suspended then, no
    // delivery would be left to wake it.
    bool await_ready() const noexcept { return state->arrived; }
    void await_suspend(std::coroutine_handle<> run) noexcept { state->waiting = run; }
    std::optional<HolderEdgeMeasure::Crops> await_resume() { return state->found; }
};

}  // namespace ConversionDefaultChecksParts

namespace ConversionDefaultChecks {

// Other film types are skipped and don't count towards the limit: a slide followed by five
// negatives gives frames 1 to 4. The picks are copies, so the job can use them without touching
// live frames.
std::vector<HolderEdgePick> holderEdgePicks(const Roll& roll) {
    std::vector<HolderEdgePick> picks;
    for (const std::shared_ptr<Frame>& frame : roll.frames()) {
        if (picks.size() == mostHolderEdgePicks)
            break;
        const CorvelCore::FilmType type = frame->settings().filmType;
        if (type == CorvelCore::FilmType::colorNegative || type == CorvelCore::FilmType::blackAndWhite)
            picks.push_back({frame->file(), frame->settings()});
    }
    return picks;
}

std::optional<HolderEdgeMeasure::Crops> measureHolderEdge(const ImageEngine& engine,
                                                          const std::vector<HolderEdgePick>& picks) {
    for (const HolderEdgePick& pick : picks) {
        std::shared_ptr<const OpenedScan> scan;
        try {
            scan = engine.open(pick.file, true);
        } catch (const std::exception&) {
            continue;
        }
        if (!scan)
            continue;
        const CorvelCore::Analysis analysis = scan->analyze(pick.settings);
        if (!analysis.picture)
            continue;
        const std::optional<CorvelCore::CropRect> current = scan->effectiveCrop(pick.settings, analysis);
        if (!current)
            continue;
        // Only the process version differs from the pick's settings, so a difference between the
        // two crops comes from the process alone. The analysis is made again because the first one
        // belongs to the other settings.
        CorvelCore::ConversionSettings older = pick.settings;
        older.processVersion = 2;
        const std::optional<CorvelCore::CropRect> processTwo = scan->effectiveCrop(older, scan->analyze(older));
        if (!processTwo)
            continue;
        return HolderEdgeMeasure::Crops{QFileInfo(pick.file).fileName(), *current, *processTwo};
    }
    return std::nullopt;
}

RunTask<HolderEdgeMeasure> measureHolderEdges(SelfCheckRun& run) {
    using ConversionDefaultChecksParts::MeasureDelivery;
    HolderEdgeMeasure measure;
    measure.process = CorvelCore::currentProcessVersion();
    // Gathered before the job starts, while still on the run's own thread; run.roll has to be set.
    const std::vector<HolderEdgePick> picks = holderEdgePicks(*run.roll);
    const auto delivery = std::make_shared<MeasureDelivery::State>();
    // The job holds a plain pointer, so the engine has to outlive it.
    const ImageEngine* engine = &run.store.services().engine;
    auto measuring = [engine, picks] { return measureHolderEdge(*engine, picks); };
    auto delivered = [delivery](std::expected<std::optional<HolderEdgeMeasure::Crops>, QString> result) {
        // A failed job is delivered as nothing found, so the run still wakes up and the check
        // reports the missing result.
        delivery->arrive(result ? *result : std::nullopt);
    };
    run.store.services().jobs.run(Lane::viewer, &run.store, std::move(measuring), std::move(delivered));
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    MeasureDelivery arrival(delivery);
    measure.found = co_await arrival;
    co_return measure;
}

// One tighter edge is enough, even if another is looser: x0 of 0.05 against 0.04 passes by itself.
// Two equal crops give false.
bool cropInside(const HolderEdgeMeasure::Crops& crops) {
    const CorvelCore::CropRect& now = crops.current;
    const CorvelCore::CropRect& older = crops.processTwo;
    return now.x0 > older.x0 || now.y0 > older.y0 || now.x1 < older.x1 || now.y1 < older.y1;
}

QString processCheckName(const HolderEdgeMeasure& measure) {
    return u"new frames are on process "_s + QString::number(measure.process) +
           u" and crop to the picture inside the rebate ("_s +
           (measure.found ? measure.found->file : u"no negative with a holder edge"_s) + u")"_s;
}

}  // namespace ConversionDefaultChecks

RunTask<> conversionDefaultChecks(SelfCheckRun& run) {
    using namespace ConversionDefaultChecksParts;
    RollStore& store = run.store;
    const std::shared_ptr<Roll> roll = run.roll;
    const SelfCheckReporter& check = run.check;
    // The group works on frames 0 to 2 by index; on a shorter roll it ends without reporting a
    // check.
    if (!roll || roll->frames().size() < 3)
        co_return;
    const FrameList frames = roll->frames();

    // What the group changes, as it found it.
    const std::vector<FrameSnapshot> kept = KeptEdits::keepFrames(*roll, {0, 1, 2});
    const KeptEdits::KeptDefault keptSync =
        KeptEdits::KeptDefault::of(SettingsGroupsSheet::defaultsKey(GroupsAction::sync));
    const KeptEdits::KeptDefault keptPaste =
        KeptEdits::KeptDefault::of(SettingsGroupsSheet::defaultsKey(GroupsAction::paste));

    // Process and crop of new frames, from the measurement the stepping
    // checks made.
    const HolderEdgeMeasure& measure = run.holderEdge;
    // The process has to be at least 3 because its crop is compared with the one from process 2.
    // `found` is tested before it is read, so a missing measurement fails the check.
    check(ConversionDefaultChecks::processCheckName(measure),
          measure.process >= 3 && everyFrameOnProcess(*roll, measure.process) && measure.found &&
              ConversionDefaultChecks::cropInside(*measure.found));

    {
        GroupSettings slide = CorvelCore::defaultSettings();
        slide.filmType = CorvelCore::FilmType::slide;
        slide.balance = CorvelCore::BalanceMode::autoLevels;
        // Differs from the slide in film type only. It shows that the same balance does count as
        // advanced on a negative, so ignoring the balance altogether wouldn't pass.
        GroupSettings negative = slide;
        negative.filmType = CorvelCore::FilmType::colorNegative;
        check(u"a slide's Auto balance is Slide Color, not an advanced change"_s,
              !Inspector::advancedChanged(slide) && Inspector::advancedChanged(negative));
    }

    // Apply Crop to three selected frames, then with one.
    const std::vector<GroupSettings> first = settingsOfFrames(*roll);
    store.select(0);
    // Done before the selection is widened, so frames 1 and 2 are to get this crop from Apply Crop
    // alone.
    store.update([](GroupSettings& settings) {
        settings.crop = CorvelCore::CropRect{0.05f, 0.08f, 0.93f, 0.9f};
        settings.straighten = -1.2f;
    });
    store.setSelection(firstThree(frames));
    store.applyCropAsking();
    // Read back from the frame, so the others are compared with what it really holds and not with
    // the numbers written above.
    const GroupSettings cropSource = frames[0]->settings();
    check(u"Apply Crop gives the selected frames this crop and straighten, nothing else"_s,
          !store.confirmCropRoll() && croppedOnly(frames[1]->settings(), first[1], cropSource) &&
              croppedOnly(frames[2]->settings(), first[2], cropSource));
    KeptEdits::undoOnce(store);
    check(u"and one undo step takes it back"_s, backToSnapshot(frames, first));

    // Frame 0's crop was an edit of its own before Apply Crop, so it is put back by hand.
    frames[0]->setSettings(first[0]);
    Library::save(*frames[0], false);
    store.settingsChanged(false);
    store.setSelection(TextSet{frames[0]->file()});
    store.applyCropAsking();
    check(u"with one frame selected it asks before the whole roll"_s, store.confirmCropRoll());
    // Withdraws the question without confirming it, so the roll isn't cropped.
    store.setConfirmCropRoll(false);
    co_await run.pause(100ms);

    // Paste Settings… with only Tone, from a source with tone, colour and
    // sharpening values of its own.
    const std::vector<GroupSettings> second = settingsOfFrames(*roll);
    // Tone, colour and sharpening are all changed so that a paste letting more than tone through
    // shows up, for example as a saturation of 15 on frame 1.
    GroupSettings source = second[0];
    source.exposure = 0.45f;
    source.contrast = 12;
    source.shadows = 18;
    source.cyanRed = 9;
    source.yellowBlue = -6;
    source.saturation = 15;
    source.sharpening.amount = 70;
    frames[0]->setSettings(source);
    store.select(0);
    store.copySettings();
    store.setSelection(firstThree(frames));
    store.pasteSettings(std::vector<CorvelCore::PresetGroup>{CorvelCore::PresetGroup::tone});
    check(u"Paste Settings… with only Tone ticked changes tone and nothing else"_s,
          tonePastedOnly(frames[1]->settings(), second[1], source) &&
              tonePastedOnly(frames[2]->settings(), second[2], source));
    KeptEdits::undoOnce(store);
    check(u"and one undo takes the paste back"_s, backToSnapshot(frames, second));
    co_await run.pause(100ms);

    // Sync Settings… with every group but Color, judged against the frames
    // as they are after the pause: work finishing in the background during
    // it may have stored its results in their settings.
    const std::vector<GroupSettings> third = settingsOfFrames(*roll);
    // Starts from the full list and takes Color out, so a group added to the list later is synced
    // and judged here too.
    std::vector<CorvelCore::PresetGroup> syncGroups = CorvelCore::presetGroups();
    std::erase(syncGroups, CorvelCore::PresetGroup::color);
    store.syncSettings(false, syncGroups);
    check(u"Sync Settings… with Color unticked leaves color alone and syncs the rest"_s,
          syncedWithoutColor(frames[1]->settings(), third[1], third[0], syncGroups) &&
              syncedWithoutColor(frames[2]->settings(), third[2], third[0], syncGroups));
    KeptEdits::undoOnce(store);
    check(u"and one undo restores every synced frame"_s, backToSnapshot(frames, third));

    check(u"Sync Settings… remembers the last choice, apart from Paste Settings…'s"_s, syncChoiceRemembered());

    // Frames 0 to 2 and both remembered choices as the group found them;
    // none of the group's steps is left to undo.
    frames[0]->setSettings(second[0]);
    Library::save(*frames[0], false);
    KeptEdits::putFramesBack(store, *roll, kept);
    keptSync.putBack();
    keptPaste.putBack();
    // Comes last, after the edits and the restoring are done.
    KeptEdits::dropUndoSteps(store);
}

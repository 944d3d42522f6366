/*
 * Runs Analyze Roll and the single-frame contrast opt-out on the open roll through its RollStore,
 * and reports each outcome to the run's reporter. rollLockChecks drives it all as one coroutine:
 * it snapshots frames, edit marks and lock keys, starts an action, waits by polling, compares,
 * then undoes. The order matters, because each comparison relies on the state the undo before it
 * left behind. Putting frames and keys back is plain code at the end of the coroutine, not a
 * destructor's work, so an early co_return added after the snapshots would skip it. Opening and
 * measuring a scan is timed in a helper that leaves the frame's settings alone.
 */
#include "app/selfcheck/RollLockChecks.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSettings>
#include <QStringList>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollAnalysis.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/selfcheck/KeptEdits.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/AppDefaults.h"
#include "app/services/ImageEngine.h"
#include "app/sidebar/SidebarHelpers.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace RollLockChecksParts {
namespace {

const QString lockKeyPrefix = u"rollLock."_s;
const QString ownContrastKind = u"contrast.own"_s;

// Values come in the order of the list, so two results compare with == only when both were taken
// from the same frame list.
std::vector<CorvelCore::ConversionSettings> settingsOfFrames(const FrameList& frames) {
    std::vector<CorvelCore::ConversionSettings> settings;
    for (const std::shared_ptr<Frame>& frame : frames)
        settings.push_back(frame->settings());
    return settings;
}

std::vector<bool> editMarksOf(const FrameList& frames) {
    std::vector<bool> marks;
    for (const std::shared_ptr<Frame>& frame : frames)
        marks.push_back(frame->userEdited());
    return marks;
}

// Waits for Analyze Roll: a look at once and after every pause, until a
// look says it has ended or the pauses are used up.
RunTask<> waitForAnalysis(SelfCheckRun& run, const std::function<bool()>& ended) {
    // The look comes before the limit test, so with 480 pauses of 250 ms there are up to 481 looks
    // over about 120 s. Running out is not reported here; the checks after the wait find the
    // analysis unfinished. The callable may act as well as look: both callers answer the
    // mixed-bases question inside it.
    for (int pauses = 0; !ended() && pauses < RollLockChecks::analysisPauses; ++pauses)
        co_await run.pause(RollLockChecks::analysisPause);
}

// The frame's own contrast, with the base measured afresh and no shared
// colour balance.
CorvelCore::ConversionSettings ownContrastSettings(CorvelCore::ConversionSettings settings) {
    // The settings came in by value, so clearing these three fields never touches the frame they
    // were read from.
    settings.base.value = CorvelCore::BaseSetting::Auto{};
    settings.slopes = std::nullopt;
    settings.rollRange = std::nullopt;
    return settings;
}

// The tick count is used without conversion, so Clock::Duration has to count in milliseconds for
// the printed figures to be right.
std::int64_t millisecondsSince(const Clock& clock, Clock::Duration from) {
    return static_cast<std::int64_t>((clock.now() - from).count());
}

// The small-copy line of the first contrast frame; nothing when its scan
// can't be opened or measured or gives no range of its own. Opening and
// measuring run here, on the GUI thread, at half size.
void smallCopyCheck(SelfCheckRun& run, const Frame& frame) {
    const CorvelCore::ConversionSettings own = ownContrastSettings(frame.settings());
    const Clock& clock = run.context.clock();

    const Clock::Duration openFrom = clock.now();
    std::shared_ptr<const OpenedScan> scan;
    std::optional<CorvelCore::Analysis> analysis;
    try {
        scan = run.store.services().engine.open(frame.file(), true);
        if (scan)
            analysis = scan->analyze(own);
    } catch (const std::exception&) {
        // A scan may have opened before analyze threw; dropping it makes both failures end at the
        // same return below, with no line reported.
        scan.reset();
    }
    // Read before the results are tested, so the figure covers opening and analysing together.
    const std::int64_t openMs = millisecondsSince(clock, openFrom);
    if (!scan || !analysis)
        return;
    // A list of one analysis gives the range this frame would have if it were the whole roll.
    const std::optional<float> range = CorvelCore::rollRange({*analysis});
    if (!range)
        return;

    // This second timing covers building the probe and all three readings from it, to set against
    // the time for opening and measuring.
    const Clock::Duration probeFrom = clock.now();
    const std::shared_ptr<const ClipSample> probe = scan->clipProbe(own);
    if (!probe)
        return;
    // One copy serves all three readings and only its range changes, so any difference in white
    // share comes from contrast. With a range of 0.9 the readings are taken at 0.9, 0.54 and 1.17.
    CorvelCore::ConversionSettings at = own;
    at.rollRange = *range;
    const float s0 = probe->whiteShare(at);
    at.rollRange = *range * 0.6f;
    const float s1 = probe->whiteShare(at);
    at.rollRange = *range * 1.3f;
    const float s2 = probe->whiteShare(at);
    const std::int64_t probeMs = millisecondsSince(clock, probeFrom);

    // The smaller range must whiten more than one further point of the frame, while the larger one
    // may tie, as when both shares are 0. For example 0.02, 0.05 and 0.02 pass; 0.02, 0.025 and
    // 0.02 do not.
    run.check(RollLockChecks::smallCopyName(frame.number(), s0, s1, s2, probeMs, openMs), s1 > s0 + 0.01f && s2 <= s0);
}

}  // namespace
}  // namespace RollLockChecksParts

namespace RollLockChecks {

// The rises are 0.03, 0.5, 0.005 and -0.2, all clear of the 0.01 threshold, so float rounding does
// not decide a pair.
bool clipRuleHolds() {
    struct Pair {
        float own;
        float shared;
        bool named;
    };
    constexpr Pair pairs[] = {
        {0.20f, 0.23f, true},    // three points whiter: named
        {0.0f, 0.5f, true},      // half the frame turns white
        {0.20f, 0.205f, false},  // half a point: not named
        {0.30f, 0.10f, false},   // the roll's contrast whitens less
    };
    for (const Pair& pair : pairs)
        if (RollAnalysis::clips(pair.own, pair.shared) != pair.named)
            return false;
    return true;
}

// Shares arrive as fractions and are printed as percentages, so 0.234 reads 23.4%. The casts to
// long long match %lld on platforms where std::int64_t is a plain long.
QString smallCopyName(int number, float own, float harder, float softer, std::int64_t probeMs, std::int64_t openMs) {
    return QString::asprintf("frame %d's small copy: %.1f%% white at its own contrast, %.1f%% at 0.6\u00d7, %.1f%% at "
                             "1.3\u00d7 (%lld ms vs %lld ms to open and measure it) (C-4)",
                             number, double(own) * 100, double(harder) * 100, double(softer) * 100,
                             static_cast<long long>(probeMs), static_cast<long long>(openMs));
}

LockKeys LockKeys::of(const QSettings& store) {
    LockKeys kept;
    for (const QString& key : store.allKeys())
        if (key.startsWith(RollLockChecksParts::lockKeyPrefix))
            kept.values_.insert(key, store.value(key));
    return kept;
}

// allKeys returns a list of its own, so removing keys inside the loop does not disturb it. A kept
// key that has since been removed reads back as an invalid value, differs from the kept one and is
// written again; keys with an unchanged value are not rewritten.
void LockKeys::putBack(QSettings& store) const {
    for (const QString& key : store.allKeys())
        if (key.startsWith(RollLockChecksParts::lockKeyPrefix) && !values_.contains(key))
            store.remove(key);
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (store.value(it.key()) != it.value())
            store.setValue(it.key(), it.value());
}

}  // namespace RollLockChecks

RunTask<> rollLockChecks(SelfCheckRun& run) {
    using namespace RollLockChecksParts;
    RollStore& store = run.store;
    // A shared pointer of its own keeps the roll alive across every suspension below.
    const std::shared_ptr<Roll> roll = run.roll;
    const SelfCheckReporter& check = run.check;
    QSettings& defaults = AppDefaults::store();
    // The thumbnails still guessing the roll's film types would change
    // frames' settings under the analysis: the group waits for them, as a
    // user sees the frames' types before analysing the roll.
    co_await run.poll([&store, &roll] { return store.guessingRoll() == roll; }, RollLockChecks::guessPause,
                      RollLockChecks::guessPauses);
    const FrameList frames = roll->frames();

    // What the group takes back at its end, whatever its checks found.
    const RollLockChecks::LockKeys keysBefore = RollLockChecks::LockKeys::of(defaults);
    std::vector<FrameSnapshot> kept;
    for (const std::shared_ptr<Frame>& frame : frames)
        kept.push_back(FrameSnapshot::of(frame));

    // The first analysis: a mixed-bases question must come before any
    // frame changes, and is answered Lock.
    const std::vector<CorvelCore::ConversionSettings> beforeAnalysis = settingsOfFrames(frames);
    const std::vector<bool> marksBefore = editMarksOf(frames);
    bool asked = false;
    store.analyzeRoll();
    // Captures by reference hold because the locals live in the coroutine's frame, which outlasts
    // each pause.
    const std::function<bool()> firstLook = [&] {
        if (const std::optional<MixedBases> question = store.mixedBases()) {
            check(u"mixed film bases: asked before anything is locked ("_s + Inspector::frameList(question->differing) +
                      u" differ)"_s,
                  settingsOfFrames(frames) == beforeAnalysis);
            // Answered only after the comparison above, since the answer lets the analysis go on
            // to change frames.
            store.answerMixedBases(true);
            asked = true;
        }
        return store.rollAnalysis().kind == RollAnalysisState::Kind::done;
    };
    co_await waitForAnalysis(run, firstLook);

    const std::optional<RollReport>& report = roll->report();
    // The report must match the path taken: consistentBase is false if the question came up and
    // true if it did not. A wait that ran out with no report fails here.
    check(u"Analyze Roll "_s + (asked ? u"locks once answered"_s : u"agrees and locks"_s),
          report && report->locked && report->consistentBase == !asked);
    check(u"Analyze Roll leaves Edited as it was, as the Edited view's help says (O-19)"_s,
          editMarksOf(frames) == marksBefore &&
              SidebarHelpers::viewHelp(u"library.edited"_s).contains(u"Analyze Roll doesn't count"_s));
    // Exactly one undo, so an analysis that recorded two steps would fail the comparison that
    // follows.
    KeptEdits::undoOnce(store);
    check(u"and one undo step puts every frame back"_s, settingsOfFrames(frames) == beforeAnalysis);
    check(u"a frame the roll's contrast whitens by a point or more of it is named; less isn't (C-4)"_s,
          RollLockChecks::clipRuleHolds());

    // With no such frame the whole block is skipped and none of its checks is reported.
    const FrameList contrastFrames = RollStore::contrastLockFrames(*roll);
    if (!contrastFrames.empty()) {
        const std::shared_ptr<Frame>& testFrame = contrastFrames.front();
        smallCopyCheck(run, *testFrame);

        // One frame opts out of a shared range of 0.9.
        const std::vector<CorvelCore::ConversionSettings> savedContrast = settingsOfFrames(contrastFrames);
        const std::optional<float> savedRange = roll->rollRange();
        // The range goes on the roll and on each contrast frame, so that the frames really share
        // it before one opts out.
        roll->setRollRange(RollLockChecks::sharedRange);
        for (const std::shared_ptr<Frame>& frame : contrastFrames) {
            CorvelCore::ConversionSettings settings = frame->settings();
            settings.rollRange = RollLockChecks::sharedRange;
            frame->setSettings(settings);
        }
        const QString ownKey = RollStore::rollLockKey(*roll, ownContrastKind);
        store.useOwnContrast(testFrame->number());
        bool othersShare = true;
        for (const std::shared_ptr<Frame>& frame : contrastFrames)
            if (frame != testFrame && frame->settings().rollRange != std::optional<float>(RollLockChecks::sharedRange))
                othersShare = false;
        // With one contrast frame nobody shares the range after the opt-out, so the switch must
        // read off; with three, two still share it and it must read on.
        check(u"Use Its Own Contrast frees that frame only; the roll's switch stays on while others share it (C-4)"_s,
              !testFrame->settings().rollRange && othersShare &&
                  store.rollContrastLocked() == (contrastFrames.size() >= 2) &&
                  AppDefaults::stringList(defaults, ownKey).contains(RollStore::frameLockKey(*testFrame)));

        KeptEdits::undoOnce(store);
        check(u"and Ctrl+Z puts the roll's contrast back on it"_s,
              testFrame->settings().rollRange == std::optional<float>(RollLockChecks::sharedRange));
        // The undo only brought the test frame back to 0.9. The shared range itself was set
        // directly, so the earlier settings are put back by hand and saved.
        for (std::size_t i = 0; i < contrastFrames.size(); ++i) {
            contrastFrames[i]->setSettings(savedContrast[i]);
            Library::save(*contrastFrames[i], false);
        }
        roll->setRollRange(savedRange);
        defaults.remove(ownKey);

        // Analysed again, the frame with its own contrast keeps it.
        if (contrastFrames.size() >= 2) {
            const std::vector<CorvelCore::ConversionSettings> beforeAgain = settingsOfFrames(frames);
            // The own-contrast list is written straight to the defaults, so this part tests what
            // the analysis reads there, apart from the command that normally fills it.
            defaults.setValue(ownKey, QStringList{RollStore::frameLockKey(*testFrame)});
            store.analyzeRoll();
            // The question is answered without a check this time, as the first analysis covered
            // it. The wait also needs the roll to have stopped analysing.
            const std::function<bool()> secondLook = [&store, &roll] {
                if (store.mixedBases())
                    store.answerMixedBases(true);
                return store.rollAnalysis().kind == RollAnalysisState::Kind::done && !roll->analyzing();
            };
            co_await waitForAnalysis(run, secondLook);
            bool othersTakeRoll = true;
            for (const std::shared_ptr<Frame>& frame : contrastFrames)
                if (frame != testFrame && frame->settings().rollRange != roll->rollRange())
                    othersTakeRoll = false;
            // The roll must have a range: without that test, frames and roll all lacking one would
            // compare equal and pass as sharing.
            check(u"Analyze Roll again leaves a frame given its own contrast alone; the rest share the roll's (C-4)"_s,
                  !testFrame->settings().rollRange && roll->rollRange() && othersTakeRoll &&
                      store.rollContrastLocked());
            KeptEdits::undoOnce(store);
            check(u"and one undo step puts every frame back"_s, settingsOfFrames(frames) == beforeAgain);
            defaults.remove(ownKey);
        }
    }

    // Every frame's edit state and every roll lock key as they were.
    store.flushEdits();
    // Only frames that differ from their snapshot are put back and saved, so untouched ones are
    // not written.
    for (const FrameSnapshot& entry : kept) {
        if (!entry.differs())
            continue;
        entry.putBack();
        Library::save(*entry.frame, true);
    }
    // Comes last because the checks above removed the own-contrast key outright; a value it had
    // before the group ran returns here.
    keysBefore.putBack(defaults);
}

/*
 * Checks small decisions one after another on the open roll, reporting each through the given
 * reporter. Most checks only read, or work on values of their own. The colour switch check is the
 * exception: it forces the frames, the roll's measures and a stored default into a known shape,
 * works the switch, and restores them before the report and capture checks read the same roll. The
 * coroutine at the end only wraps this run.
 */
#include "app/selfcheck/PolishChecks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "app/document/Frame.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollReport.h"
#include "app/document/RollStore.h"
#include "app/inspector/InfoText.h"
#include "app/inspector/RollReportView.h"
#include "app/selfcheck/PolishLooksChecks.h"
#include "app/services/AppDefaults.h"
#include "app/services/Library.h"
#include "app/widgets/Training.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace PolishChecksParts {
namespace {

// Three different values, so channels that were swapped or copied from one another would show.
constexpr CorvelCore::Rgb polishRollSlopes{0.8f, 1.0f, 1.2f};

// No slopes counts as a mismatch. The comparison is exact because the slopes are expected to be
// handed on unchanged, not calculated anew.
bool sameSlopes(const std::optional<CorvelCore::Rgb>& slopes) {
    return slopes && slopes->r == polishRollSlopes.r && slopes->g == polishRollSlopes.g &&
           slopes->b == polishRollSlopes.b;
}

// Info's words for a base given as values name the roll.
bool filmBaseInWords() {
    CorvelCore::BaseSetting base;
    base.value = CorvelCore::BaseSetting::Values{CorvelCore::Rgb{0.1f, 0.2f, 0.3f}};
    return InfoText::baseDescription(base, CorvelCore::Analysis{}).contains(u"roll"_s);
}

// What a callout hands to the accessibility bridge: the text it puts on the
// bubble as its description before it posts the alert.
QString spokenCallout(TrainingFlow flow, int step) {
    // The bubble is never shown; it exists only to receive the description, which is read before
    // the widget goes out of scope.
    QWidget bubble;
    Training::announce(flow, step, &bubble, true);
    return bubble.accessibleDescription();
}

bool calloutAnnounced() {
    const TrainingFlow flow = TrainingFlow::conversion;
    const std::vector<TrainingStep> steps = TrainingLessons::steps(flow);
    // Without this, steps.front() below would be undefined on an empty lesson list.
    if (steps.empty())
        return false;
    const QString first = spokenCallout(flow, 0);
    const int count = static_cast<int>(steps.size());
    // Steps count from 0 but are announced from 1: with 5 lessons, step 0 must say "1 of 5" and
    // step 4 must contain "Done".
    return first.contains(u"Conversion"_s) && first.contains(u"1 of "_s + QString::number(count)) &&
           first.contains(steps.front().title) && first.contains(steps.front().text) &&
           spokenCallout(flow, count - 1).contains(u"Done"_s);
}

// The colour switch on a roll forced into shape: colour negatives on
// process 2 or later with the roll's slopes, and frame 0 on process 1
// without slopes. Everything it changes goes back, pass or fail.
bool colorSwitchLeavesTheOlderFrame(RollStore& store, const std::shared_ptr<Roll>& roll) {
    // Needs at least two frames, which run() makes sure of: frame 0 plays the older frame and
    // frame 1 the locked one.
    const FrameList frames = roll->frames();
    std::vector<FrameSnapshot> kept;
    for (const std::shared_ptr<Frame>& frame : frames)
        kept.push_back(FrameSnapshot::of(frame));
    const std::optional<CorvelCore::Rgb> keptSlopes = roll->rollSlopes();
    const std::optional<float> keptRange = roll->rollRange();
    QSettings& defaults = AppDefaults::store();
    const QString lockKey = RollStore::rollLockKey(*roll, u"color"_s);
    // The optional keeps "nothing stored" apart from a stored value, so that the end can remove
    // the key instead of writing a choice that was not there.
    const std::optional<QVariant> keptChoice =
        defaults.contains(lockKey) ? std::optional(defaults.value(lockKey)) : std::nullopt;

    for (std::size_t i = 0; i < frames.size(); ++i) {
        Frame& frame = *frames[i];
        // The first three frames are forced whatever their film; later ones are changed only if
        // they are colour negatives already. In a roll of five with a black and white frame at
        // index 3, indexes 0, 1, 2 and perhaps 4 change.
        if (i >= 3 && frame.settings().filmType != FilmType::colorNegative)
            continue;
        CorvelCore::ConversionSettings settings = frame.settings();
        settings.filmType = FilmType::colorNegative;
        // Raises process 1 to 2 but leaves a later process, such as 3, as it is.
        settings.processVersion = std::max<std::uint32_t>(settings.processVersion, 2);
        settings.slopes = polishRollSlopes;
        frame.setSettings(settings);
    }
    {
        // Has to come after the loop, which has just given frame 0 process 2 or later and slopes.
        CorvelCore::ConversionSettings settings = frames[0]->settings();
        settings.processVersion = 1;
        settings.slopes = std::nullopt;
        frames[0]->setSettings(settings);
    }
    roll->setRollSlopes(polishRollSlopes);

    // The list must hold frame 0's number and nothing else, so a second frame left out fails too.
    // It is the frame's own number, not its index.
    const bool leftOut =
        store.rollColorLocked() && store.rollColorLockLeavesOut() == std::vector<int>{frames[0]->number()};
    store.setRollColorLock(false);
    const bool allOff = !store.rollColorLocked() &&
                        std::ranges::none_of(frames, [](const auto& frame) { return frame->settings().slopes.has_value(); });
    // Switching on again must give frame 1 the roll's slopes back and still leave frame 0 without
    // any.
    store.setRollColorLock(true);
    const bool backOn =
        store.rollColorLocked() && !frames[0]->settings().slopes && sameSlopes(frames[1]->settings().slopes);

    // The catalogue gets every frame as it was, the roll its measures and
    // the defaults store the colour-lock choice it held.
    store.flushEdits();
    // Pending edits were flushed just before, so no delayed save can write the forced settings
    // over the ones put back here.
    for (const FrameSnapshot& entry : kept) {
        entry.putBack();
        Library::save(*entry.frame, false);
    }
    roll->setRollSlopes(keptSlopes);
    roll->setRollRange(keptRange);
    if (keptChoice)
        defaults.setValue(lockKey, *keptChoice);
    else
        defaults.remove(lockKey);
    store.settingsChanged(false);
    // Thumbnails made meanwhile may show the forced settings, so they are made again from the
    // restored ones.
    store.remakeThumbnails(roll);
    // The three results are held until here; returning at the first failure would skip the
    // restoring above.
    return leftOut && allOff && backOn;
}

// Colour negative and black and white among the frames' settings.
int measuredTypes(const Roll& roll) {
    // The set counts each type once and other types are passed over, so the answer is 0, 1 or 2:
    // thirty colour negatives and two black and white frames give 2.
    std::set<FilmType> types;
    for (const std::shared_ptr<Frame>& frame : roll.frames()) {
        const FilmType type = frame->settings().filmType;
        if (type == FilmType::colorNegative || type == FilmType::blackAndWhite)
            types.insert(type);
    }
    return static_cast<int>(types.size());
}

bool chartShowsOnlyForCorrections(const RollReport& report) {
    const bool allBelow = std::ranges::all_of(
        report.frames, [](const RollReport::FrameResult& frame) { return std::fabs(frame.exposure) < 0.005F; });
    // The strip must show exactly when some frame reaches 0.005 either way: 0.004 and -0.003 hide
    // it, -0.01 shows it. With no frames all_of is true, so the strip must be hidden.
    return RollReportText::showsStrip(report) != allBelow;
}

bool captureNumberedAfterHighest(const RollStore& store, const Roll& roll) {
    // The answer must be 12: the number after "DSC_" doesn't count although it is larger, a name
    // without a number is ignored, and "x_12" counts with only two digits.
    if (RollStore::highestFrameNumber(
            {u"x_004.NEF"_s, u"x_007.NEF"_s, u"DSC_4567.NEF"_s, u"notes.txt"_s, u"x_12.tif"_s}) != 12)
        return false;
    // Only the last three characters are read as the number. Base 10 is given, so a name ending in
    // "013" reads as 13 despite the leading zero.
    const QString digits = store.nextCaptureName(roll).right(3);
    bool isNumber = false;
    const int next = digits.toInt(&isNumber, 10);
    if (digits.isEmpty() || !isNumber)
        return false;
    QStringList names;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        names << QFileInfo(frame->file()).fileName();
    // A gap is allowed but a repeat is not: with 12 as the highest, 13 passes and 12 fails.
    return RollStore::highestFrameNumber(names) < next;
}

}  // namespace
}  // namespace PolishChecksParts

namespace PolishAppTest {

void run(RollStore& store, const std::shared_ptr<Roll>& roll, const SelfCheckReporter& check) {
    using namespace PolishChecksParts;
    // The colour switch check indexes frames 0 and 1 directly; a smaller roll is passed over
    // without any report.
    if (!roll || roll->frames().size() < 2)
        return;

    check(u"Info names the film base in words, the numbers folded away (F-23)"_s, filmBaseInWords());

    const QString reading = InfoText::readableDate(u"26.02.2025 09:02:46"_s);
    // The day-first form must be gone, not merely joined by a readable one, hence the last
    // condition.
    check(u"a SilverFast date reads as a date ("_s + reading + u") (S-11)"_s,
          reading.contains(u"2025"_s) && reading.contains(u"Feb"_s) && !reading.contains(u"26.02"_s));

    check(u"a training callout is announced with its lesson, step and words (F-8)"_s, calloutAnnounced());

    check(u"the color switch reads On with every process 2+ frame locked, names the older frame, and leaves it "
          u"alone (C-8)"_s,
          colorSwitchLeavesTheOlderFrame(store, roll));

    // Comes after the colour switch check on purpose: measuredTypes reads the frames' present film
    // types, which were forced to colour negative until that check put them back.
    if (const std::optional<RollReport> report = roll->report()) {
        const int counted = measuredTypes(*roll);
        // Both counts go into the name, so a mismatch can be read from the line itself. A report
        // without frames passes whatever it counted.
        check(u"Analyze Roll counts the film types it measured (%1 of %2) (F-17)"_s.arg(report->filmTypes).arg(counted),
              report->filmTypes == counted || report->frames.empty());
        check(u"the exposure chart shows only when a frame got a correction (H-13, S-14)"_s,
              chartShowsOnlyForCorrections(*report));
    }

    check(u"a new capture is numbered after the highest frame number, not the count (C-13)"_s,
          captureNumberedAfterHighest(store, *roll));

    if (PolishLooks::wanted())
        PolishLooks::run(store, check);
}

}  // namespace PolishAppTest

// Nothing is awaited here; the co_return is what makes this a coroutine and gives the caller its
// RunTask.
RunTask<> polishChecks(SelfCheckRun& run) {
    PolishAppTest::run(run.store, run.roll, run.check);
    co_return;
}

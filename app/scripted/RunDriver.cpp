/*
 * Decides from the launch options which steps a scripted run performs, and in what order. `given`
 * answers for a single step, and the two helpers built on it answer for the whole range of later
 * steps. `run` goes through the opening steps, checks for an open roll, and then takes one of
 * several ends: a report that there is no roll, a lone test, a window left open for the user, or
 * the full range of later steps. Each step is awaited before the next is considered. The numeric
 * order of `Step` is part of the logic, because ranges are walked by adding 1.
 */
#include "app/scripted/RunDriver.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array openingSteps{Step::windowSize, Step::settingsCapture, Step::addLocation, Step::browse,
                                  Step::rollType,   Step::rollSort,        Step::panels,      Step::showFeedback,
                                  Step::sections,   Step::version,         Step::open};

// The later steps, from the settle wait to the end.
constexpr Step firstLaterStep = Step::settle;
constexpr Step lastLaterStep = Step::endOfRun;

// Relies on the values of `Step` being consecutive. The result is not checked, so callers must
// stop at a known last step.
Step next(Step step) { return static_cast<Step>(static_cast<int>(step) + 1); }

}  // namespace

// The names are looked up by the numeric value of the step, so their order must follow the
// enumeration exactly. A new step needs its name at the same position.
QString stepName(Step step) {
    static const std::array names{
        u"window"_s,        u"settings capture"_s, u"add-location"_s,     u"browse"_s,        u"roll-type"_s,
        u"roll-sort"_s,     u"panels"_s,           u"show-feedback"_s,    u"sections"_s,      u"version"_s,
        u"open"_s,          u"select"_s,           u"film-type-test"_s,   u"training-test alone"_s,
        u"settle"_s,        u"then-open"_s,        u"watch"_s,            u"wait-camera"_s,   u"self-test"_s,
        u"dust-self-test"_s, u"training-test"_s,   u"training-shots"_s,   u"panels-test"_s,   u"pane-shots"_s,
        u"auto-tone"_s,     u"bench"_s,            u"contact-sheet"_s,    u"wait-frames"_s,   u"wait-for"_s,  u"straighten"_s,
        u"demo-adjust"_s,   u"save-preset"_s,      u"flat-field"_s,       u"lens"_s,          u"search"_s,
        u"effects"_s,       u"sharpen"_s,          u"name-version"_s,     u"select-all"_s,    u"tags"_s,
        u"new-project"_s,   u"open-project"_s,     u"collection"_s,       u"show-tagger"_s,   u"rate"_s,
        u"add-rolls-under"_s, u"notes"_s,          u"tab"_s,              u"split"_s,         u"view"_s,
        u"level"_s,         u"find-dust"_s,        u"visualize-dust"_s,   u"dust-tool"_s,     u"hover"_s,
        u"clone-from"_s,    u"heal"_s,             u"select-spot"_s,      u"zoom"_s,          u"export-to"_s,
        u"rename-to"_s,     u"show-contact-sheet"_s, u"show-rename"_s,    u"show-export"_s,   u"show-groups"_s,
        u"show-roll-details"_s, u"roll-color-lock"_s, u"analyze-roll"_s,  u"training"_s,
        u"roll measures"_s, u"end of run"_s,       u"no roll report"_s,
    };
    // Catches a missing or surplus name at compile time, but not two names that are swapped. It
    // also needs `noRollReport` to stay the last step.
    static_assert(names.size() == static_cast<std::size_t>(Step::noRollReport) + 1);
    return names.at(static_cast<std::size_t>(step));
}

namespace RunDriver {

// Tells whether the options ask for the step; it looks at the options alone and not at the store.
// Steps that return true need no option and are performed on each run that reaches them. As there
// is no default case, a compiler can warn about a step left out.
bool given(Step step, const LaunchOptions& o) {
    switch (step) {
    case Step::windowSize: return o.window.has_value();
    // Both options are needed: showing the settings without a screenshot is no reason for this
    // step, which ends the run.
    case Step::settingsCapture: return o.showSettings && o.screenshot;
    case Step::addLocation: return o.addLocation.has_value();
    case Step::browse: return o.browse.has_value();
    case Step::rollType: return o.rollType.has_value();
    case Step::rollSort: return o.rollSort.has_value();
    case Step::panels: return o.panels.has_value();
    case Step::showFeedback: return o.showFeedback;
    case Step::sections: return true;
    case Step::version: return true;
    case Step::open: return o.open.has_value();
    case Step::select: return o.select.has_value();
    case Step::filmTypeTest: return o.filmTypeTest.has_value();
    // The lesson check stands alone only when nothing asks for later steps. Given by itself it
    // runs before the settle wait and ends the run; together with `selfTest`, say, this is false
    // and `trainingTest` takes its place among the later steps.
    case Step::trainingTestAlone: return o.trainingTest && !makesLaterSteps(o);
    case Step::settle: return true;
    case Step::thenOpen: return !o.thenOpen.isEmpty();
    case Step::watch: return o.watch.has_value();
    case Step::waitCamera: return o.waitCamera.has_value();
    case Step::selfTest: return o.selfTest;
    case Step::dustSelfTest: return o.dustSelfTest;
    case Step::trainingTest: return o.trainingTest;
    case Step::trainingShots: return o.trainingShots.has_value();
    case Step::panelsTest: return o.panelsTest;
    case Step::paneShots: return o.paneShots.has_value();
    case Step::autoTone: return o.autoTone;
    case Step::bench: return o.bench;
    case Step::contactSheet: return o.contactSheet.has_value();
    case Step::waitFrames: return o.waitFrames.has_value();
    case Step::waitFor: return o.waitFor.has_value();
    case Step::straighten: return o.straighten.has_value();
    case Step::demoAdjust: return o.demoAdjust;
    case Step::savePreset: return o.savePreset.has_value();
    case Step::flatField: return o.flatField.has_value();
    case Step::lens: return o.lens.has_value();
    case Step::search: return o.search.has_value();
    case Step::effects: return o.effects.has_value();
    case Step::sharpen: return o.sharpen.has_value();
    case Step::nameVersion: return o.nameVersion.has_value();
    case Step::selectAll: return o.selectAll;
    case Step::tags: return o.tags.has_value();
    case Step::newProject: return o.newProject.has_value();
    case Step::openProject: return o.openProject.has_value();
    case Step::collection: return o.collection.has_value();
    case Step::showTagger: return o.showTagger;
    case Step::rate: return o.rate.has_value();
    case Step::addRollsUnder: return o.addRollsUnder.has_value();
    case Step::notes: return o.notes.has_value();
    case Step::tab: return o.tab.has_value();
    case Step::split: return o.split.has_value();
    case Step::view: return o.view.has_value();
    case Step::level: return o.level.has_value();
    case Step::findDust: return o.findDust;
    case Step::visualizeDust: return o.visualizeDust;
    case Step::dustTool: return o.dustTool.has_value();
    case Step::hover: return o.hover.has_value();
    case Step::cloneFrom: return o.cloneFrom.has_value();
    // Single spots and strokes share one step, so either list is enough to ask for it.
    case Step::heal: return !o.heal.empty() || !o.healStroke.empty();
    case Step::selectSpot: return o.selectSpot.has_value();
    case Step::zoom: return o.zoom.has_value();
    case Step::exportTo: return o.exportTo.has_value();
    case Step::renameTo: return o.renameTo.has_value();
    case Step::showContactSheet: return o.showContactSheet;
    case Step::showRename: return o.showRename;
    case Step::showExport: return o.showExport;
    case Step::showGroups: return o.showGroups.has_value();
    case Step::showRollDetails: return o.showRollDetails;
    case Step::rollColorLock: return o.rollColorLock.has_value();
    case Step::analyzeRoll: return o.analyzeRoll;
    case Step::training: return o.training.has_value();
    case Step::rollMeasures: return true;
    case Step::endOfRun: return true;
    // Asked for only when the run was meant to produce something from a roll, so a start that
    // merely sets up the window does not report a missing one.
    case Step::noRollReport: return o.screenshot || asksForRollWork(o);
    }
    return false;
}

namespace {

// Whether an option of a step after the settle wait is given; the late
// lesson check counts only when `withLessonCheck`.
bool laterStepGiven(const LaunchOptions& o, bool withLessonCheck) {
    // The range leaves out the settle wait, the roll measures and the end of the run: `given` is
    // true for those, so including one would make the answer true for any options. It also leaves
    // out `trainingTestAlone` and `noRollReport`, whose answers depend on this function and would
    // make it call itself without end.
    for (Step step = next(firstLaterStep); step != Step::rollMeasures; step = next(step))
        if ((withLessonCheck || step != Step::trainingTest) && given(step, o))
            return true;
    return false;
}

}  // namespace

// A screenshot counts although no step in the range stands for it. The lesson check is excluded
// because `trainingTestAlone` asks here whether anything else is given; counting it would make
// that step impossible.
bool makesLaterSteps(const LaunchOptions& o) { return o.screenshot || laterStepGiven(o, false); }

// Unlike above, the lesson check counts, since it needs a roll wherever it runs. The film type
// test is named separately because it comes before the settle wait.
bool asksForRollWork(const LaunchOptions& o) { return o.filmTypeTest || laterStepGiven(o, true); }

// Both references are used after each suspension, so the options and the steps must outlive the
// whole run.
RunTask<> run(const LaunchOptions& options, RunSteps& steps) {
    for (const Step step : openingSteps) {
        if (!given(step, options))
            continue;
        co_await steps.perform(step);
        // The settings capture is an end of its own: opening steps after it, such as opening a
        // roll, are skipped even if they were asked for.
        if (step == Step::settingsCapture) {
            co_await steps.quit();
            co_return;
        }
    }

    // The roll is looked at once; one that a folder walk opens later does
    // not count.
    if (!steps.rollOpen()) {
        // Returning without `quit` leaves the application open. With only a window size given and
        // no roll open, the user simply gets that window.
        if (!given(Step::noRollReport, options))
            co_return;
        co_await steps.perform(Step::noRollReport);
        co_await steps.quit();
        co_return;
    }

    // The selection waits until here because it needs an open roll; it comes before the lone tests
    // so that they find it made.
    if (given(Step::select, options))
        co_await steps.perform(Step::select);
    // The first one given ends the run, so with both options set only the film type test is
    // performed.
    for (const Step ending : {Step::filmTypeTest, Step::trainingTestAlone}) {
        if (!given(ending, options))
            continue;
        co_await steps.perform(ending);
        co_await steps.quit();
        co_return;
    }
    // A run that only set the window up leaves the application open for
    // the user.
    if (!makesLaterSteps(options))
        co_return;

    // The end is tested after the step is performed, so `lastLaterStep` is included and
    // `noRollReport`, which follows it, is not reached. Steps that were not asked for are passed
    // over without suspending.
    for (Step step = firstLaterStep;; step = next(step)) {
        if (given(step, options))
            co_await steps.perform(step);
        if (step == lastLaterStep)
            break;
    }
    co_await steps.quit();
}

}  // namespace RunDriver

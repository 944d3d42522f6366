/*
 * Carries out the steps of a scripted run, one per call of perform. Launch, roll and closing steps
 * are handled here, and the later ones are handed to four helper objects chosen by where the step
 * stands in the Step enum. LaunchOptions::run builds the object and gives it to RunDriver::run.
 * Whatever cannot be delivered reaches failed(), from here or from a helper, and status() joins
 * that with the count of failed checks into the exit code that quit() passes on.
 */
#include "app/scripted/StoreRunSteps.h"

#include <chrono>
#include <limits>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/scripted/EditRunSteps.h"
#include "app/scripted/ExportRunSteps.h"
#include "app/scripted/MeasureRunSteps.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RunDriver.h"
#include "app/scripted/RunEnd.h"
#include "app/scripted/RunValues.h"
#include "app/scripted/ScreenReport.h"
#include "app/scripted/ViewerRunSteps.h"
#include "app/services/FolderBrowser.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/LayoutStore.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The readiness wait: a poll of 0.25 s, at most 240 sleeps (60 s).
constexpr auto settlePeriod = 250ms;
constexpr int settleSleeps = 240;

// A whole number that fits the store's index, else nothing.
std::optional<int> asInt(std::optional<std::int64_t> value) {
    // The range is tested in 64 bits, before the cast: 2147483648 gives nothing here, where a bare
    // cast would wrap it to a negative index.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

}  // namespace

// Takes the count of failed checks at the start, so that only later ones count against this run.
// The callback given to the four groups holds this object's address, so the object must stay in
// place for as long as they may call it.
StoreRunSteps::StoreRunSteps(Parts parts)
    : parts_(parts), failedBefore_(ReportLines::failedChecks()) {
    // Inside the lambda the plain name failed would mean the lambda itself; this-> reaches the
    // method.
    const Failure failed = [this](const QString& note) { this->failed(note); };
    measure_ = std::make_unique<MeasureRunSteps>(parts_, failed);
    edit_ = std::make_unique<EditRunSteps>(parts_, failed);
    viewer_ = std::make_unique<ViewerRunSteps>(parts_, failed);
    export_ = std::make_unique<ExportRunSteps>(parts_, failed);
}

// Defined here because the header only declares the four group classes, and unique_ptr needs the
// full types to delete them.
StoreRunSteps::~StoreRunSteps() = default;

bool StoreRunSteps::rollOpen() { return parts_.store.roll() != nullptr; }

// A noted failure decides first. Otherwise the count is compared with the one at the start: with 2
// failed checks before the run, a count of 2 gives 0 and a count of 3 gives 1.
int StoreRunSteps::status() const {
    if (status_ != 0)
        return status_;
    return ReportLines::failedChecks() > failedBefore_ ? 1 : 0;
}

// The status is passed on as a number at this point, so a failure noted afterwards does not change
// it. Quitting therefore has to follow every step that may fail.
RunTask<> StoreRunSteps::quit() { co_await RunEnd::quit(parts_.run, parts_.store, parts_.host, status()); }

// The cases read their options without testing them, so a step may be performed only when its
// option was given. The window option also needs two numbers, since at() throws on a shorter list.
RunTask<> StoreRunSteps::perform(Step step) {
    const LaunchOptions& o = parts_.options;
    RollStore& store = parts_.store;
    switch (step) {
    case Step::windowSize:
        parts_.host.resizeMainWindow(o.window->at(0), o.window->at(1));
        break;
    case Step::settingsCapture:
        co_await settingsCapture();
        break;
    case Step::addLocation:
        parts_.browser.add(*o.addLocation);
        break;
    case Step::browse:
        store.browse(*o.browse);
        break;
    case Step::rollType: {
        // Changes a copy of the current filter, so its other fields stay as the user or an earlier
        // step left them.
        RollFilter filter = store.rollFilter();
        filter.type = RunValues::rollType(*o.rollType);
        store.setRollFilter(filter);
        break;
    }
    case Step::rollSort:
        store.setRollSort(RunValues::rollSort(*o.rollSort));
        break;
    case Step::panels:
        panels();
        break;
    case Step::showFeedback:
        store.setShowFeedback(true);
        break;
    case Step::sections:
        store.setLaunchSections(o.sections);
        break;
    case Step::version:
        // A number no version index can be names none.
        store.setLaunchVersion(asInt(o.version));
        break;
    case Step::open:
        store.openFolder(*o.open);
        break;
    case Step::select:
        select();
        break;
    case Step::settle:
        co_await settle();
        break;
    case Step::endOfRun:
        endOfRun();
        break;
    case Step::noRollReport:
        co_await noRollReport();
        break;
    case Step::filmTypeTest:
    case Step::trainingTestAlone:
        co_await measure_->perform(step);
        break;
    // The ranges rest on the order of the Step enum. A step added between two bounds goes to that
    // group, and one outside all of them does nothing, without a note.
    default:
        // The later steps, by their group in the run's order.
        if ((step >= Step::thenOpen && step <= Step::bench) || step == Step::waitFrames || step == Step::waitFor)
            co_await measure_->perform(step);
        else if (step == Step::contactSheet || (step >= Step::straighten && step <= Step::rate))
            co_await edit_->perform(step);
        else if (step >= Step::addRollsUnder && step <= Step::zoom)
            co_await viewer_->perform(step);
        else if (step >= Step::exportTo && step <= Step::rollMeasures)
            co_await export_->perform(step);
        break;
    }
}

// The result of openSettings is not looked at; a window that did not open is noticed by
// findSettingsWindow. That call must also come before raising, describing and saving, because the
// host remembers the window it found for them.
RunTask<> StoreRunSteps::settingsCapture() {
    RunHost& host = parts_.host;
    host.openSettings();
    co_await parts_.run.sleep(1500ms);
    if (!host.findSettingsWindow()) {
        failed(u"The Settings window did not open; no picture was written."_s);
        co_return;
    }
    host.raiseSettingsWindow();
    co_await parts_.run.sleep(1s);
    // Printed ahead of the picture, so the report line is there even if saving fails.
    ReportLines::print(RunValues::settingsLine(host.settingsLook()));
    if (!host.saveSettingsPicture(*parts_.options.screenshot))
        failed(u"The picture of the Settings window could not be written to "_s + *parts_.options.screenshot);
}

// Expects five numbers: sidebar width, inspector width, then whether sidebar, inspector and
// filmstrip are shown. A number its rule turns down leaves that field as it is, while a missing
// one makes at() throw.
void StoreRunSteps::panels() {
    LayoutStore& layout = parts_.layout;
    const std::vector<double>& numbers = *parts_.options.panels;
    // Five assignments, each one heard of and saved, in this order.
    auto assign = [&layout](auto change) {
        // Read afresh for each change, so that it builds on the ones before; a copy taken once at
        // the start would put their old values back.
        PanelLayout next = layout.current();
        change(next);
        layout.assign(next);
    };
    if (const std::optional<double> width = RunValues::panelWidth(numbers.at(0), MainWindow::sidebarRange))
        assign([&](PanelLayout& next) { next.sidebarWidth = *width; });
    if (const std::optional<double> width = RunValues::panelWidth(numbers.at(1), MainWindow::inspectorRange))
        assign([&](PanelLayout& next) { next.inspectorWidth = *width; });
    if (const std::optional<bool> shown = RunValues::panelShown(numbers.at(2)))
        assign([&](PanelLayout& next) { next.showSidebar = *shown; });
    if (const std::optional<bool> shown = RunValues::panelShown(numbers.at(3)))
        assign([&](PanelLayout& next) { next.showInspector = *shown; });
    if (const std::optional<bool> shown = RunValues::panelShown(numbers.at(4)))
        assign([&](PanelLayout& next) { next.showFilmstrip = *shown; });
}

// With no roll open the count is 0. When frameIndex gives nothing, the selection stays as it was.
void StoreRunSteps::select() {
    RollStore& store = parts_.store;
    const int frames = store.roll() ? int(store.roll()->frames().size()) : 0;
    if (const std::optional<int> index = RunValues::frameIndex(parts_.options.select, frames))
        store.select(*index);
}

// Running out of sleeps is not noted as a failure here.
RunTask<> StoreRunSteps::settle() {
    const RollStore& store = parts_.store;
    co_await poll(parts_.run, [&store] { return RunValues::rollReady(store); }, settlePeriod, settleSleeps, true);
}

void StoreRunSteps::endOfRun() {
    if (const std::optional<QString> problem = RunValues::catalogProblemLine(parts_.store))
        ReportLines::print(*problem);
    if (parts_.options.screenshot) {
        screenReport();
        finalPicture();
    }
    // The roll-details sheet is in the picture; it closes after it.
    parts_.host.dismissRollDetails();
}

// Having no roll is a failure only when the options ask for work on one. The report line and the
// picture come first, so they are made in either case.
RunTask<> StoreRunSteps::noRollReport() {
    co_await parts_.run.sleep(1500ms);
    ReportLines::print(RunValues::noRollLine(parts_.store));
    if (parts_.options.screenshot)
        finalPicture();
    if (RunDriver::asksForRollWork(parts_.options))
        failed(u"No roll is open, so the steps that work on one were not made."_s);
}

// The viewer and the frame are each optional: what is absent keeps the defaults of Screen, and the
// report is still written.
void StoreRunSteps::screenReport() {
    const std::optional<RunHost::ViewerLook> look = parts_.host.viewerLook();
    const std::shared_ptr<Frame> frame = parts_.store.frame();
    ScreenReport::Screen screen;
    if (look) {
        screen.shown = look->shown;
        screen.area = look->area;
        screen.scale = look->scale;
    }
    if (frame) {
        screen.frame = frame->fileName();
        screen.thumbnail = frame->thumbnail();
    }
    const QString& path = *parts_.options.screenshot;
    if (!ScreenReport::write(path, screen))
        failed(u"What the viewer shows could not be written beside "_s + path);
}

// Needs the screenshot option; both callers test it first.
void StoreRunSteps::finalPicture() {
    const QString& path = *parts_.options.screenshot;
    if (!parts_.host.saveKeyWindowPicture(path))
        failed(u"The picture of the window could not be written to "_s + path);
}

// Does not stop the run: it goes on, and nothing sets the status back to 0. The note is made one
// line because it may hold a path.
void StoreRunSteps::failed(const QString& note) {
    ReportLines::note(ReportLines::oneLine(note));
    status_ = 1;
}

// The steps keep references to this object and to the arguments, so those must outlive the task.
// The harnesses come by value and live in the coroutine's own frame, where the reference in Parts
// points.
RunTask<> LaunchOptions::run(RunContext& context, RunHost& host, RollStore& store, LayoutStore& layout,
                             FolderBrowser& browser, Harnesses harnesses) const {
    StoreRunSteps steps(StoreRunSteps::Parts{context, *this, store, layout, browser, host, harnesses});
    co_await RunDriver::run(*this, steps);
}

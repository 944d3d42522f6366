// The lesson check's shared pieces, its waits and key, and its first half:
// preconditions, then Conversion, Roll Analysis, Heal and the start of
// Capture.
#include "app/harness/LessonTest.h"

#include <chrono>
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/harness/Screenshot.h"
#include "app/preferences/TrainingLayer.h"
#include "app/scripted/ReportLines.h"
#include "app/services/AppDefaults.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PanelLayout.h"
#include "app/widgets/WindowFocus.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace LessonTestParts {
namespace {

constexpr auto settleTime = 700ms;
constexpr auto escapeWait = 400ms;
constexpr auto conversionStepWait = 900ms;
constexpr auto capturePause = 700ms;
constexpr auto readyPoll = 250ms;
// Together with readyPoll this caps one wait at 240 × 250 ms, which is 60 s.
constexpr int readyPolls = 240;

// The one-character text of the Escape key.
const QString escapeText = QString(QChar(0x1b));

}  // namespace
}  // namespace LessonTestParts

namespace LessonTest {

using namespace LessonTestParts;

QString line(const Check& check) {
    return (check.pass ? u"TRAININGTEST PASS "_s : u"TRAININGTEST FAIL "_s) + check.name;
}

// Page and anchor are both compared exactly, letter case included; a page missing from the table
// gives false before its anchors are looked at.
bool hasSection(TrainingFlow flow, const WebsiteTable& table) {
    const TrainingLessons::ManualSection section = TrainingLessons::manualSection(flow);
    const auto page = table.find(section.page);
    return page != table.end() && page->second.contains(section.anchor);
}

bool linksToSection(TrainingFlow flow, const std::optional<QUrl>& link, const QUrl& website) {
    if (!link)
        return false;
    const TrainingLessons::ManualSection section = TrainingLessons::manualSection(flow);
    return link->toString(QUrl::FullyEncoded) == website.toString(QUrl::FullyEncoded) + u"/manual/"_s +
                                                     section.page + u'#' + section.anchor;
}

bool stepCountFits(TrainingFlow flow) {
    const int steps = TrainingLessons::stepCount(flow);
    return steps >= 3 && steps <= 5;
}

bool drawnAt(const std::optional<Training::Drawn>& drawn, TrainingTarget target,
             const std::optional<QRectF>& bounds) {
    // A callout drawn without a rectangle, or a lesson layer that could not be found (no bounds),
    // counts as not drawn at the target.
    if (!drawn || drawn->target != target || !drawn->rect || !bounds)
        return false;
    const QRectF& rect = *drawn->rect;
    // Written as a negated "greater than" so that a NaN width or height is refused along with zero
    // and negative ones.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return false;
    const QPointF centre = rect.center();
    // Only the centre has to lie inside, so a control partly cut off by the window's edge still
    // passes. With bounds of 100 × 50 at the origin, a centre at (0, 25) is inside and one at
    // (100, 25) is not.
    return centre.x() >= bounds->left() && centre.x() < bounds->left() + bounds->width() &&
           centre.y() >= bounds->top() && centre.y() < bounds->top() + bounds->height();
}

// `steps` is the lesson's whole step count, not the size of `walked`: the Conversion walk passes
// four pairs, since its first callout has a check of its own. Missed targets are named in walking
// order.
QString walkName(int steps, const std::vector<std::pair<TrainingTarget, bool>>& walked) {
    QString name = u"Next steps through its "_s + QString::number(steps) + u" callouts, each at its control"_s;
    QStringList missed;
    for (const auto& [target, found] : walked)
        if (!found)
            missed << u'"' + storedName(target) + u'"';
    if (!missed.isEmpty())
        name += u" (missed: ["_s + missed.join(u", "_s) + u"])"_s;
    return name;
}

QString plainTitle(const QString& title) {
    QString plain;
    plain.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&') {
            // A doubled mark yields one "&" and the index moves past both; a single mark, even at
            // the very end, is dropped. "Cut && &Paste" becomes "Cut & Paste".
            if (i + 1 < title.size() && title[i + 1] == u'&')
                plain += title[++i];
            continue;
        }
        plain += title[i];
    }
    return plain;
}

// The second half runs only after lessons() returned true, because the window, the mode switch, at
// least two negatives, the kept progress and the first Capture result are all set up there. The
// Walk lives in this coroutine's frame, so both halves share it across their waits.
RunTask<> run(RunContext& run, RollStore& store, LayoutStore& layout) {
    Walk walk(run, store, layout);
    if (!co_await walk.lessons())
        co_return;
    co_await walk.remembering();
}

// ---- The run's own operations ----------------------------------------------

Walk::Walk(RunContext& run, RollStore& store, LayoutStore& layout)
    : run_(run), store_(store), layout_(layout), training_(Training::shared()) {}

Walk::~Walk() = default;

void Walk::check(const QString& name, bool pass) {
    ReportLines::print(line(Check{name, pass}));
}

RunTask<> Walk::settle() {
    co_await run_.sleep(settleTime);
}

bool Walk::rollSettled() const {
    const std::shared_ptr<Roll> roll = store_.roll();
    // No roll counts as settled, so the wait for thumbnails has nothing to wait for and the
    // precondition then fails.
    if (!roll)
        return true;
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        if (frame->thumbnail().isNull() && !frame->unreadable())
            return false;
    return true;
}

// Without a selected frame this stays false, and the wait in loaded() runs to its limit.
bool Walk::ready() const {
    if (store_.loading() || store_.after().isNull())
        return false;
    const std::shared_ptr<Frame> frame = store_.frame();
    return frame && frame->analysis().has_value();
}

// A wait that runs out is not reported here; the checks that follow then judge whatever state the
// store is in. The pause after it gives a lesson time to start, or to wrongly start, once the
// frame is ready.
RunTask<> Walk::loaded() {
    co_await poll(run_, std::bind_front(&Walk::ready, this), readyPoll, readyPolls, false);
    co_await run_.sleep(settleTime);
}

void Walk::sendEscape() {
    QWidget* window = window_.data();
    if (window == nullptr)
        return;
    // The window itself takes the focus, which ends editing in a field.
    window->setFocus(Qt::OtherFocusReason);
    // Read after the focus change above; when the window names no focus widget, the window itself
    // gets the key.
    QWidget* receiver = window->focusWidget() ? window->focusWidget() : window;
    // As a real key press arrives: the shortcut question first, then the
    // press, each seen by the application's key filters.
    QKeyEvent question(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier, escapeText);
    // sendEvent delivers before it returns, so the events can live on the stack and the question
    // is fully handled before the press goes out. The press follows whatever the answer was.
    QCoreApplication::sendEvent(receiver, &question);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, escapeText);
    QCoreApplication::sendEvent(receiver, &press);
}

RunTask<> Walk::esc() {
    sendEscape();
    co_await run_.sleep(escapeWait);
}

bool Walk::drawn(TrainingTarget target) const {
    std::optional<QRectF> bounds;
    if (const QWidget* window = window_.data()) {
        // The lesson layer covers the window's content and draws in its
        // coordinates.
        const auto* layer = window->findChild<TrainingLayer*>();
        // The content's own rectangle starts at (0, 0), matching the coordinates the callout is
        // drawn in. Without a window, layer or parent the bounds stay empty and drawnAt() answers
        // false.
        if (const QWidget* content = layer ? layer->parentWidget() : nullptr)
            bounds = QRectF(content->rect());
    }
    return drawnAt(training_.drawn(), target, bounds);
}

bool Walk::isNegative(int index) const {
    const std::shared_ptr<Roll> roll = store_.roll();
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!roll || index < 0 || std::size_t(index) >= roll->frames().size())
        return false;
    const CorvelCore::FilmType type = roll->frames()[std::size_t(index)]->settings().filmType;
    return type == CorvelCore::FilmType::colorNegative || type == CorvelCore::FilmType::blackAndWhite;
}

std::unique_ptr<Training> Walk::relaunched() const {
    return std::make_unique<Training>(AppDefaults::store(), Training::suppressed(QStringList{u"Orvane"_s}));
}

// Asks a fresh controller rather than `training_`, so a completion held only in the running
// controller's memory does not pass.
bool Walk::remembered(TrainingFlow flow) const {
    return relaunched()->isSeen(flow);
}

void Walk::switchMode(AppMode mode) {
    if (switchMode_)
        switchMode_(mode);
}

void Walk::setTrigger(AppMode mode, int tab) {
    switchMode(mode);
    store_.setInspectorTab(tab);
}

// ---- Preconditions up to Capture's start -----------------------------------

RunTask<bool> Walk::lessons() {
    co_await loaded();
    // A frame's film type is known once its thumbnail has been made (with
    // the film-type guess) or it has been found unreadable; the negatives
    // are counted after that, with the same limit as a frame's opening.
    co_await poll(run_, std::bind_front(&Walk::rollSettled, this), readyPoll, readyPolls, false);
    // The list holds frame indices, in roll order, and is filled only once; the later selections
    // rely on the roll keeping its frames during the run.
    if (const std::shared_ptr<Roll> roll = store_.roll())
        for (int i = 0; i < int(roll->frames().size()); ++i)
            if (isNegative(i))
                negatives_.push_back(i);
    window_ = Screenshot::keyWindow();
    switchMode_ = training_.switchMode;
    const std::shared_ptr<Roll> roll = store_.roll();
    // The test for a roll comes first because the frame count is read through it. Nothing of the
    // user's has been changed yet, so leaving here needs no restore.
    if (!roll || roll->frames().size() < 3 || negatives_.size() < 2 || !switchMode_ || !window_) {
        check(QString::fromUtf16(preconditionName), false);
        co_return false;
    }
    // From here on the lessons are forgotten, finished and switched: the
    // user's progress is kept aside and put back at the end.
    progress_.emplace(AppDefaults::store());

    // Three argument lists are tried: a run with "--open" and "--screenshot" is suppressed, one
    // that adds "--training" to "--open" is not, and neither is a plain launch. relaunched()
    // depends on the last case.
    check(u"launch-flag runs show no training, unless asked"_s,
          Training::suppressed({u"Orvane"_s, u"--open"_s, u"x"_s, u"--screenshot"_s, u"y"_s}) &&
              !Training::suppressed({u"Orvane"_s, u"--open"_s, u"x"_s, u"--training"_s, u"heal"_s}) &&
              !Training::suppressed({u"Orvane"_s}));

    // Lessons start only while the inspector is shown.
    PanelLayout shown = layout_.current();
    // Only the inspector's visibility is changed in the copy; the rest of the current layout is
    // passed back as it was.
    shown.showInspector = true;
    layout_.setCurrent(shown);
    store_.setInspectorTab(0);
    // Library comes before the lessons are forgotten, so that none can start until the check that
    // Library shows nothing has been made.
    switchMode(AppMode::Library);
    co_await settle();

    // Lessons the user has finished or switched off would not start, so both states are cleared
    // before the first start is checked.
    training_.forgetAll();
    training_.setEnabled(true);
    store_.select(negatives_[0]);
    co_await loaded();
    check(u"nothing in Library"_s, !training_.active());

    // The negative was already selected in Library, so the change of mode alone has to start the
    // lesson.
    switchMode(AppMode::Edit);
    co_await settle();
    check(u"Conversion starts when a negative opens in Edit"_s,
          training_.active() == TrainingFlow::conversion && training_.step() == 0);
    check(u"its callout points at Film Type"_s, drawn(TrainingTarget::filmType));
    check(u"it isn't modal: no sheet, no modal window, the window keeps working"_s,
          QApplication::activeModalWidget() == nullptr && window_ && !WindowFocus::sheetAttached(*window_) &&
              window_->isVisible());

    store_.select(negatives_[1]);
    co_await loaded();
    // The selection is checked too: had the frame not changed, a callout still on screen would
    // prove nothing.
    check(u"it stays up while another frame opens under it"_s,
          store_.selected() == negatives_[1] && training_.active() == TrainingFlow::conversion);

    // The Conversion walk: step 0 was checked above.
    std::vector<std::pair<TrainingTarget, bool>> walked;
    // The targets are in step order, for steps 1 to 4.
    for (const TrainingTarget target : {TrainingTarget::filmBase, TrainingTarget::autoConvert,
                                        TrainingTarget::vaneLooks, TrainingTarget::beforeAfter}) {
        training_.next();
        // The pause lets the callout reach its new control before its place is read; it is longer
        // than the usual settle.
        co_await run_.sleep(conversionStepWait);
        walked.emplace_back(target, drawn(target));
    }
    bool allFound = true;
    for (const auto& [target, found] : walked)
        allFound = allFound && found;
    // Four calls of next() from step 0 must end at step 4, so a skipped or repeated step fails
    // even when each control was found.
    check(walkName(TrainingLessons::stepCount(TrainingFlow::conversion), walked),
          training_.step() == 4 && allFound);

    training_.next();
    // Checked with no wait in between: next() itself has to end the lesson and store its
    // completion.
    check(u"Done on the last one ends it, and it's remembered"_s,
          !training_.active() && training_.isSeen(TrainingFlow::conversion) &&
              remembered(TrainingFlow::conversion));
    // The same negative stays open through this pause, giving Roll Analysis the chance to appear
    // when it must not; it is expected only after the frame changes below.
    co_await settle();
    check(u"Roll Analysis doesn't follow straight on"_s, !training_.active());

    store_.select(negatives_[0]);
    co_await loaded();
    check(u"Roll Analysis starts on the next frame of a 3+ frame roll"_s,
          training_.active() == TrainingFlow::rollAnalysis);
    check(u"its callout points at Analyze Roll"_s, drawn(TrainingTarget::analyzeRoll));
    // Ends the lesson on its first step, so this also shows that a lesson need not be walked
    // through to count as seen.
    training_.finish();
    check(u"Skip ends it and it's remembered"_s, !training_.active() && remembered(TrainingFlow::rollAnalysis));

    store_.setInspectorTab(3);
    co_await settle();
    check(u"Heal starts when the Heal tab opens"_s,
          training_.active() == TrainingFlow::heal && drawn(TrainingTarget::healClone));
    training_.next();
    co_await settle();
    check(u"and points at Brush Size next"_s, drawn(TrainingTarget::brushSize));

    // The source only has to be set, to give the first Escape something to clear before it can
    // reach the callout.
    store_.setCloneSource(CorvelCore::Point{0.5f, 0.5f});
    co_await esc();
    check(u"Esc goes to the Heal tab first (forgets a clone source), the callout stays"_s,
          !store_.cloneSource() && training_.active() == TrainingFlow::heal);
    co_await esc();
    check(u"then Esc closes the callout, remembered"_s, !training_.active() && remembered(TrainingFlow::heal));

    switchMode(AppMode::Capture);
    co_await settle();
    check(u"Capture starts when Capture opens"_s,
          training_.active() == TrainingFlow::capture && drawn(TrainingTarget::camera));

    // The Capture walk begins; its Camera step was just checked.
    captureWalk_ = {true};
    // Capture is left open on its second step, with the first result already in `captureWalk_`;
    // remembering() takes the walk up from there.
    training_.next();
    co_await run_.sleep(capturePause);
    co_return true;
}

}  // namespace LessonTest

/*
 * Decides which lesson is on screen and keeps that choice in step with the stored settings. Window
 * states come in through evaluate, which first ends a lesson that no longer fits and then looks
 * for one to start; next, finish and show move the lesson by hand. They all go through start,
 * setActive and markSeen, which update the shared state and emit a signal only when a value really
 * changes. The completion keys mirror `seen_`, so a finished lesson stays finished across
 * launches.
 */
#include "app/widgets/Training.h"

#include <algorithm>

#include <QAccessible>
#include <QCoreApplication>
#include <QSettings>
#include <QWidget>

#include "app/services/AppDefaults.h"
#include "app/services/Dev.h"

using namespace Qt::StringLiterals;

Training::Training(QSettings& defaults, bool suppressed, QObject* parent)
    : QObject(parent), defaults_(defaults), suppressed_(suppressed) {
    // The registered default: on until the user writes otherwise.
    enabled_ = AppDefaults::boolValue(defaults_, QString::fromLatin1(enabledKey), true);
    // Fills `seen_` directly instead of through markSeen, which would write every key back to the
    // settings.
    for (TrainingFlow flow : TrainingLessons::all())
        if (AppDefaults::boolValue(defaults_, TrainingLessons::defaultsKey(flow), false))
            seen_.insert(flow);
}

// The first call needs a QCoreApplication, because the arguments are read from it; later calls
// return the same object.
Training& Training::shared() {
    static Training* const training =  // lives as long as the process
        new Training(AppDefaults::store(), suppressed(QCoreApplication::arguments()));
    return *training;
}

// In developer mode, a lone file name leaves lessons on, since only arguments starting with "--"
// count; one unrelated option switches them off, and adding "--training" to it switches them on
// again.
bool Training::suppressed(const QStringList& arguments, bool developerMode) {
    if (!developerMode)
        return false;
    QStringList options;
    for (const QString& argument : arguments)
        if (argument.startsWith(u"--"))
            options << argument;
    if (options.isEmpty())
        return false;
    if (options.contains(u"--training"_s) || options.contains(u"--training-test"_s))
        return false;
    return !options.contains(u"--training-shots"_s);
}

bool Training::suppressed(const QStringList& arguments) {
    return suppressed(arguments, Dev::enabled());
}

// `step` counts from 0 but is spoken from 1: step 3 of the four capture steps reads "step 4 of 4"
// and gets the closing advice about Done.
QString Training::announcement(TrainingFlow flow, int step) {
    const std::vector<TrainingStep> steps = TrainingLessons::steps(flow);
    if (step < 0 || step >= int(steps.size()))
        return {};
    const TrainingStep& shown = steps[std::size_t(step)];
    const bool last = step + 1 == int(steps.size());
    return u"Training, "_s + TrainingLessons::displayName(flow) + u", step "_s + QString::number(step + 1) +
           u" of "_s + QString::number(steps.size()) + u". "_s + shown.title + u". "_s + shown.text + u" "_s +
           (last ? u"Done closes the lesson."_s : u"Next goes on; Escape skips the lesson."_s);
}

void Training::announce(TrainingFlow flow, int step, QWidget* element) {
    announce(flow, step, element, QAccessible::isActive());
}

void Training::announce(TrainingFlow flow, int step, QWidget* element, bool listening) {
    if (element == nullptr || !listening)
        return;
    const QString text = announcement(flow, step);
    if (text.isEmpty())
        return;
    // The description has to be in place before the alert is posted, since a screen reader may
    // read the element as soon as the alert arrives.
    element->setAccessibleDescription(text);
    QAccessibleEvent alert(element, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

std::optional<TrainingStep> Training::current() const {
    // `step_` keeps its last value after a lesson ends, so `active_` alone tells whether there is
    // a step to show.
    if (!active_)
        return std::nullopt;
    std::vector<TrainingStep> steps = TrainingLessons::steps(*active_);
    if (step_ < 0 || step_ >= int(steps.size()))
        return std::nullopt;
    return std::move(steps[std::size_t(step_)]);
}

void Training::setEnabled(bool enabled) {
    // Written before the comparison, so the key is stored even when the value equals the one in
    // memory.
    defaults_.setValue(QString::fromLatin1(enabledKey), enabled);
    const bool changed = enabled != enabled_;
    enabled_ = enabled;
    if (changed)
        emit enabledChanged();
    if (enabled)
        evaluate(context_);
    else if (active_)
        setActive(std::nullopt);
}

// Looser than `starts`: it ignores `readable`, `negative` and `positive`, so correcting the film
// type in the middle of a lesson does not end it.
bool Training::stays(TrainingFlow flow, const Context& context) {
    switch (flow) {
        case TrainingFlow::capture:
            return context.mode == AppMode::Capture;
        case TrainingFlow::heal:
            return context.mode == AppMode::Edit && context.tab == 3;
        case TrainingFlow::conversion:
        case TrainingFlow::positives:
        case TrainingFlow::rollAnalysis:
            return context.mode == AppMode::Edit && context.tab == 0;
    }
    return false;
}

bool Training::belongsToRoll(TrainingFlow flow) {
    return flow == TrainingFlow::conversion || flow == TrainingFlow::positives || flow == TrainingFlow::rollAnalysis;
}

bool Training::starts(TrainingFlow flow, const Context& context) const {
    switch (flow) {
        case TrainingFlow::capture:
            return context.mode == AppMode::Capture;
        case TrainingFlow::heal:
            return context.mode == AppMode::Edit && context.tab == 3 && context.readable;
        case TrainingFlow::conversion:
            return context.mode == AppMode::Edit && context.tab == 0 && context.negative;
        case TrainingFlow::positives:
            return context.mode == AppMode::Edit && context.tab == 0 && context.positive;
        // Three frames are the least that qualify, and the conversion lesson has to be seen first,
        // so the two never compete for the same frame.
        case TrainingFlow::rollAnalysis:
            return context.mode == AppMode::Edit && context.tab == 0 && context.negative && context.rollFrames > 2 &&
                   seen_.contains(TrainingFlow::conversion);
    }
    return false;
}

// Callers may pass `context_` itself to have it looked at again; it then compares equal, so
// nothing is assigned or signalled.
void Training::evaluate(const Context& context) {
    if (!(context == context_)) {
        context_ = context;
        emit contextChanged();
    }
    // Ending comes before starting, so one call can replace a lesson. After a change of roll the
    // ended lesson is still unseen and may start again for the new roll.
    if (active_ && (!stays(*active_, context_) || (belongsToRoll(*active_) && context_.roll != lessonRoll_)))
        setActive(std::nullopt);
    // These conditions only hold back a start: a sheet or a hidden panel does not end a lesson
    // already on screen.
    if (active_ || !enabled_ || suppressed_ || !context_.panel || context_.sheet)
        return;
    for (TrainingFlow flow : TrainingLessons::all()) {
        if (seen_.contains(flow))
            continue;
        if (starts(flow, context_)) {
            start(flow, 0);
            return;
        }
    }
}

void Training::next() {
    if (!active_)
        return;
    const TrainingFlow flow = *active_;
    // With four steps, step 2 leads to step 3, and from step 3 the test 4 < 4 fails, so the lesson
    // ends.
    if (step_ + 1 < TrainingLessons::stepCount(flow)) {
        start(flow, step_ + 1);
        return;
    }
    setActive(std::nullopt);
    markSeen(flow, true);
}

void Training::finish() {
    if (!active_)
        return;
    // Copied first because setActive clears `active_`, and markSeen still needs to know which
    // lesson it was.
    const TrainingFlow flow = *active_;
    setActive(std::nullopt);
    markSeen(flow, true);
}

void Training::forgetAll() {
    for (TrainingFlow flow : TrainingLessons::all())
        markSeen(flow, false);
    if (active_)
        setActive(std::nullopt);
}

void Training::reread() {
    std::set<TrainingFlow> seen;
    for (TrainingFlow flow : TrainingLessons::all())
        if (AppDefaults::boolValue(defaults_, TrainingLessons::defaultsKey(flow), false))
            seen.insert(flow);
    if (seen != seen_) {
        seen_ = std::move(seen);
        emit seenChanged();
        if (active_)
            setActive(std::nullopt);
    }
    const bool enabled = AppDefaults::boolValue(defaults_, QString::fromLatin1(enabledKey), true);
    if (enabled != enabled_) {
        enabled_ = enabled;
        emit enabledChanged();
        if (!enabled && active_)
            setActive(std::nullopt);
    }
    // Runs even when nothing changed, so a lesson that was waiting can start now.
    if (enabled_)
        evaluate(context_);
}

// forgetAll starts nothing by itself. Either branch then evaluates the stored context once, since
// setEnabled(true) does so too.
void Training::replay() {
    forgetAll();
    if (enabled_)
        evaluate(context_);
    else
        setEnabled(true);
}

void Training::show(TrainingFlow flow, int step) {
    // For a lesson of four steps, 9 becomes 3 and -1 becomes 0. The clamp relies on the lesson
    // having at least one step.
    start(flow, std::clamp(step, 0, TrainingLessons::stepCount(flow) - 1));
}

// `step` must lie within the lesson, because it indexes the steps unchecked: evaluate passes 0,
// next checks the count and show clamps.
void Training::start(TrainingFlow flow, int step) {
    // Compared before setActive changes `active_`. Moving to another step of the same lesson keeps
    // the roll it was raised for.
    if (active_ != flow)
        lessonRoll_ = context_.roll;
    setActive(flow);
    if (step != step_) {
        step_ = step;
        emit stepChanged();
    }
    std::optional<ScrollRequest> request;
    const std::vector<TrainingStep> steps = TrainingLessons::steps(flow);
    if (const std::optional<TrainingTarget>& scroll = steps[std::size_t(step)].scroll)
        request = ScrollRequest{flow, step, *scroll};
    if (request != scrollRequest_) {
        scrollRequest_ = request;
        emit scrollRequestChanged();
    }
}

void Training::markSeen(TrainingFlow flow, bool done) {
    // insert and erase report whether the set really changed, which decides the signal; the key is
    // written in either case.
    const bool changed = done ? seen_.insert(flow).second : seen_.erase(flow) > 0;
    defaults_.setValue(TrainingLessons::defaultsKey(flow), done);
    if (changed)
        emit seenChanged();
}

// The one place that assigns `active_`. It leaves the seen marks alone, so a caller that finishes
// a lesson must also call markSeen.
void Training::setActive(std::optional<TrainingFlow> flow) {
    if (flow == active_)
        return;
    active_ = flow;
    emit activeChanged();
}

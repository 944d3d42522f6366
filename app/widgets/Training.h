// The onboarding lessons: short guided tours that start by themselves the
// first time the user reaches a workflow, each a fixed list of steps shown
// in a callout beside one control.
//
// `Training` is the one lesson controller. It keeps the lesson on screen and
// its step, the lessons already finished or skipped (`seen`, also stored
// under each lesson's completion key), whether lessons are switched on
// ("training.enabled", true until the user switches them off) and the last
// window state it was told about. The main window reports every change of
// that state through `evaluate`, which ends a lesson that no longer applies
// and starts the first unseen lesson whose rule holds. Finishing or skipping
// a lesson marks it seen; a lesson that merely stops applying, or is
// switched off, starts again from its first step later.
//
// Everything here runs on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "app/document/StoredName.h"
#include "app/services/AppMode.h"

class QSettings;
class QWidget;

// The onboarding lessons, in this order (also the order in which they are
// tried); their stored names are the names the command line uses.
enum class TrainingFlow : int { capture, heal, conversion, positives, rollAnalysis };
ORVANE_STORED_NAMES(TrainingFlow, u"capture", u"heal", u"conversion", u"positives", u"roll_analysis")

// The controls and sections a lesson step can point at; views tag them with
// `trainingTarget(widget, target)` (TrainingTargets.h).
enum class TrainingTarget : int {
    conversion,
    filmType,
    filmBase,
    autoConvert,
    vaneLooks,
    beforeAfter,
    rollSection,
    analyzeRoll,
    rollLock,
    sync,
    healSection,
    healClone,
    brushSize,
    findDust,
    likelyDust,
    healMarked,
    camera,
    saveTo,
    watchedFolder,
    captureFrame,
    tone,
    color,
};
ORVANE_STORED_NAMES(TrainingTarget, u"conversion", u"filmType", u"filmBase", u"autoConvert", u"vaneLooks",
                    u"beforeAfter", u"rollSection", u"analyzeRoll", u"rollLock", u"sync", u"healSection",
                    u"healClone", u"brushSize", u"findDust", u"likelyDust", u"healMarked", u"camera", u"saveTo",
                    u"watchedFolder", u"captureFrame", u"tone", u"color")

// The side of a target a callout's bubble sits on.
enum class TrainingEdge : int { top, leading, bottom, trailing };

// One step of a lesson: the bubble's title and text, the controls it may
// point at in order of preference, the side it prefers, and the inspector
// section to scroll into view when it becomes current.
struct TrainingStep {
    QString title;
    QString text;
    std::vector<TrainingTarget> targets;
    TrainingEdge edge = TrainingEdge::leading;
    std::optional<TrainingTarget> scroll;
};

namespace TrainingLessons {

// Every lesson, in order.
const std::vector<TrainingFlow>& all();
// The name in the bubble's header and the announcement.
QString displayName(TrainingFlow flow);
// "training." + stored name + ".completed".
QString defaultsKey(TrainingFlow flow);
// The lesson's steps, made afresh on each call.
std::vector<TrainingStep> steps(TrainingFlow flow);
int stepCount(TrainingFlow flow);
// The whole section or panel the target marks: its callout rings only the
// header strip.
bool isSection(TrainingTarget target);
// The manual page the lesson's "Learn more" link opens, and its section.
struct ManualSection {
    QString page;
    QString anchor;
};
ManualSection manualSection(TrainingFlow flow);
// The manual page and section of the lesson under a website; none without
// one.
std::optional<QUrl> manualURL(TrainingFlow flow, const std::optional<QUrl>& website);
// The same under the configured website.
std::optional<QUrl> manualURL(TrainingFlow flow);

}  // namespace TrainingLessons

class Training : public QObject {
    Q_OBJECT

public:
    // The window state the lesson rules look at. `tab`: 0 Adjust, 1 Info,
    // 2 Crop, 3 Heal, 4 History. `frame` tells frames apart (null: none).
    // `negative` and `positive` need a readable, measured frame. `rollFrames`
    // is 0 without a roll and for a project or a list of results. `panel`:
    // the right-hand panel is shown; `sheet`: a sheet or question is up.
    // `roll` is the open roll's folder (empty: none).
    struct Context {
        AppMode mode = AppMode::Library;
        int tab = 0;
        const void* frame = nullptr;
        bool negative = false;
        bool positive = false;
        bool readable = false;
        int rollFrames = 0;
        bool panel = false;
        bool sheet = false;
        QString roll;
        friend bool operator==(const Context&, const Context&) = default;
    };

    // The inspector section a step wants in view; a new step is a new
    // request even for the same section.
    struct ScrollRequest {
        TrainingFlow flow = TrainingFlow::capture;
        int step = 0;
        TrainingTarget target = TrainingTarget::conversion;
        friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
    };

    // Where the callout is drawn now, in the lesson layer's coordinates.
    struct Drawn {
        std::optional<TrainingTarget> target;
        std::optional<QRectF> rect;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };

    static constexpr const char* enabledKey = "training.enabled";

    // A controller over `defaults`: registers "training.enabled" = true as
    // its default, reads it and the completion keys. `suppressed` switches
    // lessons off for this launch.
    Training(QSettings& defaults, bool suppressed, QObject* parent = nullptr);

    // The one controller of the process, made on first use over the
    // application's defaults store and suppressed as `suppressed` of the
    // process's arguments says.
    static Training& shared();

    // Developer-mode launches with options show no lesson unless they ask
    // for lessons ("--training", "--training-test", "--training-shots");
    // an ordinary launch is never suppressed.
    static bool suppressed(const QStringList& arguments, bool developerMode);
    static bool suppressed(const QStringList& arguments);

    // "Training, <name>, step i of n. <title>. <text> " and the closing
    // advice; empty for a step outside the lesson.
    static QString announcement(TrainingFlow flow, int step);
    // Speaks the announcement when a screen reader listens (`listening`;
    // the first form asks the accessibility bridge): `element` (the bubble)
    // carries the text as its accessible description and an alert is posted
    // on it.
    static void announce(TrainingFlow flow, int step, QWidget* element);
    static void announce(TrainingFlow flow, int step, QWidget* element, bool listening);

    std::optional<TrainingFlow> active() const { return active_; }
    int step() const { return step_; }
    const std::set<TrainingFlow>& seen() const { return seen_; }
    bool isSeen(TrainingFlow flow) const { return seen_.contains(flow); }
    const Context& context() const { return context_; }
    bool isSuppressed() const { return suppressed_; }
    const std::optional<ScrollRequest>& scrollRequest() const { return scrollRequest_; }
    // The step on screen: none without a lesson or for a step outside it.
    std::optional<TrainingStep> current() const;

    bool enabled() const { return enabled_; }
    // Every assignment stores the key; on, the stored context is looked at
    // again; off, the lesson on screen ends without being marked.
    void setEnabled(bool enabled);

    // Written by the lesson layer; not observed.
    const std::optional<Drawn>& drawn() const { return drawn_; }
    void setDrawn(std::optional<Drawn> drawn) { drawn_ = std::move(drawn); }

    // Takes the window's state: ends a lesson whose rule no longer holds,
    // then may start one.
    void evaluate(const Context& context);
    // The next step, or after the last the lesson ends and is marked.
    void next();
    // Ends the lesson on screen and marks it (Skip, Escape).
    void finish();
    // Marks every lesson as not finished and ends the one on screen.
    void forgetAll();
    // `forgetAll`, then the lesson of the current screen at once; switches
    // lessons on when they were off.
    void replay();
    // Reads "training.enabled" and the completion keys again, as a
    // controller made now would (after someone else wrote them): a lesson
    // on screen ends when the finished lessons changed, and with lessons on
    // the window's last state is looked at again. Writes nothing.
    void reread();
    // Opens a lesson at a step (clamped), whatever the rules say.
    void show(TrainingFlow flow, int step);

    // Whether a lesson may stay on screen, or start, in a context.
    static bool stays(TrainingFlow flow, const Context& context);
    // The lessons about a roll's film (conversion, positives, roll
    // analysis) belong to the roll they were raised for: opening another
    // roll ends them, unmarked, and the new roll's film raises its own.
    static bool belongsToRoll(TrainingFlow flow);
    // The roll the lesson on screen was raised for.
    const QString& lessonRoll() const { return lessonRoll_; }
    bool starts(TrainingFlow flow, const Context& context) const;

    // Set by the main window to an action that changes its mode; empty at
    // start.
    std::function<void(AppMode)> switchMode;

signals:
    void activeChanged();
    void stepChanged();
    void seenChanged();
    void enabledChanged();
    void contextChanged();
    void scrollRequestChanged();

private:
    void start(TrainingFlow flow, int step);
    void markSeen(TrainingFlow flow, bool done);
    void setActive(std::optional<TrainingFlow> flow);

    QSettings& defaults_;
    std::optional<TrainingFlow> active_;
    QString lessonRoll_;
    int step_ = 0;
    std::set<TrainingFlow> seen_;
    bool enabled_ = true;
    Context context_;
    bool suppressed_ = false;
    std::optional<ScrollRequest> scrollRequest_;
    std::optional<Drawn> drawn_;
};

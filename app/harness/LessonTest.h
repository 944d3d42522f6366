// The onboarding-lesson check, for developer runs ("--training-test"): it
// drives the real main window through the lessons on the open roll — modes,
// frames, inspector tabs, Next, Skip, Done and Escape — and prints one line
// per check, flushed at once:
//
//     TRAININGTEST PASS Conversion starts when a negative opens in Edit
//     TRAININGTEST FAIL its callout points at Film Type
//
// It needs a roll of 3 or more frames with 2 or more negatives open, the
// window shown and its mode switch installed; otherwise it prints only
// "TRAININGTEST FAIL needs a roll of 3+ frames with 2+ negatives open in
// Edit". A roll without a slide or positive gets the line "TRAININGTEST
// note: no slide or positive in this roll, so Slides and positives wasn't
// run" in place of that lesson's three checks.
//
// The run changes lessons only through the lesson controller's own
// operations and sends Escape keys as the window would receive them. A
// lesson's being remembered across a relaunch is judged by a second
// controller made over the same defaults, as a new launch would make it.
// The run ends in Edit on the Adjust tab with the first negative selected;
// the user's onboarding progress ("training.enabled" and every lesson's
// completion key) is put back as it was before the run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "app/harness/TrainingProgress.h"
#include "app/scripted/RunTask.h"
#include "app/widgets/Training.h"

class LayoutStore;
class QWidget;
class RollStore;

namespace LessonTest {

// One check's line: its name and whether it passed.
struct Check {
    QString name;
    bool pass = false;
};

// "TRAININGTEST PASS <name>" or "TRAININGTEST FAIL <name>".
QString line(const Check& check);

// The line of a failed precondition, the only line of such a run.
inline constexpr char16_t preconditionName[] = u"needs a roll of 3+ frames with 2+ negatives open in Edit";
inline constexpr char16_t noPositivesNote[] =
    u"TRAININGTEST note: no slide or positive in this roll, so Slides and positives wasn't run";

// The two sites the link checks build on: the product's host alone, and a
// staging host given with a trailing slash.
inline constexpr char16_t testSite[] = u"https://orvane.app";
inline constexpr char16_t stagingHost[] = u"staging.orvane.app";

// The manual pages the website has, each with its section anchors.
using WebsiteTable = std::map<QString, std::set<QString>>;
const WebsiteTable& websiteTable();

// The lesson's page is in the table and holds the lesson's anchor.
bool hasSection(TrainingFlow flow, const WebsiteTable& table);
// `link` (the lesson's "Learn more") is `website` + "/manual/" + page + "#"
// + anchor; false without a link.
bool linksToSection(TrainingFlow flow, const std::optional<QUrl>& link, const QUrl& website);
// The lesson has 3 to 5 steps.
bool stepCountFits(TrainingFlow flow);

// Whether the callout is drawn at `target`'s control inside `bounds` (the
// window's content, in the coordinates `Training::Drawn` uses): a rectangle
// of positive size whose centre lies in the bounds (the left and top edges
// count as inside, the right and bottom ones do not).
bool drawnAt(const std::optional<Training::Drawn>& drawn, TrainingTarget target,
             const std::optional<QRectF>& bounds);

// "Next steps through its <steps> callouts, each at its control", followed
// by ` (missed: ["vaneLooks", …])` when a walked target was missed; `walked`
// pairs each target with whether the callout was found at it.
QString walkName(int steps, const std::vector<std::pair<TrainingTarget, bool>>& walked);

// A menu title without its mnemonic marks ("&Help" is "Help", "&&" is "&").
QString plainTitle(const QString& title);

// The link checks, on given sites and lesson links.
// A section stays the link's fragment, never "%23" in its path.
Check fragmentCheck(const QUrl& site);
// The manual's root is "/manual"; a site's trailing "/" is not doubled.
Check manualRootCheck(const QUrl& site, const QUrl& slashSite);
// Every lesson's page and section is on the website, and every lesson has
// 3 to 5 steps.
Check sectionsCheck(const WebsiteTable& table);
// Without a website: no "Orvane Manual" among the Help titles and no lesson
// links (under `website`, which is none in the application).
Check noWebsiteCheck(const QStringList& helpTitles, const std::optional<QUrl>& website);
// With a website: "Orvane Manual" is in Help and each lesson links to its
// section there.
Check websiteCheck(const QStringList& helpTitles, const QUrl& website);

// The whole check on the open roll.
RunTask<> run(RunContext& run, RollStore& store, LayoutStore& layout);

// The state of one run, shared by its two halves: the lesson walk (start,
// callouts, Next, Skip, Escape, up to Capture) and the rest (the Capture
// walk, Slides and positives, relaunches, replay, switching off and on,
// manual links and the restore).
class Walk {
  public:
    Walk(RunContext& run, RollStore& store, LayoutStore& layout);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Preconditions and the checks up to Capture's start; false when a
    // precondition failed (nothing more runs). The open roll's negatives are
    // counted once the selected frame is ready and every frame has its
    // thumbnail (with its film-type guess) or is unreadable, each wait at
    // most 240 polls of 0.25 s.
    RunTask<bool> lessons();
    // The checks from the Capture walk to the end, then the restore.
    RunTask<> remembering();

  private:
    void check(const QString& name, bool pass);
    RunTask<> settle();
    RunTask<> loaded();
    RunTask<> esc();
    void sendEscape();
    bool ready() const;
    bool rollSettled() const;
    bool drawn(TrainingTarget target) const;
    bool isNegative(int index) const;
    // A controller made now over the defaults, as a plain launch makes it.
    std::unique_ptr<Training> relaunched() const;
    bool remembered(TrainingFlow flow) const;
    void setTrigger(AppMode mode, int tab);
    void switchMode(AppMode mode);
    std::optional<int> firstPositive() const;
    // Help › Replay Training performed; false when there is no such item.
    bool replayFromHelp();
    QStringList helpTitles() const;

    RunContext& run_;
    RollStore& store_;
    LayoutStore& layout_;
    Training& training_;
    std::vector<int> negatives_;
    QPointer<QWidget> window_;
    std::function<void(AppMode)> switchMode_;
    std::vector<bool> captureWalk_;
    std::optional<TrainingProgress> progress_;
};

}  // namespace LessonTest

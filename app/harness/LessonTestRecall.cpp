// The lesson check's second half: the rest of Capture, Slides and
// positives, what a relaunch remembers, Help › Replay Training, switching
// lessons off and on, the manual links, and the restore at the end.
#include <chrono>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/harness/LessonTest.h"
#include "app/scripted/ReportLines.h"
#include "app/services/AppConfig.h"
#include "app/services/AppDefaults.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace LessonTestRecallParts {

// One (mode, inspector tab) pair a lesson starts on: Capture, Edit on
// Adjust, Edit on Heal. (Outside the file's anonymous namespace: the run's
// coroutine frame holds one.)
struct Trigger {
    AppMode mode;
    int tab;
};

namespace {

constexpr auto captureStepWait = 700ms;
constexpr auto positivesStepWait = 900ms;
constexpr auto triggerWait = 700ms;

// The order matters to remembering(): Heal on tab 3 comes last, so each loop over this table
// leaves the app there, and the checks after the loops expect the heal lesson as this screen's.
constexpr Trigger triggers[] = {{AppMode::Capture, 0}, {AppMode::Edit, 0}, {AppMode::Edit, 3}};

// The Help menu of the window's menu bar; null without one.
QMenu* helpMenuOf(const QWidget* window) {
    if (window == nullptr)
        return nullptr;
    const QMenuBar* bar = nullptr;
    // menuWidget() only gives what has been set, while QMainWindow::menuBar() would create an
    // empty bar when there is none.
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        bar = qobject_cast<const QMenuBar*>(main->menuWidget());
    // Reached for a window that is no QMainWindow, or whose menu widget is not itself a menu bar;
    // findChild then looks through all descendants.
    if (bar == nullptr)
        bar = window->findChild<QMenuBar*>();
    if (bar == nullptr)
        return nullptr;
    for (QAction* item : bar->actions())
        if (LessonTest::plainTitle(item->text()) == u"Help"_s)
            return item->menu();
    return nullptr;
}

}  // namespace
}  // namespace LessonTestRecallParts

namespace LessonTest {

using namespace LessonTestRecallParts;

const WebsiteTable& websiteTable() {
    static const WebsiteTable table{
        {u"capture"_s,
         {u"tethered-capture"_s, u"save-to"_s, u"watched-folder"_s, u"live-view"_s, u"capture-options"_s,
          u"camera-problems"_s}},
        {u"convert-negatives"_s,
         {u"convert"_s, u"film-base"_s, u"auto-convert"_s, u"color-balance"_s, u"advanced"_s,
          u"process-versions"_s}},
        {u"roll-analysis"_s,
         {u"analyze-roll"_s, u"sync"_s, u"roll-report"_s, u"mixed-film"_s, u"roll-lock"_s,
          u"what-sync-copies"_s}},
        {u"heal"_s,
         {u"heal-a-speck"_s, u"find-likely-dust"_s, u"clone"_s, u"visualize-dust"_s, u"change-a-spot"_s,
          u"dust-notes"_s}},
        {u"slides-and-positives"_s,
         {u"slides"_s, u"positives"_s, u"slide-color"_s, u"no-film-base"_s, u"positive-colors"_s}},
    };
    return table;
}

Check fragmentCheck(const QUrl& site) {
    const std::optional<QUrl> link = AppConfig::manualPage(u"heal"_s, u"find-likely-dust"_s, site);
    const QString text = link ? link->toString(QUrl::FullyEncoded) : u"nil"_s;
    // The whole text catches a wrong join, the parts catch a section that ended up in the path:
    // there its # would be encoded as %23, fragment() would be empty and path() longer. The exact
    // path also means that the site passed in must have no path of its own.
    const bool pass = link && text == site.toString(QUrl::FullyEncoded) + u"/manual/heal#find-likely-dust"_s &&
                      link->fragment() == u"find-likely-dust"_s && link->path() == u"/manual/heal"_s &&
                      !text.contains(u"%23"_s);
    return {u"a manual link keeps its section as a fragment, not %23 ("_s + text + u')', pass};
}

Check manualRootCheck(const QUrl& site, const QUrl& slashSite) {
    const std::optional<QUrl> root = AppConfig::manualPage(std::nullopt, std::nullopt, site);
    const std::optional<QUrl> page = AppConfig::manualPage(u"capture"_s, u"save-to"_s, slashSite);
    // The second expected address is built from the host alone, because slashSite's own text ends
    // in a slash and would give //manual. It holds only for an https site without a port or path.
    const bool pass =
        root && root->toString(QUrl::FullyEncoded) == site.toString(QUrl::FullyEncoded) + u"/manual"_s && page &&
        page->toString(QUrl::FullyEncoded) == u"https://"_s + slashSite.host() + u"/manual/capture#save-to"_s;
    return {u"Orvane Manual is /manual, also on a site given with a trailing slash"_s, pass};
}

Check sectionsCheck(const WebsiteTable& table) {
    bool pass = true;
    // Sections are looked up first, then step counts; both feed the one result, and after the
    // first failure the remaining lessons are passed over without being tested.
    for (const TrainingFlow flow : TrainingLessons::all())
        if (pass && !hasSection(flow, table))
            pass = false;
    for (const TrainingFlow flow : TrainingLessons::all())
        if (pass && !stepCountFits(flow))
            pass = false;
    return {u"each lesson links to a manual section the website has"_s, pass};
}

Check noWebsiteCheck(const QStringList& helpTitles, const std::optional<QUrl>& website) {
    bool pass = !helpTitles.contains(u"Orvane Manual"_s);
    for (const TrainingFlow flow : TrainingLessons::all())
        if (pass && TrainingLessons::manualURL(flow, website))
            pass = false;
    return {u"with no website: no Orvane Manual in Help and no Learn more links"_s, pass};
}

Check websiteCheck(const QStringList& helpTitles, const QUrl& website) {
    bool pass = helpTitles.contains(u"Orvane Manual"_s);
    for (const TrainingFlow flow : TrainingLessons::all())
        if (pass && !linksToSection(flow, TrainingLessons::manualURL(flow, website), website))
            pass = false;
    return {u"with a website ("_s + website.toString(QUrl::FullyEncoded) +
                u"): Help \u203a Orvane Manual, and each lesson's Learn more is its section"_s,
            pass};
}

// ---- The run's own operations ----------------------------------------------

std::optional<int> Walk::firstPositive() const {
    // The local shared_ptr keeps the roll alive while its frame list is read by reference.
    const std::shared_ptr<Roll> roll = store_.roll();
    if (!roll)
        return std::nullopt;
    const FrameList& frames = roll->frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const CorvelCore::FilmType type = frames[i]->settings().filmType;
        if (type == CorvelCore::FilmType::slide || type == CorvelCore::FilmType::positive)
            return int(i);
    }
    return std::nullopt;
}

bool Walk::replayFromHelp() {
    QMenu* help = helpMenuOf(window_.data());
    if (help == nullptr)
        return false;
    for (QAction* item : help->actions()) {
        if (plainTitle(item->text()) != u"Replay Training"_s)
            continue;
        // What choosing the item does: its action is triggered.
        item->activate(QAction::Trigger);
        // True says only that the item was found and triggered; remembering() checks what it did.
        return true;
    }
    return false;
}

QStringList Walk::helpTitles() const {
    QStringList titles;
    if (const QMenu* help = helpMenuOf(window_.data()))
        for (const QAction* item : help->actions())
            titles << plainTitle(item->text());
    return titles;
}

// ---- From the Capture walk to the end --------------------------------------

RunTask<> Walk::remembering() {
    // Takes over with the Capture lesson on its second step: captureWalk_ must already hold one
    // result, as the three added here have to make four. From there the checks build on each
    // other's state, first with the lessons finished, then with the record emptied by the replay,
    // then with training off and on again, so moving a block changes what the later ones test.
    captureWalk_.push_back(drawn(TrainingTarget::saveTo));
    training_.next();
    co_await run_.sleep(captureStepWait);
    captureWalk_.push_back(drawn(TrainingTarget::watchedFolder));
    training_.next();
    co_await run_.sleep(captureStepWait);
    captureWalk_.push_back(drawn(TrainingTarget::captureFrame));
    // The count is part of the test, since the loop alone would let an empty or short list pass.
    bool allFound = captureWalk_.size() == 4;
    for (const bool found : captureWalk_)
        allFound = allFound && found;
    check(u"its 4 callouts point at Camera, Save to, Watched Folder and Capture Frame"_s, allFound);
    check(u"before it's done, a relaunch would show it again"_s, !remembered(TrainingFlow::capture));
    training_.next();
    check(u"Done ends it"_s, !training_.active());

    if (const std::optional<int> positive = firstPositive()) {
        setTrigger(AppMode::Edit, 0);
        co_await settle();
        store_.select(*positive);
        co_await loaded();
        co_await settle();
        check(u"Slides and positives starts when one opens in Edit, at Film Type"_s,
              training_.active() == TrainingFlow::positives && drawn(TrainingTarget::filmType));
        bool walkFound = true;
        for (const TrainingTarget target : {TrainingTarget::tone, TrainingTarget::color, TrainingTarget::beforeAfter}) {
            training_.next();
            co_await run_.sleep(positivesStepWait);
            // drawn() stands first so that it is asked for each target even after an earlier one
            // was not found.
            walkFound = drawn(target) && walkFound;
        }
        check(u"its 4 callouts point at Film Type, Tone, Color and Before/After"_s, walkFound);
        training_.next();
        check(u"Done ends it, remembered"_s, !training_.active() && remembered(TrainingFlow::positives));
    } else {
        ReportLines::print(QString::fromUtf16(noPositivesNote));
        // Recorded as finished, so that what follows applies to all lessons.
        training_.show(TrainingFlow::positives, 0);
        training_.finish();
    }

    const std::unique_ptr<Training> relaunch = relaunched();
    const std::set<TrainingFlow> all(TrainingLessons::all().begin(), TrainingLessons::all().end());
    check(u"after a relaunch all "_s + QString::number(all.size()) + u" are remembered"_s,
          relaunch->seen() == all && relaunch->enabled());

    bool noneBack = true;
    for (const Trigger& trigger : triggers) {
        setTrigger(trigger.mode, trigger.tab);
        co_await run_.sleep(triggerWait);
        if (trigger.tab == 0) {
            // Only the Capture and Adjust entries, both with tab 0, open a frame; Heal keeps the
            // one the Adjust entry opened. The index needs negatives_ to have at least two
            // entries.
            store_.select(negatives_[1]);
            co_await loaded();
        }
        const bool liveNone = !training_.active();
        // relaunch is a separate Training, so it is handed the live one's context to evaluate, and
        // a lesson it starts shows only in its own active().
        relaunch->evaluate(training_.context());
        noneBack = noneBack && liveNone && !relaunch->active();
    }
    check(u"none comes back on its trigger"_s, noneBack);

    if (replayFromHelp()) {
        co_await settle();
        // relaunched() is called anew because the relaunch object above was made before the
        // replay. The heal lesson is expected since the loop ended in Edit on tab 3.
        check(u"Help \u203a Replay Training brings them all back, this screen's at once"_s,
              relaunched()->seen().empty() && training_.active() == TrainingFlow::heal &&
                  drawn(TrainingTarget::healClone));
    } else {
        check(u"Help \u203a Replay Training is in the menu"_s, false);
    }

    training_.setEnabled(false);
    // No wait comes before this, because the callout has to be gone as soon as setEnabled returns.
    check(u"turning training off hides the callout at once, and it's remembered"_s,
          !training_.active() && !relaunched()->enabled());

    bool noneWhileOff = true;
    for (const Trigger& trigger : triggers) {
        setTrigger(trigger.mode, trigger.tab);
        co_await run_.sleep(triggerWait);
        if (trigger.tab == 0) {
            store_.select(negatives_[0]);
            co_await loaded();
        }
        noneWhileOff = noneWhileOff && !training_.active();
    }
    // The record is still empty from the replay, so an entry in it would mean that a lesson was
    // recorded while training was off.
    check(u"while off, no lesson starts"_s, noneWhileOff && relaunched()->seen().empty());

    training_.setEnabled(true);
    // Heal again: the loop ended on tab 3, and the empty record doesn't hold the lesson back.
    check(u"turned on again, this screen's lesson shows"_s, training_.active() == TrainingFlow::heal);

    const QUrl site(QString::fromUtf16(testSite));
    const QUrl slashSite(u"https://"_s + QString::fromUtf16(stagingHost) + u'/');
    for (const Check& linkCheck : {fragmentCheck(site), manualRootCheck(site, slashSite), sectionsCheck(websiteTable())})
        check(linkCheck.name, linkCheck.pass);
    const QStringList titles = helpTitles();
    const std::optional<QUrl> website = AppConfig::website();
    // Only one of the two runs, depending on whether the app is configured with a website, so
    // there is one result to report either way.
    const Check links = website ? websiteCheck(titles, *website) : noWebsiteCheck(titles, website);
    check(links.name, links.pass);

    // What the run leaves: Edit on the Adjust tab, the first negative.
    store_.setInspectorTab(0);
    switchMode(AppMode::Edit);
    // The record is cleared with training off, so that no lesson starts on it until training is
    // turned on again. Without progress_ nothing is put back afterwards, and the emptied record is
    // what stays.
    training_.setEnabled(false);
    training_.forgetAll();
    training_.setEnabled(true);
    store_.select(negatives_[0]);
    // Restoring waits for the load and comes last, since the calls on training_ above would
    // otherwise change the user's progress after it was put back.
    co_await loaded();
    // The user's own progress, as it was before the run.
    if (progress_)
        progress_->restore(training_);
}

}  // namespace LessonTest

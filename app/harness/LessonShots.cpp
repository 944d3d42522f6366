#include "app/harness/LessonShots.h"

#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "app/document/RollStore.h"
#include "app/harness/Screenshot.h"
#include "app/harness/TrainingProgress.h"
#include "app/preferences/TrainingScroll.h"
#include "app/scripted/ReportLines.h"
#include "app/services/AppDefaults.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace LessonShotsParts {

// The user's onboarding progress, put back when the run ends however it
// ends: finishing the last lesson on screen marks it done. (Outside the
// unnamed namespace: the run's coroutine frame holds one.)
class KeptLessonProgress {
  public:
    KeptLessonProgress(QSettings& defaults, Training& training) : kept_(defaults), training_(training) {}
    ~KeptLessonProgress() { kept_.restore(training_); }
    KeptLessonProgress(const KeptLessonProgress&) = delete;
    KeptLessonProgress& operator=(const KeptLessonProgress&) = delete;

  private:
    TrainingProgress kept_;
    Training& training_;
};

namespace {

constexpr auto lessonSettle = 800ms;
// A step's picture is taken once its callout stands still: not before the
// inspector's scroll to the step's section can have ended, then drawn at one
// place on three looks in a row (at most three seconds of looks).
constexpr auto stepLeast = std::chrono::milliseconds(TrainingScroll::waitMs + TrainingScroll::durationMs + 100);
constexpr auto stepLook = 100ms;
constexpr int stepLooks = 30;
constexpr int healTab = 3;
constexpr int adjustTab = 0;

QString shortNumber(double value) { return QString::number(value, 'g', 12); }

// The window's mode through the switch it set, while it has one.
void switchLessonMode(Training& training, AppMode mode) {
    if (training.switchMode)
        training.switchMode(mode);
}

RunTask<> calloutSettled(RunContext& run, const Training& training) {
    co_await run.sleep(stepLeast);
    std::optional<Training::Drawn> last = training.drawn();
    int same = 0;
    for (int look = 0; look < stepLooks && same < 2; ++look) {
        co_await run.sleep(stepLook);
        const std::optional<Training::Drawn> now = training.drawn();
        same = now && now == last ? same + 1 : 0;
        last = now;
    }
}

}  // namespace
}  // namespace LessonShotsParts

namespace LessonShots {

using namespace LessonShotsParts;

QString fileName(TrainingFlow flow, int step) { return u"%1-%2.png"_s.arg(storedName(flow)).arg(step + 1); }

QString rectText(const QRectF& rect) {
    return u"{{%1, %2}, {%3, %4}}"_s.arg(shortNumber(rect.x()), shortNumber(rect.y()), shortNumber(rect.width()),
                                         shortNumber(rect.height()));
}

QString line(const QString& file, const std::optional<Training::Drawn>& drawn) {
    if (!drawn)
        return u"TRAININGSHOT %1 at nothing drawn"_s.arg(file);
    return u"TRAININGSHOT %1 at %2 %3"_s.arg(file, drawn->target ? storedName(*drawn->target) : u"-"_s,
                                             drawn->rect ? rectText(*drawn->rect) : QString());
}

RunTask<> run(RunContext& run, RollStore& store, QString folder) {
    Training& training = Training::shared();
    const QPointer<QWidget> window = Screenshot::keyWindow();
    if (!window || !training.switchMode)
        co_return;
    const KeptLessonProgress kept(AppDefaults::store(), training);
    QDir().mkpath(folder);
    const QDir target(folder);
    for (const TrainingFlow flow : lessons) {
        switchLessonMode(training, flow == TrainingFlow::capture ? AppMode::Capture : AppMode::Edit);
        store.setInspectorTab(flow == TrainingFlow::heal ? healTab : adjustTab);
        co_await run.sleep(lessonSettle);
        const int steps = TrainingLessons::stepCount(flow);
        for (int step = 0; step < steps; ++step) {
            training.show(flow, step);
            co_await calloutSettled(run, training);
            if (!window)
                co_return;
            const QString path = target.filePath(fileName(flow, step));
            if (!Screenshot::save(window, path)) {
                ReportLines::note(u"TRAININGSHOT could not write %1"_s.arg(QDir::toNativeSeparators(path)));
                continue;
            }
            ReportLines::print(line(QFileInfo(path).fileName(), training.drawn()));
        }
    }
    training.finish();
    switchLessonMode(training, AppMode::Edit);
    store.setInspectorTab(adjustTab);
}

}  // namespace LessonShots

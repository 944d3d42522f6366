// The panel-key checks in process: the window key decision for the keys the
// checks rely on, a full run on the main window (every check passes and the
// saved layout ends with the sidebar hidden), a window without a text field
// in Capture mode, and no window at all. And the lesson pictures: their
// lines, the sixteen files in lesson order, and the user's lesson progress
// kept.
#include <chrono>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "HarnessWindow.h"
#include "app/harness/LessonShots.h"
#include "app/harness/PanelKeys.h"
#include "app/scripted/ReportLines.h"
#include "app/services/AppDefaults.h"
#include "app/shell/WindowKeys.h"
#include "app/widgets/Training.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Checks two scripted runs inside the test process, the panel-key checks and the lesson pictures,
// by comparing the report lines they give. A helper for each run starts its task, then alternates
// event processing with steps of a manual clock until the task is done or a step limit is reached,
// and returns the captured lines. Some tests skip the run and call WindowKeys::action,
// PanelKeys::fields or LessonShots::line directly. The windows are built afresh in the tests, with
// settings in a temporary folder, while lesson progress goes through the shared
// AppDefaults::store(). These metatype declarations let the optional values travel through the
// QTest data tables.
Q_DECLARE_METATYPE(std::optional<WindowKeys::Action>)
Q_DECLARE_METATYPE(std::optional<Training::Drawn>)

namespace {

using Action = WindowKeys::Action;
// An empty optional with its type spelled out, so that comparisons have the same type on both
// sides.
const std::optional<Action> noAction;

// A plain window of two buttons (no text field) with the window keys on it,
// over a layout and defaults of its own.
struct PlainWindow {
    // The order of these members matters: defaults takes its path from dir, and layout is built on
    // defaults and fixture.dialogs. Members are destroyed in reverse, so each goes before the ones
    // it was built on.
    StoreFixture fixture;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    QWidget window;
    // Held by pointer so that the constructor can make it once the window has its buttons, and the
    // destructor can drop it while the window still exists.
    std::unique_ptr<WindowKeys> keys;

    PlainWindow() {
        // The layout installs itself on the window and hands it the buttons as children, so the
        // window deletes them and nothing here has to.
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QPushButton(u"One"_s));
        column->addWidget(new QPushButton(u"Two"_s));
        window.resize(400, 300);
        keys = std::make_unique<WindowKeys>(window, layout, fixture.store(), defaults);
        window.show();
        // A timeout gives a warning and no test failure; the test then goes on with a window that
        // may not be on the screen.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was not exposed");
        // PanelKeys::run takes no window argument, so the window is registered before a test
        // starts the run.
        Screenshot::setMainWindow(&window);
    }
    ~PlainWindow() {
        // The registration goes first, so that no pointer to this window stays behind. The keys go
        // next, while the window, layout and settings they were built with are still alive; those
        // are destroyed after this body.
        Screenshot::setMainWindow(nullptr);
        keys.reset();
    }
};

// Runs the checks to their end on `clock`, letting the window settle
// between the clock's steps.
QStringList runChecks(ManualClock& clock, LayoutStore& layout, AppMode mode) {
    // Made before the task starts, so that lines reported during start() are caught too.
    ReportLines::Capture lines;
    RunContext context(clock);
    RunTask<> task = PanelKeys::run(context, layout, mode);
    task.start();
    // At most 200 steps of 50 ms, that is 10 s on the manual clock. The limit turns a task that
    // never ends into a failed test instead of a hang.
    for (int step = 0; step < 200 && !task.done(); ++step) {
        // Events come before the clock step, so that the widgets have handled what the task did
        // before its next wait falls due.
        QCoreApplication::processEvents();
        clock.advance(50ms);
    }
    // The single line returned here cannot pass for a result: the callers expect 18 lines, 16
    // lines or one exact other text.
    if (!task.done())
        return {u"the checks did not end"_s};
    return lines.lines();
}

// Builds a key press that is sent nowhere; the tests hand it to WindowKeys::action, so they
// examine the decision and not the delivery. The event is constructed directly in the caller's
// object, without a copy.
QKeyEvent key(int code, Qt::KeyboardModifiers modifiers, const QString& text, bool repeat = false) {
    return QKeyEvent(QEvent::KeyPress, code, modifiers, text, repeat);
}

}  // namespace

// The decision tests pass single events to WindowKeys::action, while the last three go through
// runChecks and read its lines. The order and number of those lines are part of what is tested, so
// a check added to PanelKeys::run changes the counts and indexes here.
class PanelKeysTest : public QObject {
    Q_OBJECT

private slots:
    void theKeyDecision_data() {
        // The values in each row must follow the order and types of these columns. The modifiers
        // travel as an int, and theKeyDecision turns them back into Qt::KeyboardModifiers.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("capturing");
        QTest::addColumn<std::optional<Action>>("expected");
        const std::optional<Action> none;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << u"\t"_s << false << false << std::optional(Action::togglePanels);
        // Differs from the row above in the repeat flag alone: holding Tab down must not flip the
        // panels over and over.
        QTest::newRow("Tab held down") << int(Qt::Key_Tab) << 0 << u"\t"_s << true << false << none;
        // Qt reports Shift-Tab as Key_Backtab. The next row drops the modifier, to show that this
        // key code names no action even without Shift.
        QTest::newRow("Shift-Tab as Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << u"\t"_s << false
                                             << false << none;
        QTest::newRow("Backtab alone") << int(Qt::Key_Backtab) << 0 << u"\t"_s << false << false << none;
        QTest::newRow("F") << int(Qt::Key_F) << 0 << u"f"_s << false << false << std::optional(Action::toggleFullScreen);
        // The text stays a small "f" in this and the next two rows, so the modifier is all that
        // sets them apart from plain F.
        QTest::newRow("Shift-F") << int(Qt::Key_F) << int(Qt::ShiftModifier) << u"f"_s << false << false << none;
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << u"f"_s << false << false << none;
        QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << u"f"_s << false << false << none;
        // The two Space rows hold the same event; capturing is true here and false in the next,
        // and that alone decides between capture and no action.
        QTest::newRow("Space in Capture") << int(Qt::Key_Space) << 0 << u" "_s << false << true
                                          << std::optional(Action::capture);
        QTest::newRow("Space elsewhere") << int(Qt::Key_Space) << 0 << u" "_s << false << false << none;
    }

    void theKeyDecision() {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, repeat);
        QFETCH(bool, capturing);
        QFETCH(std::optional<Action>, expected);
        PlainWindow w;
        const QKeyEvent event = key(code, Qt::KeyboardModifiers(modifiers), text, repeat);
        QCOMPARE(WindowKeys::action(event, w.window, capturing), expected);
    }

    // With a window-modal dialog open over the window no key names an
    // action; a window that is not the key's names none either.
    void noActionWithADialogUpOrForAnotherWindow() {
        PlainWindow w;
        const QKeyEvent tab = key(Qt::Key_Tab, {}, u"\t"_s);
        // The same key does name an action before anything is in the way; without this, the empty
        // results below would prove little.
        QCOMPARE(WindowKeys::action(tab, w.window, true), std::optional(Action::togglePanels));
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // This overload takes the key's own window as a QWindow, which exists once the window has
        // been shown. The key belongs to w.window but is judged for `other`, and that mismatch
        // gives no action.
        QCOMPARE(WindowKeys::action(tab, w.window.windowHandle(), other, true, false), noAction);

        QDialog sheet(&w.window);
        sheet.resize(200, 100);
        // open() makes the dialog window-modal and returns at once, where exec() would hold the
        // test here until the dialog closed.
        sheet.open();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Capturing is true, so without the dialog Space would name an action as well as Tab and
        // F.
        for (const QKeyEvent& event :
             {key(Qt::Key_Tab, {}, u"\t"_s), key(Qt::Key_F, {}, u"f"_s), key(Qt::Key_Space, {}, u" "_s)})
            QCOMPARE(WindowKeys::action(event, w.window, true), noAction);
        // Closing the dialog must give the keys back: Tab names its action again.
        sheet.done(QDialog::Rejected);
        QCOMPARE(WindowKeys::action(tab, w.window, true), std::optional(Action::togglePanels));
    }

    // With "Tab moves keyboard focus" on, as the window's keys read it, Tab
    // is not a panel key.
    void tabMovingFocusIsNoPanelKey() {
        PlainWindow w;
        // Set after the keys were built, so the decision has to read the setting at the time of
        // the key. F is checked as well, to show that the setting takes away Tab and not the other
        // keys.
        w.defaults.setValue(WindowKeys::tabMovesFocusKey.toString(), true);
        QCOMPARE(WindowKeys::action(key(Qt::Key_Tab, {}, u"\t"_s), w.window, false), noAction);
        QCOMPARE(WindowKeys::action(key(Qt::Key_F, {}, u"f"_s), w.window, false), std::optional(Action::toggleFullScreen));
    }

    // Fields are found depth first, shown and editable only.
    void theFieldsOneCanTypeIn() {
        QWidget root;
        auto* column = new QVBoxLayout(&root);
        auto* readOnly = new QLineEdit;
        readOnly->setReadOnly(true);
        auto* hidden = new QLineEdit;
        auto* spin = new QSpinBox;
        auto* line = new QLineEdit;
        for (QWidget* widget : std::initializer_list<QWidget*>{readOnly, hidden, spin, line})
            column->addWidget(widget);
        root.show();
        hidden->hide();
        const QList<QWidget*> found = PanelKeys::fields(&root);
        // Not an exact count, because a QSpinBox contains a line edit of its own that may be found
        // too. The spin box still comes first: the two fields added before it are read-only or
        // hidden, and a parent is visited before its children.
        QVERIFY(found.size() >= 2);
        QCOMPARE(found.front(), spin);
        QVERIFY(found.contains(line));
        QVERIFY(!found.contains(readOnly));
        QVERIFY(!found.contains(hidden));
    }

    // On the main window every check passes, and the layout it leaves is the
    // one saved.
    void theMainWindowPassesAndSavesItsLastLayout() {
        HarnessWindow w;
        // A roll open, so that the inspector shows fields to type in.
        w.fixture.store().openFolder(w.fixture.makeRoll(u"roll"_s, {u"f1.tif"_s, u"f2.tif"_s}));
        // The folder's jobs must finish and their events be handled before the checks start, or
        // the inspector might not show its fields yet.
        w.fixture.jobs.waitForIdle();
        QCoreApplication::processEvents();
        const QStringList lines = runChecks(w.fixture.clock, w.layout, AppMode::Edit);
        QVERIFY2(lines.size() == 18, qPrintable(lines.join(u'\n')));
        // The focus line is a report without a verdict, so it is skipped here and counted below.
        // One such line out of 18 leaves 17 that must say PASS.
        for (const QString& line : lines)
            if (!line.startsWith(u"PANELSTEST focus after Shift-Tab: "_s))
                QVERIFY2(line.startsWith(u"PANELSTEST PASS "_s), qPrintable(line));
        QCOMPARE(lines.filter(u"PANELSTEST focus after Shift-Tab: "_s).size(), 1);
        QCOMPARE(lines[2], u"PANELSTEST PASS Tab while typing in a field leaves the panels (field editor true)"_s);
        QCOMPARE(lines[4], u"PANELSTEST PASS but not Shift-F or Ctrl+F"_s);
        QVERIFY(lines.contains(u"PANELSTEST PASS outside Capture Space is left to the viewer"_s));
        QCOMPARE(lines.last(), u"PANELSTEST PASS sidebar collapsed, right pane open for the screenshot"_s);
        QVERIFY(!w.window->isFullScreen());

        // A second store over the same settings shows what was saved, not what w.layout holds in
        // memory.
        LayoutStore saved(w.defaults, {}, w.fixture.dialogs);
        QVERIFY(!saved.current().showSidebar);
        QVERIFY(saved.current().showInspector);
        w.fixture.engine.renderLatch().release();
        w.fixture.jobs.waitForIdle();
    }

    // Without a text field: the one failure for it and 16 lines; in Capture
    // the Space check names the camera.
    void aWindowWithoutAFieldInCapture() {
        PlainWindow w;
        // A plain widget has no mode of its own, so the keys are told to capture here, to match
        // the mode given to the run.
        w.keys->setCapturing(true);
        const QStringList lines = runChecks(w.fixture.clock, w.layout, AppMode::Capture);
        // Two typing checks need a field and are left out, which makes 18 - 2 = 16. The Tab check
        // that stands third on the main window therefore comes first here, as the one failure.
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines.front(), u"PANELSTEST FAIL Tab while typing in a field leaves the panels (no field found)"_s);
        QVERIFY(lines.filter(u"while typing in a field types it"_s).isEmpty());
        QVERIFY(lines.filter(u"and so does Space"_s).isEmpty());
        for (const QString& line : lines.mid(1))
            if (!line.startsWith(u"PANELSTEST focus after Shift-Tab: "_s))
                QVERIFY2(line.startsWith(u"PANELSTEST PASS "_s), qPrintable(line));
        QVERIFY(lines.contains(u"PANELSTEST PASS Space captures in Capture with the panel shown and with it hidden"_s));
    }

    // A window that is registered but hidden counts as none. The run must stop before it touches
    // the layout, hence the comparison with the copy taken beforehand.
    void withoutAWindowOneLine() {
        HarnessWindow w;
        w.window->hide();
        const PanelLayout before = w.layout.current();
        const QStringList lines = runChecks(w.fixture.clock, w.layout, AppMode::Edit);
        QCOMPARE(lines, QStringList{u"PANELSTEST FAIL no window"_s});
        QCOMPARE(w.layout.current(), before);
    }
};

namespace {

// Runs the lesson pictures to their end on the window's clock.
QStringList runLessonShots(HarnessWindow& w, const QString& folder, QStringList* notes = nullptr) {
    ReportLines::Capture lines;
    RunContext context(w.fixture.clock);
    RunTask<> task = LessonShots::run(context, w.fixture.store(), folder);
    task.start();
    // Up to 600 steps of 100 ms, 60 s on the manual clock, against the 10 s that runChecks allows.
    for (int step = 0; step < 600 && !task.done(); ++step) {
        QCoreApplication::processEvents();
        w.fixture.clock.advance(100ms);
    }
    // Copied before the check for the end, so that a caller gets the notes even from a run that
    // did not finish.
    if (notes)
        *notes = lines.notes();
    if (!task.done())
        return {u"the pictures did not end"_s};
    return lines.lines();
}

// A snapshot of the lesson settings, taken before and after a run. The map is sorted by key, so
// two snapshots are equal when the same keys hold the same values, and a key added, removed or
// changed shows up.
QMap<QString, QVariant> lessonKeys() {
    QSettings& defaults = AppDefaults::store();
    QMap<QString, QVariant> keys;
    for (const QString& key : defaults.allKeys())
        if (key.startsWith(u"training."_s))
            keys.insert(key, defaults.value(key));
    return keys;
}

}  // namespace

class LessonShotsTest : public QObject {
    Q_OBJECT

private slots:
    void theLineSaysWhatWasDrawn_data() {
        QTest::addColumn<std::optional<Training::Drawn>>("drawn");
        QTest::addColumn<QString>("line");
        // The rectangle is written as its corner and then its size: (12, 40.5, 260, 22) becomes
        // {{12, 40.5}, {260, 22}}, with no decimals on whole numbers.
        QTest::newRow("target and rectangle")
            << std::optional(Training::Drawn{TrainingTarget::filmType, QRectF(12, 40.5, 260, 22)})
            << u"TRAININGSHOT conversion-1.png at filmType {{12, 40.5}, {260, 22}}"_s;
        QTest::newRow("no target") << std::optional(Training::Drawn{std::nullopt, QRectF(0, 0, 10, 10)})
                                   << u"TRAININGSHOT conversion-1.png at - {{0, 0}, {10, 10}}"_s;
        // Without a rectangle the line keeps the blank after the target, so it ends in a space.
        QTest::newRow("no rectangle") << std::optional(Training::Drawn{TrainingTarget::camera, std::nullopt})
                                      << u"TRAININGSHOT conversion-1.png at camera "_s;
        // An empty optional, unlike a Drawn with an empty member, gives the words "nothing drawn".
        QTest::newRow("nothing") << std::optional<Training::Drawn>() << u"TRAININGSHOT conversion-1.png at nothing drawn"_s;
    }

    void theLineSaysWhatWasDrawn() {
        QFETCH(std::optional<Training::Drawn>, drawn);
        QFETCH(QString, line);
        QCOMPARE(LessonShots::line(u"conversion-1.png"_s, drawn), line);
    }

    void sixteenPicturesAndTheProgressKept() {
        HarnessWindow w;
        QSettings& defaults = AppDefaults::store();
        // One key is set and one is missing, so that both cases are covered: a run that left
        // "false" in place of the missing key would change the snapshot.
        defaults.setValue(u"training.conversion.completed"_s, true);
        defaults.remove(u"training.capture.completed"_s);
        const QMap<QString, QVariant> before = lessonKeys();
        QTemporaryDir dir;
        // Neither level of this path exists yet, so the run has to make both.
        const QString folder = dir.filePath(u"lessons/shots"_s);

        const QStringList lines = runLessonShots(w, folder);

        QStringList names;
        // The expected names come from the lesson tables, so the fixed count and the first and
        // last names below guard against a change in those tables. Steps count from 0 and names
        // from 1: step 0 of the first lesson is conversion-1.png.
        for (const TrainingFlow flow : LessonShots::lessons)
            for (int step = 0; step < TrainingLessons::stepCount(flow); ++step)
                names << LessonShots::fileName(flow, step);
        QCOMPARE(names.size(), 16);
        QCOMPARE(names.front(), u"conversion-1.png"_s);
        QCOMPARE(names.last(), u"capture-4.png"_s);
        QCOMPARE(lines.size(), 16);
        for (int i = 0; i < 16; ++i) {
            QVERIFY2(lines[i].startsWith(u"TRAININGSHOT "_s + names[i] + u" at "_s), qPrintable(lines[i]));
            // A missing or unreadable file loads as a null image of size 0 × 0, so this also
            // proves that the picture was written.
            QCOMPARE(QImage(QDir(folder).filePath(names[i])).size(), w.window->size());
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 16);

        // The run must leave the application at rest: the window in Edit, the first inspector tab,
        // no lesson active and the progress as it was.
        QCOMPARE(w.window->mode(), AppMode::Edit);
        QCOMPARE(w.fixture.store().inspectorTab(), 0);
        QVERIFY(!Training::shared().active());
        QCOMPARE(lessonKeys(), before);
    }

    // Pictures that cannot be written get a note each and no line.
    void unwrittenPicturesGetNoLine() {
        HarnessWindow w;
        QTemporaryDir dir;
        QFile plain(dir.filePath(u"plain"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QStringList notes;
        QCOMPARE(runLessonShots(w, dir.filePath(u"plain/shots"_s), &notes), QStringList());
        // Sixteen notes mean that the run went on after the first failure and tried each picture.
        QCOMPARE(notes.size(), 16);
        QVERIFY(notes.front().contains(u"conversion-1.png"_s));
    }

    // A hidden window must end the run before the folder is made, not just before the first
    // picture.
    void withoutAWindowNothingIsMade() {
        HarnessWindow w;
        w.window->hide();
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"never"_s);
        QCOMPARE(runLessonShots(w, folder), QStringList());
        QVERIFY(!QFileInfo::exists(folder));
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(PanelKeysTest) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    PanelKeysTest panelKeys;
    failed += QTest::qExec(&panelKeys, argc, argv);
    LessonShotsTest lessonShots;
    failed += QTest::qExec(&lessonShots, argc, argv);
    // Both classes run even if the first one fails, and the sum is zero only when neither had a
    // failure.
    return failed;
}
#include "PanelKeysTest.moc"

/*
 * Presses keys at a real main window over a fixture's store and checks which ones the window takes
 * for itself, which go on to the focused widget, and what they change in the panels, the
 * selection, the ratings and the mode. Tests that need a window build a `Window` of their own,
 * then press keys through the window system, send events straight to the window's handle, or put a
 * hand-made event to `WindowKeys::action` or `FrameKeys::handle`. The two ways complement each
 * other: the answer shows the decision, the press shows its effect. Firing the camera is replaced
 * by a counter, and scans open in background jobs that have to be waited for before their results
 * are compared.
 */
#include <QDialog>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/browser/GridHeader.h"
#include "app/browser/TagPopover.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/PopupPlace.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/shell/WindowKeys.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using Kind = CaptureManager::CameraState::Kind;

namespace {

// A focusable widget that records the keys it is given.
class KeyProbe : public QWidget {
  public:
    // A probe is put into the central widget as a plain child, with no layout to size it, so it
    // sizes itself.
    explicit KeyProbe(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        resize(20, 20);
    }
    // Keys in order of arrival, auto-repeats included. A key the window takes for itself never
    // gets here, so a count of 0 for it means the window took it.
    QList<int> keys;

  protected:
    // The base class is not called: it would ignore the event and pass the key on to the parent
    // widget. Here the key ends at the probe.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// The main window over a fixture's store with a roll of `frames` tiny scans
// open, shown and active.
struct Window {
    // The order of the members matters. The settings file lies in `dir`, and the layout is built
    // from the settings and the fixture's dialogs. Destruction runs the other way round, so the
    // fixture, which the others lean on, goes last.
    StoreFixture fixture;
    RollStore& store = fixture.store();
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    std::unique_ptr<MainWindow> window;
    // Counts the calls of the fire function set in the constructor; no camera is involved.
    int fired = 0;

    // With `frames` 0 no folder is opened, so the store has no roll and no current frame.
    // Otherwise the files are f1.tif up to f`frames`.tif, while `frame()` counts from 0.
    explicit Window(AppMode mode, int frames = 3) {
        if (frames > 0) {
            QStringList files;
            for (int i = 1; i <= frames; ++i)
                files << u"f%1.tif"_s.arg(i);
            // The roll is opened and its jobs are finished before the window exists, so the window
            // starts with its frames in place and a key pressed right away has something to act
            // on.
            store.openFolder(fixture.makeRoll(u"roll"_s, files));
            fixture.jobs.waitForIdle();
        }
        window = std::make_unique<MainWindow>(MainWindow::Parts{
                                                  .store = store,
                                                  .layout = layout,
                                                  .defaults = defaults,
                                                  .clock = fixture.clock,
                                                  .catalogOpen = [] { return true; },
                                                  .catalogFolder = [] { return QString(); },
                                                  .frames = nullptr,
                                                  .filmstrip = storeFilmstripActions(store),
                                              },
                                              mode, false);
        // Has to follow the making of the window, since `keys()` looks the object up among the
        // window's children.
        keys()->setFire([this] { ++fired; });
        window->show();
        window->activateWindow();
        // A window that stays inactive gives only a warning, and the test goes on. Tests that
        // depend on the focus check the focus widget themselves.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
    }
    ~Window() {
        // The window is dropped by hand so that it is gone before the jobs still running end. They
        // then finish while the store and the fixture are alive.
        window.reset();
        fixture.jobs.waitForIdle();
    }

    // Looked up by object name at each call. The result belongs to the window and is null if the
    // window has no such child.
    WindowKeys* keys() const { return window->findChild<WindowKeys*>(u"windowKeys"_s); }
    FrameKeys* frameKeys() const { return window->findChild<FrameKeys*>(u"frameKeys"_s); }
    QWindow* handle() const { return window->windowHandle(); }

    // A key as the window system delivers it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        // Without a text QTest picks the one belonging to the key. A given text allows pairs it
        // would not make, such as Key_F with "F" and no Shift, which is what Caps Lock produces.
        if (text.isEmpty())
            QTest::keyClick(handle(), key, modifiers);
        else
            QTest::sendKeyEvent(QTest::Click, handle(), key, text, modifiers);
    }
    // A key sent straight to the window, past any modal blocking.
    void send(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
              bool repeat = false) {
        // Only a press is sent, with no release. Building the event by hand also allows the
        // auto-repeat flag, which a QTest click has no argument for. sendEvent delivers at once
        // and takes no ownership, so the event can live on the stack.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
        QCoreApplication::sendEvent(handle(), &event);
    }

    // Starts from a copy of the current layout, so the widths, the filmstrip flag and the folded
    // sections stay as they were.
    void setPanels(bool sidebar, bool inspector) {
        PanelLayout changed = layout.current();
        changed.showSidebar = sidebar;
        changed.showInspector = inspector;
        layout.setCurrent(changed);
    }
    // The sidebar comes first, the inspector second.
    std::pair<bool, bool> panels() const { return {layout.current().showSidebar, layout.current().showInspector}; }
    // `at` counts from 0 in the roll's order and is not checked, so a roll must be open and hold
    // that many frames.
    std::shared_ptr<Frame> frame(int at) const { return store.roll()->frames()[std::size_t(at)]; }
};

}  // namespace

// QTest runs the private slots one after another. A slot ending in `_data` fills the table for the
// slot of the same name, which then runs once per row. No state passes from one to the next
// through members.
class KeysTest : public QObject {
    Q_OBJECT

  private slots:
    // Making a window publishes its key handler in the static `current`, and destroying the window
    // has to clear it again, or the pointer would outlast its object.
    void theWindowsKeysAreTheCurrentOnes() {
        Window w(AppMode::Edit, 0);
        QVERIFY(w.keys() != nullptr);
        QCOMPARE(WindowKeys::current.data(), w.keys());
        w.window.reset();
        QVERIFY(WindowKeys::current.isNull());
    }

    // ---- Tab --------------------------------------------------------------

    void tabHidesBothPanelsThenShowsBoth() {
        // Starts with the panels unequal: sidebar off, inspector on. One shown panel is enough for
        // Tab to hide, giving off and off. The second Tab shows both instead of going back to the
        // mix, giving on and on. Whole layouts are compared, so a change to the widths, the
        // filmstrip or the "tone" section would fail too.
        Window w(AppMode::Edit, 0);
        PanelLayout start = w.layout.current();
        start.sidebarWidth = 250;
        start.inspectorWidth = 300;
        start.showSidebar = false;
        start.showInspector = true;
        start.showFilmstrip = false;
        start.sections[u"tone"_s] = false;
        w.layout.setCurrent(start);

        w.press(Qt::Key_Tab);
        PanelLayout hidden = start;
        hidden.showInspector = false;
        QCOMPARE(w.layout.current(), hidden);
        // Reads the layout back from the settings instead of from memory. The result is an
        // optional, hence the wrapping of the expected values below.
        const auto stored = [&w] {
            return PanelLayout::fromJson(QJsonDocument::fromJson(w.defaults.value(u"layout"_s).toByteArray()).object());
        };
        // The settings hold the change right after the key, with no waiting in between.
        QCOMPARE(stored(), std::optional(hidden));

        w.press(Qt::Key_Tab);
        PanelLayout shown = start;
        shown.showSidebar = true;
        QCOMPARE(w.layout.current(), shown);
        QCOMPARE(stored(), std::optional(shown));
    }

    // The numbers are the cases that `tabIsNotTakenWhen` switches on: 0 to 2 choose a modifier, 3
    // the auto-repeat flag, and 4 to 7 set up the window.
    void tabIsNotTakenWhen_data() {
        QTest::addColumn<int>("situation");
        QTest::newRow("Shift") << 0;
        QTest::newRow("Ctrl") << 1;
        QTest::newRow("Alt") << 2;
        QTest::newRow("held (auto-repeat)") << 3;
        QTest::newRow("a line edit has the focus") << 4;
        QTest::newRow("a text edit has the focus") << 5;
        QTest::newRow("Tab moves the focus") << 6;
        QTest::newRow("a window-modal dialog is open") << 7;
    }
    // Both panels start shown, so a Tab that was taken by mistake would show up as both hidden.
    void tabIsNotTakenWhen() {
        QFETCH(int, situation);
        Window w(AppMode::Edit, 0);
        w.setPanels(true, true);
        // The text control and the dialog below are children of the window but are declared after
        // it. They are therefore destroyed first and leave their parent's list, so the window does
        // not delete them a second time.
        std::unique_ptr<QWidget> text;
        QDialog sheet(w.window.get());
        switch (situation) {
            case 4:
            case 5:
                if (situation == 4)
                    text = std::make_unique<QLineEdit>(w.window->centralWidget());
                else
                    text = std::make_unique<QPlainTextEdit>(w.window->centralWidget());
                // A child added to a window already on screen stays hidden until it is shown, and
                // a hidden widget can't hold the focus. The check after it makes sure the case is
                // really set up.
                text->show();
                text->setFocus();
                QCOMPARE(w.window->focusWidget(), text.get());
                break;
            case 6:
                // The key press further down meets this setting through the window. The direct
                // call is given the same fact as its last argument.
                w.defaults.setValue(WindowKeys::tabMovesFocusKey.toString(), true);
                break;
            case 7:
                // The modality has to be set before the dialog is shown to take effect.
                sheet.setWindowModality(Qt::WindowModal);
                sheet.show();
                break;
            default:
                break;
        }
        // Cases 3 to 7 have no modifier, so what keeps Tab from being taken there is the situation
        // alone.
        const Qt::KeyboardModifiers modifiers = situation == 0   ? Qt::ShiftModifier
                                                : situation == 1 ? Qt::ControlModifier
                                                : situation == 2 ? Qt::AltModifier
                                                                 : Qt::NoModifier;
        // The decision, then the key itself (a text control may move the
        // focus on, so it is pressed once).
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, modifiers, u"\t"_s, situation == 3);
        QCOMPARE(WindowKeys::action(tab, w.handle(), *w.window, false, situation == 6), std::nullopt);
        // A held key is sent by hand to carry the repeat flag. For Shift the press uses
        // Key_Backtab, the code Qt gives Shift+Tab, while the decision above was asked with
        // Key_Tab and Shift, so both forms are covered.
        if (situation == 3)
            w.send(Qt::Key_Tab, modifiers, u"\t"_s, true);
        else
            w.press(situation == 0 ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        QCOMPARE(w.panels(), std::pair(true, true));
        if (situation == 7) {
            // Past the window system's own blocking, the window still leaves it.
            w.send(Qt::Key_Tab, modifiers, u"\t"_s);
            QCOMPARE(w.panels(), std::pair(true, true));
        }
    }

    // The same event is judged with a foreign handle, with none, and with the window's own. Only
    // the last gives `togglePanels`, so the handle is what decides. The click on the other window
    // then shows the same in practice.
    void keysOfAnotherWindowAreNeverTaken() {
        Window w(AppMode::Edit, 0);
        QWidget other;
        other.show();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
        QCOMPARE(WindowKeys::action(tab, other.windowHandle(), *w.window, false, false), std::nullopt);
        QCOMPARE(WindowKeys::action(tab, nullptr, *w.window, false, false), std::nullopt);
        QCOMPARE(WindowKeys::action(tab, w.handle(), *w.window, false, false), WindowKeys::Action::togglePanels);
        QTest::keyClick(other.windowHandle(), Qt::Key_Tab);
        QCOMPARE(w.panels(), std::pair(true, true));
    }

    // ---- Full screen ------------------------------------------------------

    void fTogglesFullScreen() {
        // Full screen goes on, off, on with the capital letter, and off with F11. Ctrl+F comes
        // while it is off, so a wrong toggle would turn it on.
        Window w(AppMode::Edit, 0);
        QVERIFY(!w.window->isFullScreen());
        w.press(Qt::Key_F);
        QVERIFY(w.window->isFullScreen());
        w.press(Qt::Key_F);
        QVERIFY(!w.window->isFullScreen());
        // Caps Lock types "F": still the F key.
        w.press(Qt::Key_F, Qt::NoModifier, u"F"_s);
        QVERIFY(w.window->isFullScreen());
        w.press(Qt::Key_F11);
        QVERIFY(!w.window->isFullScreen());
        // Ctrl+F is not the window's.
        w.press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!w.window->isFullScreen());
        QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, u"f"_s);
        QCOMPARE(WindowKeys::action(ctrlF, w.handle(), *w.window, false, false), std::nullopt);
    }

    // ---- Space ------------------------------------------------------------

    void spaceFiresTheCameraOnlyWhenItCan_data() {
        // Capture mode, a camera that can fire and a roll to put the picture in are all needed.
        // Apart from the first, each row takes one of the three away.
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<bool>("canFire");
        QTest::addColumn<bool>("roll");
        QTest::addColumn<bool>("fires");
        QTest::newRow("Capture, camera, roll") << AppMode::Capture << true << true << true;
        QTest::newRow("Edit") << AppMode::Edit << true << true << false;
        QTest::newRow("Library") << AppMode::Library << true << true << false;
        QTest::newRow("no camera that can fire") << AppMode::Capture << false << true << false;
        QTest::newRow("no roll for captures") << AppMode::Capture << true << false << false;
    }
    // The probe has the focus throughout. A Space that doesn't fire must therefore reach it once,
    // and one that fires must not reach it at all.
    void spaceFiresTheCameraOnlyWhenItCan() {
        QFETCH(AppMode, mode);
        QFETCH(bool, canFire);
        QFETCH(bool, roll);
        QFETCH(bool, fires);
        Window w(mode, roll ? 2 : 0);
        w.store.capture().setState({Kind::connected, u"Nikon Z 6"_s, canFire});
        // Owned by the central widget, its parent, so it is not deleted here.
        auto* probe = new KeyProbe(w.window->centralWidget());
        probe->show();
        probe->setFocus();

        w.press(Qt::Key_Space);
        QCOMPARE(w.fired, fires ? 1 : 0);
        QCOMPARE(probe->keys.count(Qt::Key_Space), fires ? 0 : 1);
        // Once per press: a held key fires no more.
        w.send(Qt::Key_Space, Qt::NoModifier, u" "_s, true);
        // In the firing row the count goes 1, still 1 after the repeat, then 2 with the next real
        // press. In the others it stays 0.
        QCOMPARE(w.fired, fires ? 1 : 0);
        w.press(Qt::Key_Space);
        QCOMPARE(w.fired, fires ? 2 : 0);
    }

    // The camera is ready from the start, so the mode alone decides: the first Space leaves the
    // counter at 0, the second, after the switch, makes it 1.
    void aModeChangeReachesTheNextKey() {
        Window w(AppMode::Edit, 2);
        w.store.capture().setState({Kind::connected, u"Nikon Z 6"_s, true});
        w.press(Qt::Key_Space);
        QCOMPARE(w.fired, 0);
        w.window->setMode(AppMode::Capture);
        QVERIFY(w.keys()->capturing());
        w.press(Qt::Key_Space);
        QCOMPARE(w.fired, 1);
    }

    // The pinned capture roll while it is known, else the open roll unless
    // it shows a project or results.
    void theCaptureTarget() {
        // Works on the store alone, with no window. Each step changes one condition, and the
        // pointers are compared to see which roll is meant.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QVERIFY(!store.captureTarget());
        auto open = std::make_shared<Roll>(u"/rolls/open"_s);
        store.setRoll(open);
        QCOMPARE(store.captureTarget(), open);
        auto pinned = std::make_shared<Roll>(u"/rolls/pinned"_s);
        store.setCaptureRoll(pinned);
        QCOMPARE(store.captureTarget(), open);  // not a known roll
        // Being in the store's list is what makes a roll known, and from here the pinned roll wins
        // over the open one.
        store.setRolls({pinned, open});
        QCOMPARE(store.captureTarget(), pinned);
        // With the pin gone the open roll counts again, but showing results or having a project ID
        // rules it out. The results flag is taken back first so that the project ID is judged by
        // itself.
        store.setCaptureRoll(nullptr);
        open->setIsResults(true);
        QVERIFY(!store.captureTarget());
        open->setIsResults(false);
        open->setProjectID(u"p1"_s);
        QVERIFY(!store.captureTarget());
    }

    // ---- Arrows and digits ------------------------------------------------

    void rightOnTheLastFrameStaysAndIsHandled() {
        Window w(AppMode::Edit, 3);
        // The focus starts on the central widget, so the arrows are not meant for a list or a text
        // field.
        QCOMPARE(w.window->focusWidget(), w.window->centralWidget());
        w.press(Qt::Key_Right);
        QCOMPARE(w.store.selected(), 1);
        w.press(Qt::Key_Right);
        w.press(Qt::Key_Right);
        QCOMPARE(w.store.selected(), 2);
        // Asked directly, because a selection that stays at 2 looks the same whether the key was
        // handled or ignored. True at the end of the roll means it was handled.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QVERIFY(w.frameKeys()->handle(right));
        QCOMPARE(w.store.selected(), 2);
        w.press(Qt::Key_Left);
        QCOMPARE(w.store.selected(), 1);
        w.fixture.jobs.waitForIdle();
    }

    // Right on the last frame (and Left on the first) stays there: the
    // frame shown is not opened again, and the picture on screen stays.
    void rightOnTheLastFrameOpensNothing() {
        // An open of the same frame would raise the engine's counter, and a new picture would have
        // another cache key. Both are noted only after the jobs are idle, so the opening of frame
        // 2 itself is not counted.
        Window w(AppMode::Edit, 3);
        w.store.select(2);
        w.fixture.jobs.waitForIdle();
        const int opens = w.fixture.engine.calls().open;
        const qint64 shown = w.store.after().cacheKey();
        QVERIFY(w.store.scan());
        for (int i = 0; i < 3; ++i) {
            // Loading is checked after each press and before the jobs are waited for; afterwards a
            // needless open could already be over.
            w.press(Qt::Key_Right);
            QVERIFY(!w.store.loading());
        }
        w.fixture.jobs.waitForIdle();
        QCOMPARE(w.store.selected(), 2);
        QCOMPARE(w.fixture.engine.calls().open, opens);
        QCOMPARE(w.store.after().cacheKey(), shown);
        QVERIFY(w.store.scan());

        w.store.select(0);
        w.fixture.jobs.waitForIdle();
        const int first = w.fixture.engine.calls().open;
        w.press(Qt::Key_Left);
        QVERIFY(!w.store.loading());
        w.fixture.jobs.waitForIdle();
        QCOMPARE(w.fixture.engine.calls().open, first);
    }

    void arrowsAndDigitsAreNotTheWindowsWhileResultsShow() {
        Window w(AppMode::Library, 3);
        w.store.select(1);
        // An empty collection is enough to make the store show results.
        w.store.setCollection(Collection{});
        QVERIFY(w.store.showsResults());
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_3}) {
            // The digit carries its text as a real key press would; the arrows have none.
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_3 ? u"3"_s : QString());
            QVERIFY(!w.frameKeys()->handle(event));
            w.press(key);
        }
        QCOMPARE(w.store.selected(), 1);
        QCOMPARE(w.frame(1)->rating(), 0);
        // In Edit the same keys are the window's.
        w.window->setMode(AppMode::Edit);
        // The selection moves from 1 to 2, so the refusals above came from the results and not
        // from the setup.
        w.press(Qt::Key_Right);
        QCOMPARE(w.store.selected(), 2);
        w.fixture.jobs.waitForIdle();
    }

    // Library rates the selection, Edit the current frame; Capture leaves
    // digits alone.
    void aDigitRatesTheSelectionOnlyInLibrary_data() {
        // The expected ratings are listed by frame, 0 to 5. The last frame is never selected, so
        // its 0 shows that a rating does not spill over.
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<QList<int>>("ratings");
        QTest::newRow("Library") << AppMode::Library << QList<int>{3, 3, 3, 3, 3, 0};
        QTest::newRow("Edit") << AppMode::Edit << QList<int>{3, 0, 0, 0, 0, 0};
        QTest::newRow("Print") << AppMode::Print << QList<int>{3, 0, 0, 0, 0, 0};
        QTest::newRow("Capture") << AppMode::Capture << QList<int>{0, 0, 0, 0, 0, 0};
    }
    // Frames 0 to 4 are selected with frame 0 current. The key 3 then gives 3 to all five in
    // Library, to frame 0 alone in Edit and Print, and to none in Capture, where `handle` also
    // returns false.
    void aDigitRatesTheSelectionOnlyInLibrary() {
        QFETCH(AppMode, mode);
        QFETCH(QList<int>, ratings);
        Window w(mode, 6);
        w.store.select(0);
        for (int at = 1; at < 5; ++at)
            w.store.click(at, Qt::ControlModifier);
        // Makes frame 0 the current one after the clicks. The check below shows that the five stay
        // selected.
        w.store.select(0);
        QCOMPARE(w.store.selectedFrames().size(), 5u);
        QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, u"3"_s);
        QCOMPARE(w.frameKeys()->handle(three), mode != AppMode::Capture);
        QList<int> now;
        for (int at = 0; at < 6; ++at)
            now << w.frame(at)->rating();
        QCOMPARE(now, ratings);
        // A held digit keeps working, also while the filmstrip has the
        // focus; the label digits too.
        if (mode == AppMode::Edit) {
            // A list view with the focus could take digits itself, for instance for its type-ahead
            // search, so the window has to get them first. The held 5 replaces the 3 given above,
            // and 6 sets the red label.
            auto* strip = w.window->filmstrip()->findChild<QListView*>();
            QVERIFY(strip != nullptr);
            strip->setFocus();
            QCOMPARE(w.window->focusWidget(), strip);
            w.send(Qt::Key_5, Qt::NoModifier, u"5"_s, true);
            QCOMPARE(w.frame(0)->rating(), 5);
            w.press(Qt::Key_6);
            QCOMPARE(w.frame(0)->label(), std::optional(ColorLabel::red));
        }
        w.fixture.jobs.waitForIdle();
    }

    // ---- The tag editor -----------------------------------------------------

    void askingForTheTagEditorShowsTheLibrary() {
        // Only turning the flag on brings the Library forward. Turning it off, or setting it off
        // once more, leaves whatever mode is showing.
        Window w(AppMode::Edit, 0);
        w.store.setShowTagger(true);
        QCOMPARE(w.window->mode(), AppMode::Library);
        w.store.setShowTagger(false);
        QCOMPARE(w.window->mode(), AppMode::Library);
        w.window->setMode(AppMode::Capture);
        w.store.setShowTagger(false);
        QCOMPARE(w.window->mode(), AppMode::Capture);
    }

    // Ctrl+K in Edit: the Library comes forward and the tag popover opens
    // under its Tags button, whole inside the window.
    void ctrlKInEditOpensThePopoverAtTheTagsButton() {
        Window w(AppMode::Edit);
        w.press(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w.window->mode(), AppMode::Library);
        TagPopover* popover = nullptr;
        // The popover may appear some turns of the event loop later, so the search is part of the
        // condition and is repeated until it is found and visible.
        QTRY_VERIFY((popover = w.window->findChild<TagPopover*>()) != nullptr && popover->isVisible());
        QCOMPARE(popover->titleLabel()->text(), u"Tags for this photo"_s);
        QCOMPARE(popover->width(), 320);
        const QWidget* tags = w.window->findChild<GridHeader*>()->tagsButton();
        QVERIFY(tags->isVisible());
        // Window, button and popover are all compared in screen coordinates, since the popover is
        // placed as a window of its own.
        const QRect window(w.window->mapToGlobal(QPoint(0, 0)), w.window->size());
        const QRect button(tags->mapToGlobal(QPoint(0, 0)), tags->size());
        const QRect shown = popover->frameGeometry();
        QVERIFY2(window.contains(shown), qPrintable(u"popover %1,%2 %3×%4 in window %5,%6 %7×%8"_s.arg(shown.x())
                                                        .arg(shown.y()).arg(shown.width()).arg(shown.height())
                                                        .arg(window.x()).arg(window.y()).arg(window.width())
                                                        .arg(window.height())));
        // QRect's bottom is the last row inside, hence the 1. A button at top 100 with height 24
        // has bottom 123, so the popover starts at 124 plus the gap.
        QCOMPARE(shown.top(), button.bottom() + 1 + PopupPlace::gap);
        // Centres are rounded to whole pixels, so 1 is allowed. Where centring would run over the
        // window's right edge, the popover stops at the margin instead.
        const bool centred = std::abs(shown.center().x() - button.center().x()) <= 1;
        const bool atTheEdge = shown.right() == window.right() - PopupPlace::margin;
        QVERIFY(centred || atTheEdge);
        // Closing the popover itself clears the store's flag, so flag and popover don't drift
        // apart.
        popover->hide();
        QVERIFY(!w.store.showTagger());
    }
};

#include "support/TestMain.h"
// The class has Q_OBJECT in a .cpp file, so its moc output is included below, after the full
// class.
TEST_MAIN(KeysTest)
#include "KeysTest.moc"

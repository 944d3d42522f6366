// The window's undo manager: handed to the store when the window is made,
// its Undo and Redo actions on the window with the standard keys.
#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "EditingSetup.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/LayoutStore.h"

using namespace Qt::StringLiterals;

class WindowUndoTest : public QObject {
    Q_OBJECT

  private slots:
    void theWindowsKeysUndoAndRedo() {
        EditingSetup setup;
        QTemporaryDir dir;
        // Settings go to a file in a temporary folder, so the test neither reads nor changes those
        // of the user.
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        LayoutStore layout(defaults, {}, setup.fixture.dialogs);
        MainWindow window(
            MainWindow::Parts{
                .store = setup.store,
                .layout = layout,
                .defaults = defaults,
                .clock = setup.fixture.clock,
                .catalogOpen = [] { return true; },
                .catalogFolder = [] { return u"/catalogue/folder"_s; },
                .frames = nullptr,
                .filmstrip = {},
            },
            AppMode::Edit, false);
        UndoManager* undo = window.undoManager();
        QVERIFY(undo != nullptr);
        // The store must record its steps in the very manager whose actions sit on the window;
        // with two of them the keys would undo nothing.
        QCOMPARE(setup.store.undoManager().data(), undo);
        // A shortcut works in the window once its action has been added to a widget there.
        QVERIFY(window.actions().contains(undo->undoAction()));
        QVERIFY(window.actions().contains(undo->redoAction()));
        QCOMPARE(undo->undoAction()->text(), u"Undo"_s);
        QVERIFY(!undo->undoAction()->isEnabled());

        window.show();
        window.activateWindow();
        // Qt delivers window shortcuts only to an active window, so the keys below would be lost
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const float before = setup.frame(0)->settings().exposure;
        // One adjustment becomes one step: the first key press must bring back the exposure noted
        // above and the second 0.75 again.
        setup.expose(0.75f);
        QCOMPARE(undo->undoAction()->text(), u"Undo Adjustment"_s);
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(setup.frame(0)->settings().exposure, before);
        QCOMPARE(undo->redoAction()->text(), u"Redo Adjustment"_s);
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(setup.frame(0)->settings().exposure, 0.75f);
    }
};

#include "support/TestMain.h"
TEST_MAIN(WindowUndoTest)
#include "WindowUndoTest.moc"

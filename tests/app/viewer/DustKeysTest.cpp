// The keys of dust mode: the brush and spot size steps, removing the
// selected spot, Escape backing out, and the keys left to the rest of the
// application.
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "DustSetup.h"
#include "app/viewer/DustKeys.h"

using namespace Qt::StringLiterals;

namespace {

// Returned by value so a test can hand it straight to handle(), past the event loop. Key, text and
// modifiers are set apart from each other, which lets a test give a key a text it does not
// normally type; with no text given the event carries an empty string.
QKeyEvent press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {}) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

// A widget that notes the keys that reach it.
class KeyCatcher : public QWidget {
  public:
    using QWidget::QWidget;
    // Key codes in order of arrival. The override doesn't call the base class, so the event stays
    // accepted.
    std::vector<int> keys;

  protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

}  // namespace

// All tests but the last call handle() directly and read its result: true means the key was used,
// false that it is left to others. The last one sends keys through the application instead.
class DustKeysTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void theBracketsStepTheBrush() {
        DustSetup setup;
        DustKeys& keys = *setup.overlay->keys();
        std::vector<float> sizes;
        // From 12 the brush goes down by 2 to 8, then by 1 to 4. The seventh press finds it at 4
        // and leaves it there, yet the key still counts as used.
        for (int i = 0; i < 7; ++i) {
            QVERIFY(keys.handle(press(Qt::Key_BracketLeft, u"["_s)));
            sizes.push_back(setup.store.brushPixels());
        }
        QCOMPARE(sizes, (std::vector<float>{10, 8, 7, 6, 5, 4, 4}));
        sizes.clear();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(keys.handle(press(Qt::Key_BracketRight, u"]"_s)));
            sizes.push_back(setup.store.brushPixels());
        }
        QCOMPARE(sizes, (std::vector<float>{5, 6, 7, 8, 10}));
        // A full step from 290 would pass the upper limit, so the brush stops at 300, and a
        // further press is used without effect.
        setup.store.setBrushPixels(290);
        QVERIFY(keys.handle(press(Qt::Key_BracketRight, u"]"_s)));
        QCOMPARE(setup.store.brushPixels(), 300.0f);
        QVERIFY(keys.handle(press(Qt::Key_BracketRight, u"]"_s)));
        QCOMPARE(setup.store.brushPixels(), 300.0f);
    }

    // The key's text decides, whatever key produced it.
    void withASpotSelectedTheBracketShrinksIt() {
        DustSetup setup;
        setup.setSpots({dustSpot(0.5f, 0.5f, 60)});
        setup.store.setSelectedSpot(0);
        // A 5 key with Alt held that types "[", as some keyboard layouts do. Alt must therefore
        // not rule out a bracket, though it does rule out Delete and Escape.
        QVERIFY(setup.overlay->keys()->handle(press(Qt::Key_5, u"["_s, Qt::AltModifier)));
        // Radii are stored as a fraction of the 600-pixel scan width: 60 pixels is 0.1, and one
        // step takes it to 50.
        QCOMPARE(setup.spots()[0].radius * 600, 50.0f);
        // The selected spot takes the bracket in place of the brush, which keeps its starting
        // size.
        QCOMPARE(setup.store.brushPixels(), 12.0f);
    }

    void deleteRemovesTheSelectedSpot_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }

    void deleteRemovesTheSelectedSpot() {
        QFETCH(int, key);
        DustSetup setup;
        setup.setSpots({dustSpot(0.2f, 0.5f, 10), dustSpot(0.5f, 0.5f, 10)});
        DustKeys& keys = *setup.overlay->keys();
        // With nothing selected the key is refused and both spots stay.
        QVERIFY(!keys.handle(press(key)));
        QCOMPARE(setup.spots().size(), 2u);
        setup.store.setSelectedSpot(0);
        QVERIFY(!keys.handle(press(key, {}, Qt::AltModifier)));
        QVERIFY(keys.handle(press(key)));
        QCOMPARE(setup.spots().size(), 1u);
        // The second spot has moved up to index 0, so it was the selected one that went.
        QCOMPARE(setup.spots()[0].x, 0.5f);
    }

    void escapeBacksOutStepByStep() {
        DustSetup setup;
        setup.setSpots({dustSpot(0.5f, 0.5f, 10)});
        setup.store.pickCloneSource(0.2, 0.2);
        setup.store.setSelectedSpot(0);
        DustKeys& keys = *setup.overlay->keys();
        QVERIFY(!keys.handle(press(Qt::Key_Escape, {}, Qt::AltModifier)));
        // One press undoes one thing: first the selection, then the clone source. With neither
        // left, Escape is refused and free for others.
        QVERIFY(keys.handle(press(Qt::Key_Escape)));
        QVERIFY(!setup.store.selectedSpot().has_value());
        QVERIFY(setup.store.cloneSource().has_value());
        QVERIFY(keys.handle(press(Qt::Key_Escape)));
        QVERIFY(!setup.store.cloneSource().has_value());
        QVERIFY(!keys.handle(press(Qt::Key_Escape)));
    }

    void keysLeftAlone_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("dustMode");
        // Each row changes one condition: a held modifier, the focus or the mode.
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << false << true;
        QTest::newRow("Meta") << int(Qt::MetaModifier) << false << true;
        QTest::newRow("a text field has the focus") << 0 << true << true;
        QTest::newRow("dust mode off") << 0 << false << false;
    }

    void keysLeftAlone() {
        QFETCH(int, modifiers);
        QFETCH(bool, typing);
        QFETCH(bool, dustMode);
        DustSetup setup;
        setup.setSpots({dustSpot(0.5f, 0.5f, 10)});
        setup.store.setSelectedSpot(0);
        QLineEdit field;
        if (typing) {
            field.show();
            // focusWidget() stays null until the window is active, so the focus can't be checked
            // before this.
            QVERIFY(QTest::qWaitForWindowActive(&field));
            field.setFocus();
            QCOMPARE(QApplication::focusWidget(), &field);
        }
        // DustSetup opens tab 3, the dust tab; any key test needs it to stay open.
        if (!dustMode)
            setup.store.setInspectorTab(0);
        DustKeys& keys = *setup.overlay->keys();
        const auto held = Qt::KeyboardModifiers(modifiers);
        QVERIFY(!keys.handle(press(Qt::Key_BracketLeft, u"["_s, held)));
        QVERIFY(!keys.handle(press(Qt::Key_Backspace, {}, held)));
        QVERIFY(!keys.handle(press(Qt::Key_Escape, {}, held)));
        QCOMPARE(setup.store.brushPixels(), 12.0f);
        QCOMPARE(setup.spots().size(), 1u);
    }

    // Through the application: a used key never reaches the focused
    // widget, another key does, and once the overlay is gone every key
    // does.
    void theFilterLivesAsLongAsTheOverlay() {
        DustSetup setup;
        // A window of its own, not a child of the overlay's host, so the overlay sees these keys
        // only by filtering the whole application.
        KeyCatcher catcher;
        catcher.setFocusPolicy(Qt::StrongFocus);
        catcher.show();
        QVERIFY(QTest::qWaitForWindowActive(&catcher));
        catcher.setFocus();
        QTest::keyClick(&catcher, Qt::Key_BracketLeft);
        QCOMPARE(setup.store.brushPixels(), 10.0f);
        // No spot is selected, so Backspace isn't used and goes on to the widget.
        QTest::keyClick(&catcher, Qt::Key_Backspace);
        QCOMPARE(catcher.keys, (std::vector<int>{Qt::Key_Backspace}));

        // A menu shortcut on the same key fires only when the key is not
        // used here.
        QAction remove(&catcher);
        remove.setShortcut(QKeySequence(Qt::Key_Delete));
        remove.setShortcutContext(Qt::WindowShortcut);
        catcher.addAction(&remove);
        int fired = 0;
        connect(&remove, &QAction::triggered, [&fired] { ++fired; });
        QTest::keyClick(&catcher, Qt::Key_Delete);
        QCOMPARE(fired, 1);
        setup.setSpots({dustSpot(0.5f, 0.5f, 10)});
        setup.store.setSelectedSpot(0);
        QTest::keyClick(&catcher, Qt::Key_Delete);
        // Qt offers a key as a ShortcutOverride event before it matches shortcuts. The count
        // staying at 1 shows that the key was claimed that early, not just at the key press.
        QCOMPARE(fired, 1);
        QVERIFY(setup.spots().empty());
        catcher.removeAction(&remove);

        // Deleting the overlay also takes it off its host's list of children, so the host won't
        // delete it again. The pointer is cleared so that setup keeps no dangling one.
        delete setup.overlay;
        setup.overlay = nullptr;
        QTest::keyClick(&catcher, Qt::Key_BracketLeft);
        QCOMPARE(setup.store.brushPixels(), 10.0f);
        // Delete is missing here because its first click went to the shortcut and its second to
        // the selected spot.
        QCOMPARE(catcher.keys, (std::vector<int>{Qt::Key_Backspace, Qt::Key_BracketLeft}));
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustKeysTest)
#include "DustKeysTest.moc"

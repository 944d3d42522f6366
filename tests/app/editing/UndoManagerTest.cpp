// The undo manager: registration after the change, groups and their names,
// undo and redo through the handlers' own registrations, dropping a
// target's steps and the Edit menu's action texts.
#include <QAction>
#include <QTest>

#include <functional>
#include <vector>

#include "app/editing/UndoManager.h"

using namespace Qt::StringLiterals;

namespace {

// A value with the store's way of registering: every registration (also the
// one an undo makes) is named "Adjustment", and the handler sets the value
// back through the same edit, so it registers its own reverse.
struct Document {
    UndoManager undo;
    int value = 0;
    // The target under which set() registers its steps; removeAll(owner) drops them by this
    // address. The handlers also capture this, so a Document has to stay where it was built.
    const void* owner = this;

    // The old value is copied into the handler before the change. After set(1) and set(2), undo
    // runs set(1), which registers a handler holding 2, and that one serves as the redo.
    void set(int next) {
        const int before = value;
        value = next;
        undo.registerUndo(owner, [this, before] { set(before); });
        // Naming comes after registering because the name goes to the step just filed or to the
        // open group. When the handler runs inside an undo, it names the redo step instead.
        undo.setActionName(u"Adjustment"_s);
    }
};

// A second target whose steps must survive the first one's removal.
struct Other {
    int value = 0;
};

// One row: the script runs on a new Document and Other, and the remaining fields are the state
// expected once it returns. The texts are a bare "Undo" or "Redo" when that side has no steps.
struct Case {
    const char* name;
    std::function<void(Document&, Other&)> script;
    int value;
    int otherValue;
    int undoSteps;
    int redoSteps;
    QString undoText;
    QString redoText;
};

// Unlike Document::set, the handler writes the value directly and registers nothing, so undoing
// this step files no redo. It also sets no name; a script that needs one sets it itself.
void setOther(Document& doc, Other& other, int next) {
    const int before = other.value;
    other.value = next;
    doc.undo.registerUndo(&other, [&other, before] { other.value = before; });
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"registration does not run the handler",
         [](Document& d, Other&) { d.set(5); }, 5, 0, 1, 0, u"Undo Adjustment"_s, u"Redo"_s},
        {"one step a registration outside groups",
         [](Document& d, Other&) { d.set(1); d.set(2); }, 2, 0, 2, 0, u"Undo Adjustment"_s, u"Redo"_s},
        {"the open group takes the name",
         [](Document& d, Other&) {
             d.undo.beginGroup();
             d.set(1);
             d.set(2);
             // Both set() calls have already named the group "Adjustment"; the last name given
             // before the end wins.
             d.undo.setActionName(u"Paste Settings"_s);
             d.undo.endGroup();
         },
         2, 0, 1, 0, u"Undo Paste Settings"_s, u"Redo"_s},
        {"renamed after the group ended",
         [](Document& d, Other&) {
             d.undo.beginGroup();
             d.set(1);
             d.undo.endGroup();
             d.undo.setActionName(u"Paste Settings"_s);
             d.undo.setActionName(u"Sync"_s);
         },
         1, 0, 1, 0, u"Undo Sync"_s, u"Redo"_s},
        {"nested groups collapse into one step",
         [](Document& d, Other&) {
             d.undo.beginGroup();
             d.set(1);
             d.undo.beginGroup();
             d.set(2);
             d.undo.endGroup();
             d.set(3);
             d.undo.endGroup();
             QCOMPARE(d.undo.undoCount(), 1);
             // The handlers take the value from 3 through 2 and 1 to 0, and their three reverse
             // registrations form a single redo step.
             d.undo.undo();
         },
         0, 0, 0, 1, u"Undo"_s, u"Redo Adjustment"_s},
        {"an empty group leaves nothing to undo",
         [](Document& d, Other&) {
             d.undo.beginGroup();
             d.undo.setActionName(u"Paste Settings"_s);
             d.undo.endGroup();
         },
         0, 0, 0, 0, u"Undo"_s, u"Redo"_s},
        {"an unbalanced end does nothing",
         [](Document& d, Other&) { d.undo.endGroup(); d.set(4); }, 4, 0, 1, 0, u"Undo Adjustment"_s, u"Redo"_s},
        {"undo restores and files a redo named by the handler",
         [](Document& d, Other&) {
             d.set(7);
             // Renames only the step already filed. The redo is still called "Adjustment", since
             // the handler goes through set(), which gives its own name.
             d.undo.setActionName(u"Auto Tone"_s);
             QCOMPARE(d.undo.undoAction()->text(), u"Undo Auto Tone"_s);
             d.undo.undo();
         },
         0, 0, 0, 1, u"Undo"_s, u"Redo Adjustment"_s},
        {"undo and redo alternate through the handlers",
         [](Document& d, Other&) {
             d.set(1);
             d.set(2);
             d.undo.undo();
             QCOMPARE(d.value, 1);
             d.undo.undo();
             QCOMPARE(d.value, 0);
             d.undo.redo();
             QCOMPARE(d.value, 1);
             d.undo.undo();
             QCOMPARE(d.value, 0);
             d.undo.redo();
             d.undo.redo();
         },
         2, 0, 2, 0, u"Undo Adjustment"_s, u"Redo"_s},
        {"a group is undone newest first",
         [](Document& d, Other&) {
             d.undo.beginGroup();
             d.set(1);
             d.set(2);
             d.set(3);
             d.undo.endGroup();
             // The handlers hold 0, 1 and 2 in the order registered. Run newest first they end at
             // 0; oldest first they would end at 2. The redo reverses the order again and ends at
             // 3.
             d.undo.undo();
             QCOMPARE(d.value, 0);
             d.undo.redo();
         },
         3, 0, 1, 0, u"Undo Adjustment"_s, u"Redo"_s},
        {"a new change clears the redo steps",
         [](Document& d, Other&) { d.set(1); d.undo.undo(); d.set(9); }, 9, 0, 1, 0, u"Undo Adjustment"_s, u"Redo"_s},
        {"a handler that registers nothing leaves no redo",
         [](Document& d, Other& o) {
             setOther(d, o, 3);
             d.undo.setActionName(u"Rename"_s);
             d.undo.undo();
         },
         0, 0, 0, 0, u"Undo"_s, u"Redo"_s},
        {"without a name the redo keeps the undone step's name",
         [](Document& d, Other&) {
             d.undo.registerUndo(&d, [&d] {
                 // The inner registration gives no name, so the redo step falls back on "Rename"
                 // from the step being undone.
                 d.undo.registerUndo(&d, [] {});
             });
             d.undo.setActionName(u"Rename"_s);
             d.undo.undo();
         },
         0, 0, 0, 1, u"Undo"_s, u"Redo Rename"_s},
        {"removeAll keeps other targets' steps",
         [](Document& d, Other& o) {
             setOther(d, o, 1);
             d.undo.setActionName(u"Rename"_s);
             d.set(1);
             d.undo.beginGroup();
             d.set(2);
             setOther(d, o, 2);
             d.undo.endGroup();
             d.set(3);
             d.undo.undo();
             // At this point the undo side holds Other's first step, set(1) and the mixed group,
             // and the redo side holds the reverse of set(3). Removal takes set(1), the redo and
             // the group's set(2) part, but the group survives through its Other part. The two
             // undos left bring o.value from 2 to 1 to 0, while d.value stays at 2.
             d.undo.removeAll(d.owner);
             QCOMPARE(d.undo.undoCount(), 2);
             d.undo.undo();
             QCOMPARE(o.value, 1);
             d.undo.undo();
         },
         2, 0, 0, 0, u"Undo"_s, u"Redo"_s},
        {"undo closes an open group first",
         [](Document& d, Other&) {
             d.undo.beginGroup();
             d.set(1);
             d.undo.undo();
             QCOMPARE(d.undo.groupingLevel(), 0);
         },
         0, 0, 0, 1, u"Undo"_s, u"Redo Adjustment"_s},
    };
    return all;
}

}  // namespace

class UndoManagerTest : public QObject {
    Q_OBJECT

  private slots:
    void steps_data() {
        QTest::addColumn<int>("index");
        // The row carries just an index into cases(), which steps() looks up again, so Case needs
        // no meta-type declaration.
        for (std::size_t i = 0; i < cases().size(); ++i) {
            QTest::newRow(cases()[i].name) << static_cast<int>(i);
        }
    }

    void steps() {
        QFETCH(int, index);
        const Case& c = cases()[static_cast<std::size_t>(index)];
        // Built anew for each row, so no steps or values carry over from one script to the next.
        Document doc;
        Other other;
        c.script(doc, other);
        QCOMPARE(doc.value, c.value);
        QCOMPARE(other.value, c.otherValue);
        QCOMPARE(doc.undo.undoCount(), c.undoSteps);
        QCOMPARE(doc.undo.redoCount(), c.redoSteps);
        QCOMPARE(doc.undo.undoAction()->text(), c.undoText);
        QCOMPARE(doc.undo.redoAction()->text(), c.redoText);
        // The enabled state has to agree with the step counts: an action is enabled exactly when
        // its side holds a step.
        QCOMPARE(doc.undo.undoAction()->isEnabled(), c.undoSteps > 0);
        QCOMPARE(doc.undo.redoAction()->isEnabled(), c.redoSteps > 0);
    }

    void actionsCarryOutTheSteps() {
        Document doc;
        // Compared with Qt's own list because the standard key bindings differ between platforms.
        QCOMPARE(doc.undo.undoAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
        QCOMPARE(doc.undo.redoAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
        doc.set(4);
        // A disabled QAction ignores trigger(), so this also relies on set(4) having enabled undo,
        // and the redo below on the undo having filed its reverse.
        doc.undo.undoAction()->trigger();
        QCOMPARE(doc.value, 0);
        doc.undo.redoAction()->trigger();
        QCOMPARE(doc.value, 4);
    }
};

#include "support/TestMain.h"
TEST_MAIN(UndoManagerTest)
#include "UndoManagerTest.moc"

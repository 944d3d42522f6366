// The presets section on the offscreen platform: the save form under "+",
// its groups and buttons, the rows and their tooltips, the line about
// selected frames, export names, the import alert, and a picture of the
// section compared with the stored one.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/editing/EditingSetup.h"
#include "app/library/PresetGroupChecklist.h"
#include "app/library/PresetsPanel.h"
#include "app/library/SavePresetForm.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::Preset;
using CorvelCore::PresetGroup;
using Answer = ScriptedDialogs::Answer;

namespace {

// The tests share one catalog, so a preset left by one would appear as a row in the next. `init`
// calls this before each test.
void clearPanelCatalogPresets() {
    const CorvelCore::Catalog* catalog = Library::catalog();
    for (const Preset& preset : catalog->presets())
        catalog->removePreset(preset.id);
}

// Returns true only if the file opened and took every byte. An existing file is cut to nothing
// first, and the file is closed on return, so the panel can read it afterwards.
bool writePanelFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A panel on its own store with scripted dialogs. The order of the members matters: `store` and
// `dialogs` are references into `editing`, and `panel` is built on its store, so `editing` has to
// be made first and, as members are destroyed in reverse, goes last.
struct PanelSetup {
    EditingSetup editing;
    RollStore& store = editing.store;
    ScriptedDialogs& dialogs = editing.fixture.dialogs;
    PresetsPanel panel;

    // Tests that watch for `expandRequested` pass false, so that the section starts closed and has
    // a reason to ask.
    explicit PanelSetup(int frames = 3, bool expanded = true) : editing(frames), panel(editing.store, expanded) {
        panel.resize(300, 400);
        panel.show();
    }
    // Selects by index, through the files the store knows the frames by.
    void select(std::initializer_list<int> indexes) {
        TextSet files;
        for (int at : indexes)
            files.insert(editing.frame(at)->file());
        store.setSelection(files);
    }
};

const QString advice =
    u"Choose a .orvpreset file exported from Orvane. A preset from a newer version of Orvane opens once Orvane is "
    u"updated (Help › Check for Updates…)."_s;

// How far two pictures are apart: the share of pixels whose channels differ
// by more than a small step.
double differingShare(const QImage& a, const QImage& b) {
    // Both pictures are brought to one format, so that a difference in how they are stored doesn't
    // count as a difference in colour.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    // Pictures of different sizes count as wholly different. This also keeps the loop below from
    // reading outside the right-hand one.
    if (left.size() != right.size())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            // A pixel counts once, however many channels are off. The step is exclusive: 100
            // against 124 still passes, 100 against 125 differs.
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                std::abs(qBlue(p) - qBlue(q)) > 24 || std::abs(qAlpha(p) - qAlpha(q)) > 24)
                ++differing;
        }
    // The area is worked out in 64 bits so that the product can't overflow an int. Both pictures
    // need at least one pixel, since the area is the divisor. For example, 300 differing pixels in
    // a picture of 300 by 200 give 300 / 60000 = 0.005.
    return double(differing) / double(qint64(left.width()) * left.height());
}

}  // namespace

class PresetsPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(Library::catalog() != nullptr);
        // The theme is set once, before any panel is built, so that every test, the picture
        // comparison included, sees the same styling.
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    void init() { clearPanelCatalogPresets(); }

    // Follows a preset from the "+" button to its row without touching the store directly. The
    // section starts closed, so the test also sees it ask to be opened.
    void plusTypingANameAndReturnAddsARow() {
        PanelSetup setup(2, false);
        QSignalSpy opened(&setup.panel, &PanelSection::expandRequested);
        QVERIFY(setup.panel.emptyNote() != nullptr);
        QCOMPARE(setup.panel.emptyNote()->text(), u"Save a frame's look with + to use it on other frames and rolls."_s);
        QCOMPARE(setup.panel.newButton()->accessibleName(), u"New preset"_s);
        QTest::mouseClick(setup.panel.newButton(), Qt::LeftButton);
        SavePresetForm* form = setup.panel.saveForm();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        QCOMPARE(form->width(), SavePresetForm::formWidth);
        QTest::keyClicks(form->nameField(), u"Warm"_s);
        // Return in the name field saves. The preset, its row and the disappearance of both the
        // note and the form are checked right afterwards, with no event loop in between.
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QCOMPARE(setup.store.presets().size(), 1u);
        QCOMPARE(setup.panel.rows().size(), 1);
        QCOMPARE(setup.panel.rows().front()->text(), u"Warm"_s);
        QVERIFY(setup.panel.emptyNote() == nullptr);
        QVERIFY(setup.panel.saveForm() == nullptr);
        // Opening the form and saving from it lead to one request between them, and its argument,
        // true, asks for the section to be open.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().front().toBool(), true);
    }

    // The form opens under "+" where the window has room for it and stays
    // inside the window where it hasn't: moved left at the right edge, above
    // "+" at the bottom. The window has the main window's default size.
    void theFormStaysInsideTheWindow_data() {
        QTest::addColumn<Qt::Alignment>("corner");  // where the panel sits
        QTest::newRow("top left") << Qt::Alignment(Qt::AlignTop | Qt::AlignLeft);
        QTest::newRow("top right") << Qt::Alignment(Qt::AlignTop | Qt::AlignRight);
        QTest::newRow("bottom left") << Qt::Alignment(Qt::AlignBottom | Qt::AlignLeft);
        QTest::newRow("bottom right") << Qt::Alignment(Qt::AlignBottom | Qt::AlignRight);
    }
    void theFormStaysInsideTheWindow() {
        QFETCH(Qt::Alignment, corner);
        EditingSetup editing(1);
        QWidget window;
        window.resize(1440, 900);
        // The window is the panel's parent and deletes it, so the raw pointer needs no cleanup
        // here.
        auto* panel = new PresetsPanel(editing.store, true, &window);
        panel->resize(260, 200);
        // An edge that isn't named stays at 0. For the bottom right corner the panel goes to x =
        // 1440 - 260 = 1180 and y = 900 - 200 = 700.
        panel->move(corner & Qt::AlignRight ? window.width() - panel->width() : 0,
                    corner & Qt::AlignBottom ? window.height() - panel->height() : 0);
        window.show();
        // The form is placed in screen coordinates, so the window has to be on screen before the
        // form is opened and measured.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        panel->showSaveForm();
        const SavePresetForm* form = panel->saveForm();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        // The form's frame, the window's geometry and the mapped button position are all in screen
        // coordinates, which is what makes them comparable.
        const QRect shown = form->frameGeometry();
        QVERIFY2(window.geometry().contains(shown),
                 qPrintable(u"form %1,%2 %3x%4 in window %5,%6 %7x%8"_s.arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())));
        const QToolButton* plus = panel->newButton();
        const QPoint plusTop = plus->mapToGlobal(QPoint(0, 0));
        // QRect::bottom() is the last row inside the rectangle, hence the 1: a form 100 high with
        // its top at 600 has its bottom at 699 and touches a button that starts at 700. In the top
        // corners the form starts right where the button ends.
        if (corner & Qt::AlignBottom)
            QCOMPARE(shown.bottom() + 1, plusTop.y());
        else
            QCOMPARE(shown.top(), plusTop.y() + plus->height());
        // Only at the left edge does the form line up with the button. At the right edge it is
        // pushed left by however much it needs, so there the check that it lies inside the window
        // has to do.
        if (corner & Qt::AlignLeft)
            QCOMPARE(shown.left(), plusTop.x());
    }

    void theFormTicksAllButConversionAndLens() {
        PanelSetup setup(1);
        setup.panel.showSaveForm();
        SavePresetForm* form = setup.panel.saveForm();
        QVERIFY(form != nullptr);
        // The save form starts from the default groups, not from all of them as the paste and sync
        // sheets do.
        const std::vector<PresetGroup> firstTicked = form->checklist()->chosen();
        QCOMPARE(firstTicked, CorvelCore::defaultPresetGroups());
        QVERIFY(!form->checklist()->box(PresetGroup::conversion)->isChecked());
        QVERIFY(!form->checklist()->box(PresetGroup::lens)->isChecked());
        QCOMPARE(form->checklist()->box(PresetGroup::lens)->text(), u"Lens Corrections"_s);
        // Blank name: Save is off.
        QVERIFY(!form->saveButton()->isEnabled());
        // Two spaces still count as a blank name. The "x" typed next is added to them, and one
        // visible character is enough.
        QTest::keyClicks(form->nameField(), u"  "_s);
        QVERIFY(!form->saveButton()->isEnabled());
        QTest::keyClicks(form->nameField(), u"x"_s);
        QVERIFY(form->saveButton()->isEnabled());
        // All goes beyond the first ticks and includes conversion and lens as well.
        QTest::mouseClick(form->allButton(), Qt::LeftButton);
        QCOMPARE(form->checklist()->chosen(), CorvelCore::presetGroups());
        QTest::mouseClick(form->noneButton(), Qt::LeftButton);
        QVERIFY(form->checklist()->chosen().empty());
        // The name is still filled in, so this shows the second condition for Save: at least one
        // group must be ticked.
        QVERIFY(!form->saveButton()->isEnabled());
        // Return does nothing while Save is off; Escape closes the form.
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QVERIFY(setup.store.presets().empty());
        // The key goes to the form itself, not to the name field, and closing this way saves
        // nothing.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(setup.panel.saveForm() == nullptr);
        QVERIFY(setup.store.presets().empty());
    }

    void theSelectedFramesLineCountsTheSelection() {
        PanelSetup setup(4);
        setup.store.savePreset(u"Warm"_s, {PresetGroup::tone});
        // The line exists only while more than one frame is selected. It is asked for anew after
        // each change, because it comes and goes with the selection: none at first, present for
        // three frames, gone again for one.
        QVERIFY(setup.panel.selectedLine() == nullptr);
        setup.select({0, 1, 2});
        QVERIFY(setup.panel.selectedLine() != nullptr);
        QCOMPARE(setup.panel.selectedLine()->text(), u"Applies to the 3 selected frames."_s);
        setup.select({0});
        QVERIFY(setup.panel.selectedLine() == nullptr);
    }

    void aSlashInTheNameIsOfferedAsADash() {
        PanelSetup setup(1);
        setup.store.savePreset(u"a/b"_s, {PresetGroup::tone});
        // The answer has to be queued before the export asks for it. Cancelling ends the export
        // after the panel has been recorded, and the proposed name is all this test needs.
        setup.dialogs.then(Answer::cancel());
        setup.panel.exportPreset(setup.store.presets().front());
        const auto panels = setup.dialogs.askedOf<SavePanel>();
        QCOMPARE(panels.size(), 1u);
        QCOMPARE(panels.front().proposedName, u"a-b.orvpreset"_s);
    }

    void threeImportsWithTwoBadOnesAreToldInOneAlert() {
        PanelSetup setup(1, false);
        QTemporaryDir dir;
        const Preset preset = CorvelCore::makePreset("good", "Good", CorvelCore::defaultSettings(), {PresetGroup::tone});
        QVERIFY(writePanelFile(dir.filePath(u"good.orvpreset"_s), QByteArray::fromStdString(preset.json)));
        // The two bad files fail in different ways: this one isn't JSON at all, the other is valid
        // JSON without a preset in it.
        QVERIFY(writePanelFile(dir.filePath(u"one.orvpreset"_s), "not a preset"));
        QVERIFY(writePanelFile(dir.filePath(u"two.json"_s), "{}"));
        QSignalSpy opened(&setup.panel, &PanelSection::expandRequested);
        // The good file stands between the bad ones, so the import has to carry on after a failure
        // and must not lose what it has read when another follows.
        setup.dialogs.then(Answer::files({dir.filePath(u"one.orvpreset"_s), dir.filePath(u"good.orvpreset"_s),
                                          dir.filePath(u"two.json"_s)}));
        setup.panel.importPresets();
        const auto files = setup.dialogs.askedOf<FilesPanel>();
        QCOMPARE(files.size(), 1u);
        QVERIFY(files.front().several);
        QCOMPARE(files.front().message, u"Choose .orvpreset files"_s);
        QVERIFY(files.front().nameFilters.join(u' ').contains(u"*.orvpreset *.corvelpreset *.json"_s));
        QCOMPARE(setup.store.presets().size(), 1u);
        QCOMPARE(setup.panel.rows().size(), 1);
        // One good file among three is enough to ask for the section to be opened, and it asks
        // once.
        QCOMPARE(opened.size(), 1);
        const auto alerts = setup.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        // The alert counts only the files that failed, 2 of the 3, and lists their names in the
        // order they were chosen, followed by the shared advice.
        QCOMPARE(alerts.front().message, u"2 of the files aren't presets Orvane can read"_s);
        QCOMPARE(alerts.front().informative, u"one.orvpreset, two.json\n\n"_s + advice);
    }

    void oneBadFileIsNamedInQuotes() {
        PanelSetup setup(1);
        QTemporaryDir dir;
        // The file has no extension, so its whole name is what the alert must quote.
        QVERIFY(writePanelFile(dir.filePath(u"x"_s), "nothing"));
        setup.dialogs.then(Answer::files({dir.filePath(u"x"_s)}));
        setup.panel.importPresets();
        const auto alerts = setup.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"“x” isn't a preset Orvane can read"_s);
        // A single failure is already named in the message, so the text below it is the advice
        // alone, without a list of files.
        QCOMPARE(alerts.front().informative, advice);
    }

    void cancellingTheOpenPanelLeavesTheSection() {
        PanelSetup setup(1, false);
        QSignalSpy opened(&setup.panel, &PanelSection::expandRequested);
        setup.dialogs.then(Answer::cancel());
        setup.panel.importPresets();
        // Without a chosen file nothing is imported, so a closed section must stay closed and no
        // alert may appear.
        QCOMPARE(opened.size(), 0);
        QVERIFY(setup.dialogs.askedOf<AlertText>().empty());
    }

    void theRowTooltipNamesTheGroups() {
        PanelSetup setup(1);
        setup.store.savePreset(u"Both"_s, {PresetGroup::tone, PresetGroup::color});
        QCOMPARE(setup.panel.rows().size(), 1);
        // The groups appear by their labels, joined with commas, and only those the preset was
        // saved with.
        QCOMPARE(setup.panel.rows().front()->toolTip(),
                 u"Click to apply it to this frame, or to every selected frame. Sets Tone, Color. Right-click to "
                 u"update, rename, export or delete it."_s);
    }

    void theRowMenuRenamesAndDeletes() {
        PanelSetup setup(1);
        setup.store.savePreset(u"Old"_s, {PresetGroup::tone});
        // A copy of the preset as it is now, still named "Old". The menu is built for this copy
        // and used through all the steps below.
        const Preset preset = setup.store.presets().front();
        // The test takes ownership of the menu, which is triggered action by action and never
        // shown.
        std::unique_ptr<QMenu> menu(setup.panel.rowMenu(preset));
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << (action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(titles, (QStringList{u"Apply"_s, u"Update with Current Settings"_s, u"Rename…"_s, u"Export…"_s,
                                      u"-"_s, u"Delete…"_s}));
        // An empty name keeps the old one.
        setup.dialogs.then(Answer::text(QString()));
        // Actions are picked by position and the separator counts as one: 2 is Rename and 5 is
        // Delete. A new entry above them would shift both numbers.
        menu->actions()[2]->trigger();
        QCOMPARE(setup.store.presets().front().name, std::string("Old"));
        setup.dialogs.then(Answer::text(u"New"_s));
        menu->actions()[2]->trigger();
        QCOMPARE(setup.store.presets().front().name, std::string("New"));
        // Deleting asks first; cancelling keeps it.
        setup.dialogs.then(Answer::button(u"Cancel"_s));
        menu->actions()[5]->trigger();
        QCOMPARE(setup.store.presets().size(), 1u);
        const auto questions = setup.dialogs.askedOf<Question>();
        // The question says "Old" although the preset is called "New" by now, because the menu
        // still works with the copy it was built for.
        QCOMPARE(questions.back().message, u"Delete the preset “Old”?"_s);
        QCOMPARE(questions.back().informative, u"Frames it was applied to keep their settings."_s);
        setup.dialogs.then(Answer::button(u"Delete"_s));
        // Deletion must find the preset in spite of the rename, so it can't depend on the name.
        menu->actions()[5]->trigger();
        QVERIFY(setup.store.presets().empty());
    }

    void aClickAppliesThePreset() {
        PanelSetup setup(2);
        // The exposure is set on the frame the preset is saved from, then another frame is
        // selected. The value 1.25 can therefore reach frame 1 only through the click, and it
        // arrives as a single named undo step.
        setup.editing.expose(1.25f);
        setup.store.savePreset(u"Bright"_s, {PresetGroup::tone});
        setup.editing.select(1);
        QTest::mouseClick(setup.panel.rows().front(), Qt::LeftButton);
        QCOMPARE(setup.editing.frame(1)->settings().exposure, 1.25f);
        QCOMPARE(setup.editing.undo.undoActionName(), u"Apply Preset"_s);
    }

    void theSectionLooksAsStored() {
        PanelSetup setup(3);
        setup.store.savePreset(u"Warm Portra"_s, {PresetGroup::tone, PresetGroup::color});
        setup.store.savePreset(u"Cool Slide"_s, {PresetGroup::tone});
        setup.select({0, 1});
        // New rows show, and replaced ones go, at the next turn of the event
        // loop.
        QApplication::processEvents();
        // Objects handed to deleteLater aren't removed by processEvents when no event loop is
        // running, so their delete events are sent by hand. Otherwise replaced rows could still be
        // in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The width comes first, then the layout is activated, and only then is the height read
        // from its hint: the hint depends on the current rows and text, and a stale one would cut
        // the picture or pad it.
        setup.panel.setFixedWidth(300);
        setup.panel.layout()->activate();
        setup.panel.setFixedHeight(setup.panel.layout()->totalSizeHint().height());
        QApplication::processEvents();
        const QImage shot = setup.panel.grab().toImage();
        const QString reference = QStringLiteral(LIBRARY_REFERENCE_DIR) + u"/presets-section.png"_s;
        // With the variable set, the new picture replaces the stored one and is read back just
        // below, so the comparison then passes by construction. The result has to be looked at by
        // eye before it is kept.
        if (qEnvironmentVariableIsSet("ORVANE_WRITE_REFERENCES")) {
            QDir().mkpath(QStringLiteral(LIBRARY_REFERENCE_DIR));
            QVERIFY(shot.save(reference));
        }
        const QImage stored(reference);
        QVERIFY2(!stored.isNull(), "the stored picture is missing; make it with ORVANE_WRITE_REFERENCES=1");
        // A change in size is reported here with both sizes, which says more than the bare 1.0
        // that `differingShare` would return.
        QCOMPARE(shot.size(), stored.size());
        // Less than one pixel in a hundred may differ, which leaves room for small differences in
        // how text is drawn but not for a moved row.
        QVERIFY2(differingShare(shot, stored) < 0.01, "the section looks different from the stored picture");
    }
};

#include "support/TestMain.h"
TEST_MAIN(PresetsPanelTest)
#include "PresetsPanelTest.moc"

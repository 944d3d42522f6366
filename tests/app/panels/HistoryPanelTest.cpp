// The History tab: the rows made from the frame's saved versions, the
// delayed reload, previews that only the selected row keeps, naming,
// restoring, stale rows after a frame switch and the launch position.
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "PanelsSetup.h"
#include "app/inspector/InspectorSetup.h"
#include "app/panels/HistoryPanel.h"
#include "client/Engine.h"
#include "support/CatalogSql.h"
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using Answer = ScriptedDialogs::Answer;

namespace {

// One save of a frame: seconds after the first, exposure and contrast
// added to the defaults, and the rating.
struct Save {
    // Fields left out add nothing, so {61, 1.0F} is a save 61 s after the first with exposure
    // +1.0, the default contrast and no rating.
    int second = 0;
    float exposure = 0;
    float contrast = 0;
    int rating = 0;
};

// A moment in 2001, long before any save made now.
constexpr qint64 start = 1'000'000'000'000;

// The numbers are added to the defaults, so a test expects defaultSettings().exposure + 0.5F and
// holds whatever the default is.
std::string jsonOf(const Save& save) {
    ConversionSettings settings = CorvelCore::defaultSettings();
    settings.exposure += save.exposure;
    settings.contrast += save.contrast;
    return CorvelCore::settingsToJson(settings);
}

// Replaces the history of the frame at `at` by these saves.
bool plant(PanelsSetup& setup, int at, const std::vector<Save>& saves) {
    const std::string image = setup.editing.frame(at)->catalogID().value().toStdString();
    // Earlier rows must go first, because the tests pick versions by their index in the list. With
    // no saves to follow, this alone gives a frame without history.
    const QByteArray clear = "DELETE FROM history WHERE image_id = '" + QByteArray::fromStdString(image) + "'";
    if (!test_support::runCatalogSql(clear.constData()))
        return false;
    const CorvelCore::Catalog& catalog = *Library::catalog();
    for (const Save& save : saves) {
        // The save is stamped with the present, while those planted before it have already been
        // moved to 2001. That makes it the newest, so history().front() below is this save and not
        // an earlier one.
        catalog.saveImage(image, jsonOf(save), save.rating, std::nullopt, CorvelCore::EditMark::keep);
        const std::string id = catalog.history(image).front().id;
        // The column holds milliseconds: second 61 becomes 1'000'000'061'000. Setting the time by
        // hand spaces the versions out without the test having to wait.
        const QByteArray time = "UPDATE history SET at = " + QByteArray::number(start + save.second * 1000LL) +
                                " WHERE id = '" + QByteArray::fromStdString(id) + "'";
        if (!test_support::runCatalogSql(time.constData()))
            return false;
    }
    return true;
}

// Three versions more than a minute apart: v1 exposure +0.5, v2 +1.0, v3
// +1.5.
const std::vector<Save> three{{0, 0.5F}, {61, 1.0F}, {122, 1.5F}};

// The widgets of that name the panel holds now.
template <class T>
QList<T*> shown(const HistoryPanel& panel, const QString& name) {
    // The search goes through all levels below the panel and also returns hidden widgets, so a
    // count from here says what exists, not what can be seen.
    return panel.findChildren<T*>(name);
}

QStringList titles(const HistoryPanel& panel) {
    QStringList found;
    // The labels come in the order of the widget tree, so comparing the list checks the order of
    // the rows as well as their titles.
    for (const QLabel* label : shown<QLabel>(panel, u"versionTitle"_s))
        found << label->text();
    return found;
}

QString idOf(const Revision& revision) {
    return QString::fromStdString(revision.entryID);
}

// The shown row of an id.
QWidget* rowOf(const HistoryPanel& panel, const QString& id) {
    // A widget without the property gives an empty string, so only a row can match a real id. The
    // result is null when no row has it.
    for (QWidget* row : panel.findChildren<QWidget*>())
        if (row->property("rowId").toString() == id)
            return row;
    return nullptr;
}

}  // namespace

// The panel tests plant a history for a frame, build a panel on it and then move the setup's clock
// by hand, since the panel reads its versions only 700 ms later. Until then there are no revisions
// to index. Previews are rendered by jobs, so a test that looks at one first waits for the job
// queue to be idle. revisions() lists the newest version first: with the three planted saves,
// index 0 is v3, 1 is v2 and 2 is v1, and the Original row is not among them.
class HistoryPanelTest : public QObject {
    Q_OBJECT

  private slots:
    // The catalogue opens where the store fixtures keep it.
    void initTestCase() {
        // A named local lives to the end of the slot, so the fixture is still in place when the
        // next line asks for the catalogue.
        const StoreFixture catalogueFolder;
        // Qt Test runs this slot before the tests and runs none of them if it fails, so plant can
        // dereference the catalogue without a check of its own.
        QVERIFY(Library::catalog() != nullptr);
    }

    // Until the first read 0.7 s after showing, and without history: only
    // the note and "No edits yet.".
    void noEditsYet() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, {}));
        HistoryPanel panel(setup.store, setup.frame());
        // The spy is attached before the clock moves, so it also counts the first read.
        QSignalSpy reloads(&panel, &HistoryPanel::reloaded);
        QCOMPARE(shown<QLabel>(panel, u"noEdits"_s).size(), 1);
        // Stopping at 699 ms and then adding 1 ms pins the delay to exactly 700 ms.
        setup.editing.advance(699);
        QCOMPARE(reloads.size(), 0);
        setup.editing.advance(1);
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(shown<QLabel>(panel, u"noEdits"_s).front()->text(), u"No edits yet."_s);
        QVERIFY(titles(panel).isEmpty());
        // The button exists but is hidden. isVisible() would be false for any child of a window
        // that is not on screen, so the test asks isHidden(), which is about the button itself.
        QVERIFY(panel.findChild<QWidget*>(u"nameCurrent"_s)->isHidden());
    }

    void threeVersions() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.frame());
        // Before the first read even the Original row is missing.
        QCOMPARE(titles(panel), QStringList());
        setup.editing.advance(700);
        // Numbers follow the order of making while the rows run from new to old, with the unedited
        // state last.
        QCOMPARE(titles(panel), (QStringList{u"v3"_s, u"v2"_s, u"v1"_s, u"Original"_s}));
        const QList<QLabel*> badges = shown<QLabel>(panel, u"currentBadge"_s);
        QCOMPARE(badges.size(), 1);
        QCOMPARE(badges.front()->text(), u"Current"_s);
        // The label's parent is a widget inside the row, and that widget's parent is the row that
        // carries the id.
        QCOMPARE(badges.front()->parentWidget()->parentWidget()->property("rowId").toString(),
                 idOf(panel.revisions().front()));
        QVERIFY(!panel.findChild<QWidget*>(u"nameCurrent"_s)->isHidden());
        QVERIFY(shown<QLabel>(panel, u"noEdits"_s).isEmpty());
    }

    void changeLines_data() {
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("more");
        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        // Two lines are shown while collapsed and the rest is counted: 3 - 2 = 1 here, 5 - 2 = 3
        // in the last case. An empty text in the last column stands for no "more" line.
        QTest::newRow("three, collapsed") << abc << false << QStringList{u"a"_s, u"b"_s} << u"+ 1 more"_s;
        QTest::newRow("three, expanded") << abc << true << abc << QString();
        QTest::newRow("two") << QStringList{u"a"_s, u"b"_s} << false << QStringList{u"a"_s, u"b"_s} << QString();
        QTest::newRow("five") << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s} << false
                              << QStringList{u"1"_s, u"2"_s} << u"+ 3 more"_s;
    }

    void changeLines() {
        QFETCH(QStringList, all);
        QFETCH(bool, expanded);
        // This local hides the shown() helper for the rest of the slot, so the helper can't be
        // called here.
        QFETCH(QStringList, shown);
        QFETCH(QString, more);
        const HistoryPanel::Lines lines = HistoryPanel::lines(all, expanded);
        QCOMPARE(lines.shown, shown);
        // When nothing is left out, the optional is empty, and value_or turns it into the table's
        // empty string.
        QCOMPARE(lines.more.value_or(QString()), more);
    }

    // A version changing exposure, contrast and the rating shows two lines
    // and "+ 1 more"; selected, all three.
    void aRowWithThreeLines() {
        PanelsSetup setup;
        // One save that differs from the unedited frame in three ways: exposure +0.5, contrast +10
        // and a rating of 3.
        QVERIFY(plant(setup, 0, {{0, 0.5F, 10, 3}}));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        QCOMPARE(panel.revisions().front().lines().size(), 3);
        QCOMPARE(shown<QLabel>(panel, u"versionLine"_s).size(), 2);
        QCOMPARE(shown<QLabel>(panel, u"versionMore"_s).front()->text(), u"+ 1 more"_s);
        panel.clickRow(idOf(panel.revisions().front()));
        // The labels are counted straight after the click, so clickRow itself must rebuild the
        // row, and the two old labels must no longer be children of the panel.
        QCOMPARE(shown<QLabel>(panel, u"versionLine"_s).size(), 3);
        QVERIFY(shown<QLabel>(panel, u"versionMore"_s).isEmpty());
    }

    void timeTexts() {
        // The present is passed in, so the expected day names don't depend on when the test runs.
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
        // The expected time is written with the default locale too, so the first two checks hold
        // on a machine with any time format.
        const QString time = QLocale().toString(QTime(9, 30), QLocale::ShortFormat);
        QCOMPARE(HistoryPanel::timeText(QDateTime(QDate(2026, 3, 10), QTime(9, 30)), now), time);
        // This moment lies 29.5 hours back and is still "Yesterday": the calendar day decides, not
        // a span of 24 hours.
        QCOMPARE(HistoryPanel::timeText(QDateTime(QDate(2026, 3, 9), QTime(9, 30)), now), u"Yesterday "_s + time);
        // Older ones: the date with the month's abbreviated name.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // timeText takes no locale and follows the default one, so the test changes the default to
        // see the order of day and month change.
        QLocale::setDefault(english);
        const QString englishTime = english.toString(QTime(9, 30), QLocale::ShortFormat);
        QCOMPARE(HistoryPanel::timeText(QDateTime(QDate(2026, 3, 1), QTime(9, 30)), now),
                 u"Mar 1, 2026 "_s + englishTime);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // "24 Dec 2025 " is 12 characters long, so the comparison leaves out the time that
        // follows.
        QCOMPARE(HistoryPanel::timeText(QDateTime(QDate(2025, 12, 24), QTime(9, 30)), now).left(12),
                 u"24 Dec 2025 "_s);
        // The default locale belongs to the whole process, so it is put back for the tests that
        // run after this one.
        QLocale::setDefault(QLocale::system());
    }

    // Selecting a row renders its preview; a click on it again closes it.
    void selectingPreviews() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        QSignalSpy shown(&panel, &HistoryPanel::previewShown);
        const QString v2 = idOf(panel.revisions()[1]);
        panel.clickRow(v2);
        QCOMPARE(panel.selected(), std::optional(v2));
        // The selection changes at once, but its preview is there only when the render job has
        // finished.
        QCOMPARE(panel.previewFor(), std::nullopt);
        setup.editing.fixture.jobs.waitForIdle();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(panel.previewFor(), std::optional(v2));
        // The preview has to fit a box of 560 by 560, whatever the shape of the scan.
        QVERIFY(panel.preview() && panel.preview()->width() <= 560 && panel.preview()->height() <= 560);
        QVERIFY(rowOf(panel, v2)->findChild<QWidget*>(u"restore"_s));
        panel.clickRow(v2);
        QCOMPARE(panel.selected(), std::nullopt);
        // The current version offers no Restore.
        panel.clickRow(idOf(panel.revisions().front()));
        QVERIFY(!rowOf(panel, idOf(panel.revisions().front()))->findChild<QWidget*>(u"restore"_s));
    }

    // Selecting A and then B before A's render arrives shows only B.
    void onlyTheLastSelectionsPreview() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        QSignalSpy shown(&panel, &HistoryPanel::previewShown);
        const QString a = idOf(panel.revisions()[1]);
        // The Original row has a fixed id of its own, as there is no saved version behind it.
        const QString b = HistoryPanel::originalID();
        panel.clickRow(a);
        // Nothing waits between the clicks, so the first render may be queued, running or done by
        // now. In each case its result must be dropped and must not emit previewShown.
        panel.clickRow(b);
        setup.editing.fixture.jobs.waitForIdle();
        QCOMPARE(shown.size(), 1);
        // The first front() is the one recorded emission, the second its first argument, the id of
        // the row.
        QCOMPARE(shown.front().front().toString(), b);
        QCOMPARE(panel.previewFor(), std::optional(b));
    }

    // Restore under the preview closes it; from the menu the row stays
    // selected. The current version's menu has no Restore.
    void restoring() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        // A copy, because a reload may replace the list while the version is still needed.
        const Revision v1 = panel.revisions()[2];
        panel.clickRow(idOf(v1));
        setup.editing.fixture.jobs.waitForIdle();
        auto* button = qobject_cast<QAbstractButton*>(rowOf(panel, idOf(v1))->findChild<QWidget*>(u"restore"_s));
        QVERIFY(button && button->isEnabled());
        QCOMPARE(button->toolTip(),
                 u"Makes this version current again. Nothing is lost: the current one stays in the history, and "
                 "Ctrl+Z undoes it."_s);
        button->click();
        QCOMPARE(setup.settings().exposure, CorvelCore::defaultSettings().exposure + 0.5F);
        // The restore goes through the undo manager as a step with its own name, which is what
        // makes the tooltip's promise about Ctrl+Z hold.
        QCOMPARE(setup.undo.undoActionName(), u"Restore Version"_s);
        QCOMPARE(panel.selected(), std::nullopt);

        // The list has not been read again since the restore, so index 1 is still v2.
        const Revision v2 = panel.revisions()[1];
        panel.clickRow(idOf(v2));
        // The menu has no parent, so the caller owns it and the unique_ptr deletes it. The second
        // argument says whether the version is the current one.
        std::unique_ptr<QMenu> menu(panel.menuFor(v2, false, nullptr));
        QStringList items;
        // A separator has no text to compare, so it is written as a dash to keep its place in the
        // list.
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(items, (QStringList{u"Name This Version\u2026"_s, u"-"_s, u"Restore This Version"_s}));
        // Restore is the last of the three entries just compared, so back() triggers it.
        menu->actions().back()->trigger();
        QCOMPARE(setup.settings().exposure, CorvelCore::defaultSettings().exposure + 1.0F);
        QCOMPARE(panel.selected(), std::optional(idOf(v2)));

        std::unique_ptr<QMenu> currentMenu(panel.menuFor(panel.revisions().front(), true, nullptr));
        // For the current version the separator goes along with Restore, which leaves a single
        // action.
        QCOMPARE(currentMenu->actions().size(), 1);

        // The restored state reaches the list 0.7 s after the change.
        setup.editing.advance(700);
        // Both restores fell within one delay, so they add one version and not two: 3 + 1 = 4.
        QCOMPARE(panel.revisions().size(), 4u);
    }

    void naming() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        ScriptedDialogs& dialogs = setup.editing.fixture.dialogs;
        // The answer has to be queued first, because startNaming asks its question and uses the
        // answer before it returns.
        dialogs.then(Answer::text(u"Print version"_s));
        panel.startNaming(panel.revisions()[1]);
        const TextPrompt first = dialogs.askedOf<TextPrompt>().back();
        QCOMPARE(first.title, u"Name This Version"_s);
        QCOMPARE(first.message, u"Unnamed versions are numbered v1, v2\u2026 in the order they were made."_s);
        // The field starts empty for an unnamed version: "v2" is only a row title and not offered
        // as a name.
        QCOMPARE(first.text, QString());
        QCOMPARE(first.button, u"Save"_s);
        // Read again at once, without the delay.
        QCOMPARE(titles(panel), (QStringList{u"v3"_s, u"Print version"_s, u"v1"_s, u"Original"_s}));

        // By now the version has a name, so the prompt has another title and starts with that
        // name. Cancelling must leave the name as it was.
        dialogs.then(Answer::cancel());
        panel.startNaming(panel.revisions()[1]);
        QCOMPARE(dialogs.askedOf<TextPrompt>().back().title, u"Rename Version"_s);
        QCOMPARE(dialogs.askedOf<TextPrompt>().back().text, u"Print version"_s);
        QCOMPARE(panel.revisions()[1].name, std::optional(u"Print version"_s));

        // A name of blanks only takes the name away, and the row goes back to its number. The
        // number is still v2, since a named version keeps its place in the count.
        dialogs.then(Answer::text(u"   "_s));
        panel.startNaming(panel.revisions()[1]);
        QCOMPARE(panel.revisions()[1].name, std::nullopt);
        QCOMPARE(titles(panel)[1], u"v2"_s);
    }

    // After a switch to another frame the rows are the previous frame's
    // until the reload: shown disabled, they select, name and restore
    // nothing.
    void staleRowsAfterAFrameSwitch() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        // The second frame gets no history, so its reload is easy to tell from the old rows: 3
        // versions become 0.
        QVERIFY(plant(setup, 1, {}));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        const Revision v1 = panel.revisions()[2];
        // A row is selected before the switch so that setFrame has a selection to drop.
        panel.clickRow(idOf(v1));
        setup.editing.select(1);
        // This must be a copy: settings() returns a reference, and comparing that later would
        // compare the settings with themselves.
        const ConversionSettings before = setup.settings();
        panel.setFrame(setup.editing.frame(1));
        QCOMPARE(panel.selected(), std::nullopt);
        QCOMPARE(panel.preview(), std::nullopt);
        QVERIFY(!panel.rowsCurrent());
        QCOMPARE(panel.revisions().size(), 3u);
        QVERIFY(!rowOf(panel, idOf(v1))->isEnabled());
        panel.clickRow(idOf(v1));
        QCOMPARE(panel.selected(), std::nullopt);
        // The calls go straight to the panel, past the disabled row, to show that restore and
        // startNaming check for stale rows themselves.
        panel.restore(v1.json, true);
        QCOMPARE(setup.settings(), before);
        // No answer is scripted here; the unchanged number of prompts shows that the user was not
        // asked at all.
        const std::size_t prompts = setup.editing.fixture.dialogs.askedOf<TextPrompt>().size();
        panel.startNaming(v1);
        QCOMPARE(setup.editing.fixture.dialogs.askedOf<TextPrompt>().size(), prompts);
        setup.editing.advance(700);
        QVERIFY(panel.rowsCurrent());
        QVERIFY(panel.revisions().empty());
    }

    // Restore is disabled while the panel's frame has no open scan (here:
    // it is not the current frame).
    void restoreNeedsTheOpenScan() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.editing.frame(0));
        setup.editing.advance(700);
        panel.clickRow(idOf(panel.revisions()[1]));
        QVERIFY(panel.canRestore());
        // Only the store moves to the other frame. The panel is not told by setFrame, so it keeps
        // its rows and its selection.
        setup.editing.select(1);
        QVERIFY(!panel.canRestore());
        // These are now the settings of frame 1, since settings() reads the store's current frame.
        // The last check shows that restoring a version of frame 0 doesn't end up in them.
        const ConversionSettings other = setup.settings();
        auto* button = qobject_cast<QAbstractButton*>(
            rowOf(panel, idOf(panel.revisions()[1]))->findChild<QWidget*>(u"restore"_s));
        QVERIFY(button && !button->isEnabled());
        panel.restore(panel.revisions()[1].json, true);
        QCOMPARE(setup.settings(), other);
    }

    // A rating change reloads the list 0.7 s after the last change.
    void aRatingChangeReloads() {
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        // The spy comes after the first read, so that read is not counted.
        QSignalSpy reloads(&panel, &HistoryPanel::reloaded);
        setup.frame()->setRating(2);
        setup.editing.advance(400);
        setup.frame()->setRating(3);
        // The second change must start the delay anew. Counted from the first one, the reload
        // would come at 700 ms; here it is still due at 1099 ms and comes at 1100 ms.
        setup.editing.advance(699);
        QCOMPARE(reloads.size(), 0);
        setup.editing.advance(1);
        QCOMPARE(reloads.size(), 1);
    }

    void launchPosition_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selects");
        // Positions count from 0 at the newest version, so 1 selects v2. In the second row, -1
        // stands for no selection, as position 5 lies past the three versions.
        QTest::newRow("1 of 3") << 1 << 1;
        QTest::newRow("5 of 3") << 5 << -1;
    }

    void launchPosition() {
        QFETCH(int, position);
        QFETCH(int, selects);
        PanelsSetup setup;
        QVERIFY(plant(setup, 0, three));
        // The position is set before the panel exists, because the panel's first read is what uses
        // it.
        setup.store.setLaunchVersion(position);
        HistoryPanel panel(setup.store, setup.frame());
        setup.editing.advance(700);
        if (selects < 0) {
            QCOMPARE(panel.selected(), std::nullopt);
            // A position that matches no version stays in the store, while one that has been used
            // is cleared, as the end of the test checks.
            QCOMPARE(setup.store.launchVersion(), std::optional(position));
            return;
        }
        const QString id = idOf(panel.revisions()[static_cast<std::size_t>(selects)]);
        QCOMPARE(panel.selected(), std::optional(id));
        QCOMPARE(setup.store.launchVersion(), std::nullopt);
        // Selecting by the launch position renders a preview just as a click does.
        setup.editing.fixture.jobs.waitForIdle();
        QCOMPARE(panel.previewFor(), std::optional(id));
    }

    // A panel the inspector let go may be deleted after the store and its
    // clock; its pending reload went with the store.
    void aPanelOutlivingTheStore() {
        HistoryPanel* panel = nullptr;
        {
            PanelsSetup setup;
            panel = new HistoryPanel(setup.store, setup.frame());
            // The change starts the reload delay and the clock is never moved, so the reload is
            // still pending when the setup is destroyed.
            setup.frame()->setRating(4);
        }
        // There is nothing to compare: the test passes if the destructor gets by without the store
        // and the clock.
        delete panel;
    }

    // The inspector's History tab is the panel for the current frame; a
    // click on a row there selects it.
    void theInspectorsHistoryTab() {
        InspectorSetup setup;
        const std::string image = setup.frame()->catalogID().value().toStdString();
        // plant takes a PanelsSetup, so this test clears the history with its own statement.
        // Otherwise the count of one version below could include older ones.
        const QByteArray clear = "DELETE FROM history WHERE image_id = '" + QByteArray::fromStdString(image) + "'";
        QVERIFY(test_support::runCatalogSql(clear.constData()));
        setup.view->setShowHistory(true);
        setup.store.setInspectorTab(4);
        // The cast gives null if the scroll area holds some other panel, so the next check also
        // proves that tab 4 is the History tab.
        auto* panel = qobject_cast<HistoryPanel*>(setup.view->scrollArea()->widget());
        QVERIFY(panel);
        QCOMPARE(panel->frame(), setup.frame());
        setup.change([](ConversionSettings& s) { s.exposure += 0.5F; });
        setup.editing.advance(700);
        QCOMPARE(panel->revisions().size(), 1u);
        QWidget* original = rowOf(*panel, HistoryPanel::originalID());
        QVERIFY(original);
        // A real mouse click on the row's button, unlike clickRow in the other tests, also checks
        // that the button is connected to the selection.
        QTest::mouseClick(original->findChild<QWidget*>(u"rowButton"_s), Qt::LeftButton);
        QCOMPARE(panel->selected(), std::optional(HistoryPanel::originalID()));
    }
};

#include "support/TestMain.h"
TEST_MAIN(HistoryPanelTest)
#include "HistoryPanelTest.moc"

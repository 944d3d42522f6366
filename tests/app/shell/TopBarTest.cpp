/*
 * Checks a TopBar over a roll store and a panel layout, mostly by using its buttons and reading
 * what changed. State flows in from both sides: the store's roll and zoom decide which buttons and
 * presets are on, the layout's flags decide what the logo and the inspector button offer. Clicks
 * flow back out as counted actions, store calls, layout changes or the modeChosen signal. Colour
 * checks read pixels from a grabbed picture, so Bar applies the theme first and fixes the width at
 * 1440.
 */
#include <cmath>
#include <limits>

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/shell/TopBar.h"
#include "app/shell/ZoomControl.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ToolButton.h"
#include "app/widgets/ToolbarLogo.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A store that counts the syncs asked of it instead of syncing.
class CountingStore final : public RollStore {
public:
    using RollStore::RollStore;
    // Tells a plain sync from opening the groups sheet, which leaves this count alone.
    int syncs = 0;
    void syncSettingsAsking() override { ++syncs; }
};

// A top bar 1440 px wide over a counting store, with a layout of its own and
// actions that count their calls.
struct Bar {
    StoreFixture fixture;
    std::unique_ptr<CountingStore> store = std::make_unique<CountingStore>(fixture.services());
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    int imports = 0;
    int exports = 0;
    std::unique_ptr<TopBar> bar;

    explicit Bar(AppMode mode) {
        Theme::apply(*qApp);
        bar = std::make_unique<TopBar>(*store, layout, mode,
                                       TopBar::Actions{.onImport = [this] { ++imports; },
                                                       .onExport = [this] { ++exports; }});
        bar->resize(1440, TopBar::barHeight);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    }
    // The bar goes first because it works on the store. The fixture's jobs are then left to finish
    // while the store still exists, and the store goes last, before the fixture whose services it
    // was built from.
    ~Bar() {
        bar.reset();
        fixture.jobs.waitForIdle();
        store.reset();
    }

    // An open roll of `count` frames with the first current.
    void openRoll(int count) {
        auto roll = std::make_shared<Roll>(u"/rolls/r1"_s);
        FrameList frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(std::make_shared<Frame>(u"/rolls/r1/f%1.tif"_s.arg(i), Frame::defaultSettings()));
        roll->setFrames(frames);
        store->setRoll(roll);
        // With a count of 0 there is no frame at this index; the roll is then open but empty.
        store->setSelected(0);
    }
    // Changes a copy of the current layout and sets it as a whole, so widths and other fields stay
    // as they are.
    void setFlags(bool sidebar, bool inspector) {
        PanelLayout changed = layout.current();
        changed.showSidebar = sidebar;
        changed.showInspector = inspector;
        layout.setCurrent(changed);
    }
    // Texts of the checked presets in button order; an empty list means that none is lit, as at a
    // zoom between the presets.
    QStringList litPresets() const {
        QStringList lit;
        for (QAbstractButton* preset : bar->zoomControl()->presetButtons())
            if (preset->isChecked())
                lit << preset->text();
        return lit;
    }
};

// Adds up the red, green and blue differences and ignores alpha. Colours 2, 2 and 1 apart make 5,
// which passes the default tolerance of 6 but not the 3 used for the raised ground.
bool nearTopBar(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
           tolerance;
}

}  // namespace

class TopBarTest : public QObject {
    Q_OBJECT

private slots:
    void withoutARollOnlyOpenFolderActs() {
        Bar b(AppMode::Library);
        QVERIFY(b.bar->openButton()->isEnabled());
        QCOMPARE(b.bar->openButton()->opacity(), 1.0);
        for (ToolButton* dimmed : {b.bar->syncButton(), b.bar->exportButton()}) {
            QVERIFY(!dimmed->isEnabled());
            QCOMPARE(dimmed->opacity(), 0.4);
            QTest::mouseClick(dimmed, Qt::LeftButton);
        }
        QCOMPARE(b.store->syncs, 0);
        QCOMPARE(b.exports, 0);
        QTest::mouseClick(b.bar->openButton(), Qt::LeftButton);
        QCOMPARE(b.imports, 1);
        for (ToolButton* action : {b.bar->openButton(), b.bar->syncButton(), b.bar->exportButton()})
            QVERIFY(!action->active());

        // A roll without frames keeps Export off; with frames it acts.
        b.openRoll(0);
        // An open roll is not enough here: Export also needs a frame.
        QVERIFY(!b.bar->exportButton()->isEnabled());
        b.openRoll(2);
        QVERIFY(b.bar->exportButton()->isEnabled());
        QVERIFY(b.bar->syncButton()->isEnabled());
        QCOMPARE(b.bar->syncButton()->opacity(), 1.0);
        QTest::mouseClick(b.bar->exportButton(), Qt::LeftButton);
        QCOMPARE(b.exports, 1);
        QVERIFY(b.bar->exportButton()->toolTip().endsWith(u"or the whole roll (Ctrl+Shift+E)"_s));
        QVERIFY(b.bar->openButton()->toolTip().startsWith(u"Open a folder of scans as a roll (Ctrl+O). "_s));
    }

    void syncAsksOrOpensTheGroupsSheet() {
        Bar b(AppMode::Edit);
        b.openRoll(3);
        // Alt turns the click into opening the sheet; the store's plain sync must not run as well.
        QTest::mouseClick(b.bar->syncButton(), Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(b.store->groupsSheet(), std::optional(GroupsAction::sync));
        QCOMPARE(b.store->syncs, 0);
        // Reset by hand, so that the check after the plain click shows that this click opened no
        // sheet.
        b.store->setGroupsSheet(std::nullopt);
        QTest::mouseClick(b.bar->syncButton(), Qt::LeftButton);
        QCOMPARE(b.store->syncs, 1);
        QCOMPARE(b.store->groupsSheet(), std::nullopt);

        // The context menu offers both, in this order.
        const QList<QAction*> menu = b.bar->syncButton()->actions();
        // With this policy Qt builds the menu from the button's own actions, so their order in the
        // list is the order in the menu.
        QCOMPARE(b.bar->syncButton()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(menu.size(), 2);
        QCOMPARE(menu[0]->text(), u"Sync"_s);
        QCOMPARE(menu[1]->text(), u"Sync Settings…"_s);
        menu[0]->trigger();
        QCOMPARE(b.store->syncs, 2);
        menu[1]->trigger();
        QCOMPARE(b.store->groupsSheet(), std::optional(GroupsAction::sync));
        QVERIFY(b.bar->syncButton()->toolTip().contains(u"after asking (Ctrl+Shift+S). Alt-click to copy only some "
                                                        u"parts, such as Tone (Ctrl+Alt+Shift+S)."_s));
        QVERIFY(b.bar->syncButton()->toolTip().endsWith(u"; Ctrl+Z undoes it."_s));
    }

    void zoomPresetsFollowTheStore() {
        Bar b(AppMode::Edit);
        ZoomControl* zoom = b.bar->zoomControl();
        QVERIFY(zoom->isVisible());
        // No frame: presets off, none lit, no label.
        for (QAbstractButton* preset : zoom->presetButtons())
            QVERIFY(!preset->isEnabled());
        QCOMPARE(b.litPresets(), QStringList());
        QVERIFY(!zoom->percentLabel()->isVisible());

        b.openRoll(2);
        // No zoom has been set yet, and an unset zoom is what Fit stands for.
        QCOMPARE(b.litPresets(), QStringList{u"Fit"_s});
        // Close enough to 1 to count as 100%, so the preset lights and the label stays away.
        // Preset and label take turns: at 1.5 no preset matches, and the label says 150%.
        b.store->setZoom(1.004);
        QCOMPARE(b.litPresets(), QStringList{u"100%"_s});
        QVERIFY(!zoom->percentLabel()->isVisible());
        b.store->setZoom(1.5);
        QCOMPARE(b.litPresets(), QStringList());
        QVERIFY(zoom->percentLabel()->isVisible());
        QCOMPARE(zoom->percentLabel()->text(), u"150%"_s);
        QTest::mouseClick(zoom->presetButtons()[2], Qt::LeftButton);
        QCOMPARE(b.store->zoom(), std::optional(2.0));
        QTest::mouseClick(zoom->presetButtons()[0], Qt::LeftButton);
        // Fit clears the zoom instead of storing a number.
        QCOMPARE(b.store->zoom(), std::nullopt);
    }

    // The label is the zoom times 100, rounded, and is left out near a preset, for values that
    // aren't finite and from a million up. 1.004 and 1.996 lie 0.004 from a preset and give none;
    // 1.006 lies 0.006 away and gives 100.6, shown as 101%.
    void thePercentageLabel_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("text");  // empty: no label
        QTest::newRow("1.5") << 1.5 << u"150%"_s;
        // 12.5 becomes 13; rounding halves to even would give 12.
        QTest::newRow("0.125 rounds away from zero") << 0.125 << u"13%"_s;
        QTest::newRow("near 100%") << 1.004 << QString();
        QTest::newRow("near 200%") << 1.996 << QString();
        QTest::newRow("away from 100%") << 1.006 << u"101%"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QString();
        QTest::newRow("a million") << 1e6 << QString();
        QTest::newRow("just under a million") << 999999.0 << u"99999900%"_s;
    }
    void thePercentageLabel() {
        QFETCH(double, zoom);
        QFETCH(QString, text);
        const std::optional<QString> shown = ZoomControl::percent(zoom, true);
        QCOMPARE(shown.value_or(QString()), text);
        // A false second argument suppresses the label whatever the zoom.
        QVERIFY(!ZoomControl::percent(zoom, false));
    }

    void modesLightTheirButtonAndOnlyEditZooms_data() {
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<int>("lit");  // -1: none
        QTest::newRow("Library") << AppMode::Library << 0;
        QTest::newRow("Capture") << AppMode::Capture << 1;
        QTest::newRow("Edit") << AppMode::Edit << 2;
        // No mode button belongs to Print: -1 matches no index in the loop, so all three must be
        // unlit.
        QTest::newRow("Print") << AppMode::Print << -1;
    }
    void modesLightTheirButtonAndOnlyEditZooms() {
        QFETCH(AppMode, mode);
        QFETCH(int, lit);
        Bar b(AppMode::Library);
        b.bar->setMode(mode);
        const QList<ToolButton*> buttons = b.bar->modeButtons();
        QCOMPARE(buttons.size(), 3);
        const QImage picture = b.bar->grab().toImage();
        // Makes sure of one picture pixel per widget pixel, because the widget coordinates below
        // are used to index the picture.
        QCOMPARE(picture.width(), 1440);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons[i]->active(), i == lit);
            const QRect r(buttons[i]->mapTo(b.bar.get(), QPoint()), buttons[i]->size());
            // Samples the middle of the button's upper edge, 3 px down, where the accent colour
            // shows on the lit button.
            const QColor top = picture.pixelColor(r.center().x(), r.top() + 3);
            QVERIFY2(nearTopBar(top, Theme::accent()) == (i == lit), qPrintable(top.name()));
        }
        QCOMPARE(b.bar->zoomControl()->isVisible(), mode == AppMode::Edit);
        QVERIFY(b.bar->feedbackButton()->isVisible());

        // The raised grounds along a line above the texts: the feedback
        // button always, the zoom control only in Edit.
        int raised = 0;
        // Counts raised pixels along row 23 of the bar's right half.
        for (int x = 720; x < 1440; ++x)
            raised += nearTopBar(picture.pixelColor(x, 23), Theme::raised(), 3) ? 1 : 0;
        // The button's own width is the most it can add. Without the zoom control the count stays
        // within it; in Edit it must exceed it by more than 60, so a button 90 px wide would need
        // over 150.
        const int feedback = b.bar->feedbackButton()->width();
        if (mode == AppMode::Edit)
            QVERIFY2(raised > feedback + 60, qPrintable(QString::number(raised)));
        else
            QVERIFY2(raised <= feedback, qPrintable(QString::number(raised)));

        // A mode button only asks for its mode.
        QSignalSpy chosen(b.bar.get(), &TopBar::modeChosen);
        // The click emits modeChosen and leaves mode() as it was; setting the mode is up to
        // whoever listens.
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].value<AppMode>(), AppMode::Library);
        QCOMPARE(b.bar->mode(), mode);
    }

    void theBarIsLaidOutAsThreeGroups() {
        Bar b(AppMode::Edit);
        QCOMPARE(b.bar->height(), 64);
        // The logo 9 px in and 30 px down; the middle centred; the right group 14 px in from the right.
        const QRect logo(b.bar->logo()->mapTo(b.bar.get(), b.bar->logo()->markRect().topLeft()),
                         b.bar->logo()->markRect().size());
        QCOMPARE(logo.topLeft(), QPoint(9, 30));
        QWidget* middle = b.bar->findChild<QWidget*>(u"middleGroup"_s);
        // Allows 1 px, since a group of odd width can't be centred exactly in 1440.
        QVERIFY(std::abs(middle->geometry().center().x() - 720) <= 1);
        QWidget* right = b.bar->findChild<QWidget*>(u"rightGroup"_s);
        // QRect::right() is the last column inside, left + width - 1, so 1 is added to get the
        // edge. The group reaches the bar's edge and the 14 px margin lies within it.
        QCOMPARE(right->geometry().right() + 1, 1440);
        const QRect zoom(b.bar->zoomControl()->mapTo(b.bar.get(), QPoint()), b.bar->zoomControl()->size());
        QCOMPARE(zoom.right() + 1, 1440 - 14);
        QCOMPARE(b.bar->modeButtons()[0]->toolTip(),
                 u"Browse your rolls and folders, then rate, label, tag and organize the photos."_s);
        // The divider along the bottom edge.
        const QImage picture = b.bar->grab().toImage();
        QVERIFY(picture.pixelColor(300, 63) != picture.pixelColor(300, 62));
    }

    void theLogoAndTheInspectorButtonBringPanelsBack() {
        Bar b(AppMode::Edit);
        QVERIFY(!b.bar->logo()->opensSidebar());
        QVERIFY(!b.bar->inspectorButton()->isVisible());
        b.setFlags(false, false);
        QVERIFY(b.bar->logo()->opensSidebar());
        QCOMPARE(b.bar->logo()->toolTip(), u"Show Sidebar (Ctrl+Alt+S)"_s);
        QVERIFY(b.bar->inspectorButton()->isVisible());
        QCOMPARE(b.bar->inspectorButton()->accessibleName(), u"Show Inspector"_s);
        QVERIFY(b.bar->inspectorButton()->toolTip().startsWith(u"Show the inspector (Ctrl+Alt+I)"_s));
        // The inspector button sits at the far right.
        const QRect pane(b.bar->inspectorButton()->mapTo(b.bar.get(), QPoint()), b.bar->inspectorButton()->size());
        // The same place the zoom control's right edge has while the inspector is shown.
        QCOMPARE(pane.right() + 1, 1440 - 14);

        // Aimed at the mark and not at the widget's centre, which is where mouseClick goes without
        // a position.
        QTest::mouseClick(b.bar->logo(), Qt::LeftButton, {}, b.bar->logo()->markRect().center());
        QVERIFY(b.layout.current().showSidebar);
        QVERIFY(!b.layout.current().showInspector);
        QVERIFY(!b.bar->logo()->opensSidebar());
        QVERIFY(b.bar->logo()->toolTip().isEmpty());
        QTest::mouseClick(b.bar->inspectorButton(), Qt::LeftButton);
        QVERIFY(b.layout.current().showInspector);
        QVERIFY(!b.bar->inspectorButton()->isVisible());
    }

    void feedbackOpensItsSheet() {
        Bar b(AppMode::Capture);
        QCOMPARE(b.bar->feedbackButton()->toolTip(),
                 u"Report a bug, ask a question or request a feature. Your photos are never attached."_s);
        QTest::mouseClick(b.bar->feedbackButton(), Qt::LeftButton);
        QVERIFY(b.store->showFeedback());
        // A second click leaves the sheet asked for; the button doesn't toggle.
        QTest::mouseClick(b.bar->feedbackButton(), Qt::LeftButton);
        QVERIFY(b.store->showFeedback());
    }
};

#include "support/TestMain.h"
TEST_MAIN(TopBarTest)
#include "TopBarTest.moc"

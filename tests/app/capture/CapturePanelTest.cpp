// The capture panel: the camera's row for each state, where new frames go
// and what they are called, the other-roll warning, Save to for a card-only
// camera, the watched folder with its arrived-while-closed box, the status
// line, the Capture Frame button and the sections' fold states.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/capture/CapturePanel.h"
#include "app/capture/CaptureScene.h"
#include "app/services/AppDefaults.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/PanelSection.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using Kind = CaptureManager::CameraState::Kind;

namespace {

// A scene with the panel shown in the capture view.
struct PanelScene : CaptureScene {
    // Null until open() runs. panel(), part(), text() and captureFrame() all go through it, so a
    // test must call open() before using them. As a member of the derived struct it is destroyed
    // before the CaptureScene it was built on.
    std::unique_ptr<ShownView> shown;

    // The panel is switched on before the view is built. Tests may set rolls and plug cameras
    // before or after this call: before it they check how the panel starts, after it how the panel
    // follows a change.
    void open() {
        showPanel(true);
        shown = std::make_unique<ShownView>(*this);
    }
    CapturePanel* panel() const { return (*shown)->panel(); }
    // Finds a descendant of the panel by object name and type, at any depth and whether visible or
    // not. A wrong name or type gives null after a warning; callers use the result unchecked, so
    // the warning is the clue to the crash that follows. The default type is enough for
    // visibility, tool tips and properties.
    template <class T = QWidget>
    T* part(const QString& name) const {
        T* found = panel()->findChild<T*>(name);
        if (!found)
            qWarning() << "no part" << name;
        return found;
    }
    // An elided label may show a shortened text when the panel is narrow, so its full text is read
    // instead. That keeps the comparisons independent of the panel's width and font.
    QString text(const QString& name) const {
        QLabel* label = part<QLabel>(name);
        if (auto* elided = dynamic_cast<ElidedLabel*>(label))
            return elided->fullText();
        return label->text();
    }
    QAbstractButton* captureFrame() const { return part<QAbstractButton>(u"captureFrame"_s); }
};

}  // namespace

// Qt Test runs each private slot as a test, except init() and the slots ending in _data, which
// supply the rows for the slot they are named after. A test that needs widgets builds its own
// PanelScene, so what carries over from one to the next is mainly AppDefaults::store().
class CapturePanelTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before every test and before every data row. saveToPicker() and watchedFolder() write
    // these two keys to the shared store; without the removal, later tests would start from those
    // choices instead of the defaults.
    void init() {
        AppDefaults::store().remove(u"capture.saveTo"_s);
        AppDefaults::store().remove(u"watchOnLaunch"_s);
    }

    // The kind travels as an int and is cast back in cameraRows(). The last two rows are both
    // connected and differ only in canTrigger, which alone turns the dot from good to warn and
    // swaps the detail text.
    void cameraRows_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("canTrigger");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detail");
        QTest::newRow("searching") << int(Kind::searching) << false << Theme::secondary() << u"No camera connected"_s
                                   << u"Connect your camera with a USB cable and turn it on. Or use a watched folder "
                                      u"below."_s;
        QTest::newRow("not allowed") << int(Kind::notAuthorized) << false << QColor::fromRgbF(1.0f, 0.23f, 0.19f)
                                     << u"Camera access not allowed"_s
                                     << u"Orvane wasn't allowed to open the camera: this account has no access to "
                                        u"USB cameras. Log in at the computer itself or join the plugdev group, plug "
                                        u"the camera in again, then press Try Again."_s;
        QTest::newRow("fires") << int(Kind::connected) << true << Theme::good() << u"Nikon Z 8"_s
                               << u"Connected over USB. Press Capture Frame (or Space), or the camera's shutter "
                                  u"button."_s;
        QTest::newRow("does not fire") << int(Kind::connected) << false << Theme::warn() << u"Nikon Z 8"_s
                                       << u"Connected, but it can't be fired from this computer. Shoot on the camera "
                                          u"or use a watched folder."_s;
    }
    void cameraRows() {
        QFETCH(int, kind);
        QFETCH(bool, canTrigger);
        QFETCH(QColor, dot);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        PanelScene scene;
        scene.open();
        // Only a connected state carries a camera name. The other rows pass an empty one, so their
        // labels have to come from the kind.
        const CaptureManager::CameraState state{Kind(kind), kind == int(Kind::connected) ? u"Nikon Z 8"_s : QString(),
                                                canTrigger};
        // The mapping is checked twice: first as a static function of the state, then by giving
        // the same state to the manager and reading the widgets, which also proves that the panel
        // follows the manager.
        QCOMPARE(CapturePanel::cameraRow(state), (CapturePanel::CameraRow{dot, label}));
        scene.capture.setState(state);
        QCOMPARE(scene.part(u"cameraDot"_s)->property("dotColour").value<QColor>(), dot);
        QCOMPARE(scene.text(u"cameraLabel"_s), label);
        QCOMPARE(scene.text(u"cameraDetail"_s), detail);
        // isVisible() is true only when every parent is shown too, which is why the scene is
        // opened first. The button belongs to the refused state alone.
        QCOMPARE(scene.part(u"tryAgain"_s)->isVisible(), kind == int(Kind::notAuthorized));
        // Hidden buttons are searched as well, so no state may keep such a button in reserve.
        for (QPushButton* button : scene.panel()->findChildren<QPushButton*>())
            QVERIFY(!button->text().contains(u"Privacy"_s));
        // The card's reading comes first.
        QCOMPARE(CapturePanel::cameraDetail(state, 7),
                 u"Reading the files already on the camera's card (7%). Capture Frame works when that's done; those "
                 u"files aren't imported."_s);
    }

    // Refused access: Try Again opens the held camera again, and the row
    // goes once it is open; pressed in any other state it does nothing.
    void tryAgain() {
        PanelScene scene;
        // Set before the camera is plugged in, so that the first attempt to open it is refused.
        // The entry is keyed by port and has to be cleared before the click below, or the retry
        // would be refused as well.
        scene.rig.backend->openFailures[rig::canon.port] = {CameraFailure::Kind::accessDenied, u"Permission denied"_s};
        scene.rig.plug(rig::canon, {true, false});
        QCOMPARE(scene.capture.state().kind, Kind::notAuthorized);
        scene.open();
        auto* again = scene.part<QPushButton>(u"tryAgain"_s);
        QVERIFY(again->isVisible());
        scene.rig.backend->openFailures.clear();
        QTest::mouseClick(again, Qt::LeftButton);
        rig::settle();
        QCOMPARE(scene.capture.state().kind, Kind::connected);
        QCOMPARE(scene.text(u"cameraLabel"_s), rig::canon.name);
        QVERIFY(!again->isVisible());
        // One refused attempt when the camera was plugged in, plus the retry.
        QCOMPARE(scene.rig.backend->opened.size(), std::size_t(2));
        // The button is hidden by now and can't be clicked with the mouse, so its signal is sent
        // directly. The count staying at two shows that the handler itself checks the state and
        // doesn't rely on the button being hidden.
        emit again->clicked();
        rig::settle();
        QCOMPARE(scene.rig.backend->opened.size(), std::size_t(2));
    }

    // No roll: nothing to go into, no name, and Capture Frame stays off even
    // for a camera that can fire.
    void noRoll() {
        PanelScene scene;
        scene.rig.plug(rig::z8, {true, true});
        // Checked first so that the disabled button below can only be due to the missing roll, not
        // to the camera.
        QVERIFY(scene.capture.canCapture());
        scene.open();
        QCOMPARE(scene.text(u"intoName"_s), u"No roll"_s);
        QVERIFY(scene.part(u"intoName"_s)->toolTip().isEmpty());
        QCOMPARE(scene.text(u"nextFile"_s), u"\u2014"_s);
        QVERIFY(!scene.captureFrame()->isEnabled());
        QCOMPARE(scene.captureFrame()->text(), u"Capture Frame"_s);
        QVERIFY(scene.part(u"otherRoll"_s)->isHidden());
        QCOMPARE(scene.part(u"newRoll"_s)->toolTip(),
                 u"Makes a new, empty roll folder and captures into it (Ctrl+N)."_s);

        // A roll to go into: its name, its folder, its next file.
        const auto roll = scene.roll(u"Roll A"_s, 2);
        // The roll arrives after the panel is open, so the row, the tool tip and the button must
        // all update in place. With 2 frames in the roll the next number is 3, padded to three
        // digits: Roll A_003.
        scene.show({roll});
        QCOMPARE(scene.text(u"intoName"_s), u"Roll A"_s);
        QCOMPARE(scene.part(u"intoName"_s)->toolTip(), roll->folder());
        QCOMPARE(scene.text(u"nextFile"_s), u"Roll A_003"_s);
        QVERIFY(scene.captureFrame()->isEnabled());
    }

    // The warning shows only for a different ordinary roll on screen.
    void otherRollWarning_data() {
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<bool>("warned");
        QTest::newRow("the target") << u"target"_s << false;
        QTest::newRow("a project") << u"project"_s << false;
        QTest::newRow("the results") << u"results"_s << false;
        QTest::newRow("another roll") << u"other"_s << true;
    }
    void otherRollWarning() {
        QFETCH(QString, onScreen);
        QFETCH(bool, warned);
        PanelScene scene;
        const auto target = scene.roll(u"Roll A"_s, 1);
        const auto other = scene.roll(u"Roll B"_s, 1);
        // The project and results rows use the same Roll B as the warned row, with one property
        // changed. That property is therefore the only thing that can silence the warning.
        if (onScreen == u"project")
            other->setProjectID(u"p1"_s);
        if (onScreen == u"results")
            other->setIsResults(true);
        scene.store.setRolls({target, other});
        // Pins Roll A as the capture roll, so that it stays the target when another roll is put on
        // screen in the next line.
        scene.store.setCaptureRoll(target);
        scene.store.setRoll(onScreen == u"target" ? target : other);
        scene.open();
        QCOMPARE(scene.text(u"intoName"_s), u"Roll A"_s);
        QCOMPARE(scene.part(u"otherRoll"_s)->isVisible(), warned);
        if (!warned)
            return;
        QCOMPARE(scene.text(u"otherRollText"_s), u"New frames go into \u201CRoll A\u201D, not the roll on screen."_s);
        auto* here = scene.part<QPushButton>(u"captureHere"_s);
        QCOMPARE(here->toolTip(), u"Put new frames in \u201CRoll B\u201D instead"_s);
        // Moves the target from Roll A to the roll on screen, Roll B. Target and screen then
        // agree, so the warning goes away by itself.
        QTest::mouseClick(here, Qt::LeftButton);
        QCOMPARE(scene.store.captureRoll(), other);
        QCOMPARE(scene.text(u"intoName"_s), u"Roll B"_s);
        QVERIFY(scene.part(u"otherRoll"_s)->isHidden());
    }

    // A card-only camera: a fixed "Camera Card", and the button tells how
    // far the card has been read.
    void cardOnlyCamera() {
        PanelScene scene;
        scene.show({scene.roll(u"Roll A"_s, 1)});
        scene.open();
        QString label, symbol, detail;
        bool enabled = true;
        // The card is read while plug() runs, and by the time it returns the button is back to its
        // normal text. The values are therefore copied inside the signal, which must be connected
        // before the camera is plugged in. Other progress values are ignored.
        QObject::connect(&scene.capture, &CaptureManager::readingCardChanged, [&] {
            if (scene.capture.readingCard() != 42)
                return;
            label = scene.captureFrame()->text();
            symbol = scene.captureFrame()->property("symbol").toString();
            detail = scene.text(u"cameraDetail"_s);
            enabled = scene.captureFrame()->isEnabled();
        });
        // Makes the backend report 42 percent while it lists the card.
        scene.rig.backend->listProgress = {42};
        scene.rig.plug(rig::canon, {true, false});
        QVERIFY(scene.capture.cardOnly());
        QCOMPARE(label, u"Reading Card\u2026 42%"_s);
        QCOMPARE(symbol, u"sdcard"_s);
        QVERIFY(detail.startsWith(u"Reading the files already on the camera's card (42%)."_s));
        // The variable starts as true and the strings start empty, so these checks also fail if
        // the handler never saw 42.
        QVERIFY(!enabled);
        QVERIFY(scene.part(u"saveToFixed"_s)->isVisible());
        QCOMPARE(scene.text(u"saveToFixed"_s), u"Camera Card"_s);
        QVERIFY(scene.part(u"saveToPicker"_s)->isHidden());
        // Reading is over once plug() has returned: the percentage is gone and the button can be
        // used.
        QCOMPARE(scene.captureFrame()->text(), u"Capture Frame"_s);
        QVERIFY(scene.captureFrame()->isEnabled());
    }

    // A camera that saves to the computer: the picker writes the manager's
    // choice; reading the card shows in the detail, not on the button.
    void saveToPicker() {
        PanelScene scene;
        scene.show({scene.roll(u"Roll A"_s, 1)});
        scene.open();
        QString label;
        // The label starts empty, so finding "Capture Frame" in it below proves that the handler
        // ran at 42 percent and that the button kept its text while the card was being read.
        QObject::connect(&scene.capture, &CaptureManager::readingCardChanged, [&] {
            if (scene.capture.readingCard() == 42)
                label = scene.captureFrame()->text();
        });
        scene.rig.backend->listProgress = {42};
        scene.rig.plug(rig::z8, {true, true});
        QCOMPARE(label, u"Capture Frame"_s);
        auto* picker = scene.part<QComboBox>(u"saveToPicker"_s);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->currentText(), u"Computer"_s);
        // Changing the index from code doesn't send activated(), which Qt keeps for a choice made
        // by the user, so the test sends it itself. Index 1 is the card; the choice must reach
        // both the manager and the stored defaults.
        picker->setCurrentIndex(1);
        emit picker->activated(1);
        QCOMPARE(scene.capture.saveTo(), CaptureManager::SaveTo::card);
        QCOMPARE(AppDefaults::store().value(u"capture.saveTo"_s).toString(), u"card"_s);
    }

    // Live view is offered for a Z 9 on its link only.
    void liveViewButton_data() {
        QTest::addColumn<int>("camera");
        QTest::addColumn<bool>("offered");
        QTest::newRow("Z 9 on its link") << 0 << true;
        QTest::newRow("Z 9 without a link") << 1 << false;
        QTest::newRow("another Nikon") << 2 << false;
    }
    void liveViewButton() {
        QFETCH(int, camera);
        QFETCH(bool, offered);
        PanelScene scene;
        if (camera == 0)
            scene.rig.plug(rig::z9, {true, true});
        else if (camera == 1)
            scene.rig.plug(rig::z9, {true, false});
        else
            scene.rig.plug(rig::z8, {true, true});
        scene.open();
        auto* button = scene.part<QPushButton>(u"liveViewButton"_s);
        QCOMPARE(button->isVisible(), offered);
        if (!offered)
            return;
        QVERIFY(scene.capture.liveViewOn());  // the view on screen asked for it
        // The button names what a click will do, not the current state: it offers to stop while
        // live view is on, and to start once it is off.
        QCOMPARE(button->text(), u"Stop Live View"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!scene.capture.liveViewOn());
        QCOMPARE(button->text(), u"Live View (Beta)"_s);
        QCOMPARE(button->property("symbol").toString(), u"video"_s);
    }

    // Both the noun and the verb change with the count: "scan was" for 1, "scans were" for 2. The
    // function is static, so no scene is needed.
    void arrivedText() {
        QCOMPARE(CapturePanel::arrivedText(1), u"1 new scan was saved here while Orvane was closed."_s);
        QCOMPARE(CapturePanel::arrivedText(2), u"2 new scans were saved here while Orvane was closed."_s);
    }

    // The watched folder: chosen with the folder panel, watched at once with
    // the capture roll pinned; unchecking stops it and launch watching.
    void watchedFolder() {
        PanelScene scene;
        QSettings& defaults = AppDefaults::store();
        // The manager gets the same defaults store that the test reads, so the watchOnLaunch value
        // checked below is the one the manager wrote. The clock, jobs and engine come from the
        // fixture.
        scene.capture.setWatchServices({scene.fixture.clock, scene.fixture.jobs, scene.fixture.engine, defaults});
        const auto roll = scene.roll(u"Roll A"_s, 1);
        scene.show({roll});
        scene.open();
        auto* box = scene.part<QCheckBox>(u"watchForScans"_s);
        // Without a folder there is nothing to switch on, so the box can't be checked until one
        // has been chosen.
        QVERIFY(!box->isEnabled());
        QCOMPARE(scene.text(u"watchFolderName"_s), u"No folder"_s);
        QVERIFY(scene.part(u"arrivedBox"_s)->isHidden());
        // The help names tethering programs that run on Linux.
        QCOMPARE(scene.text(u"watchHelp"_s),
                 u"For any camera or tethering app (e.g. Entangle, or gphoto2 --capture-tethered in a terminal): new "
                 u"RAW files saved there are copied into the roll and converted. With RAW+JPEG, the RAW is the "
                 u"frame."_s);

        // Cancelling changes nothing.
        scene.fixture.dialogs.then(ScriptedDialogs::Answer::cancel());
        // The scripted answer is queued before the click because the click opens the folder panel,
        // which takes the answer.
        QTest::mouseClick(scene.part<QPushButton>(u"chooseWatch"_s), Qt::LeftButton);
        QVERIFY(!scene.capture.watchFolder());
        // Roll A is on screen, but it is not pinned as the capture roll until a folder is really
        // chosen.
        QVERIFY(!scene.store.captureRoll());

        // An empty folder, so there are no scans in it to report or import.
        const QString folder = scene.fixture.makeRoll(u"Tether"_s, {});
        scene.fixture.dialogs.then(ScriptedDialogs::Answer::path(folder));
        QTest::mouseClick(scene.part<QPushButton>(u"chooseWatch"_s), Qt::LeftButton);
        const auto asked = scene.fixture.dialogs.askedOf<FolderPanel>();
        // The cancelled panel was recorded too, so the latest request is the one to look at.
        QCOMPARE(asked.back().message, u"Choose the folder your tethering app saves to"_s);
        QCOMPARE(scene.store.captureRoll(), roll);
        QVERIFY(scene.capture.watching());
        QCOMPARE(scene.text(u"watchFolderName"_s), u"Tether"_s);
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());
        QVERIFY(defaults.value(u"watchOnLaunch"_s).toBool());

        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!scene.capture.watching());
        QVERIFY(!box->isChecked());
        QVERIFY(!defaults.value(u"watchOnLaunch"_s).toBool());
        QCOMPARE(scene.store.captureRoll(), roll);  // stays pinned
        // Checking the box again resumes with the folder already chosen: no dialog answer is
        // queued for this click.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(scene.capture.watching());
        QVERIFY(box->isChecked());
        // Ends the watch while the fixture's clock and jobs still exist.
        scene.capture.stopWatching();
    }

    // Scans saved while the application was closed: one box, with the
    // count, until the user answers.
    void arrivedWhileClosed() {
        PanelScene scene;
        QSettings& defaults = AppDefaults::store();
        scene.capture.setWatchServices({scene.fixture.clock, scene.fixture.jobs, scene.fixture.engine, defaults});
        const QString folder = scene.fixture.makeRoll(u"Tether"_s, {u"IMG_1.tif"_s, u"IMG_2.tif"_s});
        // Far in the past, so both files just made in the folder count as newer than the last
        // look: 2 arrivals.
        defaults.setValue(u"watchLastSeen"_s, QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()));
        scene.show({scene.roll(u"Roll A"_s, 1)});
        scene.open();
        scene.capture.watch(folder, true, true);
        // The jobs are waited for first and the view is settled afterwards, so that results handed
        // back by a job have reached the panel before its widgets are read. The other order could
        // read the box too early.
        scene.fixture.jobs.waitForIdle();
        ShownView::settle();
        QCOMPARE(scene.capture.arrivedWhileClosed().size(), 2);
        QVERIFY(scene.part(u"arrivedBox"_s)->isVisible());
        QCOMPARE(scene.text(u"arrivedText"_s), u"2 new scans were saved here while Orvane was closed."_s);
        // Ignoring empties the manager's list, and the box hides because of that. The files
        // themselves are not part of this check.
        QTest::mouseClick(scene.part<QPushButton>(u"ignoreArrived"_s), Qt::LeftButton);
        QVERIFY(scene.capture.arrivedWhileClosed().isEmpty());
        QVERIFY(scene.part(u"arrivedBox"_s)->isHidden());
        scene.capture.stopWatching();
        // init() doesn't clear these two keys, so they are removed here to keep the old date and
        // folder out of later tests.
        defaults.remove(u"watchLastSeen"_s);
        defaults.remove(u"watchFolder"_s);
    }

    // The status line and its Show in File Manager button.
    void statusLine() {
        // The text and the item are set separately. The line needs only a text, while the button
        // needs both, so the test goes through no text, text alone, text with item, and item
        // without text.
        PanelScene scene;
        scene.open();
        QVERIFY(scene.part(u"captureStatus"_s)->isHidden());
        QVERIFY(scene.part(u"showInFileManager"_s)->isHidden());
        scene.capture.setStatus(u"Added Roll A_001.NEF"_s);
        QVERIFY(scene.part(u"captureStatus"_s)->isVisible());
        QCOMPARE(scene.text(u"captureStatus"_s), u"Added Roll A_001.NEF"_s);
        QVERIFY(scene.part(u"showInFileManager"_s)->isHidden());
        scene.capture.setStatusItem(u"/rolls/Roll A/Roll A_001.NEF"_s);
        auto* reveal = scene.part<QPushButton>(u"showInFileManager"_s);
        QVERIFY(reveal->isVisible());
        QCOMPARE(reveal->text(), u"Show in File Manager"_s);
        QTest::mouseClick(reveal, Qt::LeftButton);
        // The fixture's opener records the paths it is asked to reveal, so the file doesn't have
        // to exist.
        QCOMPARE(scene.fixture.opener.revealed.back(), QStringList{u"/rolls/Roll A/Roll A_001.NEF"_s});
        // An empty status hides both, with the item still set.
        scene.capture.setStatus(QString());
        // Set after the empty text, so the item is certain to be present when the two widgets are
        // checked.
        scene.capture.setStatusItem(u"/rolls/Roll A/Roll A_001.NEF"_s);
        QVERIFY(!scene.capture.statusItem().isEmpty());
        QVERIFY(scene.part(u"captureStatus"_s)->isHidden());
        QVERIFY(scene.part(u"showInFileManager"_s)->isHidden());
    }

    // A folded section stays folded until the panel is hidden and shown.
    void foldsLiveWithThePanel() {
        PanelScene scene;
        scene.open();
        for (const QString& key : {u"camera"_s, u"settings"_s, u"watch"_s})
            QVERIFY(scene.panel()->section(key)->expanded());
        QTest::mouseClick(scene.panel()->section(u"settings"_s)->foldButton(), Qt::LeftButton);
        // The panel's own record and the section widget are checked separately, since the two must
        // agree.
        QVERIFY(!scene.panel()->isOpen(u"settings"_s));
        QVERIFY(!scene.panel()->section(u"settings"_s)->expanded());
        // The fold is animated; its content goes once the fold has ended.
        QTRY_VERIFY(!scene.part(u"intoName"_s)->isVisible());
        // Two unrelated changes that the panel shows. Updating for them must neither unfold the
        // folded section nor touch its neighbours.
        scene.capture.setStatus(u"Ready"_s);
        scene.store.setShowNewest(false);
        QVERIFY(!scene.panel()->section(u"settings"_s)->expanded());
        QVERIFY(scene.panel()->section(u"camera"_s)->expanded());

        // Hiding the panel discards the folds, so showing it again starts with every section open.
        scene.showPanel(false);
        scene.showPanel(true);
        QVERIFY(scene.panel()->section(u"settings"_s)->expanded());
        QVERIFY(scene.panel()->isOpen(u"settings"_s));

        // Leaving the screen and coming back opens it again too.
        QTest::mouseClick(scene.panel()->section(u"watch"_s)->foldButton(), Qt::LeftButton);
        // The second way to reset: here the whole view is hidden and shown, while the panel stays
        // switched on.
        QVERIFY(!scene.panel()->section(u"watch"_s)->expanded());
        (*scene.shown)->hide();
        (*scene.shown)->show();
        QVERIFY(scene.panel()->section(u"watch"_s)->expanded());
    }

    // The check boxes write the store's flags.
    void newFrameFlags() {
        PanelScene scene;
        scene.open();
        auto* look = scene.part<QCheckBox>(u"continueLook"_s);
        auto* newest = scene.part<QCheckBox>(u"showNewest"_s);
        QVERIFY(look->isChecked());
        QVERIFY(newest->isChecked());
        // A click must travel from the box to the store. Both boxes start checked, so one click
        // clears each flag.
        QTest::mouseClick(look, Qt::LeftButton);
        QVERIFY(!scene.store.continueLook());
        QTest::mouseClick(newest, Qt::LeftButton);
        QVERIFY(!scene.store.showNewest());
        // The other direction: the box was cleared by the click above, so its being checked again
        // can only come from the store.
        scene.store.setShowNewest(true);
        QVERIFY(newest->isChecked());
    }

    // The lessons find the camera row, Save to, the watched folder and
    // Capture Frame.
    void lessonTargets() {
        PanelScene scene;
        scene.open();
        QStringList tagged;
        // Collects the tag of every descendant that has one. The list is sorted because
        // findChildren() returns widgets in tree order, which a layout change could alter.
        // Comparing the whole list means that a missing, extra or repeated tag fails the test.
        for (QWidget* widget : scene.panel()->findChildren<QWidget*>())
            if (const QVariant target = widget->property("trainingTarget"); target.isValid())
                tagged << target.toString();
        tagged.sort();
        QCOMPARE(tagged, (QStringList{u"camera"_s, u"captureFrame"_s, u"saveTo"_s, u"watchedFolder"_s}));
        // The list shows only that the tags exist; these checks tie three of them to the widget
        // that must carry them.
        QCOMPARE(scene.captureFrame()->property("trainingTarget").toString(), u"captureFrame"_s);
        QCOMPARE(scene.part(u"saveToRow"_s)->property("trainingTarget").toString(), u"saveTo"_s);
        QCOMPARE(scene.panel()->section(u"watch"_s)->property("trainingTarget").toString(), u"watchedFolder"_s);
    }
};

#include "support/TestMain.h"
// The class is declared in a source file, so the moc output has to be included here as well, after
// the class it describes.
TEST_MAIN(CapturePanelTest)
#include "CapturePanelTest.moc"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/editing/EditingSetup.h"
#include "app/shell/MixedBasesQuestion.h"
#include "app/shell/WindowQuestions.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using Answer = ScriptedDialogs::Answer;

namespace {

// An open roll of `count` frames made in memory, the first current; the
// listed frames can't be read.
void openRoll(RollStore& store, int count, const QList<int>& unreadable = {}) {
    auto roll = std::make_shared<Roll>(u"/rolls/r1"_s);
    FrameList frames;
    // Indexes and file names both start at 0, so openRoll(store, 3, {1, 2}) leaves f0.tif readable
    // and marks f1.tif and f2.tif as broken.
    for (int i = 0; i < count; ++i) {
        frames.push_back(std::make_shared<Frame>(u"/rolls/r1/f%1.tif"_s.arg(i), Frame::defaultSettings()));
        if (unreadable.contains(i))
            frames.back()->setUnreadable(u"Broken"_s);
    }
    // The roll is filled before the store gets it, and the selection comes last because index 0
    // needs a roll to point into.
    roll->setFrames(frames);
    store.setRoll(roll);
    store.setSelected(0);
}

// Runs what the questions posted, and what that posted in turn.
void settle() {
    // Only posted events are delivered, without waiting, so work that hangs on a running timer
    // wouldn't happen here. The number of rounds is fixed; tests with a longer chain, such as
    // report, folder panel, next report, call settle() twice.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// Panels in the same log are left out, so index 1 is the second question even if a folder panel
// came between the two.
std::vector<Question> questions(const ScriptedDialogs& dialogs) {
    return dialogs.askedOf<Question>();
}

// A mixed-bases question whose answers are counted; answering clears it, as
// the store's own does.
struct CountedFinish {
    // A list rather than a single flag, so that a question answered twice shows up as two entries.
    std::vector<bool> answers;
    // The callback keeps `this` and a reference to the store, so both must stay alive for as long
    // as the question can still be answered.
    MixedBases on(RollStore& store, std::vector<int> differing) {
        return MixedBases{store.roll(), std::move(differing), [this, &store](bool lock) {
                              answers.push_back(lock);
                              store.setMixedBases(std::nullopt);
                          }};
    }
};

}  // namespace

// QtTest runs a slot once for each row of the slot with the same name plus "_data". The tests that
// use a store build it in their own body, so nothing carries over from row to row.
class QuestionsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the tests, so the texts they expect don't depend on the locale of the
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- The export report ------------------------------------------------

    void theReportOffersOnlyTheButtonsThatApply_data() {
        QTest::addColumn<bool>("retry");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("folder");  // 0 none, 1 existing, 2 deleted
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("retry, one unreadable, folder")
            << true << 1 << 1
            << QStringList{u"Choose Another Folder…"_s, u"Show Scan in File Manager"_s,
                           u"Show Exports in File Manager"_s, u"OK"_s};
        // The scan button goes by the count: one unreadable file gives "Show Scan", two give "Show
        // Scans". Without a retry the "Choose Another Folder…" button is gone.
        QTest::newRow("two unreadable") << false << 2 << 1
                                        << QStringList{u"Show Scans in File Manager"_s,
                                                       u"Show Exports in File Manager"_s, u"OK"_s};
        // With no scan button beside it, the folder button needs no "Exports" to tell the two
        // apart and takes the shorter label.
        QTest::newRow("none unreadable") << false << 0 << 1 << QStringList{u"Show in File Manager"_s, u"OK"_s};
        // A report folder that is no longer on disk gets no button, while the retry and scan
        // buttons stay.
        QTest::newRow("deleted folder") << true << 1 << 2
                                        << QStringList{u"Choose Another Folder…"_s, u"Show Scan in File Manager"_s,
                                                       u"OK"_s};
        QTest::newRow("nothing else") << false << 0 << 0 << QStringList{u"OK"_s};
    }
    void theReportOffersOnlyTheButtonsThatApply() {
        QFETCH(bool, retry);
        QFETCH(int, unreadable);
        QFETCH(int, folder);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setExportReport(u"2 of 5 frames weren't exported."_s);
        if (retry) store.setExportRetry(ExportRetry{ExportOptions{}, {u"/rolls/r1/a.tif"_s}});
        QStringList scans;
        for (int i = 0; i < unreadable; ++i)
            scans << u"/rolls/r1/f%1.tif"_s.arg(i);
        store.setExportUnreadable(scans);
        QTemporaryDir exports;
        // This path is never created, and the temporary folder around it is new, so it is sure to
        // be missing.
        const QString gone = exports.filePath(u"gone"_s);
        if (folder == 1)
            store.setExportReportFolder(exports.path());
        else if (folder == 2)
            store.setExportReportFolder(gone);

        // The builder is called directly, without an asker, so the question is made at once and no
        // event loop is needed.
        const WindowQuestions::Asked asked = WindowQuestions::exportReport(store, fixture.dialogs);
        QCOMPARE(asked.question.message, u"Export didn't finish"_s);
        QCOMPARE(asked.question.informative, u"2 of 5 frames weren't exported."_s);
        QTEST(asked.question.buttons, "buttons");
        // The last button, OK, is also the cancel button, so closing the report counts as OK:
        // index 3 of four buttons, index 0 when OK stands alone.
        QCOMPARE(asked.question.cancelButton, std::optional(int(asked.question.buttons.size()) - 1));
        // Buttons and actions are matched by position, so a button added without its action would
        // shift or lose the work of the others.
        QCOMPARE(asked.actions.size(), std::size_t(asked.question.buttons.size()));
    }

    // Each button closes the report for good, then does its own work.
    void everyButtonClearsTheReport_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("revealed");
        QTest::addColumn<int>("opened");
        QTest::newRow("OK") << u"OK"_s << 0 << 0;
        // The null string stands for closing the question without pressing a button; the test
        // turns it into a cancel answer.
        QTest::newRow("closed") << QString() << 0 << 0;
        QTest::newRow("scans") << u"Show Scans in File Manager"_s << 1 << 0;
        QTest::newRow("exports") << u"Show Exports in File Manager"_s << 0 << 1;
        // Only the answer to the report is scripted. The folder panel that follows finds none
        // left, which counts as cancelling it.
        QTest::newRow("another folder, cancelled") << u"Choose Another Folder…"_s << 0 << 0;
    }
    void everyButtonClearsTheReport() {
        QFETCH(QString, button);
        QFETCH(int, revealed);
        QFETCH(int, opened);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QTemporaryDir exports;
        const QStringList scans{u"/rolls/r1/a.tif"_s, u"/rolls/r1/b.tif"_s};
        store.setExportRetry(ExportRetry{ExportOptions{}, scans});
        store.setExportUnreadable(scans);
        store.setExportReportFolder(exports.path());
        fixture.dialogs.then(button.isEmpty() ? Answer::cancel() : Answer::button(button));
        WindowQuestions asking(store, fixture.dialogs);
        // The report text is set last because it triggers the question: the retry, the scans and
        // the folder must be in place by then for their buttons to be offered.
        store.setExportReport(u"Two frames couldn't be read."_s);
        QCOMPARE(questions(fixture.dialogs).size(), 0u);  // asked from the event loop
        // The first call gets the report asked and closed, the second leaves room for what the
        // chosen button posts afterwards.
        settle();
        settle();

        QCOMPARE(questions(fixture.dialogs).size(), 1u);
        QCOMPARE(store.exportReport(), std::nullopt);
        // Revealing is one request with the whole list, so two scans count as 1, not 2.
        QCOMPARE(int(fixture.opener.revealed.size()), revealed);
        if (revealed)
            QCOMPARE(fixture.opener.revealed.front(), scans);
        QCOMPARE(int(fixture.opener.opened.size()), opened);
        if (opened)
            QCOMPARE(fixture.opener.opened.front(), QUrl::fromLocalFile(exports.path()));
        // The retry panel was cancelled: the retry is still there, untouched.
        QVERIFY(store.exportRetry());
        // Shown once: nothing comes back until the next report.
        settle();
        QCOMPARE(questions(fixture.dialogs).size(), 1u);
    }

    // A folder chosen for the retry exports the left-over frames again into it
    // (here an export still runs, so the new attempt reports just that).
    void aChosenRetryFolderExportsAgain() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        openRoll(store, 2);
        QTemporaryDir elsewhere;
        store.setExportRetry(ExportRetry{ExportOptions{}, {u"/rolls/r1/f1.tif"_s}});
        // With an export marked as running, the retry is turned down with a report of its own, so
        // the test needs no real scans and writes no files.
        store.setExporting(Progress{1, 4});
        // Answers are used up in order: the first goes to the report, the second to the folder
        // panel. The report of the new attempt finds none and is simply closed.
        fixture.dialogs.then(Answer::button(u"Choose Another Folder…"_s)).then(Answer::path(elsewhere.path()));
        WindowQuestions asking(store, fixture.dialogs);
        // The spy starts after the retry was set, so it counts only what the chosen folder causes.
        QSignalSpy retries(&store, &RollStore::exportRetryChanged);
        store.setExportReport(u"One frame wasn't exported."_s);
        settle();
        settle();
        const std::vector<FolderPanel> panels = fixture.dialogs.askedOf<FolderPanel>();
        QCOMPARE(panels.size(), 1u);
        QCOMPARE(panels[0].message, u"Choose a folder for the frames that weren't exported"_s);
        // The panel came after the report had closed.
        QVERIFY(std::holds_alternative<Question>(fixture.dialogs.asked.at(0)));
        QVERIFY(std::holds_alternative<FolderPanel>(fixture.dialogs.asked.at(1)));
        // Starting the new attempt takes the retry out of the store, which is the one change seen
        // here.
        QCOMPARE(retries.count(), 1);
        QVERIFY(!store.exportRetry());
        // The new attempt's own report was asked in its turn.
        const std::vector<Question> asked = questions(fixture.dialogs);
        // The full order is first report, panel, second report; the panel isn't in this list.
        QCOMPARE(asked.size(), 2u);
        QCOMPARE(asked[1].informative, u"An export is still running. Export again when it has finished."_s);
        QCOMPARE(store.exportReport(), std::nullopt);

        // A cancelled panel exports nothing.
        store.setExportRetry(ExportRetry{ExportOptions{}, {u"/rolls/r1/f1.tif"_s}});
        store.setExportReport(std::nullopt);
        // Setting the retry up again has just emitted the signal, so the count is reset before the
        // cancelled round.
        retries.clear();
        fixture.dialogs.then(Answer::button(u"Choose Another Folder…"_s)).then(Answer::cancel());
        store.setExportReport(u"One frame wasn't exported."_s);
        settle();
        settle();
        // The log covers both rounds: one panel from the first and one from this.
        QCOMPARE(fixture.dialogs.askedOf<FolderPanel>().size(), 2u);
        QCOMPARE(retries.count(), 0);
        // Cancelling keeps the retry, so the left-over frames can still be exported later.
        QVERIFY(store.exportRetry());
        QCOMPARE(store.exportReport(), std::nullopt);
    }

    // A newer report that arrives while one is open is asked next, not lost.
    void aNewerReportIsAskedNext() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        struct Replacing final : Dialogs {
            RollStore& store;
            QStringList shown;
            explicit Replacing(RollStore& s) : store(s) {}
            std::optional<QString> chooseFolder(const FolderPanel&) override { return std::nullopt; }
            std::optional<QString> chooseNewFolder(const NewFolderPanel&) override { return std::nullopt; }
            void alert(const AlertText&) override {}
            std::optional<int> ask(const Question& question) override {
                shown << question.informative;
                // Only the first question raises another report. Without this condition each
                // answer would bring a new question and the chain would not end.
                if (shown.size() == 1)
                    store.setExportReport(u"second"_s);
                return question.cancelButton;
            }
            QStringList chooseFiles(const FilesPanel&) override { return {}; }
            std::optional<QString> chooseSaveFile(const SavePanel&) override { return std::nullopt; }
            std::optional<QString> prompt(const TextPrompt&) override { return std::nullopt; }
        } dialogs(store);
        WindowQuestions asking(store, dialogs);
        store.setExportReport(u"first"_s);
        settle();
        settle();
        // Closing the first report must clear only that one. If it cleared whatever the store
        // holds by then, "second" would be lost.
        QCOMPARE(dialogs.shown, (QStringList{u"first"_s, u"second"_s}));
        QCOMPARE(store.exportReport(), std::nullopt);
    }

    // ---- The whole-roll confirmations -----------------------------------

    void theSyncButtonCountsTheFramesThatChange_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("unreadable");
        QTest::addColumn<QString>("button");
        // The current frame is the source and isn't counted: 24 frames give 23.
        QTest::newRow("24 readable") << 24 << QList<int>{} << u"Sync 23 Other Frames"_s;
        QTest::newRow("two") << 2 << QList<int>{} << u"Sync 1 Other Frame"_s;
        // Unreadable frames are left out too: 3 frames less the current one and two broken ones
        // give 0, which takes the plural.
        QTest::newRow("the others unreadable") << 3 << QList<int>{1, 2} << u"Sync 0 Other Frames"_s;
    }
    void theSyncButtonCountsTheFramesThatChange() {
        QFETCH(int, frames);
        QFETCH(QList<int>, unreadable);
        StoreFixture fixture;
        openRoll(fixture.store(), frames, unreadable);
        const WindowQuestions::Asked asked = WindowQuestions::syncRoll(fixture.store());
        QCOMPARE(asked.question.message, u"Sync this frame's settings to every frame of the roll?"_s);
        QCOMPARE(asked.question.informative,
                 u"Every frame gets this frame's look; each keeps its own film base, crop, dust spots and eyedropper "
                 u"gray (a white balance picked on one frame stays on it). You can undo it with Ctrl+Z."_s);
        QTEST(asked.question.buttons.value(0), "button");
        QCOMPARE(asked.question.buttons.value(1), u"Cancel"_s);
        QCOMPARE(asked.question.cancelButton, std::optional(1));
    }

    // Unlike the sync button, this one counts the whole roll, with the current and the unreadable
    // frames: 36 frames stay 36 with three broken. The wording has no singular, so one frame reads
    // "All 1 Frames".
    void theCropButtonCountsEveryFrame_data() {
        QTest::addColumn<int>("frames");  // -1: no roll open
        QTest::addColumn<QList<int>>("unreadable");
        QTest::addColumn<QString>("button");
        QTest::newRow("36") << 36 << QList<int>{} << u"Crop All 36 Frames"_s;
        QTest::newRow("36, some unreadable") << 36 << QList<int>{3, 4, 30} << u"Crop All 36 Frames"_s;
        QTest::newRow("one") << 1 << QList<int>{} << u"Crop All 1 Frames"_s;
        QTest::newRow("no roll") << -1 << QList<int>{} << u"Crop All 0 Frames"_s;
    }
    void theCropButtonCountsEveryFrame() {
        QFETCH(int, frames);
        QFETCH(QList<int>, unreadable);
        StoreFixture fixture;
        if (frames >= 0)
            openRoll(fixture.store(), frames, unreadable);
        const WindowQuestions::Asked asked = WindowQuestions::cropRoll(fixture.store());
        QCOMPARE(asked.question.message, u"Apply this frame's crop to every frame of the roll?"_s);
        QCOMPARE(asked.question.informative,
                 u"Every frame gets this frame's crop and straighten; nothing else changes. You can undo it with "
                 u"Ctrl+Z."_s);
        QTEST(asked.question.buttons.value(0), "button");
        QCOMPARE(asked.question.buttons.value(1), u"Cancel"_s);
        QCOMPARE(asked.question.cancelButton, std::optional(1));
    }

    // Cancel (or closing) changes no frame; the action button syncs or crops
    // the whole roll. The flag is false afterwards either way.
    void theConfirmationsAnswerThroughTheStore_data() {
        QTest::addColumn<bool>("crop");
        QTest::addColumn<int>("answer");  // 0 the action, 1 Cancel, -1 closed
        QTest::newRow("sync") << false << 0;
        QTest::newRow("sync cancelled") << false << 1;
        QTest::newRow("sync closed") << false << -1;
        QTest::newRow("crop") << true << 0;
        QTest::newRow("crop cancelled") << true << 1;
        QTest::newRow("crop closed") << true << -1;
    }
    void theConfirmationsAnswerThroughTheStore() {
        QFETCH(bool, crop);
        QFETCH(int, answer);
        EditingSetup setup(3);
        ConversionSettings look = setup.frame(0)->settings();
        // The source gets both a new exposure and a new crop, so each operation can be seen to
        // carry its own part and leave the other alone.
        look.exposure = 1.25f;
        look.autoCrop = false;
        look.crop = CorvelCore::CropRect{0.1f, 0.15f, 0.9f, 0.8f};
        setup.frame(0)->setSettings(look);
        // These are copies taken before the question, so later edits to the frames can't change
        // what they are compared with.
        const ConversionSettings before1 = setup.frame(1)->settings();
        const ConversionSettings before2 = setup.frame(2)->settings();
        setup.fixture.dialogs.then(answer < 0 ? Answer::cancel() : Answer::button(answer));
        WindowQuestions asking(setup.store, setup.fixture.dialogs);
        if (crop)
            setup.store.applyCropAsking();
        else
            setup.store.syncSettingsAsking();
        // The request only raises a flag; nothing is asked or changed until the event loop runs.
        QVERIFY(crop ? setup.store.confirmCropRoll() : setup.store.confirmSyncRoll());
        settle();

        QCOMPARE(questions(setup.fixture.dialogs).size(), 1u);
        QCOMPARE(questions(setup.fixture.dialogs)[0].buttons.value(0),
                 crop ? u"Crop All 3 Frames"_s : u"Sync 2 Other Frames"_s);
        QVERIFY(!setup.store.confirmCropRoll());
        QVERIFY(!setup.store.confirmSyncRoll());
        // Cancel and closing must leave no trace: the settings are the same and no notice claims a
        // change.
        if (answer != 0) {
            QCOMPARE(setup.frame(1)->settings(), before1);
            QCOMPARE(setup.frame(2)->settings(), before2);
            QCOMPARE(setup.store.notice(), std::nullopt);
            return;
        }
        // Frame 0 is the source, so only the other two can show an effect. Both are compared with
        // the earlier values of frame 1, which relies on the two starting with the same exposure
        // and crop.
        for (int at : {1, 2}) {
            const ConversionSettings& now = setup.frame(at)->settings();
            if (crop) {
                QCOMPARE(now.crop, look.crop);
                QCOMPARE(now.exposure, before1.exposure);
            } else {
                QCOMPARE(now.exposure, 1.25f);
                QCOMPARE(now.crop, before1.crop);
            }
        }
        // The notice counts the frames other than the source, so cropping reports 2 although its
        // button said 3.
        QCOMPARE(setup.store.notice(), std::optional(crop ? u"Applied this frame's crop to 2 frames (Ctrl+Z undoes)"_s
                                                          : u"Synced this frame's look to 2 frames (Ctrl+Z undoes)"_s));
    }

    // ---- The mixed film bases -------------------------------------------

    void theMixedBasesMessageNamesTheFrames_data() {
        QTest::addColumn<std::vector<int>>("differing");
        QTest::addColumn<QString>("opening");
        // Only the start of the text is given here. Its end doesn't depend on the frames and is
        // checked in the test itself.
        QTest::newRow("one") << std::vector<int>{12}
                             << u"Frame 12 has a different film base from the rest: mixed film, or scanned at a "
                                u"different exposure.\n\nLock gives"_s;
        QTest::newRow("three") << std::vector<int>{3, 5, 9}
                               << u"Frames 3, 5 and 9 have a different film base from the rest: "_s;
    }
    void theMixedBasesMessageNamesTheFrames() {
        QFETCH(std::vector<int>, differing);
        QFETCH(QString, opening);
        // The wording needs only the frame numbers, so the roll is null and the callback empty.
        // Numbers are shown as given, without a shift: 12 reads "Frame 12".
        const Question asked = MixedBasesQuestion::question(MixedBases{nullptr, differing, {}});
        QCOMPARE(asked.message, u"The film bases in this roll don't match"_s);
        // The actual text is printed on failure, since a failed startsWith would otherwise say
        // only that it was false.
        QVERIFY2(asked.informative.startsWith(opening), qPrintable(asked.informative));
        QVERIFY(asked.informative.endsWith(
            u"without a clear border (frames with one keep their own), with the roll's color balance and contrast. "
            u"Ctrl+Z undoes it. Don't Lock leaves every frame as it is."_s));
        QCOMPARE(asked.buttons, (QStringList{u"Lock"_s, u"Don't Lock"_s}));
        QCOMPARE(asked.cancelButton, std::optional(1));
    }

    // "Lock" locks; every other way out of the question is "Don't Lock",
    // answered once.
    void everyDismissalButLockIsDontLock_data() {
        QTest::addColumn<int>("answer");  // a button, -1 closed or escaped, -2 no answer at all
        QTest::addColumn<bool>("lock");
        QTest::newRow("Lock") << 0 << true;
        QTest::newRow("Don't Lock") << 1 << false;
        QTest::newRow("Escape or the close button") << -1 << false;
        QTest::newRow("unanswered") << -2 << false;
    }
    void everyDismissalButLockIsDontLock() {
        QFETCH(int, answer);
        QFETCH(bool, lock);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        openRoll(store, 12);
        // A path is no reply to a question with buttons, so the last branch gives the asker no
        // answer at all. It must still finish with false rather than leave the callback waiting.
        if (answer >= 0)
            fixture.dialogs.then(Answer::button(answer));
        else if (answer == -1)
            fixture.dialogs.then(Answer::cancel());
        else
            fixture.dialogs.then(Answer::path(u"/not/a/button"_s));
        MixedBasesQuestion asking(store, fixture.dialogs);
        CountedFinish finish;
        store.setMixedBases(finish.on(store, {12}));
        settle();
        settle();
        // The braces make a list of exactly one entry, so a wrong answer, a missing one and a
        // second one each fail.
        QCOMPARE(finish.answers, std::vector<bool>{lock});
        QVERIFY(!store.mixedBases());
        QCOMPARE(questions(fixture.dialogs).size(), 1u);
    }

    // The real alert: Escape and closing it answer "Don't Lock"; the other
    // buttons keep the order given.
    void theAlertsEscapeIsTheCancelButton() {
        const Question asked = MixedBasesQuestion::question(MixedBases{nullptr, {12}, {}});
        for (const bool escape : {true, false}) {
            // Each way out gets a new window and box. The window is declared first, so it is
            // destroyed after the box made for it.
            QWidget window;
            window.show();
            const auto box = QtDialogs::questionBox(asked, &window);
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            // QMessageBox ignores Escape and the close button when it has no escape button, and
            // the next check would read through null.
            QVERIFY(box->escapeButton() != nullptr);
            QCOMPARE(static_cast<QPushButton*>(box->escapeButton())->text(), u"Don't Lock"_s);
            // QMessageBox places buttons by role, following the platform's convention, so another
            // role could move "Lock" from its place.
            QCOMPARE(box->buttonRole(box->buttons().first()), QMessageBox::ActionRole);
            // open() returns at once, unlike exec(), so the test can press the key or close the
            // box itself.
            box->open();
            QVERIFY(box->isVisible());
            if (escape)
                QTest::keyClick(box.get(), Qt::Key_Escape);
            else
                box->close();
            // Both ways out must give index 1, "Don't Lock", just as if that button had been
            // pressed.
            QCOMPARE(QtDialogs::answerOf(*box, asked), std::optional(1));
        }
    }
};

#include "support/TestMain.h"
// The moc output is included below because the class with Q_OBJECT is defined in a .cpp file, and
// the generated code needs the full class above it.
TEST_MAIN(QuestionsTest)
#include "QuestionsTest.moc"

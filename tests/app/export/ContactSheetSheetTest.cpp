// The contact-sheet sheet on the offscreen platform: the heading, page
// navigation, options kept as JSON, saving to a file or to a folder of
// JPEG pages, a failed save, a stopped one, and what stays disabled.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetSheet.h"
#include "app/export/ContactSheetWriter.h"
#include "app/widgets/Segmented.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using namespace ContactSheet;

namespace {

// Frames are numbered from 1 and named to match, f1.tif onwards. No files are written for them; a
// count of 0 gives a roll without frames.
std::shared_ptr<Roll> rollOf(const QString& folder, int count) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(std::make_shared<Frame>(folder + u"/f%1.tif"_s.arg(i), i, CorvelCore::defaultSettings(), true));
    roll->setFrames(std::move(frames));
    return roll;
}

// A store with a roll of `count` frames in "<temp>/Roll", the real writer
// on the fake engine, and the sheet's own defaults file.
struct Setup {
    // The order of the members matters. The fixture comes first because the store reference and
    // the writer are taken from it, and the folder comes before the settings file that lies in it.
    StoreFixture fixture;
    RollStore& store = fixture.store();
    ContactSheetWriter writer{fixture.engine, fixture.jobs};
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.ini"_s), QSettings::IniFormat};

    // No count leaves the store without a roll, which is not the same as a roll of 0 frames.
    explicit Setup(std::optional<int> count) {
        store.setContactSheetMaker(&writer);
        if (count) {
            QDir().mkpath(fixture.path(u"Roll"_s));
            store.setRoll(rollOf(fixture.path(u"Roll"_s), *count));
        }
        // Work set off by the new roll ends here, so that it can't run into latches or counts a
        // test uses later.
        fixture.jobs.waitForIdle();
    }
    // The writer is destroyed right after this body, so jobs that may still use it have to end
    // first.
    ~Setup() { fixture.jobs.waitForIdle(); }
};

// Finds a part of the sheet by its type and object name. A missing part aborts the run with the
// name in the message, so callers use the result without a check.
template <class T>
T* part(const QWidget& sheet, const QString& name) {
    T* found = sheet.findChild<T*>(name);
    if (found == nullptr)
        qFatal("no part %s", qPrintable(name));
    return found;
}

QString pageText(const ContactSheetSheet& sheet) {
    return part<QLabel>(sheet, u"pageText"_s)->text();
}

}  // namespace

class ContactSheetSheetTest : public QObject {
    Q_OBJECT

  private slots:
    // The texts compared below are in English, whatever the language of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void heading() {
        Setup setup(40);
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        QCOMPARE(part<QLabel>(sheet, u"intro"_s)->text(),
                 u"Lay out 40 frames on pages \u2014 print the PDF from your PDF viewer."_s);
        QCOMPARE(sheet.width(), ContactSheetSheet::sheetWidth + 2 * ContactSheetSheet::padding);
        // The preview is 640 wide and follows the shape of a US Letter page: 640 * 792 / 612 =
        // 828.2.
        QCOMPARE(sheet.preview().size(), QSize(640, 828));
        // The settings file is still empty, so the sheet starts with the defaults.
        QCOMPARE(sheet.options(), Options{});
        QCOMPARE(part<QToolButton>(sheet, u"previousPage"_s)->toolTip(), u"Previous page"_s);
    }

    void pageNavigation() {
        {
            // 40 frames fit on one page of 48, so there is nowhere to go. The block ends this
            // set-up before the next one is made.
            Setup setup(40);
            ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
            QCOMPARE(pageText(sheet), u"Page 1 of 1"_s);
            QVERIFY(!part<QToolButton>(sheet, u"previousPage"_s)->isEnabled());
            QVERIFY(!part<QToolButton>(sheet, u"nextPage"_s)->isEnabled());
        }
        Setup setup(100);
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        // 100 frames at 48 a page: 48, 48 and 4.
        QCOMPARE(pageText(sheet), u"Page 1 of 3"_s);
        auto* previous = part<QToolButton>(sheet, u"previousPage"_s);
        auto* next = part<QToolButton>(sheet, u"nextPage"_s);
        QVERIFY(!previous->isEnabled());
        QVERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(pageText(sheet), u"Page 3 of 3"_s);
        // Pages are counted from 0 in the code and from 1 in the text.
        QCOMPARE(sheet.page(), 2);
        QVERIFY(previous->isEnabled());
        QVERIFY(!next->isEnabled());
        // Raising the columns to 8 (80 a page) starts again at page 1 of 2.
        auto* more = part<QToolButton>(sheet, u"moreColumns"_s);
        // Two clicks go from the default of 6 to 8, the most that can be chosen, and the button is
        // disabled there.
        QTest::mouseClick(more, Qt::LeftButton);
        QTest::mouseClick(more, Qt::LeftButton);
        QCOMPARE(int(sheet.options().columns), 8);
        QCOMPARE(pageText(sheet), u"Page 1 of 2"_s);
        QVERIFY(!more->isEnabled());
        QCOMPARE(part<QLabel>(sheet, u"columnsLabel"_s)->text(), u"Columns: 8"_s);
        // Leaves the first page again, so that the next change has something to reset. Without the
        // header 11 rows of 8 fit, 88 a page, so 100 frames still need two pages: the return to
        // the first comes from the change, not from the page having gone.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(pageText(sheet), u"Page 2 of 2"_s);
        // Every option change goes back to the first page.
        part<QCheckBox>(sheet, u"header"_s)->click();
        QVERIFY(!sheet.options().showHeader);
        QCOMPARE(sheet.page(), 0);
    }

    void optionsAreKept() {
        Setup setup(100);
        Options stored;
        stored.columns = 9;
        stored.dark = true;
        // Stored before the sheet exists, as the sheet reads its options when it is made.
        setup.defaults.setValue(u"contactSheet.options"_s, encode(stored));
        {
            ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
            QCOMPARE(sheet.options(), stored);
            // The stored number is shown; the layout uses 8.
            QCOMPARE(part<QLabel>(sheet, u"columnsLabel"_s)->text(), u"Columns: 9"_s);
            // 9 columns are laid out as 8, which gives 80 frames a page and two pages for 100.
            QCOMPARE(pageText(sheet), u"Page 1 of 2"_s);
            // The step down starts from the stored 9, not from the 8 in use, so one click gives 8.
            QTest::mouseClick(part<QToolButton>(sheet, u"fewerColumns"_s), Qt::LeftButton);
            QCOMPARE(int(sheet.options().columns), 8);
            part<QCheckBox>(sheet, u"fileNames"_s)->click();
        }
        Options changed = stored;
        changed.columns = 8;
        changed.showFileNames = true;
        // The sheet is gone by now, so its changes must have been written to the settings. The
        // untouched dark option has to be kept along with them.
        QCOMPARE(decode(setup.defaults.value(u"contactSheet.options"_s).toString()), changed);
        QCOMPARE(ContactSheetSheet::saved(setup.defaults), changed);
        // A text that does not read back in full gives the defaults and
        // stays until the next change.
        setup.defaults.setValue(u"contactSheet.options"_s, u"{\"paper\": \"A4\"}"_s);
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        QCOMPARE(sheet.options(), Options{});
        // Opening the sheet must not write: the unread text is still there, although the sheet
        // shows the defaults.
        QCOMPARE(setup.defaults.value(u"contactSheet.options"_s).toString(), u"{\"paper\": \"A4\"}"_s);
    }

    // Saving a PDF: the save panel, the progress, Escape ignored while the
    // sheet is written, then the sheet closes and the file is opened.
    void savePdf() {
        Setup setup(10);
        const QString target = setup.fixture.path(u"Out/Sheet.pdf"_s);
        QDir().mkpath(setup.fixture.path(u"Out"_s));
        // Holds the renders back, so the save stays under way for as long as the checks below need
        // it.
        setup.fixture.engine.renderLatch().hold();
        // The answer is lined up before the click, because the panel is asked for during the
        // click.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(target));
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        auto* save = part<QPushButton>(sheet, u"save"_s);
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        const std::vector<SavePanel> panels = setup.fixture.dialogs.askedOf<SavePanel>();
        QCOMPARE(panels.size(), 1u);
        QCOMPARE(panels[0].proposedName, u"Roll contact sheet"_s);
        // The panel starts in the Exports folder of the roll, and the proposed name has no
        // extension.
        QCOMPARE(panels[0].directory, setup.fixture.path(u"Roll/Exports"_s));
        QCOMPARE(panels[0].nameFilters, QStringList{u"PDF (*.pdf)"_s});
        QVERIFY(sheet.working());
        QVERIFY(!save->isEnabled());
        QVERIFY(!part<QPushButton>(sheet, u"cancel"_s)->isEnabled());
        QVERIFY(part<QWidget>(sheet, u"progress"_s)->isVisible());
        // Nothing can have been rendered while the latch is held, so the count stands at 0 of 10.
        QCOMPARE(part<QLabel>(sheet, u"progressText"_s)->text(), u"Rendering 0/10"_s);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(sheet.isVisible());
        // Called directly as well, since Escape is just one of the ways to reject a dialog.
        sheet.reject();
        QVERIFY(sheet.isVisible());
        // With the renders let go the save runs to its end, and the sheet closes itself as
        // accepted.
        setup.fixture.engine.renderLatch().release();
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!sheet.working());
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(target));
        // Exactly one thing is opened, and that is the file just written.
        QCOMPARE(setup.fixture.opener.opened, QList<QUrl>{QUrl::fromLocalFile(target)});
    }

    // A save whose scans wait for memory says so beside its progress; Stop
    // ends the waits at once, writes nothing and leaves the sheet open, and
    // a later save works.
    void stopEndsASaveWaitingForMemory() {
        Setup setup(10);
        const QString target = setup.fixture.path(u"Out/Sheet.pdf"_s);
        QDir().mkpath(setup.fixture.path(u"Out"_s));
        FakeImageEngine& engine = setup.fixture.engine;
        // Holds the scans while they are being opened, which is before rendering; to the sheet
        // this is a wait for memory.
        engine.openLatch().hold();
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(target));
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        auto* stop = part<QPushButton>(sheet, u"stop"_s);
        QVERIFY(!stop->isVisible());
        QTest::mouseClick(part<QPushButton>(sheet, u"save"_s), Qt::LeftButton);
        // Scans are opened in the background, so this waits until as many are held as may run at
        // once. Only then is the number of opened scans known.
        QTRY_COMPARE_WITH_TIMEOUT(engine.openLatch().waiting(), rendersAtOnce, 60000);
        // The hint about memory appears after some time on the test's clock, which moves only when
        // told to.
        setup.fixture.clock.advance(250);
        QCOMPARE(part<QLabel>(sheet, u"progressText"_s)->text(), u"Rendering 0/10 \u2014 waiting for memory"_s);
        QVERIFY(stop->isVisible());
        QCOMPARE(stop->text(), u"Stop"_s);

        QTest::mouseClick(stop, Qt::LeftButton);
        // The latch is still held, so this returns only if Stop itself ends the waits.
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.openLatch().waiting(), 0);
        // No further scan was opened after Stop: the count is still that of the first batch.
        QCOMPARE(engine.calls().open, rendersAtOnce);
        QVERIFY(!sheet.working());
        QVERIFY(sheet.isVisible());
        // A stopped save is not a failed one: neither progress nor a warning is left behind.
        QVERIFY(!setup.store.contactSheetProgress());
        QVERIFY(!setup.store.contactSheetProblem());
        QVERIFY(!QFile::exists(target));
        QVERIFY(setup.fixture.opener.opened.isEmpty());
        QVERIFY(!stop->isVisible());

        // Released before the second save, which would otherwise wait as the first did. It also
        // needs an answer of its own for the panel.
        engine.openLatch().release();
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(target));
        QTest::mouseClick(part<QPushButton>(sheet, u"save"_s), Qt::LeftButton);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(QFile::exists(target));
        QVERIFY(!sheet.isVisible());
    }

    // JPEG pages that need three pages go into a chosen folder, under a
    // name that replaces nothing.
    void saveJpegPagesIntoFolder() {
        Setup setup(100);
        const QString folder = setup.fixture.path(u"Pages"_s);
        QVERIFY(QDir().mkpath(folder));
        {
            // Takes the name the first page would get. The block closes the file, so its content
            // is on disk before the save.
            QFile earlier(QDir(folder).filePath(u"Roll contact sheet-1.jpg"_s));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(folder));
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        // JPEG is the last segment of the format control.
        QTest::mouseClick(part<Segmented>(sheet, u"format"_s)->segments().last(), Qt::LeftButton);
        QCOMPARE(sheet.options().format, Format::jpeg);
        QTest::mouseClick(part<QPushButton>(sheet, u"save"_s), Qt::LeftButton);
        const std::vector<FolderPanel> panels = setup.fixture.dialogs.askedOf<FolderPanel>();
        QCOMPARE(panels.size(), 1u);
        // 100 frames at 48 a page make three files, so a folder is asked for instead of a file
        // name.
        QCOMPARE(panels[0].button, u"Save 3 Pages Here"_s);
        QCOMPARE(panels[0].message,
                 u"Choose a folder for the 3 pages (\u201cRoll contact sheet-1.jpg\u201d and on)."_s);
        // This panel starts in the roll's own folder, unlike the one for a PDF.
        QCOMPARE(panels[0].directory, setup.fixture.path(u"Roll"_s));
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!sheet.isVisible());
        // One name being taken moves the whole set to "Roll contact sheet 2", so that the pages
        // stay together. The earlier file comes last in the list because a space sorts before a
        // hyphen.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"Roll contact sheet 2-1.jpg"_s, u"Roll contact sheet 2-2.jpg"_s,
                              u"Roll contact sheet 2-3.jpg"_s, u"Roll contact sheet-1.jpg"_s}));
    }

    void oneJpegPageAsksForAFile() {
        // 20 frames fit on a single page, so JPEG is saved through the file panel too, with its
        // own filter.
        Setup setup(20);
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::cancel());
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        Options jpeg;
        jpeg.format = Format::jpeg;
        sheet.setOptions(jpeg);
        QTest::mouseClick(part<QPushButton>(sheet, u"save"_s), Qt::LeftButton);
        const std::vector<SavePanel> panels = setup.fixture.dialogs.askedOf<SavePanel>();
        QCOMPARE(panels.size(), 1u);
        QCOMPARE(panels[0].nameFilters, QStringList{u"JPEG (*.jpg *.jpeg)"_s});
        // Cancelling the panel changes nothing.
        QVERIFY(!sheet.working());
        QVERIFY(sheet.isVisible());
        QVERIFY(!setup.store.contactSheetProgress());
    }

    // A save that fails leaves the sheet open with the store's warning; a
    // second save elsewhere that succeeds closes it.
    void failedSaveKeepsTheSheetOpen() {
        Setup setup(5);
        // A file where a folder should be: no one may write under it, not
        // even root.
        const QString blocker = setup.fixture.path(u"blocker"_s);
        {
            // Opening for writing is enough to create the file, and it stays empty.
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(blocker + u"/Sheet.pdf"_s));
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        QVERIFY(!part<QWidget>(sheet, u"problemRow"_s)->isVisible());
        QTest::mouseClick(part<QPushButton>(sheet, u"save"_s), Qt::LeftButton);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(sheet.isVisible());
        QVERIFY(!sheet.working());
        QVERIFY(part<QWidget>(sheet, u"problemRow"_s)->isVisible());
        const QString problem = part<QLabel>(sheet, u"problem"_s)->text();
        // The start and the end of the warning are compared separately, as the reason between them
        // may differ from one system to another.
        QVERIFY2(problem.startsWith(u"Couldn't write the contact sheet: \u201cSheet.pdf\u201d couldn't be saved"_s),
                 qPrintable(problem));
        QVERIFY(problem.endsWith(u"Choose another folder, or make sure the disk has free space, and save again."_s));
        QVERIFY(part<QPushButton>(sheet, u"save"_s)->isEnabled());
        // The file in the way must be left as it was, still empty.
        QCOMPARE(QFileInfo(blocker).size(), 0);

        const QString good = setup.fixture.path(u"Sheet.pdf"_s);
        // The same sheet is used again: the failure must not keep it from saving to another place.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(good));
        QTest::mouseClick(part<QPushButton>(sheet, u"save"_s), Qt::LeftButton);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!sheet.isVisible());
        QVERIFY(QFile::exists(good));
    }

    void appearingClearsAnOldProblem() {
        Setup setup(5);
        setup.store.setContactSheetProblem(u"Couldn't write the contact sheet: old."_s);
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        // Making the sheet is enough to clear the warning; it has not been shown yet.
        QVERIFY(!setup.store.contactSheetProblem());
    }

    // Nothing to lay out: Save… stays disabled, and Return does nothing.
    void nothingToSave_data() {
        QTest::addColumn<bool>("roll");
        QTest::newRow("empty roll") << true;
        QTest::newRow("no roll") << false;
    }
    void nothingToSave() {
        QFETCH(bool, roll);
        // An empty roll and no roll at all have to look the same to the user.
        Setup setup(roll ? std::optional(0) : std::nullopt);
        ContactSheetSheet sheet(setup.store, setup.defaults, setup.fixture.dialogs);
        sheet.show();
        QCOMPARE(part<QLabel>(sheet, u"intro"_s)->text(),
                 u"Lay out 0 frames on pages \u2014 print the PDF from your PDF viewer."_s);
        QVERIFY(!part<QPushButton>(sheet, u"save"_s)->isEnabled());
        // Return would press a default button, so it is tried in addition to the button's state;
        // no panel may have been asked for.
        QTest::keyClick(&sheet, Qt::Key_Return);
        QVERIFY(setup.fixture.dialogs.asked.empty());
        // The layout gives no pages for no frames, but the text still counts one, so it never
        // reads "Page 1 of 0".
        QCOMPARE(pageText(sheet), u"Page 1 of 1"_s);
        // Nothing is being written, so Escape closes the sheet here.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
    }

    // The store's flag presents the sheet, and closing it clears the flag.
    void followsTheStoreFlag() {
        Setup setup(5);
        QWidget window;
        // The sheet is made under this window when the flag is set, which is why it can be found
        // among the window's children below.
        ContactSheetSheet::follow(setup.store, setup.defaults, &window, &setup.fixture.dialogs);
        QAction* action = ContactSheetSheet::makeAction(setup.store, &window);
        QCOMPARE(action->shortcut(), QKeySequence(u"Ctrl+Shift+P"_s));
        QCOMPARE(action->text(), u"Export Contact Sheet\u2026"_s);
        // The action does no more than the store's flag asks for: the sheet appears through the
        // connection made above.
        action->trigger();
        QVERIFY(setup.store.showContactSheet());
        auto* sheet = window.findChild<ContactSheetSheet*>();
        QVERIFY(sheet != nullptr && sheet->isVisible());
        // Closing has to clear the flag, or the store would go on saying that the sheet is open.
        sheet->reject();
        QVERIFY(!setup.store.showContactSheet());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ContactSheetSheetTest)
#include "ContactSheetSheetTest.moc"

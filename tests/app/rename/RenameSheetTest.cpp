// The rename sheet on the offscreen platform: the folder read before Rename
// is possible, the title and subtitle, the preview rows, the digits kept
// from one sheet to the next, the failure line, and the sheet presented
// while the store asks for it.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "RenameStore.h"
#include "app/rename/RenameSheet.h"
#include "app/services/Library.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;

namespace {

// Finds a descendant of the sheet by widget type and object name together. The result is null when
// no descendant has both; previewRows relies on that to prove that a row is absent, while the
// other callers use the pointer at once.
template <class Widget>
Widget* part(const QWidget& sheet, const QString& name) {
    return sheet.findChild<Widget*>(name);
}

// Gives the sentence on show, or a null string while its row is hidden. The test asks isVisibleTo,
// not isVisible, because many sheets here are never shown, and isVisible would be false for those
// whatever the row's own state.
QString problemShown(const RenameSheet& sheet) {
    const QWidget* row = part<QWidget>(sheet, u"problemRow"_s);
    return row->isVisibleTo(&sheet) ? part<QLabel>(sheet, u"problem"_s)->text() : QString();
}

}  // namespace

// Each test builds a roll through a fresh store, makes a sheet on it and works the sheet's child
// widgets by object name. The folder is read by a background job, so a test must wait for the jobs
// to be idle before it expects a plan or an enabled Rename.
class RenameSheetTest : public QObject {
    Q_OBJECT

    StoreFixture environment_;
    std::unique_ptr<RenameSetup> setup_;
    // One folder serves the whole class, so the settings file in it outlasts a single test.
    QTemporaryDir settingsDir_;
    std::unique_ptr<QSettings> defaults_;

    RenameStore& store() { return setup_->store; }

    // Makes files numbered from 1 without leading zeros (IMG_1.tif, IMG_2.tif) and opens their
    // folder in the store. The returned path lets a test look for the renamed files on disk.
    QString openRoll(const QString& name, int frames) {
        QStringList files;
        for (int i = 1; i <= frames; ++i) files << u"IMG_%1.tif"_s.arg(i);
        const QString folder = setup_->fixture.makeRoll(name, files);
        store().openFolder(folder);
        return folder;
    }

    // Returns a sheet whose folder has already been read. A test about the state before that must
    // build the sheet itself.
    std::unique_ptr<RenameSheet> readSheet() {
        auto sheet = std::make_unique<RenameSheet>(store(), *defaults_);
        setup_->fixture.jobs.waitForIdle();
        return sheet;
    }

  private slots:
    void initTestCase() {
        // Fixes the language and number format, so the expected sentences don't depend on the
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(Library::catalog() != nullptr);
    }
    void init() {
        setup_ = std::make_unique<RenameSetup>();
        defaults_ = std::make_unique<QSettings>(settingsDir_.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        // The settings file is shared by the tests, so digits kept by an earlier one must be
        // cleared or the next sheet would not start at 3.
        defaults_->clear();
    }
    void cleanup() {
        defaults_.reset();
        // The setup's destructor releases the engine's latches and waits for the jobs before it
        // drops the store, so a job still running when a test ends finishes while its store
        // exists.
        setup_.reset();
    }

    // Until the folder has been read, the problem line says so and Rename
    // is disabled; then the folder's own name renames at once.
    void readsTheFolderFirst() {
        openRoll(u"25-028_cayman"_s, 3);
        // Built without readSheet, so the state before the read can be checked first.
        RenameSheet sheet(store(), *defaults_);
        QCOMPARE(sheet.width(), 520);
        QCOMPARE(problemShown(sheet), u"Reading the folder\u2026"_s);
        QVERIFY(!part<QPushButton>(sheet, u"rename"_s)->isEnabled());
        QCOMPARE(part<QLineEdit>(sheet, u"name"_s)->text(), u"25-028_cayman"_s);

        setup_->fixture.jobs.waitForIdle();
        QVERIFY(sheet.folder().has_value());
        QCOMPARE(problemShown(sheet), QString());
        QVERIFY(part<QPushButton>(sheet, u"rename"_s)->isEnabled());
        QCOMPARE(part<QLabel>(sheet, u"title"_s)->text(), u"Rename 3 Frames"_s);
        QCOMPARE(part<QLabel>(sheet, u"subtitle"_s)->text(), u"Every frame in the roll, in order"_s);
        // The new name is the folder's name, an underscore, the number in three digits and the old
        // extension: frame 1 becomes 25-028_cayman_001.tif.
        QCOMPARE(part<QLabel>(sheet, u"to0"_s)->text(), u"25-028_cayman_001.tif"_s);
    }

    // With no folder open, waiting for the jobs changes nothing: the reading sentence stays and
    // Rename stays disabled.
    void withoutARoll() {
        RenameSheet sheet(store(), *defaults_);
        setup_->fixture.jobs.waitForIdle();
        QCOMPARE(part<QLabel>(sheet, u"title"_s)->text(), u"Rename 0 Frames"_s);
        QCOMPARE(problemShown(sheet), u"Reading the folder\u2026"_s);
        QVERIFY(!part<QPushButton>(sheet, u"rename"_s)->isEnabled());
    }

    void theSelection() {
        openRoll(u"picked"_s, 4);
        // Indexes count from 0, so this selection holds the second and fourth frames of four.
        store().select(1);
        store().click(3, Qt::ControlModifier);
        const std::unique_ptr<RenameSheet> sheet = readSheet();
        QCOMPARE(part<QLabel>(*sheet, u"title"_s)->text(), u"Rename 2 Frames"_s);
        QCOMPARE(part<QLabel>(*sheet, u"subtitle"_s)->text(), u"The selected frames, in roll order"_s);
        // The sheet is already open here, so its title must follow a change of selection by
        // itself.
        store().select(0);  // one frame selected: the whole roll
        QCOMPARE(part<QLabel>(*sheet, u"title"_s)->text(), u"Rename 4 Frames"_s);
    }

    void previewRows_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::newRow("four") << 4 << QStringList{u"IMG_1.tif"_s, u"IMG_2.tif"_s, u"IMG_3.tif"_s, u"IMG_4.tif"_s}
                              << QStringList{u"r_001.tif"_s, u"r_002.tif"_s, u"r_003.tif"_s, u"r_004.tif"_s};
        // Beyond four frames the middle is cut: the first three rows, an ellipsis on both sides,
        // then the last frame, which keeps its true number 005.
        QTest::newRow("five") << 5
                              << QStringList{u"IMG_1.tif"_s, u"IMG_2.tif"_s, u"IMG_3.tif"_s, u"\u2026"_s,
                                             u"IMG_5.tif"_s}
                              << QStringList{u"r_001.tif"_s, u"r_002.tif"_s, u"r_003.tif"_s, u"\u2026"_s,
                                             u"r_005.tif"_s};
    }
    void previewRows() {
        QFETCH(int, frames);
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        openRoll(u"preview"_s, frames);
        const std::unique_ptr<RenameSheet> sheet = readSheet();
        // Replaces the folder's name "preview", so the new names start with "r" as the rows
        // expect.
        part<QLineEdit>(*sheet, u"name"_s)->setText(u"r"_s);
        QStringList shownFrom;
        QStringList shownTo;
        for (const auto& [current, renamed] : RenameSheet::previewRows(sheet->plan())) {
            shownFrom << current;
            shownTo << renamed;
        }
        QCOMPARE(shownFrom, from);
        QCOMPARE(shownTo, to);
        // The same rows are checked twice, first as the list from previewRows and then as the
        // labels on the sheet, numbered from 0.
        for (qsizetype i = 0; i < from.size(); ++i) {
            QCOMPARE(part<QLabel>(*sheet, u"from%1"_s.arg(i))->text(), from[i]);
            QCOMPARE(part<QLabel>(*sheet, u"to%1"_s.arg(i))->text(), to[i]);
        }
        // One label past the end must not exist: to4 for four frames, to5 for five.
        QVERIFY(part<QLabel>(*sheet, u"to%1"_s.arg(from.size())) == nullptr);
    }

    // The digits are kept under "renameDigits"; the name and the start
    // number start afresh.
    void onlyTheDigitsAreRemembered() {
        const QString folder = openRoll(u"remember"_s, 2);
        {
            // The block destroys the first sheet before the second is made, so only the settings
            // can carry anything over.
            const std::unique_ptr<RenameSheet> sheet = readSheet();
            // The shared segmented control, its choice shown by the control.
            QCOMPARE(part<Segmented>(*sheet, u"digits"_s)->selection(), QVariant(3));
            QVERIFY(part<QAbstractButton>(*sheet, u"digits3"_s)->isChecked());
            QTest::mouseClick(part<QAbstractButton>(*sheet, u"digits4"_s), Qt::LeftButton);
            part<QLineEdit>(*sheet, u"name"_s)->setText(u"other"_s);
            part<QSpinBox>(*sheet, u"start"_s)->setValue(7);
            // Start 7 in four digits gives 0007, which shows that the name, the digits and the
            // start number all reach the plan.
            QCOMPARE(sheet->plan().front().name, u"other_0007.tif"_s);
        }
        QCOMPARE(defaults_->value(u"renameDigits"_s).toInt(), 4);
        const std::unique_ptr<RenameSheet> sheet = readSheet();
        QVERIFY(part<QAbstractButton>(*sheet, u"digits4"_s)->isChecked());
        QVERIFY(!part<QAbstractButton>(*sheet, u"digits3"_s)->isChecked());
        QCOMPARE(part<Segmented>(*sheet, u"digits"_s)->selection(), QVariant(4));
        QCOMPARE(part<QLineEdit>(*sheet, u"name"_s)->text(), u"remember"_s);
        QCOMPARE(part<QSpinBox>(*sheet, u"start"_s)->value(), 1);
        QCOMPARE(sheet->plan().front().name, u"remember_0001.tif"_s);
    }

    // A failed Rename stays on the sheet, Rename still enabled; choosing
    // other digits keeps the sentence, editing the name or the start
    // number clears it. Then a good Rename closes the sheet.
    void aFailureAndItsClearing() {
        const QString folder = openRoll(u"failing"_s, 2);
        // Makes saveFileNames throw. The thrown "catalog: no" is expected on the sheet without its
        // prefix, with a capital and a full stop.
        store().catalogRefuses = "catalog: no";
        const std::unique_ptr<RenameSheet> sheet = readSheet();
        // Shown for real, so that isVisible can tell a sheet that stayed from one that closed.
        sheet->show();
        QTest::mouseClick(part<QPushButton>(*sheet, u"rename"_s), Qt::LeftButton);
        const QString failure = u"Couldn't update the catalog: No."_s;
        QCOMPARE(problemShown(*sheet), failure);
        QVERIFY(sheet->isVisible());
        QVERIFY(part<QPushButton>(*sheet, u"rename"_s)->isEnabled());

        QTest::mouseClick(part<QAbstractButton>(*sheet, u"digits2"_s), Qt::LeftButton);
        QCOMPARE(problemShown(*sheet), failure);
        QTest::keyClick(part<QLineEdit>(*sheet, u"name"_s), Qt::Key_X);
        QCOMPARE(problemShown(*sheet), QString());

        // Fails a second time, to have a sentence on show that the start number can clear.
        QTest::mouseClick(part<QPushButton>(*sheet, u"rename"_s), Qt::LeftButton);
        QCOMPARE(problemShown(*sheet), failure);
        part<QSpinBox>(*sheet, u"start"_s)->setValue(5);
        QCOMPARE(problemShown(*sheet), QString());

        // An empty optional lets the new names through to the real store.
        store().catalogRefuses.reset();
        QTest::mouseClick(part<QPushButton>(*sheet, u"rename"_s), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        // The name carries every edit made above: the typed x, two digits and start 5.
        QVERIFY(QFile::exists(folder + u"/failingx_05.tif"_s));
    }

    void aFileFailureIsShown() {
        openRoll(u"refusing"_s, 1);
        // Declared before the sheet, so it is still there for as long as the sheet can call it.
        RefusingMover mover;
        store().mover = &mover;
        const std::unique_ptr<RenameSheet> sheet = readSheet();
        sheet->show();
        QTest::mouseClick(part<QPushButton>(*sheet, u"rename"_s), Qt::LeftButton);
        QCOMPARE(problemShown(*sheet), u"Couldn't rename the files: Refused."_s);
        QVERIFY(sheet->isVisible());
    }

    // The window's action asks for the sheet; the sheet comes while the
    // store's flag is set and clears it when it closes.
    void presentedWhileAsked() {
        openRoll(u"asked"_s, 1);
        QWidget window;
        // Must come before the action is triggered: this is what turns the store's flag into a
        // sheet under the window.
        RenameSheet::follow(store(), *defaults_, &window);
        QAction* action = RenameSheet::makeAction(store(), &window);
        QCOMPARE(action->text(), u"Rename Frames\u2026"_s);
        QCOMPARE(action->shortcut(), QKeySequence(u"Ctrl+Shift+R"_s));

        action->trigger();
        QVERIFY(store().showRename());
        auto* sheet = window.findChild<RenameSheet*>();
        QVERIFY(sheet != nullptr);
        QVERIFY(sheet->isVisible());
        QTest::mouseClick(part<QPushButton>(*sheet, u"cancel"_s), Qt::LeftButton);
        QVERIFY(!store().showRename());
        // The sheet began a folder read when it was made; that job ends before the sheet is
        // deleted.
        setup_->fixture.jobs.waitForIdle();
        // No event loop runs in the test, so a deletion put off by deleteLater must be delivered
        // by hand before the window can be found empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChild<RenameSheet*>() == nullptr);
    }
};

#include "support/TestMain.h"
TEST_MAIN(RenameSheetTest)
#include "RenameSheetTest.moc"

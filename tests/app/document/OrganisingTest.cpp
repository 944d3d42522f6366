// Ratings, colour labels and notes: clamping, saving, the targets of the
// organising commands, the delayed notes save and its flushes, adopting a
// browsed folder first, a failed notes write, and a missing catalogue (in a
// process of its own, since the catalogue opens once per process).
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

#include "OrganisingSetup.h"

using namespace Qt::StringLiterals;

namespace {

using Setup = OrganisingSetup<>;

// What the child process started with this argument prints.
constexpr const char* withoutCatalogue = "--without-catalogue";

// The notes written to the catalogue, oldest first.
const char* const recordNotes =
    "CREATE TABLE IF NOT EXISTS written_notes (notes TEXT);"
    "DROP TRIGGER IF EXISTS record_notes;"
    "CREATE TRIGGER record_notes AFTER UPDATE OF notes ON images BEGIN "
    "INSERT INTO written_notes VALUES (NEW.notes); END;"
    "DELETE FROM written_notes;";

// Puts ratings, labels and notes through the store and compares the frame in memory, the recorded
// saves and failures, and the row read back from the catalogue. The notes cases place SQL triggers
// under the store: one copies each notes update into a side table, which is read here over a
// separate connection, and others make the update fail. Time is the fixture's clock, so the
// half-second delay can be tested to the millisecond. The case without a catalogue runs this same
// program as a child process, and the main function at the end decides which of the two roles to
// play.
QStringList writtenNotes() {
    QStringList notes;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(Library::catalogFile()).constData(), &db) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT notes FROM written_notes ORDER BY rowid", -1, &rows, nullptr) == SQLITE_OK)
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(rows, 0);
                // SQLite gives a null pointer for a NULL column. The marker keeps cleared notes
                // apart from notes that are an empty text.
                notes.append(text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : u"(none)"_s);
            }
        // Comes before the close, since sqlite3_close refuses a connection that still has a
        // statement. Finalizing a null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(rows);
    }
    // Outside the if, because a failed open can still hand back a connection that has to be
    // closed.
    sqlite3_close(db);
    return notes;
}

// The child: a catalogue that can't be opened (a file where its folder
// should be), a browsed roll, and the rating key 3.
int rateWithoutCatalogue() {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    store.browse(fixture.makeRoll(u"roll"_s, {u"f1.tif"_s}));
    fixture.jobs.waitForIdle();
    const bool handled = store.handleKey(u"3", false);
    store.toggleLabel(ColorLabel::red);
    // The parent looks for these exact name=value lines in the output, so a change here needs the
    // same change in withoutACatalogueARatingKeyChangesNothing.
    std::printf("open=%d\n", Library::catalog() != nullptr ? 1 : 0);
    std::printf("handled=%d\n", handled ? 1 : 0);
    // -1 means no frame at all, so the expected 0 also proves that the browsed roll did show one.
    std::printf("rating=%d\n", store.frame() ? store.frame()->rating() : -1);
    std::printf("label=%d\n", store.frame() && store.frame()->label() ? 1 : 0);
    // Two empty optionals compare equal, so without has_value() a store that reported no problem
    // would print 1 as well.
    std::printf("sameProblem=%d\n", store.catalogProblem().has_value() && store.catalogProblem() == Library::openProblem());
    return 0;
}

}  // namespace

// Each case makes its own Setup, so saves, failures and notices start empty. Tables and triggers
// added through SQL live in the shared catalogue file and outlast the case unless it drops them.
class OrganisingTest : public QObject {
    Q_OBJECT

  private slots:
    void aRatingIsClampedAndAlwaysSaved_data() {
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("stored");
        QTest::newRow("7 stores 5") << 7 << 5;
        QTest::newRow("-1 stores 0") << -1 << 0;
        QTest::newRow("the rating it has") << 2 << 2;
    }
    void aRatingIsClampedAndAlwaysSaved() {
        QFETCH(int, rating);
        QFETCH(int, stored);
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 2));
        const std::shared_ptr<Frame> frame = setup.frame(0);
        // Set on the frame itself, not through the store. The row that stores 2 then asks for the
        // rating already there and must still count one save.
        frame->setRating(2);
        setup.saves = 0;
        setup.store.setRating(rating, *frame);
        QCOMPARE(frame->rating(), stored);
        QCOMPARE(setup.saves, 1);
        QCOMPARE(Setup::stored(*roll, *frame).rating, stored);
        QCOMPARE(setup.failures, QStringList());
    }

    void labelSelectionSetsClearsAndClearsAll() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 3));
        const std::shared_ptr<Frame> red = setup.frame(0);
        const std::shared_ptr<Frame> plain = setup.frame(1);
        // Only one of the two targets is red at first, so the first command has to complete the
        // label on both rather than toggle each frame by itself.
        red->setLabel(ColorLabel::red);
        setup.store.setSelection(TextSet{red->file(), plain->file()});

        setup.store.labelSelection(ColorLabel::red);
        QCOMPARE(red->label(), std::optional(ColorLabel::red));
        QCOMPARE(plain->label(), std::optional(ColorLabel::red));
        QCOMPARE(Setup::stored(*roll, *plain).label, std::optional<std::string>("red"));

        // Now both targets are red, and the same command clears them.
        setup.store.labelSelection(ColorLabel::red);
        QCOMPARE(red->label(), std::optional<ColorLabel>());
        QCOMPARE(plain->label(), std::optional<ColorLabel>());
        QCOMPARE(Setup::stored(*roll, *red).label, std::optional<std::string>());

        red->setLabel(ColorLabel::green);
        plain->setLabel(ColorLabel::blue);
        setup.store.labelSelection(std::nullopt);
        QCOMPARE(red->label(), std::optional<ColorLabel>());
        QCOMPARE(plain->label(), std::optional<ColorLabel>());
        // The third frame was not a target.
        QCOMPARE(setup.frame(2)->label(), std::optional<ColorLabel>());
        // Three commands on two targets give 3 x 2 = 6. The frame that was already red is counted
        // in the first command too, while the direct setLabel calls add nothing.
        QCOMPARE(setup.saves, 6);
    }

    void oneSelectedFrameThatIsNotCurrentRatesTheCurrentOne() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 2));
        // Frame 1 is selected but frame 0 stays current. A selection of one doesn't redirect the
        // command, so the 4 goes to frame 0.
        setup.store.setSelection(TextSet{setup.frame(1)->file()});
        setup.store.rateSelection(4);
        QCOMPARE(setup.frame(0)->rating(), 4);
        QCOMPARE(setup.frame(1)->rating(), 0);
        // The digit keys on the selection do the same.
        setup.store.handleKey(u"2", true);
        QCOMPARE(setup.frame(0)->rating(), 2);
    }

    void toggleLabelClearsItsOwnLabelAndReplacesAnother_data() {
        QTest::addColumn<std::optional<ColorLabel>>("before");
        QTest::addColumn<std::optional<ColorLabel>>("after");
        // The command under test is always a toggle of blue: blue on blue clears, while red or no
        // label becomes blue.
        QTest::newRow("blue") << std::optional(ColorLabel::blue) << std::optional<ColorLabel>();
        QTest::newRow("red") << std::optional(ColorLabel::red) << std::optional(ColorLabel::blue);
        QTest::newRow("none") << std::optional<ColorLabel>() << std::optional(ColorLabel::blue);
    }
    void toggleLabelClearsItsOwnLabelAndReplacesAnother() {
        QFETCH(std::optional<ColorLabel>, before);
        QFETCH(std::optional<ColorLabel>, after);
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 1));
        setup.frame(0)->setLabel(before);
        setup.store.toggleLabel(ColorLabel::blue);
        QCOMPARE(setup.frame(0)->label(), after);
        // The catalogue holds the label as its name, such as "blue", and a frame without a label
        // as no value.
        QCOMPARE(Setup::stored(*roll, *setup.frame(0)).label,
                 after ? std::optional(colorLabelName(*after).toStdString()) : std::nullopt);
    }

    void theLabelColours() {
        // Compared as whole colours because QColor keeps an RGB channel in 16 bits: 0.93 becomes
        // 60948 / 65535, which reads back as slightly more than 0.93.
        QCOMPARE(colorLabelColor(ColorLabel::red), QColor::fromRgbF(0.93F, 0.33F, 0.33F));
        QCOMPARE(colorLabelColor(ColorLabel::purple), QColor::fromRgbF(0.70F, 0.48F, 0.93F));
        QCOMPARE(colorLabelColor(ColorLabel::green).alphaF(), 1.0F);
    }

    void notesAreWrittenOnceHalfASecondAfterTheLastKeystroke() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 2));
        QVERIFY(test_support::runCatalogSql(recordNotes));
        const std::shared_ptr<Frame> frame = setup.frame(0);
        setup.store.setNotes(frame, u"a"_s);
        setup.advance(400);
        setup.store.setNotes(frame, u"ab"_s);
        setup.advance(400);
        setup.store.setNotes(frame, u"abc"_s);
        // The keystrokes came at 0, 400 and 800 ms, so this reaches 1299. Had each keystroke kept
        // its own timer, "a" would have been written at 500 and "ab" at 900.
        setup.advance(499);
        QCOMPARE(writtenNotes(), QStringList());
        // This helper moves the clock without waiting for jobs, so the write has to be done by the
        // time the step returns.
        setup.advance(1);
        QCOMPARE(writtenNotes(), QStringList{u"abc"_s});
        QCOMPARE(Setup::stored(*roll, *frame).notes, std::optional<std::string>("abc"));
        // No timer left over from the earlier keystrokes may write a second time.
        setup.advance(2000);
        QCOMPARE(writtenNotes(), QStringList{u"abc"_s});
        QVERIFY(setup.store.notesTasks().empty());
    }

    void leavingTheFrameWritesTheNotesAtOnce() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 2));
        QVERIFY(test_support::runCatalogSql(recordNotes));
        setup.store.setNotes(setup.frame(0), u"dusty"_s);
        // The clock hasn't moved since the typing, so only the change of frame can have caused the
        // write. The later second shows that the pending timer doesn't repeat it.
        setup.select(1);
        QCOMPARE(writtenNotes(), QStringList{u"dusty"_s});
        setup.advance(1000);
        QCOMPARE(writtenNotes(), QStringList{u"dusty"_s});
    }

    void equalNotesScheduleNothing() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 1));
        // Given to the frame directly, so the store has nothing pending before the call that is
        // tested.
        setup.frame(0)->setNotes(u"same"_s);
        setup.store.setNotes(setup.frame(0), u"same"_s);
        QVERIFY(setup.store.notesTasks().empty());
    }

    void notesOnABrowsedFolderAddItToTheLibraryFirst() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.browse(setup.makeRoll(u"browsed"_s, 2));
        QVERIFY(roll->isBrowsing());
        const std::shared_ptr<Frame> frame = setup.frame(1);
        setup.store.setNotes(frame, u"from the car"_s);
        // Both ids are there before the clock moves: the folder is adopted when the notes are
        // typed, not when they are written 500 ms later.
        QVERIFY(roll->catalogID().has_value());
        QVERIFY(frame->catalogID().has_value());
        QCOMPARE(setup.notices, QStringList{u"Added \u201Cbrowsed\u201D to your rolls"_s});
        setup.advance(500);
        QCOMPARE(Setup::stored(*roll, *frame).notes, std::optional<std::string>("from the car"));
    }

    void aFailedNotesWriteIsTriedAgainAtTheNextFlush() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 2));
        // The trigger aborts only updates that touch the notes column, so other writes to the same
        // row still go through.
        QVERIFY(test_support::runCatalogSql("CREATE TRIGGER refuse_notes BEFORE UPDATE OF notes ON images BEGIN "
                           "SELECT RAISE(ABORT, 'disk I/O error'); END;"));
        const std::shared_ptr<Frame> frame = setup.frame(0);
        setup.store.setNotes(frame, u"keep me"_s);
        setup.advance(500);
        QCOMPARE(setup.failures.size(), 1);
        QVERIFY(setup.failures.front().startsWith(u"Couldn't save the notes for \u201Cf1.tif\u201D: "_s));
        // The failed task stays in the list. It is what the next flush takes up again once the
        // trigger is gone.
        QCOMPARE(setup.store.notesTasks().size(), std::size_t{1});

        QVERIFY(test_support::runCatalogSql("DROP TRIGGER refuse_notes;"));
        setup.select(1);
        QCOMPARE(setup.failures.size(), 1);
        QCOMPARE(Setup::stored(*roll, *frame).notes, std::optional<std::string>("keep me"));
        QVERIFY(setup.store.notesTasks().empty());
    }

    // Notes the catalogue keeps refusing are tried again at each flush
    // (leaving the frame, quitting), but said once: the user hears of them
    // when they first fail, and again only after typing in them again.
    void aFailedNoteIsSaidOnceHoweverOftenItIsTriedAgain() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"refused"_s, 2));
        QVERIFY(test_support::runCatalogSql("CREATE TRIGGER refuse_notes_again BEFORE UPDATE OF notes ON images BEGIN "
                                            "SELECT RAISE(ABORT, 'disk I/O error'); END;"));
        const std::shared_ptr<Frame> frame = setup.frame(0);
        setup.store.setNotes(frame, u"keep me"_s);
        setup.advance(500);
        // Leaving the frame, coming back and flushing twice all happen while the trigger still
        // refuses, yet the count of failures stays at the one from the timer.
        setup.select(1);
        setup.select(0);
        setup.store.flushEdits();
        setup.store.flushEdits();
        QCOMPARE(setup.failures.size(), 1);
        QCOMPARE(setup.store.notesTasks().size(), std::size_t{1});
        // New text makes the note count as unsaid again, so its failure is the second one
        // reported.
        setup.store.setNotes(frame, u"keep me, please"_s);
        setup.advance(500);
        QCOMPARE(setup.failures.size(), 2);

        QVERIFY(test_support::runCatalogSql("DROP TRIGGER refuse_notes_again;"));
        // The flush now succeeds: it writes the latest text, empties the list and adds no failure.
        setup.store.flushEdits();
        QCOMPARE(setup.failures.size(), 2);
        QCOMPARE(Setup::stored(*roll, *frame).notes, std::optional<std::string>("keep me, please"));
        QVERIFY(setup.store.notesTasks().empty());
    }

    void withoutACatalogueARatingKeyChangesNothing() {
        QTemporaryDir dir;
        const QString blocked = dir.filePath(u"catalog"_s);
        QFile file(blocked);
        // Opening for writing creates the file, and with a plain file at that path no catalogue
        // folder can be made there.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A copy of the environment, so only the child gets the blocked path and this process
        // keeps its working catalogue.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"CORVEL_DEV"_s, u"1"_s);
        env.insert(u"CORVEL_CATALOG_DIR"_s, blocked);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(withoutCatalogue)});
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(out.contains(u"open=0\n"_s), qPrintable(out));
        // The key counts as handled although the rating stays 0, so it isn't passed on as an
        // unknown key.
        QVERIFY2(out.contains(u"handled=1\n"_s), qPrintable(out));
        QVERIFY2(out.contains(u"rating=0\n"_s), qPrintable(out));
        QVERIFY2(out.contains(u"label=0\n"_s), qPrintable(out));
        QVERIFY2(out.contains(u"sameProblem=1\n"_s), qPrintable(out));
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(OrganisingTest) {
    QApplication app(argc, argv);
    // Looked at before qExec, because QtTest reads the same arguments and doesn't know this one.
    // The QApplication above serves both roles.
    if (argc > 1 && qstrcmp(argv[1], withoutCatalogue) == 0)
        return rateWithoutCatalogue();
    OrganisingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OrganisingTest.moc"

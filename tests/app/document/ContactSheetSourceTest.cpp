// The contact-sheet source (frames, heading) and writing a sheet through a
// recording maker: one sheet at a time, progress, late reports, failures.
#include <QCoreApplication>
#include <QTest>

#include "client/Engine.h"
#include "support/RecordingContactSheetMaker.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// The frames are numbered from 1 while the list counts from 0, so frames()[1] is f2.tif with
// number 2. Only objects are built here: no scan is written to the folder, which is why a test can
// name a folder such as /nowhere/roll.
std::shared_ptr<Roll> sheetRollOf(const QString& folder, int count) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(std::make_shared<Frame>(folder + u"/f%1.tif"_s.arg(i), i, CorvelCore::defaultSettings(), true));
    roll->setFrames(std::move(frames));
    return roll;
}

// Keeps the order of the items, so a comparison checks the order on the sheet as well as the
// choice of frames.
QStringList names(const std::vector<ContactSheetItem>& items) {
    QStringList list;
    for (const ContactSheetItem& item : items)
        list << item.name;
    return list;
}

// The order of the members matters: the store reference is bound from the fixture, so the fixture
// has to be built first, and it is destroyed last, after the maker the store points to.
struct SheetSetup {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    RecordingContactSheetMaker maker;
    // A value no export reports, so a callback that never ran can be told from one that ran with
    // an empty list.
    QStringList written{u"unset"_s};

    // The maker is in place before any export can start, and the jobs begun by opening the roll
    // have ended before a test goes on.
    explicit SheetSetup(std::shared_ptr<Roll> roll) {
        store.setContactSheetMaker(&maker);
        store.setRoll(std::move(roll));
        fixture.jobs.waitForIdle();
    }
    // Runs before any member is destroyed, so jobs still at work end while the maker and the store
    // exist.
    ~SheetSetup() { fixture.jobs.waitForIdle(); }
    // Resets the marker first, so each start shows its own outcome. The callback keeps a pointer
    // to this setup, which therefore must not be moved or destroyed while a sheet is in work.
    void start() {
        written = {u"unset"_s};
        store.exportContactSheet(ContactSheetOptions{}, fixture.path(u"sheet.pdf"_s), true,
                                 [this](QStringList files) { written = std::move(files); });
    }
};

}  // namespace

class ContactSheetSourceTest : public QObject {
    Q_OBJECT

  private slots:
    // Without a roll there is no source. One selected frame still gives the whole roll; two
    // selected give just those two.
    void whichFrames() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QVERIFY(!store.contactSheetSource());
        const std::shared_ptr<Roll> roll = sheetRollOf(fixture.path(u"plain"_s), 4);
        store.setRoll(roll);
        fixture.jobs.waitForIdle();
        const QString f2 = roll->frames()[1]->file(), f4 = roll->frames()[3]->file();
        store.setSelection({f2});
        QCOMPARE(names(store.contactSheetSource()->items), (QStringList{u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s, u"f4.tif"_s}));
        // Selected as f4, f2 but expected as f2, f4: the sheet follows the order of the roll, not
        // that of the selection.
        store.setSelection({f4, f2});
        const RollStore::ContactSheetSource source = *store.contactSheetSource();
        QCOMPARE(names(source.items), (QStringList{u"f2.tif"_s, u"f4.tif"_s}));
        QCOMPARE(source.thumbnails.size(), std::size_t(2));
        // The number is the frame's own in the roll, not its place on the sheet: f2 comes first
        // here and keeps 2.
        QCOMPARE(source.items[0].number, 2);
        QCOMPARE(source.items[0].url, f2);
    }

    // A custom stock and a custom title are joined into the heading, and the folder name moves to
    // the subtitle. With neither, the folder name is the heading and the subtitle doesn't repeat
    // it.
    void headings() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const std::shared_ptr<Roll> holiday = sheetRollOf(fixture.path(u"Holiday 2023"_s), 36);
        holiday->setCustomTitle(u"Coast"_s);
        holiday->setCustomStock(u"Portra 400"_s);
        RollDate may;
        may.year = 2023;
        may.month = 5;
        may.named = true;
        holiday->setDate(may);
        store.setRoll(holiday);
        fixture.jobs.waitForIdle();
        RollStore::ContactSheetSource source = *store.contactSheetSource();
        QCOMPARE(source.title, u"Portra 400 \u2014 Coast"_s);
        QCOMPARE(source.subtitle.split(u" \u00b7 "_s),
                 (QStringList{u"Holiday 2023"_s, may.label(), u"36 frames"_s, u"Orvane"_s}));

        // A precondition for the next case: if the folder name were known as a film stock, the
        // heading could come from that instead of from the plain name.
        QVERIFY(!CorvelCore::filmStockName("plain"));
        store.setRoll(sheetRollOf(fixture.path(u"plain"_s), 3));
        fixture.jobs.waitForIdle();
        source = *store.contactSheetSource();
        QCOMPARE(source.title, u"plain"_s);
        QCOMPARE(source.subtitle, u"3 frames \u00b7 Orvane"_s);

        store.setRoll(sheetRollOf(fixture.path(u"single"_s), 1));
        fixture.jobs.waitForIdle();
        QCOMPARE(store.contactSheetSource()->subtitle, u"1 frames \u00b7 Orvane"_s);
    }

    void aStaleAnalysisIsNotPassed() {
        const std::shared_ptr<Roll> roll = sheetRollOf(u"/nowhere/roll"_s, 2);
        roll->frames()[0]->setAnalysis(CorvelCore::Analysis{});
        roll->frames()[0]->setAnalysisFor(std::string("made for other settings"));
        // Makes sure the frame really counts its analysis as out of date; otherwise the check on
        // the request below would prove nothing.
        QVERIFY(!roll->frames()[0]->currentAnalysis());
        SheetSetup setup(roll);
        setup.start();
        QCOMPARE(setup.maker.requests.size(), std::size_t(1));
        QVERIFY(!setup.maker.requests[0].items[0].analysis);
    }

    void oneSheetAtATimeWithItsProgress() {
        SheetSetup setup(sheetRollOf(u"/nowhere/roll"_s, 3));
        setup.start();
        QCOMPARE(setup.store.contactSheetProgress(), (std::optional<Progress>(Progress{0, 3})));
        QCOMPARE(setup.maker.requests[0].title, u"roll"_s);
        QCOMPARE(setup.maker.requests[0].to, setup.fixture.path(u"sheet.pdf"_s));

        // The maker's report is looked for in the store only after the event loop has run, so the
        // events have to be processed before comparing.
        setup.maker.requests[0].progress(1, 3);
        QCoreApplication::processEvents();
        QCOMPARE(setup.store.contactSheetProgress(), (std::optional<Progress>(Progress{1, 3})));

        // A second start while the first sheet is in work is turned down at once: its callback
        // gets an empty list, the maker sees no new request, and the running sheet stays at 1 of
        // 3.
        setup.start();
        QCOMPARE(setup.written, QStringList{});
        QCOMPARE(setup.maker.requests.size(), std::size_t(1));
        QCOMPARE(setup.store.contactSheetProgress(), (std::optional<Progress>(Progress{1, 3})));

        const QString pdf = setup.fixture.path(u"sheet.pdf"_s);
        setup.maker.requests[0].progress(3, 3);  // arrives after the end
        setup.maker.finish({pdf});
        QCOMPARE(setup.written, QStringList{pdf});
        QVERIFY(!setup.store.contactSheetProgress());
        // Delivers the 3 of 3 report made just before the finish. It must not bring back progress
        // for a sheet that has ended.
        QCoreApplication::processEvents();
        QVERIFY(!setup.store.contactSheetProgress());
        QCOMPARE(setup.fixture.opener.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});

        // The finished sheet no longer blocks a new one, so this start reaches the maker as its
        // second request.
        setup.start();
        QCOMPARE(setup.maker.requests.size(), std::size_t(2));
    }

    // A saved sheet goes to the desktop; when nothing opens it, the notice
    // says what was saved and then that it couldn't be opened, as a failure.
    void aSheetNothingOpenedIsToldAfterWhatWasSaved_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("saved");
        // The last column stays empty because this row expects no notice at all.
        QTest::newRow("opened") << QStringList{u"sheet.pdf"_s} << true << QString();
        QTest::newRow("one file") << QStringList{u"sheet.pdf"_s} << false
                                  << u"Saved the contact sheet \u201Csheet.pdf\u201D"_s;
        QTest::newRow("pages") << QStringList{u"sheet-1.jpg"_s, u"sheet-2.jpg"_s, u"sheet-3.jpg"_s} << false
                               << u"Saved the contact sheet in 3 pages"_s;
    }
    void aSheetNothingOpenedIsToldAfterWhatWasSaved() {
        QFETCH(QStringList, files);
        QFETCH(bool, opens);
        QFETCH(QString, saved);
        SheetSetup setup(sheetRollOf(u"/nowhere/roll"_s, 2));
        setup.fixture.opener.opens = opens;
        setup.start();
        QStringList paths;
        for (const QString& file : std::as_const(files))
            paths << setup.fixture.path(file);
        setup.maker.finish(paths);
        // Of several pages just the first is opened: three files still give a single URL.
        const QUrl first = QUrl::fromLocalFile(paths.first());
        QCOMPARE(setup.fixture.opener.opened, QList<QUrl>{first});
        if (opens) {
            QCOMPARE(setup.store.notice(), std::nullopt);
        } else {
            // The first half names the file or counts the pages, while the second gives the full
            // path of the file that was tried.
            QCOMPARE(setup.store.notice().value_or(QString()),
                     saved + u". Couldn't open \u201C"_s + paths.first() +
                         u"\u201D: no program on this computer answered."_s);
            QVERIFY(setup.store.noticeFailed());
        }
    }

    // Stopped while its files were being put in place: what was saved is
    // told, and not opened; stopped before, nothing is told.
    void aStoppedSheetTellsWhatItSaved_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("notice");
        QTest::newRow("saved") << QStringList{u"sheet.pdf"_s} << u"Saved the contact sheet “sheet.pdf”"_s;
        QTest::newRow("pages") << QStringList{u"sheet-1.jpg"_s, u"sheet-2.jpg"_s}
                               << u"Saved the contact sheet in 2 pages"_s;
        QTest::newRow("nothing saved") << QStringList{} << QString();
    }
    void aStoppedSheetTellsWhatItSaved() {
        QFETCH(QStringList, files);
        QFETCH(QString, notice);
        SheetSetup setup(sheetRollOf(u"/nowhere/roll"_s, 2));
        setup.start();
        // Cancelling comes before the maker answers, so the finish or failure below reaches a
        // sheet already stopped.
        setup.store.cancelContactSheet();
        QStringList paths;
        for (const QString& file : std::as_const(files))
            paths << setup.fixture.path(file);
        // An empty row stands for a stop before anything was saved, which the maker reports as a
        // failure. That must show up neither as a problem nor as a notice.
        if (paths.isEmpty())
            setup.maker.fail(u"The contact sheet was cancelled."_s);
        else
            setup.maker.finish(paths);
        QCOMPARE(setup.written, paths);
        QCOMPARE(setup.store.notice().value_or(QString()), notice);
        QVERIFY(!setup.store.noticeFailed());
        QVERIFY(!setup.store.contactSheetProgress());
        QVERIFY(!setup.store.contactSheetProblem());
        QVERIFY(setup.fixture.opener.opened.isEmpty());
    }

    // The maker's reason is set inside a longer sentence with advice, and the callback still runs,
    // with an empty list.
    void aFailedSheetSaysWhy() {
        SheetSetup setup(sheetRollOf(u"/nowhere/roll"_s, 2));
        setup.start();
        setup.maker.fail(u"The disk is full."_s);
        QCOMPARE(setup.written, QStringList{});
        QCOMPARE(setup.store.contactSheetProblem().value_or(QString()),
                 u"Couldn't write the contact sheet: The disk is full. Choose another folder, or make sure the disk "
                 "has free space, and save again."_s);
        QVERIFY(!setup.store.contactSheetProgress());
        QVERIFY(setup.fixture.opener.opened.isEmpty());
        // The old problem goes as soon as a new sheet starts, without waiting for that sheet to
        // end.
        setup.start();
        QVERIFY(!setup.store.contactSheetProblem());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ContactSheetSourceTest)
#include "ContactSheetSourceTest.moc"

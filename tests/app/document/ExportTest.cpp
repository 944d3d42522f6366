// Export jobs through the real store and the fake engine, which writes small
// files into a temporary folder: names and clashes, which frames go out,
// how many convert at once, the hold after the last job, orientation and
// metadata; Stop and the wait for memory; and exports through the real
// engine.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app/document/ExportNames.h"
#include "app/services/ImageEngine.h"
#include "app/services/ImageSize.h"
#include "client/Engine.h"
#include "client/Scan.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A store with an opened roll and the path of an output folder that isn't made yet. The fixture
// must be declared before store, which is bound to it during construction.
struct ExportSetup {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    QString folder;
    QString out;

    // Returns only when the jobs are idle, so the tests start with the roll loaded and no export
    // waits for film types.
    explicit ExportSetup(const QStringList& files, const QString& name = u"roll"_s) {
        folder = fixture.makeRoll(name, files);
        out = fixture.path(u"out"_s);
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
    }
    // A failed check returns from the test at once, perhaps with the export latch still held. It
    // is released before the wait, or the converting jobs would stay blocked and the wait would
    // not end.
    ~ExportSetup() {
        fixture.engine.exportLatch().release();
        fixture.jobs.waitForIdle();
    }

    ExportOptions options(ExportNaming naming = ExportNaming::positive) const {
        ExportOptions options;
        options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{90}};
        options.folder = out;
        options.frames = ExportFrames::roll;
        options.naming = naming;
        return options;
    }
    // The jobs are finished on return, but the fixture's clock hasn't moved. The store therefore
    // still shows the export's progress and refuses another one until the test advances the clock.
    void run(const ExportOptions& options) {
        store.exportFiles(options);
        fixture.jobs.waitForIdle();
    }
    QString file(const QString& name) const { return folder + u'/' + name; }
    // Sorted by name, where a space comes before a full stop: "a-positive 2.jpg" stands ahead of
    // "a-positive.jpg" in the expected lists.
    QStringList written(const QString& in) const {
        return QDir(in).entryList(QDir::Files, QDir::Name);
    }
    // File names in the order in which the engine recorded the exports; it shows the starting
    // order only when frames convert one at a time.
    QStringList exportedScans() const {
        QStringList scans;
        for (const FakeImageEngine::Export& each : fixture.engine.exports())
            scans << QFileInfo(each.scanPath).fileName();
        return scans;
    }
};

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT

  private slots:
    // An export asked for while the roll opens, before the frames' film
    // types are guessed, waits for them: nothing goes out as the colour
    // negative every frame is until its guess comes.
    void anExportWaitsForTheFilmTypes() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"early"_s, {u"a.tif"_s, u"b.tif"_s});
        // Set before the folder is opened, since the guess is taken then. Neither type is colour
        // negative, so a frame that went out too early would show.
        fixture.engine.setGuess(folder + u"/a.tif"_s, {CorvelCore::FilmType::blackAndWhite, true});
        fixture.engine.setGuess(folder + u"/b.tif"_s, {CorvelCore::FilmType::positive, true});
        Latch& opens = fixture.engine.openLatch();
        opens.hold();
        store.openFolder(folder);
        // The roll is there while at least one open is blocked, so the export is asked for before
        // the guesses can arrive.
        QTRY_VERIFY_WITH_TIMEOUT(store.roll() && opens.waiting() >= 1, 60000);
        ExportOptions options;
        options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{90}};
        options.folder = fixture.path(u"out"_s);
        options.frames = ExportFrames::roll;
        store.exportFiles(options);
        // The number of frames is known at once, even though nothing can be converted or named
        // yet.
        QCOMPARE(store.exporting().value_or(Progress{}).total, 2);

        opens.release();
        fixture.jobs.waitForIdle();
        const std::vector<FakeImageEngine::Export> exports = fixture.engine.exports();
        QCOMPARE(exports.size(), 2u);
        for (const FakeImageEngine::Export& each : exports)
            QCOMPARE(each.filmType, QFileInfo(each.scanPath).fileName() == u"a.tif"_s
                                        ? CorvelCore::FilmType::blackAndWhite
                                        : CorvelCore::FilmType::positive);
        // Named by the type too: a positive keeps its name.
        QCOMPARE(QDir(options.folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"a-positive.jpg"_s, u"b.jpg"_s}));
        QCOMPARE(store.notice().value_or(QString()), u"Exported 2 frames"_s);
    }

    // Stop while an export waits for its frames' film types: nothing goes out.
    void anExportWaitingForFilmTypesStops() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"stopped"_s, {u"a.tif"_s});
        Latch& opens = fixture.engine.openLatch();
        opens.hold();
        store.openFolder(folder);
        QTRY_VERIFY_WITH_TIMEOUT(store.roll() && opens.waiting() >= 1, 60000);
        ExportOptions options;
        options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{90}};
        options.folder = fixture.path(u"out"_s);
        options.frames = ExportFrames::roll;
        store.exportFiles(options);
        QVERIFY(store.exporting());
        // The opens are still held here, so the export must end without waiting for them, and its
        // progress goes without any move of the clock.
        store.cancelExport();
        QVERIFY(!store.exporting());
        QCOMPARE(store.notice().value_or(QString()), u"Export cancelled: 0 of 1 frame exported"_s);
        // Letting the opens finish now delivers the film types the export waited for. It must not
        // start again because of them.
        opens.release();
        fixture.jobs.waitForIdle();
        QCOMPARE(fixture.engine.exports().size(), 0u);
    }

    void twoScansOfOneNameGetNumberedNames() {
        // Both scans would become a-positive.jpg, so the second one takes " 2" and the notice
        // counts one new name.
        ExportSetup setup({u"a.cr3"_s, u"a.tif"_s});
        setup.run(setup.options());
        QCOMPARE(setup.written(setup.out), (QStringList{u"a-positive 2.jpg"_s, u"a-positive.jpg"_s}));
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 2 frames (1 given a new name so nothing was replaced)"_s);
        QVERIFY(!setup.store.exportReport());
    }

    void theRollsOwnScansAreNeverReplaced() {
        // "a.tif" is not on disk, but the roll's "A.TIF" takes its name.
        ExportSetup setup({u"A.TIF"_s, u"a.png"_s});
        // Original naming and TIFF turn a.png into a.tif, aimed at the roll's own folder. That
        // differs from A.TIF in case alone, and on a file system that ignores case it would be the
        // same file.
        ExportOptions options = setup.options(ExportNaming::original);
        options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Tiff16{}};
        options.folder = setup.folder;
        // A.TIF isn't part of this export, yet its name still counts as taken.
        options.only = QStringList{setup.file(u"a.png"_s)};
        setup.run(options);
        QCOMPARE(setup.written(setup.folder), (QStringList{u"A.TIF"_s, u"a 2.tif"_s, u"a.png"_s}));
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 1 frame (1 given a new name so nothing was replaced)"_s);
    }

    // The film type and naming travel as ints in the table and are cast back in the test.
    void baseNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("film");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("naming");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("name");
        const int negative = int(CorvelCore::FilmType::colorNegative);
        const int positive = int(CorvelCore::FilmType::positive);
        const int pos = int(ExportNaming::positive), orig = int(ExportNaming::original),
                  frame = int(ExportNaming::rollFrame);
        QTest::newRow("negative") << u"/r/a.tif"_s << negative << 1 << pos << u"R"_s << u"a-positive"_s;
        // The ending is recognised whatever its case, so no second "-positive" is added.
        QTest::newRow("ends -Positive") << u"/r/a-Positive.tif"_s << negative << 1 << pos << u"R"_s << u"a-Positive"_s;
        QTest::newRow("positive film") << u"/r/a.tif"_s << positive << 1 << pos << u"R"_s << u"a"_s;
        // Only the last extension goes: a.b.tif becomes a.b.
        QTest::newRow("original") << u"/r/a.b.tif"_s << negative << 1 << orig << u"R"_s << u"a.b"_s;
        // A colon and a slash can't stand in a file name everywhere, so each becomes a hyphen. The
        // frame number is padded to two digits, 7 to 07.
        QTest::newRow("roll frame") << u"/r/a.tif"_s << negative << 7 << frame << u"Summer: Lake/Pier"_s
                                    << u"Summer- Lake-Pier_07"_s;
        // Dots and spaces are stripped from the start of the title. Here nothing remains, so
        // "Roll" takes its place.
        QTest::newRow("dots") << u"/r/a.tif"_s << negative << 7 << frame << u". . ."_s << u"Roll_07"_s;
        // Two digits are the least, not the limit, so 123 stays whole.
        QTest::newRow("three digits") << u"/r/a.tif"_s << negative << 123 << frame << u"Kodak"_s << u"Kodak_123"_s;
        // The leading space and dot go, and the line break and tab vanish without leaving a gap: "
        // .Lake\n\tEnd. " becomes "LakeEnd. ". The dot and space at the end stay, since the number
        // follows them.
        QTest::newRow("control characters") << u"/r/a.tif"_s << negative << 2 << frame << u" .Lake\n\tEnd. "_s
                                            << u"LakeEnd. _02"_s;
    }
    void baseNames() {
        QFETCH(QString, file);
        QFETCH(int, film);
        QFETCH(int, number);
        QFETCH(int, naming);
        QFETCH(QString, roll);
        QFETCH(QString, name);
        QCOMPARE(exportBaseName(file, CorvelCore::FilmType(film), number, ExportNaming(naming), roll), name);
    }

    void onlyTakesTheListedRollFilesInRollOrder() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s});
        setup.store.setMegapixelsProbe([](const QString&) { return 100.0; });  // one at a time: start order shows
        ExportOptions options = setup.options();
        // The list in only takes precedence: this setting alone would export just the current
        // frame.
        options.frames = ExportFrames::current;
        // f3 is listed before f1 but goes out after it, in roll order. The f2.tif from another
        // folder is left out although the roll has a file of that name, because full paths are
        // compared.
        options.only = QStringList{setup.file(u"f3.tif"_s), u"/elsewhere/f2.tif"_s, setup.file(u"f1.tif"_s)};
        setup.run(options);
        QCOMPARE(setup.exportedScans(), (QStringList{u"f1.tif"_s, u"f3.tif"_s}));
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 2 frames"_s);
    }

    void noFramesStillMakesTheFolder() {
        ExportSetup setup({u"f1.tif"_s});
        ExportOptions options = setup.options();
        // An empty list that is set means no frames at all, while a list that isn't set leaves the
        // choice to the frames option.
        options.only = QStringList{};
        // None of the three levels exists yet, so the parents have to be made too.
        options.folder = setup.fixture.path(u"deep/er/out"_s);
        setup.run(options);
        QVERIFY(QFileInfo(options.folder).isDir());
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 0 frames"_s);
        QCOMPARE(setup.fixture.engine.calls().exportFile, 0);
    }

    void aFolderThatCantBeMadeExportsNothing() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s});
        // A plain file stands where the parent folder would have to be, so "file/out" can't be
        // created.
        QFile blocker(setup.fixture.path(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ExportOptions options = setup.options();
        options.folder = setup.fixture.path(u"file/out"_s);
        setup.run(options);
        QVERIFY(setup.store.exportReport()->startsWith(u"Nothing was exported: the folder \u201cout\u201d couldn't be made ("_s));
        // No frame was written, so all of them can be tried again in another folder.
        QCOMPARE(setup.store.exportRetry()->files, (QStringList{setup.file(u"f1.tif"_s), setup.file(u"f2.tif"_s)}));
        // The progress isn't held for the usual 1500 ms here: it is gone although the clock hasn't
        // moved.
        QVERIFY(!setup.store.exporting());
        QCOMPARE(setup.fixture.engine.calls().exportFile, 0);
    }

    void largeSourcesConvertOneAtATime_data() {
        QTest::addColumn<double>("largest");
        QTest::addColumn<int>("atOnce");
        // The limit itself still counts as small: 60.0 megapixels convert two at a time, and 60.1
        // one at a time.
        QTest::newRow("60.0 MP") << 60.0 << 2;
        QTest::newRow("60.1 MP") << 60.1 << 1;
    }
    void largeSourcesConvertOneAtATime() {
        QFETCH(double, largest);
        QFETCH(int, atOnce);
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s, u"f4.tif"_s});
        const QString big = setup.file(u"f3.tif"_s);
        // Only f3 is large and the others have 24 megapixels. The largest scan decides for the
        // whole export, so even f1 and f2 don't convert together in the second row.
        setup.store.setMegapixelsProbe([big, largest](const QString& path) { return path == big ? largest : 24.0; });
        // Conversions that have started gather at the latch, where they can be counted before any
        // of them finishes.
        setup.fixture.engine.exportLatch().hold();
        setup.store.exportFiles(setup.options());
        // The header probe answers first; then the jobs start, and a further
        // one only when one has finished.
        QTRY_COMPARE_WITH_TIMEOUT(setup.fixture.engine.exportLatch().waiting(), atOnce, 60000);
        setup.fixture.engine.exportLatch().release();
        setup.fixture.jobs.waitForIdle();
        // Taken over the whole run, this also catches a further frame starting too early after the
        // latch was released.
        QCOMPARE(setup.fixture.engine.mostExportsAtOnce(), atOnce);
        QCOMPARE(setup.fixture.engine.calls().exportFile, 4);
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 4 frames"_s);
    }

    void aFileCreatedAtTheTargetDuringTheExportIsNotReplaced() {
        ExportSetup setup({u"f1.tif"_s});
        // The target name is chosen before the conversion. Holding the frame here leaves time for
        // another file to take that name before the result is put in place.
        setup.fixture.engine.exportLatch().hold();
        setup.store.exportFiles(setup.options());
        QTRY_COMPARE_WITH_TIMEOUT(setup.fixture.engine.exportLatch().waiting(), 1, 60000);
        // Someone writes the chosen name while the frame is converted.
        QFile other(setup.out + u"/f1-positive.jpg"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("theirs");
        other.close();
        setup.fixture.engine.exportLatch().release();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.written(setup.out), (QStringList{u"f1-positive 2.jpg"_s, u"f1-positive.jpg"_s}));
        // The other file must keep its content as well as its name.
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("theirs"));
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 1 frame (1 given a new name so nothing was replaced)"_s);
        // A clash that was solved with a new name isn't a failure, so there is no report.
        QVERIFY(!setup.store.exportReport());
    }

    void numberedPathsKeepTheExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("numbered");
        // The number goes before the last extension, so the ".2" in "Roll 1.2.tif" stays part of
        // the name. Without an extension it goes at the end.
        QTest::newRow("plain") << u"/x/a.jpg"_s << u"/x/a 3.jpg"_s;
        QTest::newRow("dotted name") << u"/x/Roll 1.2.tif"_s << u"/x/Roll 1.2 3.tif"_s;
        QTest::newRow("no extension") << u"/x/a"_s << u"/x/a 3"_s;
    }
    void numberedPathsKeepTheExtension() {
        QFETCH(QString, path);
        QFETCH(QString, numbered);
        QCOMPARE(numberedPath(path, 3), numbered);
    }

    void progressHoldsAndRefusesForOneAndAHalfSeconds() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s});
        setup.run(setup.options());
        // All jobs are done, but the clock stands still, so the finished count remains visible.
        QCOMPARE(setup.store.exporting(), (std::optional<Progress>(Progress{2, 2})));
        // One millisecond short of the hold, the second request is refused with a report. It
        // offers no retry and converts nothing, so the count of exports stays at 2.
        setup.fixture.clock.advance(1499);
        setup.run(setup.options());
        QCOMPARE(setup.store.exportReport().value_or(QString()), u"An export is still running. Export again when it has finished."_s);
        QVERIFY(!setup.store.exportRetry());
        QCOMPARE(setup.fixture.engine.calls().exportFile, 2);
        // This makes 1500 ms since the first export ended; the refused request hasn't prolonged
        // the hold.
        setup.fixture.clock.advance(1);
        QVERIFY(!setup.store.exporting());
        setup.run(setup.options());
        QCOMPARE(setup.fixture.engine.calls().exportFile, 4);
        // The first run's files are still in the folder, so both frames get new names this time.
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 2 frames (2 given a new name so nothing was replaced)"_s);
    }

    void anUnconfirmedFrameTakesTheFilesOrientation() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s});
        FakeImageEngine::ScanSpec turned;
        // One quarter turn is what both files now say. It is set after the roll was opened, so the
        // frames' settings don't get it from here.
        turned.orientation = {1, false, false};
        setup.fixture.engine.setScan(setup.file(u"f1.tif"_s), turned);
        setup.fixture.engine.setScan(setup.file(u"f2.tif"_s), turned);
        const FrameList frames = setup.store.roll()->frames();
        frames[0]->setSettingsConfirmed(false);
        // Confirmed settings win over the file: f2 keeps the orientation in its own settings,
        // while the unconfirmed f1 takes the quarter turn from the scan.
        frames[1]->setSettingsConfirmed(true);
        setup.run(setup.options());
        for (const FakeImageEngine::Export& each : setup.fixture.engine.exports()) {
            const bool first = each.scanPath.endsWith(u"f1.tif"_s);
            QCOMPARE(int(each.orientation.quarterTurns), first ? 1 : int(frames[1]->settings().orientation.quarterTurns));
        }
    }

    void filesSayWhatTheyAre() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s});
        const FrameList frames = setup.store.roll()->frames();
        // Only f1 gets a label, tags and a rating. f2 stays untouched and shows what is written
        // when nothing was set: no label, rating 0 and no keywords.
        frames[0]->setLabel(ColorLabel::purple);
        frames[0]->setTags({u"sea"_s, u"boat"_s});
        frames[0]->setRating(5);
        setup.run(setup.options());
        for (const FakeImageEngine::Export& each : setup.fixture.engine.exports()) {
            const bool first = each.scanPath.endsWith(u"f1.tif"_s);
            QCOMPARE(each.metadata.label, first ? std::optional<std::string>("Purple") : std::nullopt);
            QCOMPARE(int(each.metadata.rating), first ? 5 : 0);
            QCOMPARE(each.metadata.keywords.size(), first ? std::size_t(2) : std::size_t(0));
            QVERIFY(QString::fromStdString(each.metadata.software.value()).startsWith(u"Orvane "_s));
            // The description is made from the roll's name and the frame's number in it, 1 for f1
            // and 2 for f2.
            QCOMPARE(each.metadata.description.value_or(std::string()),
                     CorvelCore::exportDescription("roll", std::uint32_t(first ? 1 : 2)));
        }
        // A rating too large for its byte stops at 255. A plain conversion would wrap 300 round to
        // 300 - 256 = 44.
        QCOMPARE(exportMetadata(u"r"_s, 1, 300, std::nullopt, {}, std::nullopt).rating, std::uint8_t(255));
    }

    void megapixelsFromTheHeader() {
        StoreFixture fixture;
        const QString tiff = fixture.path(u"wide.tif"_s);
        QVERIFY(StoreFixture::writeTinyTiff(tiff, 40, 30));
        // 40 × 30 is 1200 pixels, or 0.0012 megapixels.
        QCOMPARE(megapixels(tiff), 0.0012);
        const QString broken = fixture.path(u"broken.cr3"_s);
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a raw file");
        file.close();
        // A header that can't be read gives 0, as does a file that isn't there; neither is
        // reported as an error.
        QCOMPARE(megapixels(broken), 0.0);
        QCOMPARE(megapixels(fixture.path(u"missing.jpg"_s)), 0.0);
    }

    // "Open folder when done": the folder goes to the desktop; when nothing
    // opens it, the notice says so after the count.
    void theFolderOpensWhenDoneOrTheNoticeSaysItDidnt_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("nothing answered") << false;
    }
    void theFolderOpensWhenDoneOrTheNoticeSaysItDidnt() {
        QFETCH(bool, opens);
        ExportSetup setup({u"a.tif"_s, u"b.tif"_s});
        setup.fixture.opener.opens = opens;
        ExportOptions options = setup.options();
        options.openFolder = true;
        setup.run(options);
        const QUrl folder = QUrl::fromLocalFile(setup.out);
        // The folder is handed over exactly once, whether or not anything opens it.
        QCOMPARE(setup.fixture.opener.opened, QList<QUrl>{folder});
        QCOMPARE(setup.store.notice().value_or(QString()),
                 opens ? u"Exported 2 frames"_s
                       : u"Exported 2 frames. Couldn't open \u201C"_s + setup.out +
                             u"\u201D: no program on this computer answered."_s);
        // The notice counts as failed when the folder didn't open, even though every frame was
        // exported.
        QCOMPARE(setup.store.noticeFailed(), !opens);
    }

    // An export whose scans wait for memory says so in its progress; Stop
    // ends the waits at once, starts nothing more, reports no failure and
    // takes the progress away at once.
    void stopEndsAnExportWaitingForMemory() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s});
        FakeImageEngine& engine = setup.fixture.engine;
        // Opening the roll has already opened scans, so the export's own opens are counted from
        // here.
        const int opensBefore = engine.calls().open;
        engine.openLatch().hold();
        setup.store.exportFiles(setup.options());
        // Two frames wait for their scans at once; the third hasn't asked for its own yet.
        QTRY_COMPARE_WITH_TIMEOUT(engine.openLatch().waiting(), 2, 60000);
        QCOMPARE(setup.store.exporting(), (std::optional<Progress>(Progress{0, 3})));
        // A wait is shown only once it has lasted a while on the clock: there is no mark at 0 ms,
        // but there is one after 250 ms.
        setup.fixture.clock.advance(250);
        QCOMPARE(setup.store.exporting(), (std::optional<Progress>(Progress{0, 3, true})));

        setup.store.cancelExport();
        // The latch is still held, so the jobs can only become idle if Stop itself ended their
        // waits.
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.openLatch().waiting(), 0);
        // Just the two opens that were already waiting: the third scan is never asked for.
        QCOMPARE(engine.calls().open - opensBefore, 2);
        QCOMPARE(engine.calls().exportFile, 0);
        QVERIFY(!setup.store.exportReport());
        QCOMPARE(setup.store.notice().value_or(QString()), u"Export cancelled: 0 of 3 frames exported"_s);
        QVERIFY(!setup.store.exporting());
        // The setup's destructor releases only the export latch, so this one is let go here.
        engine.openLatch().release();
    }

    // Stopped while one frame converts: that frame is written, the rest
    // never start.
    void stopLetsAConvertingFrameFinish() {
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s});
        // Above 60 megapixels the frames go one at a time, so exactly one is converting when the
        // export is stopped.
        setup.store.setMegapixelsProbe([](const QString&) { return 100.0; });
        setup.fixture.engine.exportLatch().hold();
        setup.store.exportFiles(setup.options());
        QTRY_COMPARE_WITH_TIMEOUT(setup.fixture.engine.exportLatch().waiting(), 1, 60000);
        // Stop comes while f1 is held in its conversion. The release that follows lets it finish,
        // and it counts in the notice as the one frame exported.
        setup.store.cancelExport();
        setup.fixture.engine.exportLatch().release();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.written(setup.out), QStringList{u"f1-positive.jpg"_s});
        QCOMPARE(setup.store.notice().value_or(QString()), u"Export cancelled: 1 of 3 frames exported"_s);
    }

    // Every image an export holds counts against the memory budget while it
    // is held: a frame's scan and its converted picture together. The next
    // frame is opened only when both of its images fit beside those held
    // and the frame on screen's one, so the most held at once stays within
    // the budget; frames whose images exceed it alone go one at a time.
    void theImagesAnExportHoldsStayWithinTheBudget_data() {
        QTest::addColumn<double>("budgetInImages");
        QTest::addColumn<int>("atOnce");
        // The frame on screen holds one image and each exported frame two. Two frames need 1 + 2 +
        // 2 = 5, which just fits.
        QTest::newRow("two frames fit") << 5.0 << 2;
        // After the first frame 1 + 2 = 3 images are held. The next scan alone would make 4 and
        // fit within 4.5, but with its converted picture it makes 5, so the frame has to wait.
        QTest::newRow("the next frame's scan alone would fit") << 4.5 << 1;
        // One frame's two images already exceed 1.5. It must still go out, alone, or the export
        // would never end.
        QTest::newRow("less than one frame") << 1.5 << 1;
    }
    void theImagesAnExportHoldsStayWithinTheBudget() {
        QFETCH(double, budgetInImages);
        QFETCH(int, atOnce);
        ExportSetup setup({u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s, u"f4.tif"_s});
        FakeImageEngine& engine = setup.fixture.engine;
        // The unit of the budget: what the fake engine counts for one 600 × 400 image.
        const std::uint64_t image = FakeImageEngine::imageBytes(600, 400);
        const auto budget = static_cast<std::uint64_t>(budgetInImages * double(image));
        engine.setMemoryBudget(budget);
        engine.exportLatch().hold();
        setup.store.exportFiles(setup.options());
        // The frames that fit convert together; the next one waits for
        // memory, and the progress says so.
        QTRY_COMPARE_WITH_TIMEOUT(engine.exportLatch().waiting(), atOnce, 60000);
        if (atOnce == 1) {
            // The fixture's clock moves only when told to, so each attempt advances it by 250 ms
            // before looking; otherwise the mark for a wait would never appear. The comma
            // expression does both in one condition.
            QTRY_VERIFY_WITH_TIMEOUT(
                (setup.fixture.clock.advance(250), setup.store.exporting() && setup.store.exporting()->waitingForMemory),
                60000);
        }
        // Checked again after the clock has moved: no further frame may have slipped in meanwhile.
        QCOMPARE(engine.exportLatch().waiting(), atOnce);
        engine.exportLatch().release();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.calls().exportFile, 4);
        QCOMPARE(setup.store.notice().value_or(QString()), u"Exported 4 frames"_s);
        QCOMPARE(engine.mostExportsAtOnce(), atOnce);
        // The limit is the budget, except when a single frame needs more. With 1.5 images it is
        // the two that one frame can't do without.
        QVERIFY2(engine.mostImageBytes() <= std::max(budget, 2 * image),
                 qPrintable(u"%1 bytes held at once"_s.arg(engine.mostImageBytes())));
    }

    // With the decode budget of a small machine the frame on screen keeps
    // more than half of it for its image, as a 196-megapixel scan does on an
    // 8 GiB machine. Exporting that frame decodes its file again beside the
    // kept image, and finishes.
    void theFrameOnScreenIsExportedWhenItsImageTakesMostOfTheBudget() {
        StoreFixture fixture;
        const QString folder = fixture.makeRoll(u"real"_s, {u"tiny.tif"_s});
        constexpr std::uint64_t imageBytes = 4 * 3 * 3 * sizeof(float);  // the 4 × 3 scan's floats
        // The scan takes 4 × 3 pixels × 3 channels × 4 bytes = 144 bytes, and the budget is 287.
        // One image fits, but a second beside it misses by a single byte.
        CorvelCore::setDecodeBudget(2 * imageBytes - 1);
        // The real engine replaces the fixture's fake one. It is declared before the store that
        // uses it, so it is destroyed after it.
        ClientImageEngine engine;
        RollStore store(StoreServices{engine, fixture.clock, fixture.jobs, fixture.dialogs, fixture.opener});
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        // The frame on screen must really hold its image, or there would be nothing for the export
        // to compete with.
        QVERIFY(store.scan() != nullptr);
        ExportOptions options;
        options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{80}};
        options.folder = fixture.path(u"exports"_s);
        options.frames = ExportFrames::current;
        options.naming = ExportNaming::original;
        store.exportFiles(options);
        // Until it ends, or says it waits for memory (then stopped, so that
        // the test ends).
        bool waited = false;
        bool done = false;
        QDeadlineTimer limit(std::chrono::minutes(2));
        // Waiting for idle jobs could go on forever if the export waited for memory. This loop
        // runs events and moves the clock itself, so a wait shows within a few turns. The finished
        // count stays visible for 1500 ms, and with 100 ms a turn it isn't missed.
        while (!done && !waited && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            fixture.clock.advance(100);
            waited = store.exporting() && store.exporting()->waitingForMemory;
            done = store.exporting() && store.exporting()->done == 1;
        }
        // An export that still waits would keep the jobs busy, so it is stopped before the wait
        // below.
        if (!done)
            store.cancelExport();
        fixture.jobs.waitForIdle();
        // The budget was set outside the store and would outlast this test. It is put back before
        // the checks, since a failed one returns at once.
        CorvelCore::setDecodeBudget(0);
        QVERIFY2(!waited, "the export waited for the memory the frame on screen keeps");
        QCOMPARE(store.notice().value_or(QString()), u"Exported 1 frame"_s);
        QVERIFY(QFileInfo(options.folder + u"/tiny.jpg"_s).size() > 0);
    }

    // The same real decoding and writing without a set budget, here for the whole roll.
    void theRealEngineWritesATinyTiff() {
        StoreFixture fixture;
        const QString folder = fixture.makeRoll(u"real"_s, {u"tiny.tif"_s});
        ClientImageEngine engine;
        RollStore store(StoreServices{engine, fixture.clock, fixture.jobs, fixture.dialogs, fixture.opener});
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        ExportOptions options;
        options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{80}};
        options.folder = fixture.path(u"exports"_s);
        options.frames = ExportFrames::roll;
        options.naming = ExportNaming::original;
        store.exportFiles(options);
        fixture.jobs.waitForIdle();
        // Compared as text, so that a failure prints the report and with it the engine's reason.
        QCOMPARE(store.exportReport().value_or(QString()), QString());
        QCOMPARE(store.notice().value_or(QString()), u"Exported 1 frame"_s);
        // Original naming leaves out "-positive", so the scan tiny.tif becomes tiny.jpg.
        QVERIFY(QFileInfo(options.folder + u"/tiny.jpg"_s).size() > 0);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ExportTest)
#include "ExportTest.moc"

// The report of an export with failures, exporting again, the default
// export folder and which scans are shown as unreadable.
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "app/document/ExportReport.h"
#include "app/services/Preferences.h"
#include "app/services/Trouble.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

std::vector<ExportFailure> failures(int writes, int reads, const QString& why = u"Broken."_s) {
    std::vector<ExportFailure> list;
    for (int i = 1; i <= reads; ++i)
        list.push_back(ExportFailure::read(u"/r/r%1.tif"_s.arg(i), why));
    for (int i = 1; i <= writes; ++i)
        list.push_back(ExportFailure::write(u"/r/w%1.tif"_s.arg(i), u"The disk is full."_s));
    return list;
}

// The edge length and colour space are set here so that a later export can be checked for having
// kept them.
ExportOptions jpegTo(const QString& folder) {
    ExportOptions options;
    options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{90}};
    options.space = CorvelCore::OutputSpace::adobeRgb;
    options.longEdge = 2000;
    options.folder = folder;
    options.frames = ExportFrames::roll;
    return options;
}

}  // namespace

class ExportReportTest : public QObject {
    Q_OBJECT

  private slots:
    void oneUnreadableScan() {
        // The noun follows the total, not the number of failures: "1 of 1 scan" here, but "scans"
        // with a total of 5 below. "Broken." has no advice of its own, so the general advice
        // closes the text.
        const QString text = exportReportText(failures(0, 1), 1, u"/x/Out"_s);
        const QString advice = u"Check that it opens in Edit; if it was copied from a card or scanner, copy it again."_s;
        QCOMPARE(text, u"1 of 1 scan couldn't be read, so it wasn't exported. The destination folder is fine: the "
                       "scan itself can't be opened.\n\nr1.tif: Broken.\n\n"_s + advice);
    }

    void twoUnreadableOfFive() {
        const QString text = exportReportText(failures(0, 2), 5, u"/x/Out"_s);
        QVERIFY(text.startsWith(u"2 of 5 scans couldn't be read, so they weren't exported."_s));
        QVERIFY(text.contains(u"the scans themselves can't be opened."_s));
        QVERIFY(text.endsWith(u"Check that they open in Edit; if they were copied from a card or scanner, copy them again."_s));
    }

    void adviceFromTheFirstSentenceThatHasSome() {
        const QString why = u"This file uses a format the app can't read."_s;
        // The expected advice is asked of Trouble and not spelled out. Without any there would be
        // nothing to compare, and reading the empty optional below would be undefined, so the test
        // is skipped.
        const std::optional<QString> advice = Trouble::unreadableAdvice(why);
        if (!advice)
            QSKIP("no advice for this sentence");
        // The first failure, "Broken.", brings no advice, so the search has to go on to the second
        // one.
        std::vector<ExportFailure> list = failures(0, 1);
        list.push_back(ExportFailure::read(u"/r/x.tif"_s, why));
        QVERIFY(exportReportText(list, 2, u"/x/Out"_s).endsWith(*advice));
    }

    void twelveWriteFailures() {
        const QString text = exportReportText(failures(12, 0), 20, u"/x/Out"_s);
        QStringList lines = text.split(u'\n');
        QCOMPARE(lines[0], u"12 of 20 frames couldn't be written to \u201cOut\u201d:"_s);
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2], u"w1.tif: The disk is full."_s);
        QCOMPARE(lines[9], u"w8.tif: The disk is full."_s);
        QCOMPARE(lines[10], u"…"_s);
        QCOMPARE(lines[11], QString());
        QStringList all;
        // The advice is worked out from all twelve failures, not just the eight that are listed.
        for (const ExportFailure& each : failures(12, 0))
            all << each.file + u": "_s + each.why;
        QCOMPARE(lines.mid(12).join(u'\n'), Trouble::writeAdvice(all, u"/x/Out"_s));
    }

    void bothKindsWriteFirst() {
        const QString text = exportReportText(failures(1, 1), 3, u"/x/Out"_s);
        QVERIFY(text.startsWith(u"1 of 3 frames couldn't be written to \u201cOut\u201d:\n\nw1.tif: The disk is full.\n\n"_s));
        // The position splits the text in two: what stands before it must end with the advice on
        // writing, so that advice belongs to the write failures and comes before the unreadable
        // scans. indexOf gives -1 when the second part is absent.
        const qsizetype read = text.indexOf(u"\n\n1 of 3 scans couldn't be read"_s);
        QVERIFY(read > 0);
        QVERIFY(text.left(read).endsWith(Trouble::writeAdvice({u"w1.tif: The disk is full."_s}, u"/x/Out"_s)));
    }

    void exportAgainSendsOnlyTheFramesThatWerentWritten() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"roll"_s, {u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s, u"f4.tif"_s});
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        const QString out = fixture.path(u"out"_s);
        // Write failures are keyed by the target path, so these names must match what the export's
        // naming produces. The unreadable scan is keyed by its own path.
        fixture.engine.failExport(out + u"/f2-positive.jpg"_s, u"Io: No space left on device (os error 28)."_s);
        fixture.engine.failExport(out + u"/f4-positive.jpg"_s, u"Io: No space left on device (os error 28)."_s);
        fixture.engine.failOpen(folder + u"/f3.tif"_s, u"This file is damaged."_s);
        const ExportOptions first = jpegTo(out);
        store.exportFiles(first);
        fixture.jobs.waitForIdle();
        // Only f2 and f4 can be tried again, since they were read but not written. f3 would fail
        // the same way in any folder and is listed as unreadable instead.
        QCOMPARE(store.exportRetry()->files, (QStringList{folder + u"/f2.tif"_s, folder + u"/f4.tif"_s}));
        QCOMPARE(store.exportRetry()->options, first);
        QCOMPARE(store.exportUnreadable(), QStringList{folder + u"/f3.tif"_s});
        QCOMPARE(store.exportReportFolder().value_or(QString()), out);
        QVERIFY(store.exportReport()->startsWith(u"2 of 4 frames couldn't be written to \u201cout\u201d:"_s));
        QVERIFY(store.exportReport()->contains(u"1 of 4 scans couldn't be read"_s));
        QVERIFY(fixture.opener.opened.isEmpty());

        // The finished export holds its progress for 1500 ms of the fixture's clock, and another
        // one is refused until then.
        fixture.clock.advance(1500);
        const QString again = fixture.path(u"again"_s);
        // Only the folder is new; the files and the other options come from the stored retry. The
        // failures set above name targets in the old folder, so they don't strike here.
        store.exportAgain(again);
        fixture.jobs.waitForIdle();
        QStringList targets;
        // The engine's list still has the first run's exports, so only targets in the new folder
        // are looked at.
        for (const FakeImageEngine::Export& each : fixture.engine.exports())
            if (each.target.startsWith(again)) {
                targets << QFileInfo(each.target).fileName();
                QCOMPARE(each.maxEdge, std::optional<std::uint32_t>(2000));
                QCOMPARE(each.space, CorvelCore::OutputSpace::adobeRgb);
            }
        // Two frames may convert at the same time, so the order in which they were recorded isn't
        // fixed.
        targets.sort();
        QCOMPARE(targets, (QStringList{u"f2-positive.jpg"_s, u"f4-positive.jpg"_s}));
        QCOMPARE(store.notice().value_or(QString()), u"Exported 2 frames"_s);
        // A run without failures leaves nothing to try again and no scan marked as unreadable.
        QVERIFY(!store.exportRetry());
        QVERIFY(store.exportUnreadable().isEmpty());
    }

    void defaultFolders() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // With no roll open there is no folder to suggest.
        QVERIFY(!store.defaultExportFolder());
        const QString film = fixture.makeRoll(u"Film/Roll 12"_s, {u"f1.tif"_s});
        store.openFolder(film);
        fixture.jobs.waitForIdle();
        // An ordinary roll exports into a folder inside its own.
        QCOMPARE(store.defaultExportFolder().value_or(QString()), film + u"/Exports"_s);

        const QString exports = QDir(Preferences::libraryFolder()).filePath(u"Exports"_s);
        // For a folder under DCIM the suggestion leaves the card: it goes to the library's Exports
        // folder, under the last part of the path, 100CANON.
        const QString card = fixture.makeRoll(u"card/DCIM/100CANON"_s, {u"f1.tif"_s});
        store.openFolder(card);
        fixture.jobs.waitForIdle();
        QCOMPARE(store.defaultExportFolder().value_or(QString()), exports + u"/100CANON"_s);

        auto results = std::make_shared<Roll>(u"/Results"_s);
        results->setIsResults(true);
        // A title of dots alone leaves nothing usable as a folder name, so the suggestion falls
        // back to "Roll". A roll of results has no folder of its own to export into, hence the
        // library's.
        results->setCustomTitle(u"..."_s);
        store.setRoll(results);
        fixture.jobs.waitForIdle();
        QCOMPARE(store.defaultExportFolder().value_or(QString()), exports + u"/Roll"_s);
    }

    void theUnreadableScanIsTheOneThatFailed() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString one = fixture.makeRoll(u"one"_s, {u"a.tif"_s});
        const QString two = fixture.makeRoll(u"two"_s, {u"a.tif"_s});
        auto results = std::make_shared<Roll>(u"/Results"_s);
        results->setIsResults(true);
        // Both frames have the file name a.tif and differ only in their folders, so matching
        // failures by name would mark the wrong one or both.
        results->setFrames({std::make_shared<Frame>(one + u"/a.tif"_s, 1, CorvelCore::defaultSettings(), true),
                            std::make_shared<Frame>(two + u"/a.tif"_s, 2, CorvelCore::defaultSettings(), true)});
        store.setRoll(results);
        fixture.jobs.waitForIdle();
        fixture.engine.failOpen(two + u"/a.tif"_s, u"This file is damaged."_s);
        store.exportFiles(jpegTo(fixture.path(u"out"_s)));
        fixture.jobs.waitForIdle();
        QCOMPARE(store.exportUnreadable(), QStringList{two + u"/a.tif"_s});
        // The report shows the bare file name. It is the full path in exportUnreadable that tells
        // the two scans apart.
        QVERIFY(store.exportReport()->contains(u"\n\na.tif: "_s));
        QVERIFY(!store.exportRetry());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ExportReportTest)
#include "ExportReportTest.moc"

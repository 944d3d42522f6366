// The contact-sheet step of a screenshot run: whatever the target's
// extension, one PDF beside it named with ".pdf" is written and reported;
// a folder that cannot be written gives the empty list and the problem, and
// the run still ends well.
#include <QDir>
#include <QFile>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// A run of a two-frame roll in its own folder.
struct SheetRun {
    // Members are initialised in the order they are declared: `roll` calls run.path(), so `run`
    // must stay above it. The constructor's body comes last, when `skip` already has its starting
    // value for make() to change.
    ScriptedRun run;
    QString roll = run.path(u"Roll 1"_s);
    QString problem;
    bool skip = false;
    SheetRun() { problem = TestRoll::make(u"c,b"_s, roll, &skip); }
};

}  // namespace

class ScriptedContactSheetTest : public QObject {
    Q_OBJECT

  private slots:
    // All four targets must end as "sheets/x.pdf": another extension is replaced, a missing one
    // added, an upper-case one lowered and a doubled one reduced to one.
    void everyTargetGivesOnePdf_data() {
        QTest::addColumn<QString>("given");
        QTest::newRow("jpg") << u"sheets/x.jpg"_s;
        QTest::newRow("no extension") << u"sheets/x"_s;
        QTest::newRow("upper-case pdf") << u"sheets/x.PDF"_s;
        QTest::newRow("pdf twice") << u"sheets/x.pdf.pdf"_s;
    }
    void everyTargetGivesOnePdf() {
        QFETCH(QString, given);
        SheetRun sheet;
        if (sheet.skip)
            QSKIP(qPrintable(sheet.problem));
        QVERIFY2(sheet.problem.isEmpty(), qPrintable(sheet.problem));
        // A reference, since the run belongs to `sheet` and the roll lies under its path.
        ScriptedRun& run = sheet.run;
        run.makeFolder(u"sheets"_s);
        const RunResult result = run.run({u"--open"_s, sheet.roll, u"--contact-sheet"_s, run.path(given),
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        const QString written = run.path(u"sheets/x.pdf"_s);
        Expectations expect;
        expect.lineCount = 1;
        // Escaped as a whole, because the brackets and the dots of the path would otherwise act as
        // pattern signs.
        expect.firstLine = QRegularExpression(QRegularExpression::escape(u"CONTACT SHEET [\""_s + written + u"\"]"_s));
        ReportParser::verifyPasses(result, expect);
        QFile pdf(written);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes show that the content is a PDF, not just the name.
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        // Nothing else was written beside it.
        QCOMPARE(QDir(run.path(u"sheets"_s)).entryList(QDir::Files), QStringList{u"x.pdf"_s});
    }

    void aFolderThatCannotBeWrittenIsReportedAndTheRunGoesOn() {
        SheetRun sheet;
        if (sheet.skip)
            QSKIP(qPrintable(sheet.problem));
        QVERIFY2(sheet.problem.isEmpty(), qPrintable(sheet.problem));
        ScriptedRun& run = sheet.run;
        const QString locked = run.makeFolder(u"locked"_s);
        // Reading and entering stay allowed and only writing is taken away, so the folder can be
        // found but no file created in it. The superuser is not bound by these bits, so the test
        // needs an ordinary user.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QString picture = run.path(u"s.png"_s);
        const RunResult result = run.run(
            {u"--open"_s, sheet.roll, u"--contact-sheet"_s, locked + u"/x.pdf"_s, u"--screenshot"_s, picture});
        // The status stays at its default of 0: a sheet that cannot be written must not make the
        // run end as failed.
        Expectations expect;
        expect.lineCount = 1;
        // The empty brackets are the empty list of written files. The cause is left open with
        // ".+", while the advice after it must match word for word and is therefore escaped.
        expect.firstLine = QRegularExpression(
            u"CONTACT SHEET \\[\\] PROBLEM Couldn't write the contact sheet: .+ "_s +
            QRegularExpression::escape(u"Choose another folder, or make sure the disk has free space, and save again."_s));
        ReportParser::verifyPasses(result, expect);
        QVERIFY(!QFile::exists(locked + u"/x.pdf"_s));
        // The screenshot is there although the sheet failed, which shows that the run went on.
        QVERIFY(QFile::exists(picture));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedContactSheetTest)
#include "ScriptedContactSheetTest.moc"

// The built-in self check over a roll of three slides: the only checks that
// fail are those that need a negative, each allowed by its exact name with
// its reason; every other check of every group still prints, and the
// remembered settings-group choices the run touches are still absent
// afterwards.
#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "SelfTestExpected.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// The check of new frames' crop, which measures the first negatives only.
const QString slidesCropCheck =
    u"new frames are on process 3 and crop to the picture inside the rebate (no negative with a holder edge)"_s;

Allowance exactFail(const QString& name, const QString& reason) {
    return {QRegularExpression(QRegularExpression::escape(u"SELFTEST FAIL "_s + name)), reason};
}

// Every defaults suite the run wrote, as "key=value" for the given keys.
QStringList storedChoices(const ScriptedRun& run, const QStringList& keys) {
    QStringList found;
    QDirIterator files(run.path(u"config"_s), {u"*.conf"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QSettings suite(files.next(), QSettings::IniFormat);
        for (const QString& key : keys)
            if (suite.contains(key))
                found << key + u'=' + suite.value(key).toStringList().join(u',');
    }
    return found;
}

}  // namespace

class SelfTestSlidesTest : public QObject {
    Q_OBJECT

  private slots:
    void onlyTheNegativeChecksFail() {
        ScriptedRun run;
        const QString roll = run.path(u"Slides"_s);
        REQUIRE_TEST_ROLL(u"s,s,s"_s, roll);
        QCOMPARE(TestRoll::writeFilmTypes(roll), QString());

        // A run without the self check first, as a user's first launch.
        ReportParser::verifyPasses(run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"before.png"_s)}),
                                   Expectations{});
        // The picture at the end makes the run end.
        const RunResult result =
            run.run({u"--open"_s, roll, u"--self-test"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELFTEST PASS camera allowlist refuses card changes"_s);
        expect.fails = {
            exactFail(slidesCropCheck, u"the crop to the picture inside the holder's edge is measured on colour and "
                                       u"black-and-white negatives, and a roll of slides has none"_s),
            selfTestTimingAllowance(),
        };
        expect.err = selfTestAllowedErrors();
        ReportParser::verifyPasses(result, expect);

        // Every group still prints all its checks, passing or not.
        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        QVERIFY(verdicts.contains(Verdict{u"SELFTEST"_s, false, slidesCropCheck}));
        for (const QString& name : selfTestExpected()) {
            if (name.startsWith(u"new frames are on process "_s))
                continue;
            // A name may carry counts of the roll it ran on.
            const QRegularExpression printed(u'^' +
                                             QRegularExpression::escape(name).replace(QRegularExpression(u"\\d+"_s),
                                                                                      u"\\d+"_s) +
                                             u'$');
            QVERIFY2(std::ranges::any_of(verdicts,
                                         [&printed](const Verdict& v) { return printed.match(v.name).hasMatch(); }),
                     qPrintable(u"not printed: "_s + name));
        }

        // The run wrote its Sync choice only for the check and took it back.
        QCOMPARE(storedChoices(run, {u"syncSettingsGroups"_s, u"pasteSettingsGroups"_s}), QStringList{});
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestSlidesTest)
#include "SelfTestSlidesTest.moc"

// The built-in self check over a roll of colour negatives on two film bases:
// Analyze Roll asks about the mixed bases before anything is locked, the
// question's lines come right before "Analyze Roll locks once answered", and
// every check of the menu, roll-lock and export groups passes, the small
// copy, the own-contrast opt-out and the second analysis included. Afterwards no
// export fixture is left in the temporary folder, nothing was made under
// "/sys", and the roll lock keys of the defaults store are as before.
#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "SelfTestExpected.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// Gives each frame its true film type and the present conversion process
// beside its scan, which the catalogue takes over when the roll is first
// opened, whatever the program would guess from the made scans: every frame
// then shares the roll's contrast lock.
void mixedRollFilmTypes(const QString& roll) {
    QFile truth(roll + u"/truth.json"_s);
    QVERIFY(truth.open(QIODevice::ReadOnly));
    const QJsonArray frames = QJsonDocument::fromJson(truth.readAll()).object()[u"frames"_s].toArray();
    QVERIFY(!frames.isEmpty());
    for (const QJsonValue& frame : frames) {
        QCOMPARE(frame[u"film"_s].toString(), u"colorNegative"_s);
        QFile sidecar(roll + u'/' + frame[u"file"_s].toString() + u".corvel.json"_s);
        QVERIFY(sidecar.open(QIODevice::WriteOnly));
        sidecar.write(
            QJsonDocument(QJsonObject{{u"film_type"_s, u"color_negative"_s}, {u"process_version"_s, 3}}).toJson());
    }
}

// Every "rollLock.*" key of the defaults files under the run's configuration
// folder, with its value.
QMap<QString, QString> mixedRollLockKeys(const QString& config) {
    QMap<QString, QString> keys;
    QDirIterator files(config, {u"*.conf"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QSettings defaults(file, QSettings::IniFormat);
        for (const QString& key : defaults.allKeys())
            if (key.startsWith(u"rollLock."_s))
                keys.insert(file + u':' + key,
                            defaults.value(key).toStringList().join(u',') + u'|' + defaults.value(key).toString());
    }
    return keys;
}

qsizetype mixedLineIndex(const QStringList& lines, const QString& line) {
    return lines.indexOf(line);
}

}  // namespace

class SelfTestMixedTest : public QObject {
    Q_OBJECT

  private slots:
    void theMixedBasesAreAskedFirst() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c+holder,c+holder,c+holder,c+holder+base2"_s, roll);
        mixedRollFilmTypes(roll);
        const QString temporary = run.makeFolder(u"tmp"_s);
        run.setVariable(u"TMPDIR"_s, temporary);

        const RunResult opened = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"before.png"_s)});
        ReportParser::verifyPasses(opened, Expectations{});
        const QMap<QString, QString> keysBefore = mixedRollLockKeys(run.path(u"config"_s));

        const RunResult result =
            run.run({u"--open"_s, roll, u"--self-test"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELFTEST PASS camera allowlist refuses card changes"_s);
        expect.fails = {selfTestTimingAllowance()};
        expect.err = selfTestAllowedErrors();
        qInfo().noquote() << result.out.join(u'\n');
        ReportParser::verifyPasses(result, expect);

        // The question's lines, at least one, come between the last-mode
        // check and the analysis's verdict, and nothing else does.
        const QStringList& out = result.out;
        const qsizetype lastMode =
            mixedLineIndex(out, u"SELFTEST PASS the last mode is reopened (never one not built yet)"_s);
        const qsizetype locked = mixedLineIndex(out, u"SELFTEST PASS Analyze Roll locks once answered"_s);
        QVERIFY2(lastMode >= 0 && locked > lastMode + 1, qPrintable(out.join(u'\n')));
        const QRegularExpression asked(
            u"SELFTEST PASS mixed film bases: asked before anything is locked \\(Frames? [0-9, and]+ differ\\)"_s);
        for (qsizetype i = lastMode + 1; i < locked; ++i)
            QVERIFY2(asked.match(out[i]).hasMatch(), qPrintable(out[i]));
        QVERIFY(!out.contains(u"SELFTEST PASS Analyze Roll agrees and locks"_s));

        // Every frame shares the roll's contrast: the small copy, the opt-out
        // and the second analysis are all judged.
        const QRegularExpression smallCopy(u"SELFTEST PASS frame 1's small copy: \\d+\\.\\d% white at its own contrast, "
                                           u"\\d+\\.\\d% at 0\\.6\u00d7, \\d+\\.\\d% at 1\\.3\u00d7 \\(\\d+ ms vs \\d+ ms to "
                                           u"open and measure it\\) \\(C-4\\)"_s);
        QVERIFY(std::ranges::any_of(out, [&smallCopy](const QString& line) { return smallCopy.match(line).hasMatch(); }));
        for (const QString& line :
             {u"Use Its Own Contrast frees that frame only; the roll's switch stays on while others share it (C-4)"_s,
              u"and Ctrl+Z puts the roll's contrast back on it"_s,
              u"Analyze Roll again leaves a frame given its own contrast alone; the rest share the roll's (C-4)"_s})
            QVERIFY2(out.contains(u"SELFTEST PASS "_s + line), qPrintable(line));
        QCOMPARE(out.count(u"SELFTEST PASS and one undo step puts every frame back"_s), 2);

        const QList<Verdict> verdicts = ReportParser::verdicts(out);
        const QStringList expected = selfTestExpected();
        const qsizetype menusFrom = expected.indexOf(u"every menu shortcut is in Shortcuts.json"_s);
        const qsizetype exportsTo = expected.indexOf(u"export can take the selected frames, or the ones the filter shows"_s);
        QVERIFY(menusFrom >= 0 && exportsTo > menusFrom);
        for (const QString& name : expected.mid(menusFrom, exportsTo - menusFrom + 1)) {
            if (name == u"Analyze Roll agrees and locks"_s)
                continue;
            QVERIFY2(verdicts.contains(Verdict{u"SELFTEST"_s, true, name}), qPrintable(u"not passed: "_s + name));
        }

        const QStringList left = QDir(temporary).entryList({u"CorvelSelfTest-*"_s}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
        QVERIFY(!QFileInfo::exists(u"/sys/CorvelSelfTest"_s));
        QCOMPARE(mixedRollLockKeys(run.path(u"config"_s)), keysBefore);
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestMixedTest)
#include "SelfTestMixedTest.moc"

// Runs the app_probe helper in a process of its own and reads back its
// "key=value" lines.
#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

struct ProbeRun {
    bool ok = false;  // started, finished and exited with 0
    QMap<QString, QString> values;
    QString errors;
};

// Runs the helper program given. Static: the test files of a folder are
// linked into one program.
static inline ProbeRun runProbeProgram(const QString& program, const QStringList& arguments,
                                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProbeRun run;
    if (!process.waitForFinished(-1))
        return run;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            run.values.insert(line.left(equals), line.mid(equals + 1));
    }
    return run;
}

#ifdef APP_PROBE
// Runs the helper APP_PROBE names (app_probe, or another helper for the test
// files of some folders).
static inline ProbeRun runProbe(const QStringList& arguments,
                                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return runProbeProgram(QStringLiteral(APP_PROBE), arguments, env);
}
#endif

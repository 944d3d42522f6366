/*
 * Builds a private folder tree and environment, runs one program in them to its end and turns the
 * outcome into a RunResult. The constructor lays out the folders and the screen description that
 * environment() later points at, so both must keep using the same relative names. run() then
 * starts the process, waits, splits its output into lines, and hands these to brokenBy(), whose
 * findings fail the current test. Folders and added variables belong to the object, so consecutive
 * runs on it share their saved state.
 */
#include "ScriptedRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The user and group a run as root is started as.
constexpr unsigned unprivileged = 65534;

// The effective user counts here, since it decides whether chown and the change of user are
// permitted.
bool asRoot() { return ::geteuid() == 0; }

// Gives the folder and everything in it to the unprivileged user.
void handOver(const QString& root) {
    if (!asRoot())
        return;
    // The iterator below yields only what is inside the folder, so the folder itself needs its own
    // call.
    [[maybe_unused]] const int own = ::chown(QFile::encodeName(root).constData(), unprivileged, unprivileged);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // lchown changes a symbolic link itself, so a link leading out of the folder leaves its
    // target's owner alone.
    while (it.hasNext())
        [[maybe_unused]] const int each = ::lchown(QFile::encodeName(it.next()).constData(), unprivileged, unprivileged);
}

// The first lines of the reports of the sanitizers and of the C library's
// heap checks, which abort the program after them.
const QRegularExpression memoryReport(
    u"^(==\\d+==ERROR: |SUMMARY: \\w+Sanitizer|.*: runtime error: |.*(corrupted double-linked list|double free or "
    "corruption|free\\(\\): invalid|malloc\\(\\): |realloc\\(\\): |munmap_chunk\\(\\): |corrupted size vs\\. "
    "prev_size))"_s);

QStringList lines(const QByteArray& bytes) {
    QStringList all = QString::fromUtf8(bytes).split(u'\n');
    // Text ending in a newline splits into one extra empty element: "a\nb\n" gives "a", "b", "".
    // Dropping just that one keeps real blank lines, and makes empty output an empty list.
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

// Every report the program's crash handler left in the state folder.
QStringList crashReports(const QString& stateFolder) {
    QStringList report;
    const QDir crashes(stateFolder + u"/Orvane/crashes"_s);
    for (const QString& name : crashes.entryList({u"*.crash"_s}, QDir::Files, QDir::Name)) {
        QFile file(crashes.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            report += lines(file.readAll());
    }
    return report;
}

}  // namespace

ScriptedRun::ScriptedRun() : program(QStringLiteral(ORVANE_PROGRAM)) {
    catalog_ = makeFolder(u"catalog"_s);
    for (const QString& folder : {u"home"_s, u"config"_s, u"data"_s, u"cache"_s, u"state"_s, u"runtime"_s})
        makeFolder(folder);
    // Owner-only access (0700) is what the XDG rules ask of a runtime folder. handOver() later
    // changes the owner and not these bits.
    QFile::setPermissions(path(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(path(u"screen.json"_s));
    if (config.open(QIODevice::WriteOnly))
        config.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920, "height": 1200,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
)");
}

QStringList ScriptedRun::brokenBy(const RunResult& result) {
    QStringList found;
    // A timed-out run is still searched for memory reports below; only its ending is not held
    // against it.
    if (result.signal != 0 && !result.timedOut)
        found << u"the program died of signal %1"_s.arg(result.signal);
    for (const QString& line : result.err)
        if (memoryReport.match(line).hasMatch())
            found << u"on standard error: "_s + line;
    return found;
}

QString ScriptedRun::path(const QString& relative) const { return dir_.filePath(relative); }

QString ScriptedRun::makeFolder(const QString& relative) const {
    const QString folder = path(relative);
    QDir().mkpath(folder);
    return folder;
}

QProcessEnvironment ScriptedRun::environment() const {
    // Starts empty instead of copying the test's own environment, so a developer's settings can't
    // affect the run; only the two search paths are carried over, and only when set.
    QProcessEnvironment env;
    for (const QString& kept : {u"PATH"_s, u"LD_LIBRARY_PATH"_s})
        if (const QString value = qEnvironmentVariable(kept.toUtf8().constData()); !value.isEmpty())
            env.insert(kept, value);
    env.insert(u"CORVEL_DEV"_s, u"1"_s);
    if (!catalog_.isEmpty())
        env.insert(u"CORVEL_CATALOG_DIR"_s, catalog_);
    env.insert(u"HOME"_s, path(u"home"_s));
    env.insert(u"CORVEL_REAL_HOME"_s, path(u"home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, path(u"data"_s));
    env.insert(u"XDG_CACHE_HOME"_s, path(u"cache"_s));
    env.insert(u"XDG_STATE_HOME"_s, path(u"state"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, path(u"runtime"_s));
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + path(u"screen.json"_s));
    // Inserted last so that setVariable() can replace any value above, such as LC_ALL.
    env.insert(variables_);
    return env;
}

RunResult ScriptedRun::run(const QStringList& arguments, std::chrono::milliseconds limit) {
    RunResult result;
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(path(u"home"_s));
    if (asRoot()) {
        // Repeated before every start, because a test may have added files as root since the
        // previous run.
        handOver(dir_.path());
        const QString id = QString::number(unprivileged);
        // setpriv replaces itself with the program in the same process, so the exit code, signal
        // and kill below concern the program itself.
        process.setProgram(u"setpriv"_s);
        // Still able to read (never write) everything, so that a build tree
        // in a private folder loads its libraries and test files.
        process.setArguments(QStringList{u"--reuid="_s + id, u"--regid="_s + id, u"--clear-groups"_s,
                                         u"--inh-caps=+dac_read_search"_s, u"--ambient-caps=+dac_read_search"_s,
                                         u"--"_s, program} +
                             arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.start();
    if (!process.waitForStarted()) {
        result.err << u"could not start "_s + program;
        // Returns before brokenBy(), so a failed start doesn't fail the test here: the caller sees
        // status -1 and the message in err.
        return result;
    }
    if (!process.waitForFinished(int(limit.count()))) {
        result.timedOut = true;
        process.kill();
        // Waits again so the killed process is collected and its last output can be read. Status
        // stays -1 and signal 0, leaving timedOut to tell the story.
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.status = process.exitCode();
    } else {
        // Qt gives the signal's number as the code of a run that crashed.
        result.signal = process.exitCode() != 0 ? process.exitCode() : -1;
    }
    result.out = lines(process.readAllStandardOutput());
    result.err = lines(process.readAllStandardError());
    // The folder is read from the environment actually given to the process, so an XDG_STATE_HOME
    // set by a test is followed.
    if (result.signal != 0)
        result.crash = crashReports(process.processEnvironment().value(u"XDG_STATE_HOME"_s));
    if (const QStringList broken = brokenBy(result); !broken.isEmpty()) {
        qInfo().noquote() << "standard error:" << result.err.join(u"\n"_s);
        if (!result.crash.isEmpty())
            qInfo().noquote() << "crash report:" << result.crash.join(u"\n"_s);
        // qFail records the failure without leaving this function, so the caller still receives
        // the result and continues.
        QTest::qFail(qPrintable(arguments.join(u' ') + u": "_s + broken.join(u"; "_s)), __FILE__, __LINE__);
    }
    return result;
}

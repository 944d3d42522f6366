/*
 * Exercises how the folders of a launch reach the application: AppDelegate filters them and queues
 * them until a hook is set, and SingleInstance carries them from a second launch to the running
 * one over a local socket with a lock beside it. In-process tests play both sides by sending from
 * another thread while this thread runs the event loop. Process tests start INSTANCE_PROBE and
 * follow it by the lines it prints. The tests share one temporary directory, in which each
 * instance test picks its own name so that sockets and locks don't collide.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/scripted/LaunchOptions.h"
#include "app/services/AppMode.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"
#include "app/widgets/Training.h"

using namespace Qt::StringLiterals;

namespace {

// The next line a process prints, trimmed; empty when none comes in time.
QByteArray nextLine(QProcess& process, int timeoutMs = 10000) {
    // Looks for a complete line before waiting, because output that is already buffered raises no
    // new readyRead and a wait could time out beside it. A partial line keeps the loop going. The
    // timeout applies to each wait, not to their sum.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(timeoutMs))
            return {};
    return process.readLine().trimmed();
}

// Hands folders to the instance `name` from a thread of its own, as a
// second launch would, while this thread's loop lets the instance read them
// and answer.
bool handOver(const QString& name, const QStringList& folders) {
    // The async policy is needed: a deferred task would never report ready, and the loop below
    // would spin forever. Capturing by reference works because get() ends the task before the
    // arguments go away.
    auto sent = std::async(std::launch::async, [&] { return SingleInstance::forward(name, folders); });
    // The zero wait only polls, so this thread spends its time on events. An instance living in
    // this thread couldn't read the message if the thread blocked here instead.
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return sent.get();
}

// Whether some open file holds the lock beside the instance `name`.
bool lockHeld(const QString& name) {
    // A flock lock belongs to the open file description, so this fresh open conflicts even with a
    // lock taken by the same process. That lets a test probe its own instance. Without O_CREAT a
    // lock file that doesn't exist stays absent and counts as not held.
    const int fd = ::open(QFile::encodeName(name + u".lock"_s).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB turns waiting into an immediate failure, which is read as held. When the attempt
    // succeeds the probe itself owns the lock for a moment, and the close gives it back.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

}  // namespace

class DelegateTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The two rolls exist as folders and file_ as an ordinary file; tests depend on that
    // difference to see files dropped.
    QString rollA_, rollB_, file_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        rollA_ = dir_.filePath(u"Roll A"_s);
        rollB_ = dir_.filePath(u"Roll B"_s);
        file_ = dir_.filePath(u"scan.tif"_s);
        QVERIFY(QDir().mkpath(rollA_));
        QVERIFY(QDir().mkpath(rollB_));
        // Opening for writing is enough to create the file, which stays empty.
        QFile f(file_);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void foldersWaitUntilTheHookIsSetThenArriveOnce() {
        AppDelegate delegate;
        // One of the four paths survives: file_ is no folder, "gone" doesn't exist and the empty
        // string names nothing. The queue then keeps order of arrival across calls, so rollB_
        // stands before rollA_.
        delegate.open({rollB_, file_, dir_.filePath(u"gone"_s), u""_s});
        delegate.open({rollA_});
        QCOMPARE(delegate.pending(), QStringList({rollB_, rollA_}));
        delegate.setOpenFolder({});  // an empty hook only stores
        QCOMPARE(delegate.pending().size(), 2);

        QStringList opened;
        // A real hook drains the queue inside the setter: the result is compared without running
        // the event loop.
        delegate.setOpenFolder([&](const QString& folder) { opened << folder; });
        QCOMPARE(opened, QStringList({rollB_, rollA_}));
        QVERIFY(delegate.pending().isEmpty());
        delegate.setOpenFolder([&](const QString& folder) { opened << folder; });
        QCOMPARE(opened.size(), 2);  // setting it again opens nothing again

        // With a hook in place folders go straight through and the queue stays empty. Files are
        // still dropped, but a folder opened earlier is opened again, so the list grows from two
        // entries to four.
        delegate.open({rollA_, file_, rollB_});
        QCOMPARE(opened, QStringList({rollB_, rollA_, rollA_, rollB_}));
        QVERIFY(delegate.pending().isEmpty());
    }

    void selectAllReachesTheHookOnlyOnceSet() {
        AppDelegate delegate;
        int selected = 0;
        // Unlike folders, a select-all without a hook is dropped, not queued: two calls give a
        // count of 1.
        delegate.selectAll();
        delegate.setSelectAllFrames([&] { ++selected; });
        delegate.selectAll();
        QCOMPARE(selected, 1);
    }

    void positionalArgumentsAreTheFolders_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("none") << QStringList() << QStringList();
        // Relative paths are joined to the working directory and tidied: "two/./three/" under
        // /work loses its dot segment and its trailing slash.
        QTest::newRow("absolute and relative")
            << QStringList({u"/rolls/one"_s, u"two/./three/"_s}) << QStringList({u"/rolls/one"_s, u"/work/two/three"_s});
        // The predicate claims a value only for --open, so the path after --screenshot still
        // counts as a folder.
        QTest::newRow("options are never folders")
            << QStringList({u"--screenshot"_s, u"/rolls/one"_s, u"-x"_s}) << QStringList({u"/rolls/one"_s});
        // Everything after the lone -- is positional, even words that start with a dash; the --
        // itself is dropped.
        QTest::newRow("after a lone --") << QStringList({u"--"_s, u"--odd name"_s, u"-"_s})
                                         << QStringList({u"/work/--odd name"_s, u"/work/-"_s});
        // --open consumes /rolls/dev as its value, which leaves /rolls/one as the single folder.
        QTest::newRow("an option's value") << QStringList({u"--open"_s, u"/rolls/dev"_s, u"/rolls/one"_s})
                                           << QStringList({u"/rolls/one"_s});
    }
    void positionalArgumentsAreTheFolders() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, folders);
        const auto takesValue = [](QStringView option) { return option == u"--open"; };
        QCOMPARE(AppDelegate::folderArguments(arguments, u"/work"_s, takesValue), folders);
    }

    void aSecondInstanceHandsItsFoldersToTheFirst() {
        const QString name = dir_.filePath(u"instance"_s);
        SingleInstance first(name);
        QVERIFY(first.listen());
        SingleInstance second(name);
        QVERIFY(!second.listen());  // the first one answers

        QSignalSpy arrived(&first, &SingleInstance::foldersArrived);
        // The second path checks that non-ASCII names survive the trip. No such folder is made
        // here: the instance passes paths on as they are, and dropping bad ones is left to
        // AppDelegate::open.
        QVERIFY(handOver(name, {rollA_, u"/rolls/ünïcode"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
        QCOMPARE(arrived.first().first().toStringList(), QStringList({rollA_, u"/rolls/ünïcode"_s}));

        // A launch without folders still reaches the running instance.
        QVERIFY(handOver(name, {}));
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 2, 5000);
        // An empty list must still raise the signal, or a plain second launch would go unnoticed
        // by the running instance.
        QCOMPARE(arrived.last().first().toStringList(), QStringList());
    }

    void theDelegateOpensForwardedFolders() {
        const QString name = dir_.filePath(u"delegate-instance"_s);
        SingleInstance running(name);
        QVERIFY(running.listen());
        AppDelegate delegate;
        // Sender and receiver live in this thread, so open() runs directly during the signal. Once
        // the spy has counted it, `opened` can be compared without a further wait.
        QObject::connect(&running, &SingleInstance::foldersArrived, &delegate, &AppDelegate::open);
        QStringList opened;
        delegate.setOpenFolder([&](const QString& folder) { opened << folder; });
        QSignalSpy arrived(&running, &SingleInstance::foldersArrived);
        QVERIFY(handOver(name, {file_, rollB_}));
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
        QCOMPARE(opened, QStringList({rollB_}));
    }

    void garbageOnTheSocketIsIgnored() {
        const QString name = dir_.filePath(u"garbage-instance"_s);
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy arrived(&running, &SingleInstance::foldersArrived);
        // Keeps the sockets alive past the loop body, since destroying one early could discard
        // bytes it hasn't sent yet.
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        // Four kinds of junk: no JSON at all, valid JSON of the wrong shape, ten bytes more than
        // maxMessage, and a connection that closes without a byte.
        for (const QByteArray& junk : {QByteArray("not json"), QByteArray("{\"a\":1}"),
                                       QByteArray(SingleInstance::maxMessage + 10, '['), QByteArray()}) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(name);
            QVERIFY(socket->waitForConnected(3000));
            socket->write(junk);
            socket->disconnectFromServer();  // once everything is written
            peers.push_back(std::move(socket));
        }
        // A socket that is already unconnected won't emit disconnected again, and waiting for it
        // would time out; hence the state check. The wait also runs the loop in which the instance
        // reads the junk.
        for (auto& peer : peers)
            if (peer->state() != QLocalSocket::UnconnectedState) {
                QSignalSpy gone(peer.get(), &QLocalSocket::disconnected);
                QVERIFY(gone.wait(5000));
            }
        QCoreApplication::processEvents();
        // A good message after the junk is still heard, and only it.
        QVERIFY(handOver(name, {rollA_}));
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
        QCOMPARE(arrived.first().first().toStringList(), QStringList({rollA_}));
        // One more turn of the loop gives a late signal its chance. The spy has watched since
        // before the junk, so a count of 1 covers all five messages.
        QCoreApplication::processEvents();
        QCOMPARE(arrived.size(), 1);
    }

    // An instance that stops listening with a launch's message still unread
    // (it started quitting) never opens those folders: the launch learns
    // that it handed nothing over, and waits for the instance to end.
    void aMessageUnreadWhenTheInstanceStopsIsNotHandedOver() {
        const QString name = dir_.filePath(u"unread-instance"_s);
        SingleInstance first(name);
        QVERIFY(first.listen());
        QSignalSpy arrived(&first, &SingleInstance::foldersArrived);
        // This thread's loop doesn't run meanwhile: nothing is read.
        auto sent = std::async(std::launch::async, [&] { return SingleInstance::forward(name, {rollA_}); });
        // Gives the sender time to connect and write. msleep runs no events, so the message stays
        // unread; a QTest::qWait here would let the instance read it.
        QThread::msleep(300);
        first.stopListening();
        // get() blocks this thread too, so forward() has to come back without help from its event
        // loop.
        QVERIFY(!sent.get());
        QCoreApplication::processEvents();
        QCOMPARE(arrived.size(), 0);
    }

    void aSocketLeftBehindIsReplaced() {
        const QString name = dir_.filePath(u"stale-instance"_s);
        {
            // A plain file at the socket's path plays the leftover: nothing answers there and no
            // instance holds the lock, so listen() may take the name over.
            QFile leftover(name);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
        }
        SingleInstance instance(name);
        QVERIFY(instance.listen());
        QVERIFY(!SingleInstance::forward(dir_.filePath(u"nobody"_s), {rollA_}, 500));
    }

    void aSecondProcessForwardsItsFolderAndEnds() {
        const QString name = dir_.filePath(u"process-instance"_s);
        QProcess running;
        running.setProgram(QStringLiteral(INSTANCE_PROBE));
        running.setArguments({name});
        running.start();
        QVERIFY(running.waitForStarted(5000));
        // The second process must not start before this line is out, or it could become the
        // instance itself instead of forwarding.
        while (!running.canReadLine())
            QVERIFY2(running.waitForReadyRead(10000), "the first process never listened");
        QCOMPARE(running.readLine().trimmed(), QByteArray("listening"));

        QProcess second;
        // The relative "Roll A" is resolved against this directory, so the first process must
        // report the absolute rollA_. The --screenshot option must not show up among the folders.
        second.setWorkingDirectory(dir_.path());
        second.start(QStringLiteral(INSTANCE_PROBE), {name, u"Roll A"_s, u"--screenshot"_s});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("forwarded"));

        while (!running.canReadLine())
            QVERIFY2(running.waitForReadyRead(10000), "the folder never arrived");
        QCOMPARE(QString::fromUtf8(running.readLine().trimmed()), u"folders:"_s + rollA_);
        running.terminate();
        QVERIFY(running.waitForFinished(5000));
    }

    // An instance that quit stops answering at once but holds its lock until
    // its process ends: a launch meanwhile waits for it (or, its patience
    // run out, says it is still ending) and then becomes the instance; it
    // never hands its folders to the one that is ending.
    void aLaunchWaitsForAnInstanceThatIsEnding() {
        const QString name = dir_.filePath(u"ending-instance"_s);
        // Held by pointer so that the test picks the moment the instance ends: stopListening()
        // closes the socket, but the lock goes only with the object.
        auto first = std::make_unique<SingleInstance>(name);
        QVERIFY(first->listen());
        QCOMPARE(SingleInstance::lockHolder(name), QCoreApplication::applicationPid());
        first->stopListening();
        QVERIFY(!SingleInstance::forward(name, {rollA_}, 500));

        SingleInstance second(name);
        // The first instance keeps its lock for the whole 300 ms, so patience runs out and
        // `second` must not be left listening. The same object can try again: after the reset
        // below the same call returns run.
        QCOMPARE(second.handOverOrListen({rollA_}, std::chrono::milliseconds(300)),
                 SingleInstance::Start::stillEnding);
        QVERIFY(!second.listening());
        first.reset();
        QCOMPARE(second.handOverOrListen({rollA_}, std::chrono::milliseconds(300)), SingleInstance::Start::run);
        QVERIFY(second.listening());
    }

    // What the next instance opens in its turn (the catalogue) is closed as
    // the instance goes, while it still holds its lock: a launch waiting for
    // it never finds that still open.
    void whatTheNextInstanceOpensIsClosedBeforeTheLockGoes() {
        const QString name = dir_.filePath(u"closing-instance"_s);
        auto first = std::make_unique<SingleInstance>(name);
        QVERIFY(first->listen());
        first->stopListening();
        int closings = 0;
        bool heldWhileClosing = false;
        // The callback is stored here and runs during the reset below. Probing the lock from
        // inside it proves the order: first the closing, once, then the release.
        first->closeBeforeLeaving([&] {
            ++closings;
            heldWhileClosing = lockHeld(name);
        });
        QVERIFY(lockHeld(name));
        first.reset();
        QCOMPARE(closings, 1);
        QVERIFY(heldWhileClosing);
        QVERIFY(!lockHeld(name));
    }

    // The same between processes: the first quits, saves its edits for a
    // second and ends a second after its loop. A launch while it saves, or
    // after its loop, never hands its folders to it: it waits, then listens
    // itself.
    void aLaunchWhileTheFirstProcessEndsWaitsForIt_data() {
        QTest::addColumn<QByteArray>("moment");
        QTest::newRow("while its edits are saved") << QByteArray("quitting");
        QTest::newRow("after its loop") << QByteArray("ending");
    }
    void aLaunchWhileTheFirstProcessEndsWaitsForIt() {
        QFETCH(QByteArray, moment);
        // The moment is part of the name, so the two rows never meet on one socket or lock.
        const QString name = dir_.filePath(u"ending-process-"_s + QString::fromLatin1(moment));
        QProcess running;
        running.start(QStringLiteral(INSTANCE_PROBE), {name});
        QVERIFY(running.waitForStarted(5000));
        QCOMPARE(nextLine(running), QByteArray("listening"));
        running.write("quit\n");
        // Passes over lines printed before the awaited one. An empty line means that nothing came
        // in time, which ends the test instead of looping forever.
        for (QByteArray line = nextLine(running); line != moment; line = nextLine(running))
            QVERIFY2(!line.isEmpty(), "the first process never got there");

        QProcess second;
        second.setWorkingDirectory(dir_.path());
        second.start(QStringLiteral(INSTANCE_PROBE), {name, u"Roll A"_s});
        QVERIFY(second.waitForStarted(5000));
        // Waits longer than the default because the second process can't listen until the first
        // has ended.
        QCOMPARE(nextLine(second, 20000), QByteArray("listening"));
        QVERIFY(running.waitForFinished(5000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        // Reads what the first process printed after the awaited moment, the span in which a
        // wrongly forwarded folder would appear.
        QVERIFY(!running.readAllStandardOutput().contains("folders:"));
        second.write("quit\n");
        QVERIFY(second.waitForFinished(10000));
    }

    void theDefaultSocketIsTheUsersOwn() {
        const QString name = SingleInstance::defaultName();
        QVERIFY(QDir::isAbsolutePath(name));
        QVERIFY(name.endsWith(u".instance"_s));
    }

    // A launch with another home, or another data folder, is not handed to
    // the running instance: its catalogue is another one.
    void eachDataFolderHasItsOwnSocket() {
        const QByteArray home = qgetenv("HOME");
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        QTemporaryDir one, two;
        qputenv("XDG_DATA_HOME", QFile::encodeName(one.path()));
        const QString first = SingleInstance::defaultName();
        // The same surroundings must give the same name, or a second launch could never find the
        // first.
        QCOMPARE(SingleInstance::defaultName(), first);
        qputenv("XDG_DATA_HOME", QFile::encodeName(two.path()));
        const QString second = SingleInstance::defaultName();
        // With XDG_DATA_HOME out of the way, the next two names depend on HOME.
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(one.path()));
        const QString third = SingleInstance::defaultName();
        qputenv("HOME", QFile::encodeName(two.path()));
        const QString fourth = SingleInstance::defaultName();
        qputenv("HOME", home);
        // A null value means the variable was unset, which differs from set but empty, so it is
        // unset again rather than written back as empty.
        if (data.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", data);
        // These comparisons wait until the environment is restored: a failing one returns at once
        // and would leave later tests with the changed variables.
        QVERIFY(first != second);
        QVERIFY(third != fourth);
        // The data folder changes the socket's file name, not the directory it lies in.
        QCOMPARE(QFileInfo(first).path(), QFileInfo(second).path());
    }

    void laterSubsystemsStartAtTheirDefaults() {
        const LaunchOptions options = LaunchOptions::parse();
        QCOMPARE(options.open, std::nullopt);
        QCOMPARE(options.mode, AppMode::Edit);
        // The mode reads Edit even though none was given, so telling a default from a choice takes
        // modeGiven as well.
        QVERIFY(!options.modeGiven);
        QVERIFY(!options.showWelcome);
        QVERIFY(!options.showFeedback);
        QCOMPARE(options.browse, std::nullopt);

        Training& training = Training::shared();
        QCOMPARE(&training, &Training::shared());
        QVERIFY(!training.active());
        training.replay();
        QVERIFY(!training.active());
        std::optional<AppMode> switched;
        training.switchMode = [&](AppMode mode) { switched = mode; };
        training.switchMode(AppMode::Library);
        QCOMPARE(switched, std::optional(AppMode::Library));
    }

    void modesHaveTheirStoredNames() {
        // Each name must lead back to its own mode, since a stored name is read back this way. The
        // lookup minds case: "edit" finds nothing.
        for (AppMode mode : {AppMode::Library, AppMode::Capture, AppMode::Edit, AppMode::Print})
            QCOMPARE(appModeNamed(appModeName(mode)), std::optional(mode));
        QCOMPARE(appModeName(AppMode::Capture), u"Capture"_s);
        QCOMPARE(appModeNamed(u"edit"), std::nullopt);
    }
};

#include "support/TestMain.h"
TEST_MAIN(DelegateTest)
#include "DelegateTest.moc"

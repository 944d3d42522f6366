/*
 * Hands addresses to the desktop through a launch function and asks the file manager over the
 * session bus to show files, opening the first file's folder when that fails. An open is settled
 * before it returns, while a refused reveal may come to light only when the pending call finishes,
 * which then runs the same folder fallback. Failures go as a sentence to the callback, except for
 * a mail address with no email app, which only returns false.
 */
#include "app/services/Opener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");

// A file manager that answers the freedesktop call, running or startable.
bool fileManagerOn(const QDBusConnection& bus) {
    const QDBusConnectionInterface* daemon = bus.interface();
    if (daemon == nullptr)
        return false;
    const QDBusReply<bool> running = daemon->isServiceRegistered(fileManager);
    if (running.isValid() && running.value())
        return true;
    // One that isn't running still counts when the bus can start it, since a method call starts
    // such a service by default.
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    return startable.isValid() && startable.value().contains(fileManager);
}

QString shownPath(const QUrl& url) {
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
}

}  // namespace

std::optional<bool> mailAppSetUp() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // The waits block the calling thread, so each has a limit: 2 s to start, 2 s to finish, and 1
    // s more after a kill.
    if (!query.waitForStarted(2000))
        return std::nullopt;
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // The exit code isn't looked at: after a normal exit, blank output means that no app is named,
    // and any other text means that one is.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

QString Opener::openFailure(const QUrl& url) {
    return u"Couldn't open \u201C"_s + shownPath(url) +
           u"\u201D: no program on this computer answered."_s;
}

QString Opener::revealFailure(const QString& path) {
    return u"Couldn't show \u201C"_s + QDir::toNativeSeparators(path) + u"\u201D: no file manager answered."_s;
}

DesktopOpener::DesktopOpener(Launch launch, bool askFileManager, MailApp mailApp)
    : launch_(launch ? std::move(launch) : Launch([](const QUrl& url) { return QDesktopServices::openUrl(url); })),
      askFileManager_(askFileManager),
      mailApp_(std::move(mailApp)) {}

// Only a definite false from the email question stops a mail address; an absent answer doesn't
// equal false, so the launch is tried. An empty mailApp_ skips the question.
bool DesktopOpener::open(const QUrl& url) {
    // The launcher starts whether or not an email app is there to take the
    // address, so ask the desktop first; the caller words that case itself.
    if (url.scheme() == QStringLiteral("mailto") && mailApp_ && mailApp_() == false)
        return false;
    if (launch_(url))
        return true;
    failed(openFailure(url));
    return false;
}

void DesktopOpener::reveal(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    const QString first = QFileInfo(paths.first()).absoluteFilePath();
    const QString folder = QFileInfo(paths.first()).absolutePath();
    // The folder, when the file manager can't be asked or refuses.
    const auto openFolder = [launch = launch_, first, folder, self = this] {
        if (!launch(QUrl::fromLocalFile(folder)))
            self->failed(revealFailure(first));
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!askFileManager_ || !bus.isConnected() || !fileManagerOn(bus)) {
        openFolder();
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(fileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       fileManager, QStringLiteral("ShowItems"));
    // The second argument is the startup id that the ShowItems signature requires.
    call << uris << QString();
    // The answer comes later; a file manager that refuses gets the folder
    // opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             openFolder();
                         // The watcher has no parent and must delete itself; it does so later
                         // because this runs inside its own signal.
                         done->deleteLater();
                     });
}

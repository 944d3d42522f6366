#include "app/services/Opener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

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
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    return startable.isValid() && startable.value().contains(fileManager);
}

void openFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

}  // namespace

std::optional<bool> mailAppSetUp() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForStarted(2000))
        return std::nullopt;
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

DesktopOpener::DesktopOpener(std::function<std::optional<bool>()> mailApp) : mailApp_(std::move(mailApp)) {}

bool DesktopOpener::open(const QUrl& url) {
    // The launcher starts whether or not an email app is there to take the
    // address, so ask the desktop first.
    if (url.scheme() == QStringLiteral("mailto") && mailApp_ && mailApp_() == false)
        return false;
    return QDesktopServices::openUrl(url);
}

void DesktopOpener::reveal(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    const QString folder = QFileInfo(paths.first()).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !fileManagerOn(bus)) {
        openFolder(folder);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(fileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       fileManager, QStringLiteral("ShowItems"));
    call << uris << QString();
    // The answer comes later; a file manager that refuses gets the folder
    // opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolder(folder);
        done->deleteLater();
    });
}

#include "app/shell/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include "app/services/AppDefaults.h"
#include "app/services/AppFolders.h"

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (closing_)
        closing_();
    if (lockFile_ >= 0)
        ::close(lockFile_);
}

namespace {

QString lockPath(const QString& name) {
    return name + u".lock"_s;
}

// How often a launch looks again whether an instance that quit has ended.
constexpr std::chrono::milliseconds endingLook{100};

// What the instance answers once it has the whole of a launch's message.
constexpr QByteArrayView answer = "ok\n";

}  // namespace

bool SingleInstance::takeLock() {
    if (lockFile_ >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockPath(name_));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;  // no lock can be had here: the socket alone decides
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The holder's process id, for a launch that has to say whom it waits
    // for.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), static_cast<std::size_t>(pid.size()), 0);
    lockFile_ = fd;
    return true;
}

qint64 SingleInstance::lockHolder(const QString& name) {
    QFile file(lockPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

QString SingleInstance::defaultName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // One instance per user and per data folder: a launch with another home
    // or data folder has a catalogue of its own, so it runs on its own. The
    // two are hashed to keep the socket's path short.
    const QString data = AppFolders::developerFolder().value_or(AppFolders::userDataFolder());
    const QByteArray key = QByteArray::number(::getuid()) + '\0' + QFile::encodeName(data);
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(runtime).filePath(AppDefaults::suiteName(QProcessEnvironment::systemEnvironment()) + u'-' + tag +
                                  u".instance"_s);
}

bool SingleInstance::listening() const {
    return server_ && server_->isListening();
}

bool SingleInstance::listen() {
    return tryListen() == Listen::listening;
}

SingleInstance::Listen SingleInstance::tryListen() {
    if (listening())
        return Listen::listening;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
        // No later launch is heard once quitting starts, before anything
        // else is done for it (the edits are saved, which can take a while).
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, &SingleInstance::stopListening);
    }
    // Someone answering there is the running instance; no one answering but
    // the lock held is an instance that quit and is still ending; a socket
    // that no one answers on and no one holds was left by one that ended and
    // is replaced by listening.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(1000)) {
        probe.disconnectFromServer();
        return Listen::answered;
    }
    if (!takeLock())
        return Listen::ending;
    if (server_->listen(name_))
        return Listen::listening;
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return Listen::failed;
    QLocalServer::removeServer(name_);
    return server_->listen(name_) ? Listen::listening : Listen::failed;
}

void SingleInstance::stopListening() {
    if (!server_)
        return;
    // Launches whose connections were not taken yet find theirs closed.
    server_->close();
    // Those taken but not answered yet are left unanswered, so that they
    // don't count on this instance to open their folders.
    for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect(this);
        socket->abort();
    }
}

SingleInstance::Start SingleInstance::handOverOrListen(const QStringList& folders,
                                                       std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    for (;;) {
        switch (tryListen()) {
        case Listen::listening:
        case Listen::failed:
            return Start::run;
        case Listen::answered:
            // One that stopped answering since is ending: wait for it.
            if (forward(name_, folders))
                return Start::handedOver;
            break;
        case Listen::ending:
            break;
        }
        if (deadline.hasExpired())
            return Start::stillEnding;
        QThread::msleep(static_cast<unsigned long>(endingLook.count()));
    }
}

bool SingleInstance::forward(const QString& name, const QStringList& folders, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(folders)).toJson(QJsonDocument::Compact) + '\n';
    if (socket.write(message) != message.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    // An instance that goes without answering had started quitting and
    // never opens the folders. One still there but not answering in time
    // is busy: it reads them once it gets to it.
    QByteArray heard;
    while (!heard.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForReadyRead(timeoutMs))
        heard += socket.readAll();
    heard += socket.readAll();
    const bool taken = heard.startsWith(answer) || socket.state() == QLocalSocket::ConnectedState;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return taken;
}

void SingleInstance::accept() {
    struct Incoming {
        QByteArray message;
        bool tooLong = false;
        bool ended = false;
    };
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto incoming = std::make_shared<Incoming>();
        // The message ends with its line, or with the connection of a peer
        // that wrote and left. Its end is answered (whatever it held), and
        // the folders it names go on.
        auto read = [this, socket, incoming](bool peerLeft) {
            if (incoming->ended)
                return;
            const QByteArray chunk = socket->readAll();
            const qsizetype lineEnd = chunk.indexOf('\n');
            const QByteArrayView part = lineEnd < 0 ? QByteArrayView(chunk) : QByteArrayView(chunk).first(lineEnd);
            if (incoming->tooLong || incoming->message.size() + part.size() > maxMessage) {
                incoming->tooLong = true;
                incoming->message.clear();
            } else {
                incoming->message.append(part);
            }
            if (lineEnd < 0 && !peerLeft)
                return;
            incoming->ended = true;
            if (!peerLeft) {
                socket->write(answer.data(), answer.size());
                socket->flush();
                socket->disconnectFromServer();
            }
            if (incoming->tooLong)
                return;
            const QJsonDocument document = QJsonDocument::fromJson(incoming->message);
            if (!document.isArray())
                return;
            QStringList folders;
            for (const QJsonValue value : document.array())
                if (value.isString())
                    folders.append(value.toString());
            emit foldersArrived(folders);
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [read] { read(false); });
        if (socket->state() == QLocalSocket::UnconnectedState) {
            read(true);  // the peer wrote and left before the handlers were in place
            socket->deleteLater();
        } else {
            connect(socket, &QLocalSocket::disconnected, this, [read] { read(true); });
        }
    }
}

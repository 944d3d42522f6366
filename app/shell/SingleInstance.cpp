#include "app/shell/SingleInstance.h"

#include <unistd.h>

#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "app/services/AppDefaults.h"
#include "app/services/AppFolders.h"

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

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
    if (listening())
        return true;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    }
    // Someone answering there is the running instance; a socket that no one
    // answers on was left by one that ended and is replaced by listening.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(1000)) {
        probe.disconnectFromServer();
        return false;
    }
    if (server_->listen(name_))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

bool SingleInstance::handOverOrListen(const QStringList& folders) {
    if (listen())
        return false;
    return forward(name_, folders);
}

bool SingleInstance::forward(const QString& name, const QStringList& folders, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(folders)).toJson(QJsonDocument::Compact);
    if (socket.write(message) != message.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::accept() {
    struct Incoming {
        QByteArray message;
        bool tooLong = false;
    };
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto incoming = std::make_shared<Incoming>();
        auto read = [socket, incoming] {
            const QByteArray chunk = socket->readAll();
            if (incoming->tooLong || incoming->message.size() + chunk.size() > maxMessage) {
                incoming->tooLong = true;
                incoming->message.clear();
                return;
            }
            incoming->message.append(chunk);
        };
        auto finish = [this, socket, incoming, read] {
            read();
            socket->deleteLater();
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
        connect(socket, &QLocalSocket::readyRead, socket, read);
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();  // the peer wrote and left before the handlers were in place
        else
            connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}

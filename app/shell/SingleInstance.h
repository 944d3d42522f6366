// One running application a user: the first process listens on a local
// socket of the user's own; a later launch hands its folders to it there and
// ends.
//
// The message is the folder list as a JSON array of strings in UTF-8, sent
// as the whole of one connection. The socket lives in the user's runtime
// folder (private to the user) and is named after the defaults suite, the
// user and the data folder, so a developer run with a catalogue of its own,
// or a launch with another home or data folder, is an instance of its own.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's application: the runtime folder, the
    // defaults suite, and the user and data folder hashed.
    static QString defaultName();

    // Becomes the running instance. False when another instance answers on
    // the socket (or the socket cannot be made); a socket left behind by an
    // instance that ended is replaced.
    bool listen();
    bool listening() const;

    // At launch: becomes the running instance (false), or, when another one
    // answers, hands it `folders` and gives true: this process should end.
    // A socket that can be neither made nor reached leaves this process
    // running on its own (false).
    bool handOverOrListen(const QStringList& folders);
    const QString& name() const { return name_; }

    // Hands folders to the instance listening on `name`: true once the
    // message is written, false when none listens. Waits at most
    // `timeoutMs` for each step and never for the receiver to read.
    static bool forward(const QString& name, const QStringList& folders, int timeoutMs = 3000);

    // The longest message read; longer ones are dropped.
    static constexpr qint64 maxMessage = 1 << 20;

signals:
    // Folders a later launch handed over (possibly none: it was launched
    // without any).
    void foldersArrived(const QStringList& folders);

private:
    void accept();

    QString name_;
    QLocalServer* server_ = nullptr;
};

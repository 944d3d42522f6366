// One running application a user: the first process listens on a local
// socket of the user's own; a later launch hands its folders to it there and
// ends.
//
// The message is the folder list as a JSON array of strings in UTF-8 on one
// line; the instance answers "ok" on a line of its own once it has the
// whole message (a message may also be the whole of a connection, the line
// end left out, and is then not answered). The socket lives in the user's runtime
// folder (private to the user) and is named after the defaults suite, the
// user and the data folder, so a developer run with a catalogue of its own,
// or a launch with another home or data folder, is an instance of its own.
//
// The running instance also holds a lock on the file beside the socket
// ("<socket>.lock", which carries its process id) for as long as its process
// lives. As quitting starts (`QCoreApplication::aboutToQuit`), it stops
// listening, but keeps the lock until the process has ended: a launch
// meanwhile finds no one answering and the lock held, and waits for the
// instance to end instead of handing its folders to one that will never
// open them. What the next instance opens in its turn (the catalogue) is
// closed before the lock goes (`closeBeforeLeaving`), so that it finds
// nothing held.
#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // How a launch goes on.
    enum class Start {
        run,          // this process is the running instance (or runs on its own)
        handedOver,   // the running instance took the folders: this process ends
        stillEnding,  // an instance that quit had not ended within the patience
    };
    // How long a launch waits for an instance that is quitting.
    static constexpr std::chrono::milliseconds endingPatience{10000};

    // The socket of this user's application: the runtime folder, the
    // defaults suite, and the user and data folder hashed.
    static QString defaultName();

    // Becomes the running instance. False when another instance answers on
    // the socket, when one that is quitting still holds the lock, or when the
    // socket cannot be made; a socket left behind by an instance that ended
    // is replaced.
    bool listen();
    bool listening() const;
    // Quitting (done by itself as quitting starts): later launches find no
    // one answering and wait for this process to end (the lock stays held
    // until it has); launches not answered yet are dropped unanswered.
    void stopListening();

    // At launch: becomes the running instance (`run`), or, when another one
    // answers, hands it `folders` (`handedOver`: this process should end).
    // While an instance that quit is still ending, waits for it, at most
    // `patience` (`stillEnding` when that ran out). A socket that can be
    // neither made nor reached leaves this process running on its own
    // (`run`).
    Start handOverOrListen(const QStringList& folders, std::chrono::milliseconds patience = endingPatience);
    const QString& name() const { return name_; }
    // What is closed as the instance goes, before it lets go of its lock:
    // the files the next instance opens (the catalogue).
    void closeBeforeLeaving(std::function<void()> closing) { closing_ = std::move(closing); }
    // The process id the lock file names: the instance that holds it, or
    // held it last; 0 when none can be read.
    static qint64 lockHolder(const QString& name);

    // Hands folders to the instance listening on `name`: true once it has
    // answered, or when it is still there but busy after `timeoutMs`; false
    // when none listens, or when it goes without answering (it was
    // quitting). Waits at most `timeoutMs` for each step.
    static bool forward(const QString& name, const QStringList& folders, int timeoutMs = 3000);

    // The longest message read; longer ones are dropped.
    static constexpr qint64 maxMessage = 1 << 20;

signals:
    // Folders a later launch handed over (possibly none: it was launched
    // without any).
    void foldersArrived(const QStringList& folders);

private:
    enum class Listen { listening, answered, ending, failed };
    Listen tryListen();
    // Takes the lock beside the socket, without waiting; true when this
    // process holds it (already, or now).
    bool takeLock();
    void accept();

    QString name_;
    QLocalServer* server_ = nullptr;
    int lockFile_ = -1;
    std::function<void()> closing_;
};

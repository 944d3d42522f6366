// Automatic copies of the catalogue in the "Backups" folder beside it: one
// at launch when due, one test an hour while the application runs, and one
// on demand. The engine writes the copy, names it and prunes old ones; here
// is where they go, how many stay, when the tests run and what the user is
// told when a copy fails.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace Library {

// Copies kept in the backups folder.
inline constexpr std::uint32_t backupsKept = 10;
// The newest copy's age before the launch and hourly tests make another.
inline constexpr std::uint32_t backupAgeHours = 24;
inline constexpr std::chrono::seconds backupTestPeriod{3600};

// Thrown by `backUpNow()` when there is no catalogue.
class NotOpen : public std::exception {
  public:
    explicit NotOpen(QString description);
    const QString& errorDescription() const { return description_; }
    const char* what() const noexcept override { return text_.constData(); }

  private:
    QString description_;
    QByteArray text_;
};

// The launch backup: a copy when the newest is a day old. A failure reaches
// the `failed` hook as one sentence; the catalogue stays as it was.
void backUpIfDue();

// Starts the hourly test, once per process and only while the catalogue is
// open. The copy runs off the main thread; only the loop's first failure is
// reported.
void backUpWhileOpen();

// A copy now, whatever the age of the newest: the new file, or the backups
// folder when the engine wrote none. Throws `NotOpen`, or the catalogue's
// error unchanged.
QString backUpNow();

// The sentence for a failed automatic backup whose cause reads `cause`.
QString backupFailure(const QString& cause);

}  // namespace Library

// Runs `copy` on a low-priority thread of its own every `period`, measured on
// the clock that keeps counting while the computer sleeps (each wait starts
// when the previous copy has finished; the first ends one period after the
// start). `copy` gives the failure's text or absent. The first failure goes
// to `report` on this object's thread; later ones are dropped. Runs until it
// is destroyed.
class PeriodicBackup : public QObject {
    Q_OBJECT

  public:
    using Copy = std::function<std::optional<QString>()>;
    using Report = std::function<void(const QString& cause)>;

    PeriodicBackup(std::chrono::milliseconds period, Copy copy, Report report, QObject* parent = nullptr);
    ~PeriodicBackup() override;

  private:
    void arm();
    void due();
    void finished(const std::optional<QString>& failure);

    std::chrono::milliseconds period_;
    Copy copy_;
    Report report_;
    int timer_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool reported_ = false;
};

// Software updates: our own small layer, since Linux has no update
// framework. It never downloads or installs anything: a check fetches the
// feed and its detached signature, verifies the feed's bytes with the
// configured Ed25519 public key before reading anything in it, and offers
// only a newer release as a link to its release page.
//
// Updates are configured by two entries of the information list: the feed
// address `QVUpdateFeedURL` and the public key `QVUpdatePublicKey`. Without a
// non-blank key and a feed address the layer is disabled for the life of the
// process: no check runs, and Check for Updates… stays disabled.
//
// The automatic check runs about once a day: a wait on the clock, armed from
// the last check's time ("updates.lastCheck"), while "updates.automaticChecks"
// (default on) holds. Test builds ("beta" items) are offered only while
// "updates.includeBeta" is on; the setting is read at every check.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include "app/preferences/UpdateFeed.h"
#include "app/services/Clock.h"

class Dialogs;
class Opener;
class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

class Updates : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::hours interval{24};
    // The first automatic check of a copy that never checked.
    static constexpr std::chrono::minutes firstCheck{1};

    struct Config {
        QString feed;       // the feed's address
        QString publicKey;  // base64 of the raw Ed25519 key
        QString version;    // the running version ("CFBundleShortVersionString")
        static Config from(const QVariantMap& info);
    };

    struct Parts {
        Config config;
        QSettings& defaults;
        Clock& clock;                    // the waits of the automatic check
        std::function<QDateTime()> now;  // wall time of the last check; the system's when empty
        Dialogs& dialogs;                // what a check tells the user
        Opener& opener;                  // opens a release page
    };

    struct Check {
        enum class Outcome { offered, upToDate, refused, failed };
        Outcome outcome = Outcome::failed;
        std::optional<UpdateItem> item;  // the release offered
        QString reason;                  // why a check failed or was refused
    };

    explicit Updates(Parts parts, QObject* parent = nullptr);
    ~Updates() override;

    // The application's one update layer, configured from the information
    // list, made on first use and never released.
    static Updates& shared();

    // Both entries are there: a non-blank key and a feed address.
    bool enabled() const { return enabled_; }
    // The extra channels the user takes: {"beta"} while
    // "updates.includeBeta" is on, else none.
    QSet<QString> channels() const;

    // The automatic check, remembered across launches.
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    // Re-arms the automatic check from the last check's time.
    void resetSchedule();
    // When the armed automatic check is due from now; none when none is armed.
    std::optional<Clock::Duration> nextCheck() const;

    // A check the user asked for: every outcome is told. Nothing while
    // disabled or while a check runs.
    void checkNow();
    // The automatic check: only an offer is told.
    void checkQuietly();

    bool checking() const { return reply_ != nullptr; }
    // The last finished check.
    const std::optional<Check>& lastCheck() const { return last_; }

signals:
    // A check finished (`lastCheck` holds it).
    void checked();

private:
    void start(bool userAsked);
    void feedArrived(bool userAsked);
    void signatureArrived(bool userAsked);
    void finish(Check check, bool userAsked);
    void tell(const Check& check);
    void arm(Clock::Duration after);
    QDateTime wallTime() const;

    Parts parts_;
    bool enabled_ = false;
    QUrl feed_;
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QByteArray feedBytes_;
    std::optional<Clock::WaitId> wait_;
    Clock::Duration armedAt_{};
    Clock::Duration armedFor_{};
    std::optional<Check> last_;
};

/*
 * Runs the update check as a chain of callbacks: start() fetches the feed, feedArrived() keeps its
 * bytes and fetches the signature, signatureArrived() verifies, parses and picks an item, and
 * finish() records the result, plans the next check and may tell the user. reply_ is the request
 * under way and doubles as the busy mark, so one check runs at a time. Timed checks come from a
 * single wait on the clock, set up by resetSchedule() from the stored time of the last check.
 * Without a usable feed address and key nothing is fetched or scheduled.
 */
#include "app/preferences/Updates.h"

#include <utility>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include "app/services/AppConfig.h"
#include "app/services/AppDefaults.h"
#include "app/services/Dialogs.h"
#include "app/services/Opener.h"

using namespace Qt::StringLiterals;

namespace {

const QString includeBetaKey = u"updates.includeBeta"_s;
const QString automaticKey = u"updates.automaticChecks"_s;
const QString lastCheckKey = u"updates.lastCheck"_s;
constexpr int transferTimeoutMs = 30'000;
// A feed is a short list; anything larger is not one.
constexpr qint64 largestFeed = 1 << 20;

// A feed address the layer can fetch: an absolute http or https URL.
std::optional<QUrl> feedAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest made(url);
    // Redirects may go from http to https but not back.
    made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A cached feed next to a freshly fetched signature, or the reverse, might not match.
    made.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    made.setTransferTimeout(transferTimeoutMs);
    return made;
}

}  // namespace

Updates::Config Updates::Config::from(const QVariantMap& info) {
    return {
        .feed = AppConfig::string(u"QVUpdateFeedURL", info),
        .publicKey = AppConfig::string(u"QVUpdatePublicKey", info),
        .version = AppConfig::string(u"CFBundleShortVersionString", info),
    };
}

Updates::Updates(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    // A blank key means no feed: its entry is not even read.
    if (!parts_.config.publicKey.isEmpty())
        if (const std::optional<QUrl> feed = feedAddress(parts_.config.feed)) {
            feed_ = *feed;
            enabled_ = true;
        }
    if (!enabled_)
        return;
    network_ = new QNetworkAccessManager(this);
    resetSchedule();
}

Updates::~Updates() {
    // The scheduled callback holds a bare this, so it mustn't outlive the object.
    if (wait_)
        parts_.clock.cancel(*wait_);
}

Updates& Updates::shared() {
    // Kept for the life of the process, with its own clock and dialogs.
    static Updates* one = [] {
        static SystemClock* clock = new SystemClock;
        static QtDialogs* dialogs = new QtDialogs;
        static DesktopOpener* opener = new DesktopOpener;
        return new Updates(Parts{.config = Config::from(AppConfig::infoList()),
                                 .defaults = AppDefaults::store(),
                                 .clock = *clock,
                                 .now = {},
                                 .dialogs = *dialogs,
                                 .opener = *opener});
    }();
    return *one;
}

// Names the extra channels; newest() considers release items whatever the set holds, so an empty
// set means releases alone.
QSet<QString> Updates::channels() const {
    if (AppDefaults::boolValue(parts_.defaults, includeBetaKey, false))
        return {u"beta"_s};
    return {};
}

bool Updates::automaticChecks() const {
    return AppDefaults::boolValue(parts_.defaults, automaticKey, true);
}

void Updates::setAutomaticChecks(bool on) {
    // Stored first, as resetSchedule() reads the setting back.
    parts_.defaults.setValue(automaticKey, on);
    resetSchedule();
}

QDateTime Updates::wallTime() const {
    return parts_.now ? parts_.now() : QDateTime::currentDateTimeUtc();
}

void Updates::resetSchedule() {
    // Dropping the old wait first keeps at most one pending, however often this is called.
    if (wait_) {
        parts_.clock.cancel(*wait_);
        wait_.reset();
    }
    if (!enabled_ || !automaticChecks())
        return;
    const QDateTime last = QDateTime::fromString(parts_.defaults.value(lastCheckKey).toString(), Qt::ISODate);
    // No stored time, or one that can't be read, gives an invalid date and counts as never
    // checked.
    if (!last.isValid()) {
        arm(firstCheck);
        return;
    }
    // A last check "in the future" (a clock set back) waits one interval.
    const auto since = std::chrono::milliseconds(last.msecsTo(wallTime()));
    // Were the interval 24 hours, a check 20 hours ago would arm 4 hours, and one 30 hours ago
    // would arm zero, so it is due at once.
    const Clock::Duration full = interval;
    if (since < Clock::Duration::zero())
        arm(full);
    else
        arm(since >= full ? Clock::Duration::zero() : full - since);
}

void Updates::arm(Clock::Duration after) {
    // Kept for nextCheck(), and taken from the scheduling clock rather than wallTime(), so both
    // ends of its sum are on the same clock.
    armedAt_ = parts_.clock.now();
    armedFor_ = after;
    wait_ = parts_.clock.schedule(after, [this] {
        // The wait is spent once it fires; clearing it keeps resetSchedule() from cancelling it,
        // and nextCheck() gives none until finish() plans anew.
        wait_.reset();
        checkQuietly();
    });
}

std::optional<Clock::Duration> Updates::nextCheck() const {
    if (!wait_)
        return std::nullopt;
    return std::max(Clock::Duration::zero(), armedAt_ + armedFor_ - parts_.clock.now());
}

void Updates::checkNow() {
    start(true);
}

void Updates::checkQuietly() {
    start(false);
}

void Updates::start(bool userAsked) {
    // A call during a running check is dropped, whether the user or the clock made it.
    if (!enabled_ || reply_ != nullptr)
        return;
    feedBytes_.clear();
    reply_ = network_->get(request(feed_));
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::finished, this, [this, userAsked] { feedArrived(userAsked); });
}

void Updates::feedArrived(bool userAsked) {
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    // deleteLater() because this runs inside the reply's own signal; the reply can still be read
    // in the rest of this method.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish({Check::Outcome::failed, std::nullopt, reply->errorString()}, userAsked);
        return;
    }
    // One byte past the limit is asked for, to tell a feed of exactly 1,048,576 bytes, which
    // passes, from a longer one.
    feedBytes_ = reply->read(largestFeed + 1);
    if (feedBytes_.size() > largestFeed) {
        finish({Check::Outcome::refused, std::nullopt, u"The update feed is too large."_s}, userAsked);
        return;
    }
    reply_ = network_->get(request(UpdateFeed::signatureUrl(feed_)));
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::finished, this, [this, userAsked] { signatureArrived(userAsked); });
}

void Updates::signatureArrived(bool userAsked) {
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    reply->deleteLater();
    // A feed without its signature is refused like a forged one.
    const QByteArray signature = reply->error() == QNetworkReply::NoError ? reply->read(4096) : QByteArray();
    const QByteArray feed = std::exchange(feedBytes_, {});
    // Covers a missing signature as well: its empty bytes fail the length test in verify().
    // Parsing waits until this has passed.
    if (!UpdateFeed::verify(feed, signature, parts_.config.publicKey)) {
        finish({Check::Outcome::refused, std::nullopt, u"The update feed isn't signed by Orvane's release key."_s},
               userAsked);
        return;
    }
    const std::optional<std::vector<UpdateItem>> items = UpdateFeed::parse(feed);
    if (!items) {
        finish({Check::Outcome::failed, std::nullopt, u"The update feed can't be read."_s}, userAsked);
        return;
    }
    if (std::optional<UpdateItem> offered = UpdateFeed::newest(*items, parts_.config.version, channels()))
        finish({Check::Outcome::offered, std::move(offered), {}}, userAsked);
    else
        finish({Check::Outcome::upToDate, std::nullopt, {}}, userAsked);
}

void Updates::finish(Check check, bool userAsked) {
    // Written for failures too, so a failed check also waits the full interval; it has to come
    // before resetSchedule(), which reads it.
    parts_.defaults.setValue(lastCheckKey, wallTime().toUTC().toString(Qt::ISODate));
    last_ = std::move(check);
    resetSchedule();  // the next automatic check counts from this one
    emit checked();
    // Timed checks speak up for an offer alone; their other results show in last_ and through
    // checked().
    if (userAsked || last_->outcome == Check::Outcome::offered)
        tell(*last_);
}

void Updates::tell(const Check& check) {
    using Outcome = Check::Outcome;
    switch (check.outcome) {
        case Outcome::offered: {
            // signatureArrived() makes the offered outcome only with an item in hand, so it can be
            // dereferenced.
            const UpdateItem& item = *check.item;
            const QString name = item.title.isEmpty() ? u"Orvane "_s + item.version : item.title;
            const bool beta = !item.channel.isEmpty();
            const std::optional<int> answer = parts_.dialogs.ask({
                .message = name + (beta ? u" is out as a test build."_s : u" is out."_s),
                .informative = u"You have version "_s + parts_.config.version +
                               u". The release page tells what's new and how to get it."_s,
                .buttons = {u"Open Release Page"_s, u"Later"_s},
                .defaultButton = 0,
                .cancelButton = 1,
                .style = Question::Style::informational,
            });
            // An empty answer compares unequal to 0, so a dialog that gives none opens nothing.
            if (answer == 0)
                parts_.opener.open(item.page);
            break;
        }
        case Outcome::upToDate:
            parts_.dialogs.alert({.message = u"You're up to date."_s,
                                  .informative = u"Orvane "_s + parts_.config.version +
                                                 u" is the newest version available."_s});
            break;
        // Both outcomes share one message; the reason set where the check stopped tells them
        // apart.
        case Outcome::refused:
        case Outcome::failed:
            parts_.dialogs.alert({.message = u"Couldn't check for updates."_s, .informative = check.reason});
            break;
    }
}

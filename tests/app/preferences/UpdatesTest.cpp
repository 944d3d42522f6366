// Software updates: when the layer is enabled, the channels, the automatic
// check's schedule on a manual clock, and checks against a feed served by a
// local HTTP server and signed with a key made here: signed, tampered and
// unsigned feeds, a beta item, and what the user is told.
#include <memory>

#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include "app/preferences/UpdateFeed.h"
#include "app/preferences/Updates.h"
#include "app/shell/MenuBar.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// An Ed25519 key pair made for the test.
class TestKey {
public:
    // Key generation must be initialised before it runs. As key_ starts out null, EVP_PKEY_keygen
    // allocates the key itself, and the key stays valid after the context is freed.
    TestKey() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key_);
        EVP_PKEY_CTX_free(context);
    }
    ~TestKey() { EVP_PKEY_free(key_); }
    // The destructor frees key_, so a copy holding the same pointer would free it a second time.
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // The raw Ed25519 public key of 32 bytes as base64, 44 characters. `size` goes in as the room
    // in the buffer and comes back as the length written.
    QString publicKey() const {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_, raw, &size);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), qsizetype(size)).toBase64());
    }
    // The 64-byte signature as base64 with a newline after it, as a text file would end, so the
    // tests that accept a feed also show that verification puts up with trailing white space.
    QByteArray sign(const QByteArray& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing. For the same reason the data
        // is signed in one EVP_DigestSign call, not in pieces.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(data.constData()),
                       std::size_t(data.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(size)).toBase64() + "\n";
    }

private:
    EVP_PKEY* key_ = nullptr;
};

// A small HTTP server on the loopback address: each path answers with its
// body, any other path with 404.
class FeedServer : public QObject {
public:
    // No port is given, so the system picks a free one and url() has to ask the server for it.
    // Listening in the constructor means url() works as soon as the object exists.
    FeedServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }
    QString url(const QString& path) const {
        return u"http://127.0.0.1:%1%2"_s.arg(server_.serverPort()).arg(path);
    }
    // Looked up when a request arrives, so a test may change or remove a body after the layer has
    // been pointed at the server.
    QHash<QString, QByteArray> bodies;
    // Paths in order of arrival, including those answered with 404.
    QStringList requested;

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in several pieces, each with its own readyRead. The buffer is
        // shared with the lambda so that it outlives this call and gathers them.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // The blank line ends the headers; until it has come, the request is incomplete and
            // nothing is answered.
            if (!request->contains("\r\n\r\n"))
                return;
            // The second word of the request line: "GET /feed.json HTTP/1.1" gives "/feed.json".
            const QString path = QString::fromLatin1(request->split(' ').value(1));
            requested << path;
            const bool known = bodies.contains(path);
            const QByteArray body = known ? bodies.value(path) : QByteArray("not here");
            socket->write(QByteArray(known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                          body);
            // Closes only after the pending bytes are written, so the body isn't cut short.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer server_;
};

// (No raw strings here: moc reads "//" inside one as a comment.)
const QByteArray feed = "{\"items\":[\n"
                        "  {\"version\":\"2.1\",\"page\":\"https:\/\/orvane.example/releases/2.1\"},\n"
                        "  {\"version\":\"2.2\",\"page\":\"https:\/\/orvane.example/releases/2.2\","
                        "\"title\":\"Orvane 2.2\"},\n"
                        "  {\"version\":\"2.3\",\"page\":\"https:\/\/orvane.example/releases/2.3-beta\","
                        "\"channel\":\"beta\"},\n"
                        "  {\"version\":\"nonsense\",\"page\":\"https:\/\/orvane.example/releases/x\"}\n"
                        "]}";

// An update layer over a temporary defaults suite, a manual clock, a wall
// clock the test sets, scripted dialogs and a recording opener.
struct Layer {
    // The order of the members matters: `defaults` needs the path of `dir`, and `updates` comes
    // last so that it is destroyed first, while everything it was given still exists.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    ManualClock clock;
    // Separate from `clock`: advancing the clock fires waits but leaves this time alone. The layer
    // reads it through a lambda, so a test's change is seen at once.
    QDateTime wall = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    ScriptedDialogs dialogs;
    RecordingOpener opener;
    std::unique_ptr<Updates> updates;

    // Replaces any earlier layer, which ends references to it. The new one is built before the old
    // one is destroyed, so for a moment both exist on the same clock and defaults.
    Updates& make(Updates::Config config) {
        updates = std::make_unique<Updates>(Updates::Parts{.config = std::move(config),
                                                           .defaults = defaults,
                                                           .clock = clock,
                                                           .now = [this] { return wall; },
                                                           .dialogs = dialogs,
                                                           .opener = opener});
        return *updates;
    }
    // Checks now and waits for the answer.
    const Updates::Check& check() {
        // Needs make() with an enabled config first, since a disabled layer records no check to
        // return. The wait runs the event loop, which also lets the feed server in this same
        // thread answer.
        updates->checkNow();
        if (!QTest::qWaitFor([this] { return !updates->checking(); }, 10'000))
            qFatal("the check did not finish");
        return *updates->lastCheck();
    }
};

// A served feed, signed by `key`, and a layer pointed at it.
struct Served {
    TestKey key;
    FeedServer server;
    Layer layer;

    // Without a signature of its own, the body is signed as given, so the feed is genuine. The
    // server's bodies and address are ready before the layer is made. The layer runs as 2.1, so
    // the default feed has something newer: 2.2, or 2.3 with beta on.
    explicit Served(const QByteArray& body = feed, std::optional<QByteArray> signature = std::nullopt) {
        server.bodies[u"/feed.json"_s] = body;
        server.bodies[u"/feed.json.sig"_s] = signature.value_or(key.sign(body));
        layer.make({.feed = server.url(u"/feed.json"_s), .publicKey = key.publicKey(), .version = u"2.1"_s});
    }
};

using Outcome = Updates::Check::Outcome;

}  // namespace

class UpdatesTest : public QObject {
    Q_OBJECT

private slots:
    // Both a key and a feed address are needed. Text of spaces or tabs counts as missing, and
    // "feed.json" fails because it has no scheme or host.
    void enabled_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("enabled");
        const QString key = u"MCowBQYDK2VwAyEA"_s;
        QTest::newRow("both") << key << u"https://orvane.example/feed.json"_s << true;
        QTest::newRow("feed empty") << key << QString() << false;
        QTest::newRow("feed of spaces") << key << u"   "_s << false;
        QTest::newRow("feed no address") << key << u"feed.json"_s << false;
        QTest::newRow("key empty") << QString() << u"https://orvane.example/feed.json"_s << false;
        QTest::newRow("key of spaces") << u" \t  "_s << u"https://orvane.example/feed.json"_s << false;
    }
    void enabled() {
        QFETCH(QString, key);
        QFETCH(QString, feed);
        QFETCH(bool, enabled);
        const QVariantMap info{{u"QVUpdatePublicKey"_s, key}, {u"QVUpdateFeedURL"_s, feed},
                               {u"CFBundleShortVersionString"_s, u"2.1"_s}};
        Layer layer;
        Updates& updates = layer.make(Updates::Config::from(info));
        QCOMPARE(updates.enabled(), enabled);
        // Only an enabled layer arms its automatic check.
        QCOMPARE(updates.nextCheck().has_value(), enabled);

        // The menu's Check for Updates… follows.
        StoreFixture fixture;
        LayoutStore layout(layer.defaults, {}, fixture.dialogs);
        QMainWindow window;
        MenuBar::Hooks hooks;
        hooks.updatesEnabled = [&updates] { return updates.enabled(); };
        hooks.checkForUpdates = [&updates] { updates.checkNow(); };
        MenuBar menus(MenuBar::Parts{.store = fixture.store(),
                                     .layout = layout,
                                     .window = window,
                                     .undo = nullptr,
                                     .catalog = MenuBar::Catalog::library(),
                                     .info = QVariantMap{},
                                     .hooks = std::move(hooks)});
        QCOMPARE(menus.action(u"checkForUpdates"_s)->isEnabled(), enabled);
        // Even when called past the disabled menu item, checkNow() neither starts a check nor
        // records one. The enabled row doesn't call it, and its clock never advances, so no
        // request goes out to the feed's address.
        if (!enabled) {
            updates.checkNow();
            QVERIFY(!updates.checking());
            QVERIFY(!updates.lastCheck());
        }
    }

    // The setting is read at each call: one layer follows three values without being made again.
    void channelsFollowTheSetting() {
        Layer layer;
        Updates& updates = layer.make({.feed = u"https://orvane.example/f"_s, .publicKey = u"k"_s, .version = {}});
        QCOMPARE(updates.channels(), QSet<QString>{});
        layer.defaults.setValue(u"updates.includeBeta"_s, true);
        QCOMPARE(updates.channels(), QSet<QString>{u"beta"_s});
        // An INI file keeps no types, so a saved false returns as the text "false", which must not
        // count as true just because it isn't empty.
        layer.defaults.setValue(u"updates.includeBeta"_s, u"false"_s);  // as read back from the file
        QCOMPARE(updates.channels(), QSet<QString>{});
    }

    // The wait is a day less the time since the last check, and never below zero. An hour ago
    // gives 24 - 1 = 23 hours; two days ago would give 24 - 48 = -24, which becomes zero. Each
    // case makes a new layer, which reads the stored time as it starts.
    void theAutomaticCheckIsAboutDaily() {
        using namespace std::chrono;
        Layer layer;
        // A key such as "k" can't verify anything, yet the check is still scheduled: arming
        // doesn't test the key.
        const Updates::Config config{.feed = u"https://orvane.example/f"_s, .publicKey = u"k"_s, .version = {}};
        // Never checked: soon.
        QCOMPARE(layer.make(config).nextCheck(), std::optional<Clock::Duration>(Updates::firstCheck));
        // Checked an hour ago: in 23 hours.
        layer.defaults.setValue(u"updates.lastCheck"_s, layer.wall.addSecs(-3600).toString(Qt::ISODate));
        QCOMPARE(layer.make(config).nextCheck(), std::optional<Clock::Duration>(hours(23)));
        // Two days ago: now.
        layer.defaults.setValue(u"updates.lastCheck"_s, layer.wall.addDays(-2).toString(Qt::ISODate));
        QCOMPARE(layer.make(config).nextCheck(), std::optional<Clock::Duration>(Clock::Duration::zero()));
        // Switched off: nothing armed; on again: armed.
        Updates& updates = *layer.updates;
        updates.setAutomaticChecks(false);
        QVERIFY(!updates.automaticChecks());
        QVERIFY(!updates.nextCheck());
        // Also shows that the layers replaced above took their waits with them, as all of them
        // used this clock.
        QCOMPARE(layer.clock.pending(), std::size_t(0));
        updates.setAutomaticChecks(true);
        QVERIFY(updates.nextCheck());
        // Re-arming replaces the wait.
        updates.resetSchedule();
        QCOMPARE(layer.clock.pending(), std::size_t(1));
    }

    void verifyingAFeed() {
        TestKey key;
        TestKey other;
        const QByteArray signature = key.sign(feed);
        QVERIFY(UpdateFeed::verify(feed, signature, key.publicKey()));
        QByteArray tampered = feed;
        // The byte changes whatever it was: it becomes '2', or '3' if it was '2' already. Here the
        // "o" of the first "version" becomes '2'.
        tampered[20] = tampered[20] == '2' ? '3' : '2';
        QVERIFY(!UpdateFeed::verify(tampered, signature, key.publicKey()));
        // Another key, an empty signature, text that isn't base64 and a key of the wrong length
        // all give a plain false.
        QVERIFY(!UpdateFeed::verify(feed, signature, other.publicKey()));
        QVERIFY(!UpdateFeed::verify(feed, QByteArray(), key.publicKey()));
        QVERIFY(!UpdateFeed::verify(feed, "not base64 !", key.publicKey()));
        QVERIFY(!UpdateFeed::verify(feed, signature, u"short"_s));
    }

    // Versions compare number by number. 2.2.0 equals 2.2, so nothing is offered; 2.10 is above
    // 2.3, though as text it would sort below. A current version that can't be read counts as
    // older than the feed's items, so 2.2 is offered.
    void newestItem_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QString>("offered");
        QTest::newRow("release") << u"2.1"_s << false << u"2.2"_s;
        QTest::newRow("beta on") << u"2.1"_s << true << u"2.3"_s;
        QTest::newRow("newest already") << u"2.2.0"_s << false << QString();
        QTest::newRow("numbers, not text") << u"2.10"_s << true << QString();
        QTest::newRow("unreadable current") << u"dev"_s << false << u"2.2"_s;
    }
    void newestItem() {
        QFETCH(QString, current);
        QFETCH(bool, beta);
        QFETCH(QString, offered);
        const std::optional<std::vector<UpdateItem>> items = UpdateFeed::parse(feed);
        QVERIFY(items);
        QCOMPARE(items->size(), std::size_t(3));  // the unreadable version is left out
        const QSet<QString> channels = beta ? QSet<QString>{u"beta"_s} : QSet<QString>{};
        // An item with no channel is open to everyone; one with a channel needs it in the set. No
        // match gives an empty optional, which the next line compares as an empty string.
        const std::optional<UpdateItem> item = UpdateFeed::newest(*items, current, channels);
        QCOMPARE(item ? item->version : QString(), offered);
    }

    void aSignedNewerFeedIsOffered() {
        Served served;
        Layer& layer = served.layer;
        // The answer has to be queued before the check, because the question comes up while
        // check() is still waiting. Button 0 opens the item's page.
        layer.dialogs.then(ScriptedDialogs::Answer::button(0));
        const Updates::Check& check = layer.check();
        QCOMPARE(check.outcome, Outcome::offered);
        QCOMPARE(check.item->version, u"2.2"_s);
        const std::vector<Question> asked = layer.dialogs.askedOf<Question>();
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked.front().message, u"Orvane 2.2 is out."_s);
        QCOMPARE(layer.opener.opened, QList<QUrl>{QUrl(u"https://orvane.example/releases/2.2"_s)});
        QVERIFY(layer.defaults.contains(u"updates.lastCheck"_s));
        // Exactly two requests, the feed first and then the same address with ".sig" added.
        QCOMPARE(served.server.requested, QStringList({u"/feed.json"_s, u"/feed.json.sig"_s}));
    }

    // One layer checks twice, so the second answer shows that switching beta off takes effect at
    // the next check, with 2.3 still in the feed.
    void aBetaItemOnlyWithBetaOn() {
        Served served;
        Layer& layer = served.layer;
        layer.defaults.setValue(u"updates.includeBeta"_s, true);
        layer.dialogs.then(ScriptedDialogs::Answer::button(1));  // Later
        QCOMPARE(layer.check().item->version, u"2.3"_s);
        QVERIFY(layer.opener.opened.isEmpty());
        layer.defaults.setValue(u"updates.includeBeta"_s, false);
        layer.dialogs.then(ScriptedDialogs::Answer::button(1));
        QCOMPARE(layer.check().item->version, u"2.2"_s);
    }

    void aTamperedFeedIsRefused() {
        Served served;
        QByteArray tampered = feed;
        // Changes the version, page and title of the 2.2 item alike. As 9.9 is above 2.1, the item
        // would be offered if the signature were ignored.
        tampered.replace("2.2", "9.9");
        served.server.bodies[u"/feed.json"_s] = tampered;  // the genuine feed's signature stays
        const Updates::Check& check = served.layer.check();
        QCOMPARE(check.outcome, Outcome::refused);
        QVERIFY(!check.item);
        QVERIFY(served.layer.dialogs.askedOf<Question>().empty());
        QCOMPARE(served.layer.dialogs.askedOf<AlertText>().size(), std::size_t(1));
    }

    void oneChangedByteIsRefused() {
        Served served;
        QByteArray changed = feed;
        // The third byte from the end is the newline before "]}", and JSON allows a space there.
        // The signature therefore covers the exact bytes, not the items read from them.
        changed[changed.size() - 3] = ' ';  // still a valid feed with the same items
        QVERIFY(UpdateFeed::parse(changed));
        served.server.bodies[u"/feed.json"_s] = changed;
        QCOMPARE(served.layer.check().outcome, Outcome::refused);
    }

    // The signature's address now answers 404. That counts as refused, not failed, although the
    // feed itself arrived.
    void anUnsignedFeedIsRefused() {
        Served served;
        served.server.bodies.remove(u"/feed.json.sig"_s);
        QCOMPARE(served.layer.check().outcome, Outcome::refused);
        QVERIFY(served.layer.dialogs.askedOf<Question>().empty());
    }

    void upToDateIsToldOnlyWhenAsked() {
        const QByteArray old = "{\"items\":[{\"version\":\"2.0\",\"page\":\"https:\/\/orvane.example/r/2.0\"}]}";
        Served served(old);
        Layer& layer = served.layer;
        QCOMPARE(layer.check().outcome, Outcome::upToDate);
        QCOMPARE(layer.dialogs.askedOf<AlertText>().size(), std::size_t(1));
        QCOMPARE(layer.dialogs.askedOf<AlertText>().front().message, u"You're up to date."_s);

        // The automatic check says nothing when there is nothing new.
        layer.defaults.remove(u"updates.lastCheck"_s);
        layer.updates->resetSchedule();
        layer.clock.advance(Updates::firstCheck);
        // Holds right after advance(), as the reply can't arrive until the event loop runs again.
        QVERIFY(layer.updates->checking());
        QTRY_VERIFY(!layer.updates->checking());
        // Still one, the alert from the check made by hand.
        QCOMPARE(layer.dialogs.askedOf<AlertText>().size(), std::size_t(1));
        // And the next one is a day later.
        QCOMPARE(layer.updates->nextCheck(), std::optional<Clock::Duration>(Updates::interval));
    }

    void theAutomaticCheckOffers() {
        Served served;
        Layer& layer = served.layer;
        layer.dialogs.then(ScriptedDialogs::Answer::button(1));
        // Served made the layer with no stored check, so the first wait is already armed and
        // nothing calls checkNow() here.
        layer.clock.advance(Updates::firstCheck);
        QTRY_VERIFY(layer.updates->lastCheck().has_value());
        QCOMPARE(layer.updates->lastCheck()->outcome, Outcome::offered);
        QCOMPARE(layer.dialogs.askedOf<Question>().size(), std::size_t(1));
    }

    void anUnreachableFeedFails() {
        TestKey key;
        Layer layer;
        // Started only to obtain a real port and then closed, so that connecting to it is refused.
        // No reply at all gives failed, unlike a reply whose signature doesn't hold.
        auto server = std::make_unique<FeedServer>();
        const QString url = server->url(u"/feed.json"_s);
        server.reset();  // nobody listens there now
        layer.make({.feed = url, .publicKey = key.publicKey(), .version = u"2.1"_s});
        QCOMPARE(layer.check().outcome, Outcome::failed);
        QCOMPARE(layer.dialogs.askedOf<AlertText>().front().message, u"Couldn't check for updates."_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(UpdatesTest)
#include "UpdatesTest.moc"

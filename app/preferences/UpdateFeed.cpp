/*
 * Checks, reads and ranks the update feed without any network or stored state. verify() works on
 * the raw bytes and parse() takes the same bytes apart afterwards; the caller has to keep that
 * order, as parse() checks no signature. numbers() and compare() give versions their order, and
 * newest() relies on parse() having dropped items whose version numbers() can't read.
 */
#include "app/preferences/UpdateFeed.h"

#include <algorithm>
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

using namespace Qt::StringLiterals;

namespace UpdateFeed {

namespace {

constexpr qsizetype keyBytes = 32;
constexpr qsizetype signatureBytes = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Blanks around the text, such as a file's closing newline, are cut off first, because the strict
// decoding fails on characters outside the alphabet.
std::optional<QByteArray> base64(const QByteArray& text) {
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

}  // namespace

bool verify(const QByteArray& feed, const QByteArray& signature, const QString& publicKey) {
    const std::optional<QByteArray> key = base64(publicKey.toLatin1());
    const std::optional<QByteArray> sig = base64(signature);
    if (!key || !sig || key->size() != keyBytes || sig->size() != signatureBytes)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->constData()), std::size_t(key->size())));
    if (!pkey)
        return false;
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // No digest is named: Ed25519 does its own hashing and takes the message in one call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Errors may come back as negative values, so the result is compared with 1 rather than taken
    // as true.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(sig->constData()),
                            std::size_t(sig->size()), reinterpret_cast<const unsigned char*>(feed.constData()),
                            std::size_t(feed.size())) == 1;
}

std::optional<std::vector<UpdateItem>> parse(const QByteArray& feed) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(feed, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(u"items"_s);
    if (!list.isArray())
        return std::nullopt;
    std::vector<UpdateItem> items;
    for (const QJsonValue& value : list.toArray()) {
        // A value that isn't an object gives an empty one, whose empty version drops it below.
        const QJsonObject item = value.toObject();
        const QString version = item.value(u"version"_s).toString();
        const QUrl page(item.value(u"page"_s).toString(), QUrl::StrictMode);
        if (!numbers(version) || !page.isValid() || (page.scheme() != u"https" && page.scheme() != u"http"))
            continue;
        items.push_back({version, page, item.value(u"channel"_s).toString(), item.value(u"title"_s).toString()});
    }
    return items;
}

std::optional<QList<quint64>> numbers(const QString& version) {
    const QStringList parts = version.trimmed().split(u'.');
    QList<quint64> result;
    for (const QString& part : parts) {
        bool ok = false;
        const quint64 number = part.toULongLong(&ok);
        // The digit test turns down "+1", which toULongLong() accepts; "2..1" fails on its empty
        // part, and a number too large for 64 bits fails on ok.
        if (!ok || part.isEmpty() || !part.front().isDigit())
            return std::nullopt;
        result << number;
    }
    return result;
}

int compare(const QList<quint64>& a, const QList<quint64>& b) {
    // Compared as numbers, not text: 2.10 against 2.9 is settled at the second place, 10 over 9.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const quint64 x = i < a.size() ? a[i] : 0;
        const quint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, const QString& current,
                                 const QSet<QString>& channels) {
    // An empty list compares as zeros, so 0.1 already counts as newer.
    const QList<quint64> have = numbers(current).value_or(QList<quint64>{});
    std::optional<UpdateItem> best;
    QList<quint64> bestNumbers;
    for (const UpdateItem& item : items) {
        if (!item.channel.isEmpty() && !channels.contains(item.channel))
            continue;
        const QList<quint64> offered = *numbers(item.version);
        // Of two items with equal numbers, say 2.1 and 2.1.0, the one listed first stays.
        if (compare(offered, have) <= 0 || (best && compare(offered, bestNumbers) <= 0))
            continue;
        best = item;
        bestNumbers = offered;
    }
    return best;
}

QUrl signatureUrl(const QUrl& feed) {
    QUrl url = feed;
    // A query stays after the path: /feed.json?x=1 becomes /feed.json.sig?x=1.
    url.setPath(feed.path() + u".sig"_s);
    return url;
}

}  // namespace UpdateFeed

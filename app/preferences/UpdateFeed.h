// The update feed: a JSON list of releases, signed as a whole with Ed25519.
//
//   { "items": [ { "version": "2.2", "page": "https://…/releases/2.2",
//                  "channel": "beta", "title": "Orvane 2.2" } ] }
//
// "version" (dotted numbers) and "page" (an http or https address) are
// required; an item without "channel" belongs to the release channel. The
// detached signature is the feed's bytes signed with the release key, base64
// in a file of its own; the public key is the key's 32 raw bytes in base64.
// Nothing in a feed is read before its signature is checked.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

struct UpdateItem {
    QString version;
    QUrl page;
    QString channel;  // empty: the release channel
    QString title;
};

namespace UpdateFeed {

// Whether `signature` (base64 text, blanks around it ignored) is a valid
// Ed25519 signature of exactly `feed` under `publicKey` (base64 of the raw
// key). Any malformed input is simply not valid.
bool verify(const QByteArray& feed, const QByteArray& signature, const QString& publicKey);

// The items of a feed; none when the text is not a feed. Items without a
// readable version or page are left out.
std::optional<std::vector<UpdateItem>> parse(const QByteArray& feed);

// A version's numbers ("2.10.1" → 2, 10, 1); none for any other text.
std::optional<QList<quint64>> numbers(const QString& version);
// Negative, zero or positive as `a` is older, the same or newer than `b`;
// missing trailing numbers count as 0 ("2.1" = "2.1.0").
int compare(const QList<quint64>& a, const QList<quint64>& b);

// The newest item newer than `current` whose channel is the release channel
// or one of `channels`; none when there is none. An unreadable current
// version counts as older than every item.
std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, const QString& current,
                                 const QSet<QString>& channels);

// Where a feed's signature is fetched: the feed's address with ".sig"
// appended to its path.
QUrl signatureUrl(const QUrl& feed);

}  // namespace UpdateFeed

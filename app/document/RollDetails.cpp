/*
 * Turns a roll's details into a one-line summary and to and from the JSON text they are stored as.
 * Reading is all or nothing: fromJson() fills a fresh RollDetails key by key and gives it out only
 * when each known key that is present has the right type and the development is a known name.
 * developmentName() supplies the words for both the summary and the JSON, so display and storage
 * share them.
 */
#include "app/document/RollDetails.h"

#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString separator = u" \u00B7 "_s;

// One key of the JSON: absent or null keeps the default; false when the
// value has the wrong type.
bool readText(const QJsonObject& object, QLatin1StringView key, QString& field) {
    // `field` isn't touched for a missing or null key, so whatever the caller put there is the
    // default.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

bool readInteger(const QJsonObject& object, QLatin1StringView key, std::int64_t& field) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    // An integer taken as a 64-bit value stays exact even where a double would round it, above
    // 2^53.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong) {
        field = number.toLongLong();
        return true;
    }
    // A number written with a fraction part is read when it is whole.
    const double real = value.toDouble();
    // 9.0e15 lies just under 2^53, so a double within it holds whole numbers exactly and the cast
    // below can't overflow. 1.5 is refused rather than rounded.
    if (!std::isfinite(real) || std::trunc(real) != real || std::fabs(real) > 9.0e15)
        return false;
    field = static_cast<std::int64_t>(real);
    return true;
}

}  // namespace

// These words are stored too: fromJson() compares against the same literals, so changing or
// translating them here alone would make saved details unreadable.
QString developmentName(RollDetails::Development development) {
    return development == RollDetails::Development::lab ? u"Lab"_s : u"Home"_s;
}

QString RollDetails::summary() const {
    QStringList parts;
    if (!camera.isEmpty())
        parts << camera;
    if (!lens.isEmpty())
        parts << lens;
    if (!iso.isEmpty())
        parts << u"ISO "_s + iso;
    // The development always has a value, so without this check empty details would read "Lab".
    // Details holding nothing but notes do show it.
    if (!isEmpty()) {
        QString development = developmentName(developedAt);
        // A pull's minus sign comes from the number itself: 2 gives ", push +2" and -1 gives ",
        // pull -1".
        if (pushPull > 0)
            development += u", push +"_s + QString::number(pushPull);
        else if (pushPull < 0)
            development += u", pull "_s + QString::number(pushPull);
        if (!developer.isEmpty())
            development += u" ("_s + developer + u')';
        parts << development;
    }
    if (!shot.isEmpty())
        parts << shot;
    return parts.join(separator);
}

std::optional<QString> RollDetails::json() const {
    if (isEmpty())
        return std::nullopt;
    QJsonObject object;
    object.insert("camera"_L1, camera);
    object.insert("lens"_L1, lens);
    object.insert("iso"_L1, iso);
    object.insert("developedAt"_L1, developmentName(developedAt));
    // The cast picks QJsonValue's integer constructor on platforms where std::int64_t is a
    // different type from qint64.
    object.insert("pushPull"_L1, QJsonValue(static_cast<qint64>(pushPull)));
    object.insert("developer"_L1, developer);
    object.insert("shot"_L1, shot);
    object.insert("notes"_L1, notes);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<RollDetails> RollDetails::fromJson(const std::optional<QString>& json) {
    if (!json)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    RollDetails details;
    // Starts as the default's name, so a missing or null key passes the check below as "Lab".
    QString development = developmentName(details.developedAt);
    // Stops at the first value of the wrong type; the half-filled details are then dropped.
    const bool read = readText(object, "camera"_L1, details.camera) && readText(object, "lens"_L1, details.lens) &&
                      readText(object, "iso"_L1, details.iso) &&
                      readText(object, "developedAt"_L1, development) &&
                      readInteger(object, "pushPull"_L1, details.pushPull) &&
                      readText(object, "developer"_L1, details.developer) &&
                      readText(object, "shot"_L1, details.shot) && readText(object, "notes"_L1, details.notes);
    if (!read)
        return std::nullopt;
    // The comparison is case-sensitive: "lab" makes the whole text unreadable.
    if (development == u"Lab")
        details.developedAt = Development::lab;
    else if (development == u"Home")
        details.developedAt = Development::home;
    else
        return std::nullopt;
    return details;
}

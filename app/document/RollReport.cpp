/*
 * Writes a roll report as compact JSON and reads it back. The reader is strict: each key the
 * writer puts out must be there with the right type, or the whole text gives no report, so callers
 * never get one that is partly defaults. The small typed readers return nothing for a missing key
 * as well as for a wrong type, which lets a single check cover both. Writer and reader spell the
 * keys separately, so a key renamed or added in one must change in the other too.
 */
#include "app/document/RollReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

QJsonArray numbersArray(const std::vector<int>& numbers) {
    QJsonArray array;
    for (const int number : numbers)
        array.append(number);
    return array;
}

// A whole number, or nothing from any other value.
std::optional<int> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<int>(number)))
        return std::nullopt;
    return static_cast<int>(number);
}

// Whole numbers count as well: JSON has one number type, so an exposure written as 1 is read as
// 1.0.
std::optional<float> fraction(const QJsonValue& value) {
    return value.isDouble() ? std::optional(static_cast<float>(value.toDouble())) : std::nullopt;
}

// Takes nothing but JSON true and false; 0, 1 and "true" give no value.
std::optional<bool> flag(const QJsonValue& value) {
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

}  // namespace

QString rollReportText(const RollReport& report) {
    QJsonArray frames;
    for (const RollReport::FrameResult& frame : report.frames)
        frames.append(QJsonObject{{u"number"_s, frame.number},
                                  {u"exposure"_s, static_cast<double>(frame.exposure)},
                                  {u"noBorder"_s, frame.noBorder},
                                  {u"nearClipping"_s, frame.nearClipping}});
    QJsonArray clips;
    for (const RollReport::ContrastClip& clip : report.contrastClips)
        clips.append(QJsonObject{{u"number"_s, clip.number},
                                 {u"own"_s, static_cast<double>(clip.own)},
                                 {u"shared"_s, static_cast<double>(clip.shared)}});
    // Adding a required key here and in the reader makes reports saved earlier unreadable, since a
    // missing key is refused.
    const QJsonObject object{{u"frames"_s, frames},
                             {u"usable"_s, report.usable},
                             {u"exposureRange"_s, static_cast<double>(report.exposureRange)},
                             {u"consistentBase"_s, report.consistentBase},
                             {u"lockedFrames"_s, report.lockedFrames},
                             {u"skipped"_s, report.skipped},
                             {u"locked"_s, report.locked},
                             {u"differing"_s, numbersArray(report.differing)},
                             {u"filmTypes"_s, report.filmTypes},
                             {u"contrastClips"_s, clips}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<RollReport> rollReportFromText(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that fails to parse gives a null document, which is no object either, so this covers
    // both cases.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    RollReport report;
    // Checked first because toArray() turns a missing or wrong value into an empty array, which
    // would pass for a report with no entries.
    if (!object.value(u"frames"_s).isArray() || !object.value(u"differing"_s).isArray() ||
        !object.value(u"contrastClips"_s).isArray())
        return std::nullopt;
    for (const QJsonValue& entry : object.value(u"frames"_s).toArray()) {
        // An entry that is no object becomes an empty one; its lookups then find nothing and the
        // report is refused below.
        const QJsonObject frame = entry.toObject();
        const std::optional<int> number = wholeNumber(frame.value(u"number"_s));
        const std::optional<float> exposure = fraction(frame.value(u"exposure"_s));
        const std::optional<bool> noBorder = flag(frame.value(u"noBorder"_s));
        const std::optional<bool> nearClipping = flag(frame.value(u"nearClipping"_s));
        if (!number || !exposure || !noBorder || !nearClipping)
            return std::nullopt;
        // The values follow the order of FrameResult's fields. The last two are both bool, so
        // swapping them would compile unnoticed.
        report.frames.push_back({*number, *exposure, *noBorder, *nearClipping});
    }
    for (const QJsonValue& entry : object.value(u"differing"_s).toArray()) {
        const std::optional<int> number = wholeNumber(entry);
        if (!number)
            return std::nullopt;
        // The numbers are taken as they stand: neither their order nor whether `frames` holds such
        // a number is checked.
        report.differing.push_back(*number);
    }
    for (const QJsonValue& entry : object.value(u"contrastClips"_s).toArray()) {
        const QJsonObject clip = entry.toObject();
        const std::optional<int> number = wholeNumber(clip.value(u"number"_s));
        const std::optional<float> own = fraction(clip.value(u"own"_s));
        const std::optional<float> shared = fraction(clip.value(u"shared"_s));
        if (!number || !own || !shared)
            return std::nullopt;
        // `own` comes before `shared` as in ContrastClip; both are floats, so the compiler
        // wouldn't catch a swap.
        report.contrastClips.push_back({*number, *own, *shared});
    }
    const std::optional<int> usable = wholeNumber(object.value(u"usable"_s));
    const std::optional<float> range = fraction(object.value(u"exposureRange"_s));
    const std::optional<bool> consistent = flag(object.value(u"consistentBase"_s));
    const std::optional<int> lockedFrames = wholeNumber(object.value(u"lockedFrames"_s));
    const std::optional<int> skipped = wholeNumber(object.value(u"skipped"_s));
    const std::optional<bool> locked = flag(object.value(u"locked"_s));
    const std::optional<int> filmTypes = wholeNumber(object.value(u"filmTypes"_s));
    // These test whether a value was read, not the value itself: a stored 0 or false is valid.
    if (!usable || !range || !consistent || !lockedFrames || !skipped || !locked || !filmTypes)
        return std::nullopt;
    // Copied as stored: `usable`, for example, isn't compared with the number of frames read
    // above.
    report.usable = *usable;
    report.exposureRange = *range;
    report.consistentBase = *consistent;
    report.lockedFrames = *lockedFrames;
    report.skipped = *skipped;
    report.locked = *locked;
    report.filmTypes = *filmTypes;
    return report;
}

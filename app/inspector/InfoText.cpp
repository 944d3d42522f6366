/*
 * Turns a frame's records into the words, lists and choices the Info panel shows. Each function
 * works from its arguments alone, apart from the user's locale for numbers and dates, and changes
 * nothing it is given. The functions for the full metadata list work as a chain: keptFields
 * applies the filter, and groupedFields sorts what is left under headings whose order comes from
 * the unfiltered list.
 */
#include "app/inspector/InfoText.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "app/document/FilmTypeName.h"
#include "app/document/Roll.h"

using namespace Qt::StringLiterals;
using CorvelCore::AnalysisWarning;
using CorvelCore::BaseSetting;
using CorvelCore::FilmType;

namespace {

// The records hold std::string; fromStdString reads the bytes as UTF-8.
QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

namespace InfoText {

QString labelTitle(ColorLabel label) {
    QString name = colorLabelName(label);
    // An empty name has no first character to change, so it is returned as it is.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString ratingLine(int rating, std::optional<ColorLabel> label) {
    QStringList parts;
    // A rating of 3 gives a string of three stars; 0 or less adds no part, so no stray separator
    // appears before the label.
    if (rating >= 1)
        parts << QString(rating, QChar(0x2605));
    if (label)
        parts << labelTitle(*label);
    return parts.join(u" · "_s);
}

QString positionLabel(const Roll& open) {
    // Results are tested before the project, so a roll that is both would read "Photo".
    if (open.isResults())
        return u"Photo"_s;
    if (open.projectID())
        return u"In project"_s;
    return u"Frame"_s;
}

QString positionText(int number, int count) {
    const QLocale locale;
    return locale.toString(number) + u" of "_s + locale.toString(count);
}

QString filmTypeText(const std::optional<FilmType>& type, bool unreadable) {
    // Being unreadable wins over a known type: a frame with a stored film type still reads as
    // unknown when its file can't be opened.
    if (unreadable)
        return u"Unknown (can't be opened)"_s;
    if (!type)
        return u"Not known yet"_s;
    return type == FilmType::slide ? u"Slide (E-6)"_s : filmTypeName(*type);
}

// The setting is asked before the warnings: a base picked by hand or taken from the roll is named
// as such even when the analysis found no border. The warning only decides between the last two
// texts.
QString baseDescription(const BaseSetting& base, const CorvelCore::Analysis& analysis) {
    if (std::holds_alternative<BaseSetting::Rect>(base.value))
        return u"Picked by hand"_s;
    if (std::holds_alternative<BaseSetting::Values>(base.value))
        return u"The roll's base (Analyze Roll)"_s;
    if (std::ranges::find(analysis.warnings, AnalysisWarning::noFilmBorder) != analysis.warnings.end())
        return u"No clear border found"_s;
    return u"Measured on the film border"_s;
}

// The sign is always written: 0.5 gives "+0.50 stops" and 0 gives "+0.00 stops".
QString autoExposureText(float stops) { return QString::asprintf("%+.2f stops", double(stops)); }

QStringList warningLines(const CorvelCore::Analysis& analysis) {
    QStringList lines;
    for (AnalysisWarning warning : analysis.warnings) {
        // There is no default case, so a warning without a text here adds no line.
        switch (warning) {
            case AnalysisWarning::baseNearClipping:
                lines << u"Film border is near clipping — use a little less scan exposure"_s;
                break;
            case AnalysisWarning::noFilmBorder:
                lines << u"No film border found — Analyze Roll to use the roll's border"_s;
                break;
            case AnalysisWarning::bareLightDominant:
                lines << u"Bare light around the film may throw off the film base — mask the light, or Analyze "
                         u"Roll to use other frames' border"_s;
                break;
        }
    }
    return lines;
}

QString rgbText(const CorvelCore::Rgb& rgb, int decimals) {
    // asprintf writes a point whatever the user's locale, unlike the locale-formatted counts
    // above. With two decimals, 0.5, 0.25 and 1 give "0.50  0.25  1.00".
    auto one = [decimals](float value) { return QString::asprintf("%.*f", decimals, double(value)); };
    return one(rgb.r) + u"  "_s + one(rgb.g) + u"  "_s + one(rgb.b);
}

QString readableDate(const QString& text) {
    static const QStringList formats{u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy:MM:dd HH:mm:ss"_s, u"dd.MM.yyyy HH:mm:ss"_s};
    // Parsing uses the C locale so that the user's language has no say in what is recognised; only
    // the output below is localised.
    const QLocale c = QLocale::c();
    for (const QString& format : formats) {
        const QDateTime date = c.toDateTime(text, format);
        // A text with colons in its day part fails the first format and is taken by the second.
        // When no format fits, the loop runs out and the text is returned untouched.
        if (!date.isValid())
            continue;
        const QLocale locale;
        return locale.toString(date.date(), u"MMM d, yyyy"_s) + u", "_s +
               locale.toString(date.time(), QLocale::ShortFormat);
    }
    return text;
}

QString scanCamera(const CorvelCore::ScanInfo& info) {
    QStringList parts;
    // An empty make leaves just the model, without a leading space.
    for (const std::string& part : {info.make, info.model})
        if (!part.empty())
            parts << QString::fromStdString(part);
    return parts.join(u' ');
}

QString scanSize(const CorvelCore::ScanInfo& info) {
    const QLocale locale;
    return locale.toString(info.width) + u" × "_s + locale.toString(info.height) + u" pixels"_s;
}

bool showsCapture(const CorvelCore::PhotoMetadata& metadata) {
    return metadata.camera || metadata.lens || metadata.exposure || metadata.dateTaken || metadata.location;
}

// A project or a set of results may gather frames from several folders, so the roll is looked up
// by the file's own folder. The folders must be equal: a file in a subfolder of a roll does not
// match it.
std::shared_ptr<Roll> resolvedRoll(const std::shared_ptr<Roll>& open, const std::vector<std::shared_ptr<Roll>>& rolls,
                                   const QString& file) {
    if (!open)
        return nullptr;
    if (!open->projectID() && !open->isResults())
        return open;
    // Both sides go through cleanPath, so a trailing slash or a ".." in either path does not hide
    // a match.
    const QString folder = QDir::cleanPath(QFileInfo(file).absolutePath());
    for (const std::shared_ptr<Roll>& roll : rolls)
        if (roll && QDir::cleanPath(roll->folder()) == folder)
            return roll;
    return nullptr;
}

QStringList tagSuggestions(const std::vector<CorvelCore::TagCount>& counts, const QStringList& tags, int limit) {
    std::vector<CorvelCore::TagCount> sorted = counts;
    // The sort is stable to keep equal counts in list order. With sky 5, sea 9, tree 5, the tag
    // "Sea" already set and a limit of 2, the order is sea, sky, tree, and the result is sky,
    // tree.
    std::ranges::stable_sort(sorted, std::ranges::greater{}, &CorvelCore::TagCount::count);
    QStringList names;
    for (const CorvelCore::TagCount& count : sorted) {
        // The limit counts names taken, not tags looked at, so a tag the frame already has uses up
        // no place.
        if (names.size() >= limit)
            break;
        const QString name = text(count.name);
        if (!tags.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

std::vector<CorvelCore::MetadataField> keptFields(const std::vector<CorvelCore::MetadataField>& fields,
                                                  const QString& filter) {
    if (filter.isEmpty())
        return fields;
    std::vector<CorvelCore::MetadataField> kept;
    // The group's name is not searched, so typing a group's title finds only fields that also hold
    // it in their name or value.
    for (const CorvelCore::MetadataField& field : fields)
        if (text(field.name).contains(filter, Qt::CaseInsensitive) ||
            text(field.value).contains(filter, Qt::CaseInsensitive))
            kept.push_back(field);
    return kept;
}

std::vector<FieldGroup> groupedFields(const std::vector<CorvelCore::MetadataField>& all,
                                      const std::vector<CorvelCore::MetadataField>& kept) {
    std::vector<FieldGroup> groups;
    // A first pass over all the fields fixes the group order, so groups do not change places while
    // the user types. With fields in groups A, B, A and a filter that keeps the last two, A still
    // comes before B.
    for (const CorvelCore::MetadataField& field : all) {
        const QString group = text(field.group);
        if (std::ranges::find(groups, group, &FieldGroup::first) == groups.end())
            groups.emplace_back(group, std::vector<CorvelCore::MetadataField>{});
    }
    for (const CorvelCore::MetadataField& field : kept) {
        const QString group = text(field.group);
        auto found = std::ranges::find(groups, group, &FieldGroup::first);
        // A kept field whose group is not among all the fields gets a new group at the end. The
        // iterator is taken from emplace, since growing the vector invalidates the old one.
        if (found == groups.end())
            found = groups.emplace(groups.end(), group, std::vector<CorvelCore::MetadataField>{});
        found->second.push_back(field);
    }
    // Groups made in the first pass that received no field are dropped, so no empty heading is
    // shown.
    std::erase_if(groups, [](const FieldGroup& group) { return group.second.empty(); });
    return groups;
}

QString copiedText(const std::vector<CorvelCore::MetadataField>& fields) {
    QStringList lines;
    for (const CorvelCore::MetadataField& field : fields)
        lines << text(field.group) + u'\t' + text(field.name) + u'\t' + text(field.value);
    return lines.join(u'\n');
}

}  // namespace InfoText

/*
 * Finds when a roll was shot by trying several sources in a fixed order and returning the first
 * that gives a date. RollDate::of() drives this: patterns read a year and perhaps a month from
 * folder names and from the details' shot text, and the folder's creation date is the fallback.
 * Dates read from names or text are marked `named` and reach the XMP; a creation date isn't and
 * doesn't. Month names are compared in the default locale, so the same text can give a month under
 * one locale and none under another.
 */
#include "app/document/RollDate.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include "app/document/RollDetails.h"

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression& yearAndMonthAtStart() {
    // "2025-07 Coast" gives 2025 and 07. When no whole month number follows, the optional group
    // drops out and the year still counts: "2025-13" and "2025-071" both give 2025 alone.
    static const QRegularExpression pattern(uR"(((?:19|20)\d{2})(?:[-_. ](0[1-9]|1[0-2])(?!\d))?)"_s);
    return pattern;
}

const QRegularExpression& rollNumberAtStart() {
    // "24-0153" gives 24. The lookahead refuses longer runs: in "24-01532" any shorter reading of
    // the run is followed by another digit.
    static const QRegularExpression pattern(uR"((\d{2})-\d{2,4}(?!\d))"_s);
    return pattern;
}

const QRegularExpression& writtenYear() {
    // The month must follow the year: "2025/07/14" gives July, while "14/07/2025" gives just the
    // year.
    static const QRegularExpression pattern(uR"((?:^|\D)((?:19|20)\d{2})(?!\d)(?:[-\/.](0[1-9]|1[0-2])(?!\d))?)"_s);
    return pattern;
}

QRegularExpressionMatch matchAtStart(const QRegularExpression& pattern, const QString& text) {
    // Without the anchor the search would move on through the text, and "Coast 2025" would count
    // as starting with a year.
    return pattern.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
}

// The month a lower-cased month name or abbreviation stands for.
std::optional<int> monthNamed(const QString& word) {
    const QLocale locale;
    for (int month = 1; month <= 12; ++month)
        if (locale.monthName(month, QLocale::LongFormat).toLower() == word)
            return month;
    for (int month = 1; month <= 12; ++month)
        if (locale.monthName(month, QLocale::ShortFormat).toLower() == word)
            return month;
    return std::nullopt;
}

// The first word of the text that names a month; a word is a longest run
// of letters.
std::optional<int> firstMonthName(const QString& text) {
    const QString lower = text.toLower();
    QString word;
    // Runs one step past the end, so that a word ending the text is looked up too.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && lower.at(i).isLetter()) {
            word += lower.at(i);
            continue;
        }
        if (!word.isEmpty()) {
            if (const std::optional<int> month = monthNamed(word))
                return month;
            word.clear();
        }
    }
    return std::nullopt;
}

int componentCount(const QString& path) {
    // The root counts as one.
    return 1 + static_cast<int>(path.split(u'/', Qt::SkipEmptyParts).size());
}

}  // namespace

QString RollDate::label() const {
    if (month) {
        // The day only completes the date for formatting. A month outside 1...12 makes it invalid,
        // and the year alone is shown.
        const QDate first(year, *month, 1);
        if (first.isValid())
            return QLocale().toString(first, u"MMM yyyy"_s);
    }
    return QString::number(year);
}

std::optional<QString> RollDate::xmp() const {
    if (!named || year <= 0)
        return std::nullopt;
    if (month)
        return QString::asprintf("%04d-%02d", year, *month);
    return QString::asprintf("%04d", year);
}

std::optional<RollDate> RollDate::fromName(const QString& name, int currentYear) {
    if (const QRegularExpressionMatch match = matchAtStart(yearAndMonthAtStart(), name); match.hasMatch()) {
        RollDate date{match.captured(1).toInt(), std::nullopt, true};
        if (match.hasCaptured(2))
            date.month = match.captured(2).toInt();
        return date;
    }
    if (const QRegularExpressionMatch match = matchAtStart(rollNumberAtStart(), name); match.hasMatch()) {
        const int twoDigits = match.captured(1).toInt();
        // With 2025 as the current year, "98-012" is 1998 because 25 < 98, while "25-012" is 2025.
        const int century = currentYear % 100 < twoDigits ? 1900 : 2000;
        return RollDate{century + twoDigits, std::nullopt, true};
    }
    return std::nullopt;
}

std::optional<RollDate> RollDate::written(const QString& text) {
    const QRegularExpressionMatch match = writtenYear().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    RollDate date{match.captured(1).toInt(), std::nullopt, true};
    // A month number beside the year wins; month names are searched only without one.
    if (match.hasCaptured(2))
        date.month = match.captured(2).toInt();
    else
        date.month = firstMonthName(text);
    return date;
}

std::optional<QDateTime> RollDate::folderCreationDate(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return std::nullopt;
    // File systems that keep no creation date (tmpfs, overlay) still keep
    // the modification time, the nearest thing to it.
    QDateTime born = info.birthTime();
    if (!born.isValid())
        born = info.lastModified();
    if (!born.isValid())
        return std::nullopt;
    return born;
}

std::optional<RollDate> RollDate::of(const QString& folder, const RollDetails& details, const CreationDate& created) {
    // Cleaning drops a trailing slash, which would otherwise leave fileName() empty.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (const std::optional<RollDate> date = fromName(QFileInfo(path).fileName()))
        return date;
    if (const std::optional<RollDate> date = written(details.shot))
        return date;
    QString above = QFileInfo(path).path();
    // For "/home/u/film/2024/roll" this tries "2024" (5 components) and "film" (4), then stops at
    // "/home/u" (3).
    for (int step = 0; step < 3 && componentCount(above) >= 4; ++step) {
        if (const std::optional<RollDate> date = fromName(QFileInfo(above).fileName()))
            return date;
        above = QFileInfo(above).path();
    }
    // An empty function is allowed and skips this fallback.
    if (created) {
        if (const std::optional<QDateTime> born = created(path)) {
            const QDate day = born->date();
            if (day.isValid())
                return RollDate{day.year(), day.month(), false};
        }
    }
    return std::nullopt;
}

size_t qHash(const RollDate& date, size_t seed) {
    return qHashMulti(seed, date.year, date.month.value_or(0), date.month.has_value());
}

// When a roll was shot, as far as it can be told: a year, perhaps a month,
// and whether it was read from a name or written text (`named`) or only
// taken from the folder's creation date. Dates compare and hash by year and
// month alone; a date without a month sorts before every month of its year.
#pragma once

#include <compare>
#include <functional>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

struct RollDetails;

struct RollDate {
    int year = 0;
    std::optional<int> month;  // 1...12
    bool named = false;

    friend bool operator==(const RollDate& a, const RollDate& b) { return a.year == b.year && a.month == b.month; }
    friend std::strong_ordering operator<=>(const RollDate& a, const RollDate& b) {
        if (const auto byYear = a.year <=> b.year; byYear != 0)
            return byYear;
        return a.month.value_or(0) <=> b.month.value_or(0);
    }

    // The date as shown: the abbreviated month and the year in the current
    // locale ("Jul 2025"), or the year alone.
    QString label() const;
    // The date an exported image's XMP carries: "2025" or "2025-07" for a
    // named date; absent for one taken from a creation date.
    std::optional<QString> xmp() const;

    // The date at the very start of a folder name: a year 1900-2099,
    // optionally a separator and a month, or a roll number "NN-NNN" whose
    // two leading digits are the year (the current century unless that lies
    // ahead of `currentYear`).
    static std::optional<RollDate> fromName(const QString& name, int currentYear = QDate::currentDate().year());
    // A date anywhere in written text: a year 1900-2099 standing apart from
    // other digits, with a month as a number after it or as a month name
    // (full or abbreviated, current locale) anywhere in the text.
    static std::optional<RollDate> written(const QString& text);

    // The file system's creation date of a folder; where the file system
    // keeps none (tmpfs, overlay) its modification time; absent for a folder
    // that isn't there.
    using CreationDate = std::function<std::optional<QDateTime>(const QString& folder)>;
    static std::optional<QDateTime> folderCreationDate(const QString& folder);

    // A roll's date: its folder's name, then the details' shot text, then the
    // names of up to three folders above it (while their paths have at least
    // four components), then the folder's creation date.
    static std::optional<RollDate> of(const QString& folder, const RollDetails& details,
                                      const CreationDate& created = folderCreationDate);
};

// Hashing agrees with equality: year and month only.
size_t qHash(const RollDate& date, size_t seed = 0);

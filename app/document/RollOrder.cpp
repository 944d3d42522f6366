/*
 * Filters the roll list and sorts what is left. visible() runs each roll through passes(), then
 * works out the sort keys once per kept roll and compares those keys instead of the rolls. The
 * filter and the stock order both take a roll's stock from stockOf(), so they agree on it. The
 * comparison helpers say whether one roll comes strictly before another; a tie returns false both
 * ways, and the stable sort then keeps the incoming order.
 */
#include "app/document/RollOrder.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>

#include "app/document/FolderPaths.h"
#include "app/document/Roll.h"
#include "client/Engine.h"

namespace {

// Spaces and tabs at both ends removed; line breaks stay.
QString trimmedBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    // Stopping at `start` makes a text of nothing but blanks come out empty.
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The order a file browser shows names in: letter case ignored, runs of
// digits by their value, the user's locale.
QCollator standardOrder() {
    // The braces matter: with parentheses this line would declare a function.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Puts "Roll 2" before "Roll 10".
    collator.setNumericMode(true);
    return collator;
}

QString folderName(const Roll& roll) {
    return FolderPaths::lastComponent(roll.folder());
}

// What the comparisons read of one roll, worked out once per sort.
struct Keys {
    QString title;
    QString folder;
    std::optional<QString> stock;
    int year = 0;
    int month = 0;
};

Keys keysOf(const Roll& roll) {
    Keys keys{roll.name(), folderName(roll), RollOrder::stockOf(roll), 0, 0};
    // An undated roll keeps year 0 and month 0, as does the month of a date that has just a year;
    // dateBefore() relies on these low values.
    if (roll.date()) {
        keys.year = roll.date()->year;
        keys.month = roll.date()->month.value_or(0);
    }
    return keys;
}

bool nameBefore(const QCollator& order, const Keys& a, const Keys& b) {
    if (const int titles = order.compare(a.title, b.title); titles != 0)
        return titles < 0;
    return order.compare(a.folder, b.folder) < 0;
}

// Newest first. Undated rolls (year 0) therefore come last, and a date without a month follows the
// dated months of its year. Within one month the folder names run backwards, so "24-012" comes
// before "24-011".
bool dateBefore(const QCollator& order, const Keys& a, const Keys& b) {
    if (a.year != b.year)
        return a.year > b.year;
    if (a.month != b.month)
        return a.month > b.month;
    return order.compare(a.folder, b.folder) > 0;
}

bool stockBefore(const QCollator& order, const Keys& a, const Keys& b) {
    if (a.stock.has_value() != b.stock.has_value())
        return a.stock.has_value();
    // Past the check above both rolls have a stock or neither has, so testing one is enough. Rolls
    // without a stock, or with the same one, go by title and then folder.
    if (!a.stock || *a.stock == *b.stock)
        return nameBefore(order, a, b);
    return order.compare(*a.stock, *b.stock) < 0;
}

}  // namespace

bool RollFilter::isActive() const {
    // Tests whether a choice is set, not its value. Text of blanks alone doesn't count, matching
    // passes(), which trims it the same way.
    return type || stock || year || camera || !trimmedBlanks(text).isEmpty();
}

namespace RollOrder {

std::optional<QString> stockOf(const Roll& roll) {
    if (roll.customStock())
        return roll.customStock();
    if (std::optional<std::string> named = CorvelCore::filmStockName(folderName(roll).toStdString()))
        return QString::fromStdString(*named);
    return std::nullopt;
}

bool passes(const Roll& roll, const RollFilter& filter) {
    const QString text = trimmedBlanks(filter.text);
    if (!text.isEmpty()) {
        const QString texts[] = {roll.name(), folderName(roll), stockOf(roll).value_or(QString()),
                                 roll.details().camera, roll.details().shot};
        // The text is looked for as one piece within a single field: words split between title and
        // camera don't match.
        if (std::ranges::none_of(texts, [&](const QString& one) { return one.contains(text, Qt::CaseInsensitive); }))
            return false;
    }
    if (filter.type) {
        const std::optional<CorvelCore::FilmType> type = roll.filmType();
        // A roll whose film type isn't known fails whichever type is chosen.
        if (!type || *type != *filter.type)
            return false;
    }
    if (filter.stock) {
        const std::optional<QString> stock = stockOf(roll);
        // Stocks must match exactly, letter case included; the camera below is compared without
        // regard to case.
        if (!stock || *stock != *filter.stock)
            return false;
    }
    if (filter.year && (!roll.date() || roll.date()->year != *filter.year))
        return false;
    if (filter.camera && QString::compare(roll.details().camera, *filter.camera, Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

std::vector<std::shared_ptr<Roll>> visible(const std::vector<std::shared_ptr<Roll>>& rolls,
                                           const RollFilter& filter, RollSort sort) {
    std::vector<std::shared_ptr<Roll>> kept;
    kept.reserve(rolls.size());
    for (const std::shared_ptr<Roll>& roll : rolls)
        if (passes(*roll, filter))
            kept.push_back(roll);
    // `recent` has no comparison of its own: it is the order in which the caller passes `rolls`.
    if (sort == RollSort::recent || kept.size() < 2)
        return kept;

    struct Entry {
        std::shared_ptr<Roll> roll;
        Keys keys;
    };
    std::vector<Entry> entries;
    entries.reserve(kept.size());
    for (std::shared_ptr<Roll>& roll : kept) {
        // The keys must be taken before the pointer is moved out on the next line, which leaves
        // `roll` null.
        Keys keys = keysOf(*roll);
        entries.push_back({std::move(roll), std::move(keys)});
    }
    const QCollator order = standardOrder();
    std::ranges::stable_sort(entries, [&](const Entry& a, const Entry& b) {
        switch (sort) {
        case RollSort::name:
            return nameBefore(order, a.keys, b.keys);
        case RollSort::date:
            return dateBefore(order, a.keys, b.keys);
        case RollSort::stock:
            return stockBefore(order, a.keys, b.keys);
        // Not reached, as this order returned above; the case keeps the switch complete.
        case RollSort::recent:
            break;
        }
        return false;
    });
    std::vector<std::shared_ptr<Roll>> sorted;
    sorted.reserve(entries.size());
    for (Entry& entry : entries)
        sorted.push_back(std::move(entry.roll));
    return sorted;
}

}  // namespace RollOrder

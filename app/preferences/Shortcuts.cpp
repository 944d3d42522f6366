/*
 * Turns the JSON shortcut table into entries, searches them, and compares the menu rows with live
 * menu items. Decoding is all or nothing: the helpers throw Invalid and decode catches it, so
 * callers get a whole table or an empty one. For the comparison, both sides are reduced to the
 * same form of text, the lower-case key plus its modifier bits, and plain keys match when these
 * texts are equal, while ranges are tested item by item. The loaded table is the only shared
 * state, and the overloads that take a table do not touch it.
 */
#include "app/preferences/Shortcuts.h"

#include <algorithm>
#include <map>
#include <set>

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/services/AppConfig.h"
#include "app/services/Blanks.h"

using namespace Qt::StringLiterals;

namespace Shortcuts {

namespace {

// A field that failed to decode ends the whole decoding.
struct Invalid {};

// An absent name reads as Undefined, which is not a string either, so missing, null and wrongly
// typed values all throw. An empty string passes.
QString requiredString(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    if (!value.isString())
        throw Invalid{};
    return value.toString();
}

// Absent and null both mean no value; only a present value of another type ends the decoding.
std::optional<QString> optionalString(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Invalid{};
    return value.toString();
}

QStringList strings(const QJsonValue& value) {
    if (!value.isArray())
        throw Invalid{};
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            throw Invalid{};
        list << item.toString();
    }
    return list;
}

// JSON has one number type, so a whole value written as 2.0 is accepted, while 2.5 or the text "2"
// throws.
qint64 integer(const QJsonValue& value) {
    if (!value.isDouble())
        throw Invalid{};
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (number != static_cast<double>(static_cast<qint64>(number)) || number >= limit || number < -limit)
        throw Invalid{};
    return static_cast<qint64>(number);
}

ShortcutEntry entry(const QJsonValue& value) {
    if (!value.isObject())
        throw Invalid{};
    const QJsonObject row = value.toObject();
    ShortcutEntry made{
        .id = requiredString(row, u"id"_s),
        .group = requiredString(row, u"group"_s),
        .action = requiredString(row, u"action"_s),
        .keys = requiredString(row, u"keys"_s),
        .source = requiredString(row, u"source"_s),
        .key = optionalString(row, u"key"_s),
        .modifiers = std::nullopt,
        .when = optionalString(row, u"when"_s),
    };
    if (const QJsonValue mods = row.value(u"modifiers"_s); !mods.isUndefined() && !mods.isNull())
        made.modifiers = strings(mods);
    return made;
}


// ---- The menu comparison ----

constexpr Qt::KeyboardModifiers comparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers modifierNamed(const QString& name) {
    if (name == u"command")
        return Qt::ControlModifier;
    if (name == u"shift")
        return Qt::ShiftModifier;
    if (name == u"option")
        return Qt::AltModifier;
    if (name == u"control")
        return Qt::MetaModifier;
    return {};  // another name, or another capitalisation, adds nothing
}

// "command" and "shift" together give ControlModifier | ShiftModifier, and a repeated name changes
// nothing. The Shift implied by an upper-case key is added in comparisonKey, not here.
Qt::KeyboardModifiers flagsOf(const ShortcutEntry& row) {
    Qt::KeyboardModifiers flags;
    for (const QString& name : row.modifiers.value_or(QStringList{}))
        flags |= modifierNamed(name);
    return flags;
}

// The key text lower-cased with the kept flags; an upper-case key text
// implies Shift.
QString comparisonKey(const QString& key, Qt::KeyboardModifiers flags) {
    // For "Z" with command, lower is "z" and Shift is added, giving "z|100663296" (0x04000000 +
    // 0x02000000). A menu item on Ctrl+Shift+Z gives the same text. Keys without case, such as
    // "1", gain no Shift.
    const QString lower = key.toLower();
    Qt::KeyboardModifiers kept = flags & comparedModifiers;
    if (lower != key)
        kept |= Qt::ShiftModifier;
    return lower + u'|' + QString::number(kept.toInt());
}

// A Qt key as key text: a letter or another printable character as that
// character in lower case (Qt's letter keys carry no case, so they never
// imply Shift), any other key by its portable name in lower case ("f1").
QString keyText(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key >= 0x20 && key < 0x7f)
        return QString(QChar(char16_t(key))).toLower();
    return QKeySequence(key).toString(QKeySequence::PortableText).toLower();
}

struct KeyedItem {
    QString title;
    QString shown;  // the shortcut as set on the item
    QString key;    // its key text
    Qt::KeyboardModifiers flags;
    QString comparison;
};

void walk(const QMenu& menu, std::vector<KeyedItem>& items) {
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator() && !action->shortcut().isEmpty()) {
            // Only the first combination of a sequence is compared; the isEmpty test above ensures
            // that there is one.
            const QKeyCombination combination = action->shortcut()[0];
            const Qt::KeyboardModifiers flags = combination.keyboardModifiers() & comparedModifiers;
            const QString key = keyText(combination.key());
            QString title = action->text();
            title.remove(u'&');
            items.push_back({title, QKeySequence(combination).toString(QKeySequence::PortableText), key, flags,
                             comparisonKey(key, flags)});
        }
        if (const QMenu* sub = action->menu())
            walk(*sub, items);
    }
}

// Top-level actions without a menu are skipped, so a command placed directly on the bar takes no
// part in the comparison.
QList<QMenu*> menusOf(const QMenuBar& bar) {
    QList<QMenu*> menus;
    for (const QAction* top : bar.actions())
        if (QMenu* menu = top->menu())
            menus << menu;
    return menus;
}

}  // namespace

// The root must be an object. The table is filled locally and returned only after the last row has
// decoded, so a throw discards the rows already read.
Table decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject root = document.object();
    try {
        Table table;
        table.version = integer(root.value(u"version"_s));
        table.groups = strings(root.value(u"groups"_s));
        const QJsonValue rows = root.value(u"shortcuts"_s);
        if (!rows.isArray())
            throw Invalid{};
        for (const QJsonValue& row : rows.toArray())
            table.shortcuts.push_back(entry(row));
        return table;
    } catch (const Invalid&) {
        return {};
    }
}

// The static is initialised once, even when threads race for the first call. A failed load is kept
// too: later calls return the same empty table without trying again.
const Table& table() {
    static const Table loaded = [] {
        QFile file(u":/Shortcuts.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            return Table{};
        return decode(file.readAll());
    }();
    return loaded;
}

std::vector<Section> grouped(const QString& search) {
    return grouped(table(), search);
}

std::vector<Section> grouped(const Table& table, const QString& search) {
    // Trimmed before the empty test below, so a search of spaces alone counts as no search.
    const QString needle = Blanks::trimmed(search).toString();
    auto matches = [&needle](const ShortcutEntry& row) {
        if (needle.isEmpty())
            return true;
        // The group name is searched as well, so typing a group's name brings up its whole
        // section.
        for (const QString* text : {&row.action, &row.keys, &row.group})
            if (text->contains(needle, Qt::CaseInsensitive))
                return true;
        return row.when.value_or(QString()).contains(needle, Qt::CaseInsensitive);
    };
    std::vector<Section> sections;
    for (const QString& group : table.groups) {
        Section section{group, {}};
        for (const ShortcutEntry& row : table.shortcuts)
            if (row.group == group && matches(row))
                section.items.push_back(row);
        if (!section.items.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

Mismatches mismatches(const QMenuBar& menus) {
    return mismatches(table(), menus, AppConfig::website().has_value());
}

Mismatches mismatches(const Table& table, const QMenuBar& menus, bool hasWebsite) {
    return mismatches(table, menusOf(menus), hasWebsite);
}

Mismatches mismatches(const Table& table, const QList<QMenu*>& menus, bool hasWebsite) {
    std::vector<KeyedItem> items;
    for (const QMenu* menu : menus)
        walk(*menu, items);

    struct Range {
        QChar first, last;
        Qt::KeyboardModifiers flags;
    };
    std::vector<Range> ranges;
    std::map<QString, QString> plain;  // comparison key → the later row's keys
    for (const ShortcutEntry& row : table.shortcuts) {
        if (row.source != u"menu" || !row.key)
            continue;
        const QString& key = *row.key;
        const Qt::KeyboardModifiers flags = flagsOf(row);
        // "1-9" is a range because '9' is not below '1'; "9-1" goes on as a plain key, and so does
        // "-", whose size is 1.
        if (key.size() == 3 && key.contains(u'-') && !(key.at(2) < key.at(0))) {
            ranges.push_back({key.at(0), key.at(2), flags});
            continue;
        }
        plain[comparisonKey(key, flags)] = row.keys;
    }

    Mismatches result;
    std::set<QString> carried;
    for (const KeyedItem& item : items) {
        carried.insert(item.comparison);
        bool covered = plain.contains(item.comparison);
        for (const Range& range : ranges) {
            if (covered)
                break;
            // Ctrl+3 against "1-9" with command: '3' lies between the ends, and comparisonKey of
            // "3" with Ctrl equals the item's own text. Ctrl+Shift+3 fails that last test, and a
            // named key such as "f1" fails the size test.
            covered = item.key.size() == 1 && item.key.at(0) >= range.first && item.key.at(0) <= range.last &&
                      comparisonKey(item.key, range.flags) == item.comparison;
        }
        if (!covered)
            result.unlisted << item.title + u" ("_s + item.shown + u')';
    }

    // Without a website there is no manual item and so no F1.
    const QString excused = hasWebsite ? QString() : comparisonKey(keyText(Qt::Key_F1), {});
    // Range rows are not in plain, so they only cover items and are not reported here. The excused
    // text is "f1|0", so a row for F1 with a modifier is still reported.
    for (const auto& [comparison, keys] : plain)
        if (!carried.contains(comparison) && comparison != excused)
            result.missing << keys;
    // By code point: QString's own comparison is by UTF-16 unit, which
    // differs above the basic plane.
    std::sort(result.missing.begin(), result.missing.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return result;
}

}  // namespace Shortcuts

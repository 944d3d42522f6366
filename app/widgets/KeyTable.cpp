/*
 * Keeps the shortcuts as Mac glyph strings and translates them on demand into Qt key sequences. A
 * lookup runs from withShortcut through text and sequence to fromMac, and nothing is cached. An
 * unknown command and a shortcut that cannot be read both end as an empty sequence, which prints
 * as empty text and leaves a tooltip without brackets.
 */
#include "app/widgets/KeyTable.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace KeyTable {

namespace {

// The views point at string literals, which live as long as the program, so the table can be
// constexpr and own nothing.
struct Entry {
    QStringView command;
    QStringView mac;  // the shortcut as the menus of the Mac show it
};

// The commands whose shortcuts the shell shows so far; the menus add theirs.
constexpr std::array entries{
    Entry{u"newRoll", u"⌘N"},
    Entry{u"openFolder", u"⌘O"},
    Entry{u"toggleSidebar", u"⌃⌘S"},
    Entry{u"toggleInspector", u"⌥⌘I"},
    Entry{u"rotateLeft", u"⌘["},
    Entry{u"rotateRight", u"⌘]"},
    Entry{u"showManual", u"⌘?"},
    Entry{u"syncSettings", u"⇧⌘S"},
    Entry{u"syncSettingsGroups", u"⌥⇧⌘S"},
    Entry{u"export", u"⇧⌘E"},
    Entry{u"undo", u"⌘Z"},
    Entry{u"renameFrames", u"⇧⌘R"},
    Entry{u"exportContactSheet", u"⇧⌘P"},
    Entry{u"pasteSettings", u"⇧⌘V"},
    // The menu bar's other commands.
    Entry{u"copySettings", u"⇧⌘C"},
    Entry{u"pasteSettingsGroups", u"⌥⇧⌘V"},
    Entry{u"showFilmstrip", u"⌥⌘F"},
    Entry{u"splitView", u"y"},
    Entry{u"beforeView", u"\\"},
    Entry{u"tags", u"⌘K"},
    Entry{u"settings", u"⌘,"},
    Entry{u"redo", u"⇧⌘Z"},
    Entry{u"quit", u"⌘Q"},
};

}  // namespace

std::optional<QKeySequence> fromMac(QStringView glyphs) {
    bool command = false, option = false, control = false, shift = false;
    qsizetype i = 0;
    // Modifier glyphs are taken in any order, and the first other character ends the run. "⌥⇧⌘S"
    // sets three flags and leaves i at 3, on the S.
    for (; i < glyphs.size(); ++i) {
        const QChar c = glyphs[i];
        if (c == u'⌘')
            command = true;
        else if (c == u'⌥')
            option = true;
        else if (c == u'⌃')
            control = true;
        else if (c == u'⇧')
            shift = true;
        else
            break;
    }
    const QStringView key = glyphs.mid(i);
    // Exactly one character must remain: modifiers alone leave none, and a key spelled out such as
    // "F5" leaves two.
    if (key.size() != 1)
        return std::nullopt;
    const QChar k = key[0];
    // Only the plain Command chord becomes F1; with another modifier the question mark is handled
    // as an ordinary character below.
    if (command && k == u'?' && !option && !control && !shift)
        return QKeySequence(Qt::Key_F1);
    Qt::KeyboardModifiers mods;
    if (command)
        mods |= Qt::ControlModifier;
    if (option)
        mods |= Qt::AltModifier;
    // Command already took Ctrl, so Control moves to Alt beside it and is Meta without it. "⌃⌘S"
    // and "⌥⌘S" therefore both come out as Ctrl+Alt+S, and two entries must not differ in that
    // alone.
    if (control)
        mods |= command ? Qt::AltModifier : Qt::MetaModifier;
    if (shift)
        mods |= Qt::ShiftModifier;
    // Letters lose their case: "S" and "s" are both Key_A + 18, which is Key_S, and Shift comes
    // only from its glyph. The delete glyph lies outside ASCII and needs its own branch.
    int code = 0;
    if (k == u'⌫')
        code = Qt::Key_Backspace;
    else if (k.isLetter() && k.unicode() < 128)
        code = Qt::Key_A + (k.toLower().unicode() - u'a');
    else if (k.unicode() >= 0x20 && k.unicode() < 128)
        code = k.unicode();  // Qt's key codes of printable ASCII are their characters
    else
        return std::nullopt;
    return QKeySequence(QKeyCombination(mods, Qt::Key(code)));
}

QKeySequence sequence(QStringView command) {
    for (const Entry& entry : entries)
        if (entry.command == command)
            return fromMac(entry.mac).value_or(QKeySequence());
    return {};
}

QString text(QStringView command) {
    return sequence(command).toString(QKeySequence::NativeText);
}

QString withShortcut(const QString& help, QStringView command) {
    const QString keys = text(command);
    // Where the platform prints Ctrl+K, the help "Tags" with the command "tags" becomes "Tags
    // (Ctrl+K)".
    return keys.isEmpty() ? help : help + u" ("_s + keys + u')';
}

QStringList commands() {
    QStringList ids;
    for (const Entry& entry : entries)
        ids << entry.command.toString();
    return ids;
}

}  // namespace KeyTable

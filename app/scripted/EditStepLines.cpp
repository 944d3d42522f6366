/*
 * Builds report texts as plain strings and leaves printing and waiting to the caller. Names,
 * titles and problems go through `ReportLines::oneLine` before they are joined to the fixed words
 * of a line. Longer lines are put together from the smaller builders: the contact sheet line from
 * the quoted list, the search line from the hit labels, the menu listing from titles without their
 * mnemonics.
 */
#include "app/scripted/EditStepLines.h"

#include <algorithm>

#include <QAction>
#include <QMenu>

#include "app/scripted/ReportLines.h"

using namespace Qt::StringLiterals;

namespace EditStepLines {

namespace {

// The labels of at most this many hits go into the search line.
constexpr std::size_t labelledHits = 6;

}  // namespace

QString contactSheetTarget(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // The dot is compared with the slash because a folder name may hold one too: "/a.b/c" has its
    // slash at 4 and its dot at 2, so the path stays whole. With neither in the path both are -1,
    // and it also stays whole.
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot that starts the last component names no extension.
    if (dot <= slash + 1)
        return path;
    return path.left(dot);
}

QString quotedList(const QStringList& texts) {
    QStringList quoted;
    for (const QString& text : texts) {
        QString escaped;
        // Quotes and backslashes are escaped before `oneLine` runs; in the other order this loop
        // would also rewrite the ones in the escapes that `oneLine` puts in.
        for (const QChar c : text) {
            if (c == u'"' || c == u'\\')
                escaped += u'\\';
            escaped += c;
        }
        quoted << u'"' + ReportLines::oneLine(escaped) + u'"';
    }
    return u'[' + quoted.join(u", "_s) + u']';
}

QString contactSheetLine(const QStringList& files, const std::optional<QString>& problem) {
    QString line = u"CONTACT SHEET "_s + quotedList(files);
    if (problem)
        line += u" PROBLEM "_s + ReportLines::oneLine(*problem);
    return line;
}

QString hitLabel(const Hit& hit) {
    QString label = ReportLines::oneLine(hit.fileName);
    if (hit.inCatalog)
        label += u" ["_s + QString::number(hit.rating) + u"\u2605]"_s;
    return label;
}

QString searchLine(const std::optional<QString>& folderName, std::size_t count, const std::vector<Hit>& first) {
    QStringList labels;
    // The smaller bound keeps a short `first` from being read past its end. `count` is printed as
    // given and may exceed the number of labels.
    for (std::size_t i = 0; i < std::min(first.size(), labelledHits); ++i)
        labels << hitLabel(first[i]);
    const QString place = folderName ? u"in "_s + ReportLines::oneLine(*folderName) : u"library"_s;
    return u"SEARCH "_s + place + u": "_s + QString::number(count) + u" found; "_s + labels.join(u", "_s);
}

QString selectAllLine(qsizetype selected, qsizetype frames) {
    return u"SELECT ALL: "_s + QString::number(selected) + u" of "_s + QString::number(frames) + u" frames"_s;
}

QString withoutMnemonics(const QString& title) {
    QString plain;
    plain.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&') {
            // Both characters of a pair are consumed together, so "A && B" gives "A & B"; without
            // the extra step the second one would be taken for a mnemonic mark. A single "&" at
            // the very end is dropped.
            if (i + 1 < title.size() && title[i + 1] == u'&') {
                plain += u'&';
                ++i;
            }
            continue;
        }
        plain += title[i];
    }
    return plain;
}

QStringList menuLines(const QList<QAction*>& actions, int depth) {
    QStringList lines;
    const QString indent(2 * std::max(depth, 0), u' ');
    for (const QAction* action : actions) {
        if (action == nullptr || action->isSeparator() || !action->isVisible())
            continue;
        QString line = indent + ReportLines::oneLine(withoutMnemonics(action->text()));
        if (const QKeySequence shortcut = action->shortcut(); !shortcut.isEmpty())
            line += u" ["_s + shortcut.toString(QKeySequence::PortableText) + u']';
        lines << line;
        // A listing begun at depth 0 shows submenus at depth 1 and nothing deeper, which also
        // bounds the recursion.
        if (depth < 1)
            if (const QMenu* sub = action->menu())
                lines << menuLines(sub->actions(), depth + 1);
    }
    return lines;
}

QString projectLine(const std::optional<QString>& name, std::int64_t count) {
    return u"PROJECT "_s + (name ? ReportLines::oneLine(*name) : u"nil"_s) + u" with "_s + QString::number(count) +
           u" photos"_s;
}

QString openedLine(const QString& name, qsizetype frames) {
    return u"OPENED project "_s + ReportLines::oneLine(name) + u": "_s + QString::number(frames) + u" frames"_s;
}

QString collectionLine(const std::optional<QString>& title, qsizetype hits, const QStringList& counts) {
    return u"COLLECTION "_s + (title ? ReportLines::oneLine(*title) : u"-"_s) + u": "_s + QString::number(hits) +
           u"; counts "_s + counts.join(u' ');
}

QString browsingLine(bool browsing, qsizetype rolls, int rating) {
    return u"BROWSING after rating: "_s + (browsing ? u"true"_s : u"false"_s) + u", rolls "_s +
           QString::number(rolls) + u", the frame's rating "_s + QString::number(rating);
}

}  // namespace EditStepLines

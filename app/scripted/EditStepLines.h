// The report lines of the scripted run's contact-sheet, search, Select All,
// menu and library steps, and the contact sheet's target: pure functions of
// the values they are given. Texts that come from disk or from the command
// line (paths, file names, titles) have their control characters escaped, so
// that each line stays one line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

class QAction;

namespace EditStepLines {

// The contact sheet's target: the path with its last extension removed
// ("/tmp/x.jpg" and "/tmp/x.pdf.pdf" give "/tmp/x" and "/tmp/x.pdf"); a path
// whose last component has no extension (or is a dot file) stays as it is.
QString contactSheetTarget(const QString& path);

// `["/a.pdf", "/b \"q\".pdf"]`: each text in double quotes, with a double
// quote or backslash inside escaped by a backslash and control characters
// made visible; "[]" for none.
QString quotedList(const QStringList& texts);

// "CONTACT SHEET [...]", then " PROBLEM " and the problem when there is one.
QString contactSheetLine(const QStringList& files, const std::optional<QString>& problem);

// One found image as the search line names it.
struct Hit {
    QString fileName;
    bool inCatalog = false;  // the image has a catalogue id
    std::int32_t rating = 0;
};
// The file name, and for a catalogue image " [", its rating and "★]".
QString hitLabel(const Hit& hit);
// "SEARCH in <folder>: n found; a, b" ("library" without a folder): the
// count of all hits, then the labels of the first six.
QString searchLine(const std::optional<QString>& folderName, std::size_t count, const std::vector<Hit>& first);

// "SELECT ALL: 3 of 3 frames".
QString selectAllLine(qsizetype selected, qsizetype frames);

// An action's text as a menu shows it: "&X" gives "X", "&&" gives "&".
QString withoutMnemonics(const QString& title);
// The menu listing: for each action that is visible and not a separator,
// two blanks per level of `depth`, its title without mnemonics and, when it
// has a shortcut, " [Ctrl+Shift+S]"; below depth 1 an action's submenu
// follows it one level deeper.
QStringList menuLines(const QList<QAction*>& actions, int depth);

// "PROJECT <name> with <n> photos"; "nil" without a name.
QString projectLine(const std::optional<QString>& name, std::int64_t count);
// "OPENED project <name>: <n> frames".
QString openedLine(const QString& name, qsizetype frames);
// "COLLECTION <title>: <n>; counts a=1 b=2"; "-" without a title.
QString collectionLine(const std::optional<QString>& title, qsizetype hits, const QStringList& counts);
// "BROWSING after rating: false, rolls 1, the frame's rating 5".
QString browsingLine(bool browsing, qsizetype rolls, int rating);

}  // namespace EditStepLines

// The words of the library grid: the cell's number, help texts and warning
// lines, a hit's place line, and the sentences of the empty views and the
// browse bar that carry a number or a name.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "client/records/Analysis.h"

namespace GridTexts {

// A roll frame's number: two digits at least ("07", "123").
QString number(int number);

// A roll cell's help: the file name, "From the roll “<from>”" when the frame
// comes from another roll of a project, and the double-click hint.
QString rollCellHelp(const QString& fileName, const std::optional<QString>& from);
// A hit cell's help: the problem of an offline hit (empty without one);
// a library image's file name and folder; a folder-search find's folder and
// the note that it isn't in the library.
QString hitCellHelp(bool offline, const std::optional<QString>& problem, bool inLibrary, const QString& fileName,
                    const QString& folderPath);

// One line per warning, in the analysis' order, joined by line breaks.
QString warningsHelp(const std::vector<CorvelCore::AnalysisWarning>& warnings);

// Where a hit lies: its roll's title when known; else, within a searched
// folder, the folders below it joined by " › "; else its folder's name.
QString place(const std::optional<QString>& rollTitle, const QString& folderPath,
              const std::optional<QString>& searchedFolder);

// "Add 1 Roll Inside", "Add <n> Rolls Inside".
QString addInside(int count);
// The empty browsed folder with roll folders inside it.
QString foldersInside(int count, const QString& name);
// "None of the <n> frames here have …", singular for one frame.
QString noneMatches(int frames);

// The colour-label dot's help and accessible name.
QString labelHelp(const std::optional<QString>& labelName);
QString labelAccessibleName(const std::optional<QString>& labelName);
// A label's name as menus show it: "Red" … "Purple".
QString labelTitle(const QString& labelName);

}  // namespace GridTexts

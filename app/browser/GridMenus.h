// The menus of the library grid's cells: the cell's context menu (rotate
// and flip, projects, rating, label, tags, and the way to a hit's roll or
// folder, or "Rename…"), the "Add to Project" menu that lists the projects
// and ends in "New Project from Selection…", and the prompt behind that
// item. They keep no state: every item calls the store.
//
// Before acting, an item takes the clicked frame into the selection: a
// frame already selected leaves the selection as it is, any other becomes
// the current and only selected frame, whatever keys are held, so that a
// command never reaches frames the user did not pick.
#pragma once

#include <QString>
#include <functional>

#include "app/document/RollStore.h"

class LibraryGridView;
class QMenu;
class QWidget;

namespace GridMenus {

// Makes the frame at `index` of the open roll the only selected frame unless
// it is selected already; nothing without an open roll or such a frame.
void takeIntoSelection(RollStore& store, int index);

// "Add to Project": one item per project (in the store's order), a divider
// when there is one, and "New Project from Selection…". `frames` is asked
// only when an item is chosen.
QMenu* addToProjectMenu(RollStore& store, std::function<FrameList()> frames, QWidget* parent);
// Fills `menu` (emptied first) with those items.
void fillAddToProject(QMenu& menu, RollStore& store, const std::function<FrameList()>& frames);

// The context menu of the cell of frame `index` of the open roll.
QMenu* cellMenu(RollStore& store, int index, QWidget* parent);

// Shows the cell's context menu whenever the grid asks for one.
void attach(LibraryGridView& grid, RollStore& store);

}  // namespace GridMenus

namespace NewProjectPrompt {

// "With this photo." for one frame, else "With these <n> photos.".
QString message(int frames);
// Asks for the name of a new project holding the frames and creates it when
// the user confirms; the store trims the name and names an empty one.
void ask(RollStore& store, const FrameList& frames);

}  // namespace NewProjectPrompt

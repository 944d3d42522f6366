// What the filmstrip's clicks, keys and comparison buttons do to the
// document store: clicks select with their modifier keys, the arrow keys
// step through the roll, the buttons read and choose the viewer's mode, the
// stars and labels show the current frame's marks.
#pragma once

#include "app/widgets/FilmstripView.h"

class RollStore;

FilmstripView::Actions storeFilmstripActions(RollStore& store);

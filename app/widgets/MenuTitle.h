// Titles of menu items (and of the buttons that open menus) made of the
// user's own words: a project, a calibration, a workspace, a folder. Qt
// reads "&" in such a title as the mark of a keyboard mnemonic and shows it
// underlined under the next letter, or not at all; a name goes through
// `MenuTitle::literal` so that it shows as typed.
#pragma once

#include <QString>

namespace MenuTitle {

// `text` with every "&" doubled: a menu shows "A & B" for "A && B".
QString literal(const QString& text);

}  // namespace MenuTitle

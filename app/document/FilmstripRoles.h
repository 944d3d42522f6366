// The item roles a frames model gives the filmstrip's cells, one value each.
#pragma once

#include <Qt>

namespace FilmstripRoles {

enum Role : int {
    Number = Qt::UserRole + 1,  // int: the frame's 1-based number in the roll
    Name,                       // QString: the file name
    Thumbnail,                  // QImage: the picture kept in memory; null while there is none
    Rating,                     // int: 0 to 5
    Label,                      // QString: the colour label's name ("red" …); null without one
    Unreadable,                 // QString: why the scan cannot be opened; null when it can
    Current,                    // bool: the current frame
    Selected,                   // bool: in the selection of several frames
    Offline,                    // bool: the file's folder cannot be reached
    FilePath,                   // QString: the scan file's absolute path
};

}  // namespace FilmstripRoles

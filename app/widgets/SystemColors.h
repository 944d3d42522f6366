// The platform's named colours the windows draw with where a colour stands
// for a channel or a balance (histogram curves, the balance tracks).
#pragma once

#include <QColor>

namespace SystemColors {

inline const QColor red{255, 59, 48};
inline const QColor green{52, 199, 89};
inline const QColor blue{0, 122, 255};
inline const QColor cyan{50, 173, 230};
inline const QColor yellow{255, 204, 0};

}  // namespace SystemColors

// What a screenshot run leaves beside its picture of the window, so that a
// test can judge the screen and not only the files the run wrote: for a
// picture "shot.png",
//   shot.viewer.png     the viewer's after image as it is drawn, in pixels
//   shot.thumbnail.png  the current frame's thumbnail
//   shot.screen.json    {"frame": file name, "shown": [w, h], "area": [w, h],
//                        "scale": backing scale, "thumbnail": [w, h]}
// A missing image is a 0 × 0 size and no file.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

namespace ScreenReport {

struct Screen {
    QString frame;     // the current frame's file name; empty without one
    QImage shown;      // the viewer's after image as drawn
    QSizeF area;       // the viewer's picture area, in points
    double scale = 1;  // the backing scale it is drawn at
    QImage thumbnail;  // the current frame's thumbnail
};

// The path beside `screenshot` with `suffix` in place of its ".png".
QString besidePath(const QString& screenshot, const QString& suffix);

// Writes the three files; false when one could not be written.
bool write(const QString& screenshot, const Screen& screen);

}  // namespace ScreenReport

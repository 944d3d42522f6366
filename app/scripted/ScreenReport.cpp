/*
 * Writes a small JSON file of sizes and names and up to two PNG images beside a screenshot. All
 * three paths come from the screenshot's own path, so a repeated run replaces its earlier files.
 */
#include "app/scripted/ScreenReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ScreenReport {

namespace {

QJsonArray sizeOf(double width, double height) {
    return QJsonArray{width, height};
}

// Writes the image, or removes what an earlier run left there.
bool writeImage(const QImage& image, const QString& path) {
    // Success here means that no file remains at the path: there was none, or it was removed.
    if (image.isNull()) return !QFile::exists(path) || QFile::remove(path);
    return image.save(path, "PNG");
}

}  // namespace

QString besidePath(const QString& screenshot, const QString& suffix) {
    QString base = screenshot;
    // "Shot.PNG" with ".viewer.png" gives "Shot.viewer.png"; a path with another ending keeps it
    // and gets the suffix appended.
    if (base.endsWith(u".png"_s, Qt::CaseInsensitive)) base.chop(4);
    return base + suffix;
}

bool write(const QString& screenshot, const Screen& screen) {
    const QJsonObject facts{
        {u"frame"_s, screen.frame},
        {u"shown"_s, sizeOf(screen.shown.width(), screen.shown.height())},
        {u"area"_s, sizeOf(screen.area.width(), screen.area.height())},
        {u"scale"_s, screen.scale},
        {u"thumbnail"_s, sizeOf(screen.thumbnail.width(), screen.thumbnail.height())},
    };
    QFile json(besidePath(screenshot, u".screen.json"_s));
    // Flushing here brings a failed write into the result, where the destructor could not report
    // it.
    const bool written = json.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         json.write(QJsonDocument(facts).toJson()) > 0 && json.flush();
    // Each image is handled even after an earlier failure; chaining the calls with && would skip
    // the later ones and could leave old pictures behind.
    const bool viewer = writeImage(screen.shown, besidePath(screenshot, u".viewer.png"_s));
    const bool thumbnail = writeImage(screen.thumbnail, besidePath(screenshot, u".thumbnail.png"_s));
    return written && viewer && thumbnail;
}

}  // namespace ScreenReport

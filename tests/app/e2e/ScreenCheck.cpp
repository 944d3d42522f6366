/*
 * Compares the sizes and pictures a screenshot run left behind with what the test roll says about
 * the same frame. The JSON report names the current frame, and that name selects the truth for the
 * later comparisons. Without a report or a known frame there is nothing to compare, so those two
 * cases return at once; after them the findings add up.
 */
#include "ScreenCheck.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSizeF>
#include <QtDebug>
#include <algorithm>

#include "PictureMatch.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace ScreenCheck {

namespace {

// How closely the viewer's picture and the export of the same frame must
// agree: both are one rendering of one scan.
constexpr double leastAgreement = 0.9;
constexpr double mostExportDeltaE = 8;

// "shot.png" with ".viewer.png" becomes "shot.viewer.png". The ending is compared by case, so
// "shot.PNG" would keep it and become "shot.PNG.viewer.png".
QString beside(const QString& screenshot, const QString& suffix) {
    QString base = screenshot;
    if (base.endsWith(u".png"_s)) base.chop(4);
    return base + suffix;
}

// Anything but a pair gives the default QSizeF of -1 × -1, which counts as empty and has a long
// edge of -1, so a missing entry needs no check of its own.
QSizeF sizeOf(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    return pair.size() == 2 ? QSizeF(pair[0].toDouble(), pair[1].toDouble()) : QSizeF();
}

double longEdge(QSizeF size) {
    return std::max(size.width(), size.height());
}

}  // namespace

QStringList problems(const QString& screenshot, const QString& roll, const QString& exported) {
    QFile file(beside(screenshot, u".screen.json"_s));
    if (!file.open(QIODevice::ReadOnly)) return {u"the run left no screen report beside "_s + screenshot};
    // A report that is not valid JSON becomes an empty object, whose empty name then fails the
    // lookup below.
    const QJsonObject screen = QJsonDocument::fromJson(file.readAll()).object();
    const QString name = screen[u"frame"_s].toString();
    const QList<TestRoll::Frame> frames = TestRoll::frames(roll);
    const auto truth = std::find_if(frames.begin(), frames.end(),
                                    [&name](const TestRoll::Frame& frame) { return frame.file == name; });
    if (truth == frames.end()) return {u"the current frame \""_s + name + u"\" is not one of the roll's"_s};
    const bool colour = truth->film != u"blackAndWhite"_s;

    QStringList found;
    const QSizeF shown = sizeOf(screen[u"shown"_s]);
    // The scale brings the area to the pixels `shown` is measured in: 600 × 400 at scale 2 is 1200
    // × 800. A report without a scale counts as 1.
    const QSizeF area = sizeOf(screen[u"area"_s]) * screen[u"scale"_s].toDouble(1);
    qInfo().noquote() << u"viewer: %1 × %2 px shown for an area of %3 × %4 px, thumbnail %5 × %6"_s.arg(shown.width())
                             .arg(shown.height())
                             .arg(area.width())
                             .arg(area.height())
                             .arg(sizeOf(screen[u"thumbnail"_s]).width())
                             .arg(sizeOf(screen[u"thumbnail"_s]).height());
    const QString viewer = beside(screenshot, u".viewer.png"_s);
    if (shown.isEmpty()) {
        found << u"the viewer shows no picture"_s;
    } else {
        // The picture's own size: the photo's in the made scan (the
        // engine's crop lies a little inside it). A viewer out of sight (the
        // library's) has no area: its picture stays as sharp as the photo.
        const double own = std::max(truth->picture.width(), truth->picture.height());
        const bool seen = !area.isEmpty();
        const double sharp = seen ? std::min(longEdge(area), own) : own;
        // With an area of 1200 × 800 and a photo 3000 long, a long edge from 1136 to 1264 passes.
        // A photo only 900 long lowers the lower bound to 836 and leaves the upper one. Out of
        // sight there is no upper bound.
        if (longEdge(shown) < sharp - edgeSlack || (seen && longEdge(shown) > longEdge(area) + edgeSlack))
            found << u"the viewer's picture is not rendered at its area's size: %1 × %2 px stretched over an area "
                     u"of %3 × %4 px"_s.arg(shown.width())
                         .arg(shown.height())
                         .arg(area.width())
                         .arg(area.height());
        if (const QString wrong =
                PictureMatch::exportProblem(viewer, truth->photo, truth->size, truth->picture, colour);
            !wrong.isEmpty())
            found << u"the viewer does not show the current frame: "_s + wrong;
    }
    if (!exported.isEmpty()) {
        const PictureMatch::Score score = PictureMatch::compare(QImage(viewer), QImage(exported));
        qInfo().noquote() << u"viewer against the export:"_s << PictureMatch::describe(score);
        // Written as a negated "both hold", so a score that is NaN counts as a mismatch too.
        if (!(score.lightness >= leastAgreement && score.meanDeltaE <= mostExportDeltaE))
            found << u"the viewer does not show what was exported: "_s + PictureMatch::describe(score);
    }

    const QSizeF thumbnail = sizeOf(screen[u"thumbnail"_s]);
    // Only the long edge counts, so 180 × 120 passes. A thumbnail that is too small or missing
    // from the report is reported for its size alone, and its picture is not compared.
    if (longEdge(thumbnail) < leastThumbnailEdge)
        found << u"the current frame's thumbnail is %1 × %2 px"_s.arg(thumbnail.width()).arg(thumbnail.height());
    else if (const QString wrong = PictureMatch::exportProblem(beside(screenshot, u".thumbnail.png"_s), truth->photo,
                                                               truth->size, truth->picture, colour);
             !wrong.isEmpty())
        found << u"the current frame's thumbnail is not its picture: "_s + wrong;
    return found;
}

}  // namespace ScreenCheck

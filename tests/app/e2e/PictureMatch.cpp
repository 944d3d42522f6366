/*
 * Reduces a picture and its reference to five figures and holds them against fixed bounds.
 * exportProblem() runs the whole path: it reads both files, has photoPart() cut away the scan's
 * border, and passes the result to compare(), which brings both images to one thumbnail size and
 * pairs them pixel by pixel in CIELAB. colourProblem() or greyProblem() then puts into words which
 * figures are out of bounds. No state is kept between calls. A null image leaves the score at
 * zeros, which fail the lightness bound, so it can't pass for a good picture.
 */
#include "PictureMatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

using Lab = std::array<double, 3>;

// Small enough for averaging to swallow noise, JPEG losses and slight shifts, and it keeps a
// comparison to at most 9216 pixels.
constexpr int thumbnailEdge = 96;

// The bounds, set on correct runs of the main job with a margin: its colour
// negatives and slide measured a lightness of 0.96–0.97, colour axes of
// 0.90–0.97, a mean difference of 17–20 and a chroma of 29–41, its
// black-and-white negative a lightness of 0.96 and a chroma of 0. Doctored
// pictures (see the kit's test) measure a lightness below −0.9 when left
// negative or turned round, one colour axis below −0.2 when two channels
// are swapped, and a chroma of 0 when grey.
constexpr double leastLightness = 0.8;
// Looser than the bound on lightness, yet still far above the negative values that swapped
// channels give.
constexpr double leastColourAxis = 0.6;
constexpr double mostDeltaE = 30;
constexpr double leastChroma = 10;
// A black-and-white conversion: the lightness, and no colour cast.
constexpr double mostGreyChroma = 6;

// Undoes the sRGB curve, because the matrix in toLab() holds for linear light only. 128 gives
// about 0.216, not 0.5.
double decoded(int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The cube root is replaced by a straight line near black, where it would be infinitely steep.
// Both branches give 6/29 at the threshold, so there is no jump.
double labPart(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

// Dividing x and z by the D65 white makes white come out as L* 100 with a* and b* practically 0.
// The same holds for the colour of every equal-channel grey, which the chroma bounds rely on.
Lab toLab(QRgb rgb) {
    const double r = decoded(qRed(rgb)), g = decoded(qGreen(rgb)), b = decoded(qBlue(rgb));
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = labPart(x), fy = labPart(y), fz = labPart(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// CIEDE2000 with unit weights.
double deltaE2000(const Lab& one, const Lab& two) {
    const double c1 = std::hypot(one[1], one[2]), c2 = std::hypot(two[1], two[2]);
    const double cMean = (c1 + c2) / 2;
    const double c7 = std::pow(cMean, 7);
    // Stretches a* for colours near grey: by half at chroma 0, by about 15 % at 25 and hardly at
    // all for strong colours.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * one[1], a2 = (1 + g) * two[1];
    const double cp1 = std::hypot(a1, one[2]), cp2 = std::hypot(a2, two[2]);
    // Brings atan2's range of -180 to 180 into 0 to 360. A pure grey has no hue and gets 0, which
    // the mean hue below counts on.
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double hp1 = hue(one[2], a1), hp2 = hue(two[2], a2);
    const double dL = two[0] - one[0];
    const double dC = cp2 - cp1;
    double dh = 0;
    // Takes the short way round the circle: from 350 to 10 the raw -340 becomes 20. With a grey on
    // either side the hue difference stays 0.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
    const double lMean = (one[0] + two[0]) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    // The mean also has to lie on the short side: 350 and 10 give 0, not 180, and 340 and 10 give
    // 355. When one colour is grey its hue is 0, so the undivided sum is already the other's hue.
    double hMean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(hp1 - hp2) <= 180)
            hMean /= 2;
        else
            hMean = hMean < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) + 0.24 * std::cos(radians(2 * hMean)) +
                     0.32 * std::cos(radians(3 * hMean + 6)) - 0.20 * std::cos(radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cp7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double l50 = (lMean - 50) * (lMean - 50);
    // Differences weigh most at a mean lightness of 50, where this is 1; at black it is about
    // 1.75.
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    // Ties the chroma and hue differences together around the blues, strongest at a hue of 275;
    // elsewhere it fades to almost nothing.
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

// Pearson's correlation; 0 when either side does not vary.
double correlation(const std::vector<double>& x, const std::vector<double>& y) {
    // Both vectors must have the same length and at least one entry, which compare() sees to.
    const double n = double(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // A side that barely varies (a grey picture's colour axes) carries no
    // pattern to follow.
    if (sxx < 1e-6 * n || syy < 1e-6 * n)
        return 0;
    // Offset and scale cancel out, so a brighter or more contrasty conversion loses little: 1, 2,
    // 3 against 2, 4, 6 gives 1, and against 6, 4, 2 gives -1.
    return sxy / std::sqrt(sxx * syy);
}

// The reference cut at its centre to the shape of `size`.
QImage centredTo(const QImage& image, QSize size) {
    // An image of 240x160 cut to a shape of 1.25 keeps its height and the middle 200 columns, from
    // x 20. The size must not be empty, as its height is a divisor.
    const double want = double(size.width()) / size.height();
    const double have = double(image.width()) / image.height();
    if (want > have) {
        const int height = std::max(1, int(std::lround(image.width() / want)));
        return image.copy(0, (image.height() - height) / 2, image.width(), height);
    }
    const int width = std::max(1, int(std::lround(image.height() * want)));
    return image.copy((image.width() - width) / 2, 0, width, image.height());
}

// The aspect ratio may be ignored because compare() has already brought both images to nearly the
// shape of this size; both must end up exactly equal for the pixels to pair.
QImage thumbnail(const QImage& image, QSize size) {
    return image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

namespace PictureMatch {

QImage photoPart(const QImage& picture, QSize scanSize, QRect area) {
    // Without a known scan or area there is nothing to cut by, and the divisions below would meet
    // a zero.
    if (picture.isNull() || scanSize.isEmpty() || area.isEmpty())
        return picture;
    const double pictureShape = double(picture.width()) / picture.height();
    const double scanShape = double(scanSize.width()) / scanSize.height();
    const double turnedShape = double(scanSize.height()) / scanSize.width();
    const double areaShape = double(area.width()) / area.height();
    // The export keeps the scan's border when it has the scan's shape and
    // not the photo's (within 1 %).
    auto near = [](double a, double b) { return std::fabs(a / b - 1) < 0.01; };
    // The last test matters for a nearly square scan: there a turned export can't be told from an
    // upright one, so the area might be cut from the wrong side and the picture is taken whole.
    if (!near(pictureShape, scanShape) || near(pictureShape, areaShape) || near(pictureShape, turnedShape))
        return picture;
    // The area is given in the scan's pixels and has to be scaled to the export's: at half size,
    // an x of 60 becomes 30.
    const double sx = double(picture.width()) / scanSize.width();
    const double sy = double(picture.height()) / scanSize.height();
    return picture.copy(QRect(int(std::lround(area.x() * sx)), int(std::lround(area.y() * sy)),
                              int(std::lround(area.width() * sx)), int(std::lround(area.height() * sy))));
}

Score compare(const QImage& picture, const QImage& reference) {
    Score score;
    if (picture.isNull() || reference.isNull())
        return score;
    QSize size = picture.size();
    size.scale(thumbnailEdge, thumbnailEdge, Qt::KeepAspectRatio);
    // A very long, thin picture would scale to a height of 0, such as 1000x5 to 96x0; at least one
    // pixel must remain for the means.
    size = size.expandedTo(QSize(1, 1));
    const QImage mine = thumbnail(picture, size);
    const QImage theirs = thumbnail(centredTo(reference, picture.size()), size);
    // One list per Lab channel, a for the picture and b for the reference. Both grow in the same
    // loop, so equal indexes are the same spot.
    std::array<std::vector<double>, 3> a, b;
    double deltaE = 0, chroma = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const Lab p = toLab(mine.pixel(x, y)), r = toLab(theirs.pixel(x, y));
            for (std::size_t c = 0; c < 3; ++c) {
                a[c].push_back(p[c]);
                b[c].push_back(r[c]);
            }
            deltaE += deltaE2000(p, r);
            // Measured on the picture alone, so that it tells whether the export has colour
            // whatever the reference shows.
            chroma += std::hypot(p[1], p[2]);
        }
    const double n = double(size.width()) * size.height();
    score.lightness = correlation(a[0], b[0]);
    score.redGreen = correlation(a[1], b[1]);
    score.yellowBlue = correlation(a[2], b[2]);
    score.meanDeltaE = deltaE / n;
    score.chroma = chroma / n;
    return score;
}

QString colourProblem(const Score& score) {
    QStringList wrong;
    // The bounds are written as a negated "good enough" so that a figure that is not a number
    // counts as wrong; a plain "less than" would let it through.
    if (!(score.lightness >= leastLightness))
        wrong << u"its lightness does not follow the photo's"_s;
    if (!(score.redGreen >= leastColourAxis))
        wrong << u"its red–green does not follow the photo's"_s;
    if (!(score.yellowBlue >= leastColourAxis))
        wrong << u"its yellow–blue does not follow the photo's"_s;
    if (!(score.meanDeltaE <= mostDeltaE))
        wrong << u"its colours are far from the photo's"_s;
    if (!(score.chroma >= leastChroma))
        wrong << u"it has next to no colour"_s;
    return wrong.isEmpty() ? QString() : wrong.join(u"; "_s) + u" ("_s + describe(score) + u')';
}

QString greyProblem(const Score& score) {
    QStringList wrong;
    if (!(score.lightness >= leastLightness))
        wrong << u"its lightness does not follow the photo's"_s;
    // The colour axes and the mean difference are left out, since the reference is in colour and a
    // right grey picture is bound to differ from it there.
    if (!(score.chroma <= mostGreyChroma))
        wrong << u"it is not grey"_s;
    return wrong.isEmpty() ? QString() : wrong.join(u"; "_s) + u" ("_s + describe(score) + u')';
}

QString exportProblem(const QString& exported, const QString& photo, QSize scanSize, QRect area, bool colour) {
    const QImage picture(exported);
    if (picture.isNull())
        return u"can't read "_s + exported;
    // The reader applies the orientation stored in the file only when asked; without it a photo
    // stored on its side would be compared lying down.
    QImageReader reader(photo);
    reader.setAutoTransform(true);
    const QImage reference = reader.read();
    if (reference.isNull())
        return u"can't read "_s + photo;
    const Score score = compare(photoPart(picture, scanSize, area), reference);
    // Logged before the verdict, so that the figures of a passing export can be read as well.
    qInfo().noquote() << QFileInfo(exported).fileName() << u"against"_s << QFileInfo(photo).fileName() << u":"_s
                      << describe(score);
    const QString problem = colour ? colourProblem(score) : greyProblem(score);
    return problem.isEmpty() ? problem : QFileInfo(exported).fileName() + u": "_s + problem;
}

QString describe(const Score& score) {
    return u"lightness %1, red–green %2, yellow–blue %3, mean CIEDE2000 %4, chroma %5"_s
        .arg(score.lightness, 0, 'f', 3)
        .arg(score.redGreen, 0, 'f', 3)
        .arg(score.yellowBlue, 0, 'f', 3)
        .arg(score.meanDeltaE, 0, 'f', 2)
        .arg(score.chroma, 0, 'f', 2);
}

}  // namespace PictureMatch

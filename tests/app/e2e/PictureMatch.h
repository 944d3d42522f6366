// Whether an exported picture shows the photo its scan was made from: both
// are brought to one small thumbnail and compared in CIELAB, by how closely
// their lightness and their two colour axes follow each other (correlation,
// so that the program's own tone and balance choices count little) and by
// their mean CIEDE2000 difference. An export left negative turns the
// lightness round, a swapped channel turns a colour axis round, and a colour
// negative taken for another film loses or bends its colours: each moves one
// of these figures far from a true conversion's.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace PictureMatch {

struct Score {
    double lightness = 0;   // correlation of L*
    double redGreen = 0;    // correlation of a*
    double yellowBlue = 0;  // correlation of b*
    double meanDeltaE = 0;  // mean CIEDE2000
    double chroma = 0;      // mean chroma of the picture, C*ab
};

// What the picture shows of the reference. `picture` is the export; `scanSize`
// and `area` tell where the photo lies in the scan, so that an export that
// keeps the scan's border is cut to the photo first (an export already cut
// to about the photo's shape is taken whole).
QImage photoPart(const QImage& picture, QSize scanSize, QRect area);

// The figures for the picture against the reference, on a thumbnail of at
// most 96 pixels along the long edge.
Score compare(const QImage& picture, const QImage& reference);

// What is wrong with a picture that should show the reference in colour
// (a colour negative or a slide); empty when it does.
QString colourProblem(const Score& score);

// What is wrong with a picture that should show the reference in black and
// white (a black-and-white negative made from it); empty when it does.
QString greyProblem(const Score& score);

// What is wrong with the exported file against the photo its scan was made
// from (`scanSize` and `area` as for photoPart; `colour` for a colour
// negative or a slide); empty when it shows the photo. Logs the figures.
QString exportProblem(const QString& exported, const QString& photo, QSize scanSize, QRect area, bool colour);

// The figures as one line, for the test's log.
QString describe(const Score& score);

}  // namespace PictureMatch

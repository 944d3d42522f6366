// Roll folders of film scans for the end-to-end tests, made by the
// make_test_roll tool from the photos of the shared test data. A roll of
// given kinds is made once into the build folder and copied for each test,
// so that a test may change its copy freely.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

namespace TestRoll {

// One frame of a made roll, as its "truth.json" tells it.
struct Frame {
    QString file;     // the scan's file name
    QString photo;    // the full path of the photo it was made from
    QString film;     // "colorNegative", "blackAndWhite" or "slide"
    QSize size;       // the scan's size
    QRect picture;    // where the photo lies in the scan
    QList<QPoint> specks;  // the centres of the planted dust specks
    int speckRadius = 0;
};

// A file of the shared test data, by its path there ("raw/IMG_5952.CR2").
QString sharedData(const QString& relative);

// The frames of a made roll in roll order; empty when its truth cannot be
// read.
QList<Frame> frames(const QString& folder);

// How marks on a frame (centres as fractions of the scan's width and height)
// meet its planted specks: a speck is found when a mark's centre lies within
// three speck radii of it, and a mark is false when it lies near none.
struct SpeckScore {
    int planted = 0;
    int found = 0;
    int falseMarks = 0;
};
SpeckScore scoreMarks(const Frame& frame, const QList<QPointF>& marks);

// Puts the frames `kinds` names ("c+holder,c+specks=6,b,s") with their
// "truth.json" into `folder`. An empty text when done; otherwise why not —
// with `skip` set when the photos are not there (the test skips).
QString make(const QString& kinds, const QString& folder, bool* skip);

// Gives each frame of a made roll its true film type ("truth.json") on the
// current conversion process (3), as edits kept beside its scan from before
// the catalogue ("<scan>.corvel.json") that the catalogue takes over when the
// roll is first opened, whatever the program would guess from the made
// scans. An empty text when done; otherwise why not.
QString writeFilmTypes(const QString& folder);

}  // namespace TestRoll

// Makes the roll in a test function: skips the test when the photos are not
// there, fails it on any other problem.
#define REQUIRE_TEST_ROLL(kinds, folder)                                   \
    do {                                                                  \
        bool rollSkip = false;                                            \
        const QString rollProblem = TestRoll::make(kinds, folder, &rollSkip); \
        if (rollSkip)                                                     \
            QSKIP(qPrintable(rollProblem));                               \
        QVERIFY2(rollProblem.isEmpty(), qPrintable(rollProblem));         \
    } while (false)

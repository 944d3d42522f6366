// Roll folders of film scans for the end-to-end tests, made by the
// make_test_roll tool from the photos of the shared test data. A roll of
// given kinds is made once into the build folder and copied for each test,
// so that a test may change its copy freely.
#pragma once

#include <QString>

namespace TestRoll {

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

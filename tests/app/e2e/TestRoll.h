// Roll folders of film scans for the end-to-end tests, made by the
// make_test_roll tool from the photos of the shared test data.
#pragma once

#include <QString>

namespace TestRoll {

// Writes the frames `kinds` names ("c+holder,c+specks=6,b,s") into `folder`
// with its "truth.json". An empty text when done; otherwise why not — with
// `skip` set when the photos are not there (the test skips).
QString make(const QString& kinds, const QString& folder, bool* skip);

}  // namespace TestRoll

// A launch that waited in vain for the Orvane that was quit to end: it says
// so and ends, opening nothing. Someone at the screen reads it in a box; a
// scripted run that ends by itself, or a run on a platform that shows no
// screen, has no one to close a box, so there the sentence goes to standard
// error and the process ends at once.
#pragma once

#include <QString>
#include <QStringView>

struct LaunchOptions;

namespace StillEnding {

// The sentence, naming the process of the Orvane that was quit when its
// lock file says (`pid` > 0).
QString sentence(qint64 pid);

// Whether no one is there to close a box: the platform draws on no screen
// ("offscreen", "minimal"), or `launch` is a scripted run that ends by
// itself.
bool unattended(const LaunchOptions& launch, QStringView platform);

// Says it, in a box or (`unattended`) on standard error; the exit status
// of the launch (1).
int tell(qint64 pid, bool unattended);

}  // namespace StillEnding

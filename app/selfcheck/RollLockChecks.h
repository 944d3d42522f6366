// Group 8 of the self check: roll locks, Analyze Roll and the roll's
// contrast. Analyze Roll asks about mixed film bases before it changes
// anything and ends locked, leaves the edited marks alone and is one undo
// step; the report's contrast-clip rule; one frame's small copy measured at
// three contrasts; Use Its Own Contrast and its undo; a second analysis that
// leaves the own-contrast frame alone. The group takes back what it changes:
// every frame's edit state, the roll's lock keys in the defaults store.
#pragma once

#include <chrono>
#include <cstdint>

#include <QMap>
#include <QString>
#include <QVariant>

#include "app/scripted/RunTask.h"

class QSettings;
class SelfCheckRun;

namespace RollLockChecks {

// The analysis waits: a look at once, then one after every pause, at most
// this many pauses.
inline constexpr std::chrono::milliseconds analysisPause{250};
inline constexpr int analysisPauses = 480;
// The wait for the roll's film-type guesses: at most 120 s, as long as an
// analysis may take. A slow or busy machine guesses a roll's types for
// longer than 20 s, and an analysis begun before the guesses end measures
// frames whose film type is still to change.
inline constexpr std::chrono::milliseconds guessPause{100};
inline constexpr int guessPauses = 1200;
// The shared range the opt-out checks give the roll and its contrast frames.
inline constexpr float sharedRange = 0.9f;

// The report's rule on fixed pairs of white shares: a rise of a point (0.01)
// or more is named, a smaller rise and a fall are not.
bool clipRuleHolds();

// "frame <n>'s small copy: <a>% white at its own contrast, <b>% at 0.6×,
// <c>% at 1.3× (<p> ms vs <o> ms to open and measure it) (C-4)".
QString smallCopyName(int number, float own, float harder, float softer, std::int64_t probeMs,
                      std::int64_t openMs);

// Every "rollLock.*" key of a defaults store with its value, to be put back
// as it was: keys added since are removed, changed ones get their value
// again.
class LockKeys {
  public:
    static LockKeys of(const QSettings& store);
    void putBack(QSettings& store) const;
    const QMap<QString, QVariant>& values() const { return values_; }

  private:
    QMap<QString, QVariant> values_;
};

}  // namespace RollLockChecks

RunTask<> rollLockChecks(SelfCheckRun& run);

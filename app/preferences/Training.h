// The onboarding lessons' controller, as far as the main window uses it: the
// one controller, the lesson on screen (none for now), replaying every
// lesson, and the window's hook for changing its mode from a lesson.
#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include "app/document/StoredName.h"
#include "app/shell/AppMode.h"

// The onboarding lessons, in this order; their stored names are the names
// the command line uses.
enum class TrainingFlow : int { capture, heal, conversion, positives, rollAnalysis };
ORVANE_STORED_NAMES(TrainingFlow, u"capture", u"heal", u"conversion", u"positives", u"roll_analysis")

class Training : public QObject {
    Q_OBJECT

public:
    // The one controller, made on first use (main thread).
    static Training& shared();

    // The lesson on screen; none.
    std::optional<TrainingFlow> active() const { return active_; }

    // Marks every lesson as not finished and looks at the screen again.
    void replay();

    // Set by the main window to an action that changes its mode; empty at
    // start.
    std::function<void(AppMode)> switchMode;

signals:
    void activeChanged();

private:
    Training() = default;

    std::optional<TrainingFlow> active_;
};

// The user's onboarding progress, kept aside while a developer harness plays
// the lessons: whether lessons are on ("training.enabled") and each
// lesson's completion key ("training.<lesson>.completed"). A harness takes
// a `TrainingProgress` before it forgets, finishes or switches lessons and
// calls `restore` when it ends, so the user's progress is as it was; the
// form taking the lesson controller also brings the controller's own state
// (its seen lessons and its switch) back in line with the keys.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QVariant>

class QSettings;
class Training;

class TrainingProgress {
  public:
    // Reads the keys from `defaults`, which must outlive this object.
    explicit TrainingProgress(QSettings& defaults);

    // Writes every key back as it was read; a key that was absent is
    // removed again.
    void restore() const;
    // The same, and `training` (a controller over the same defaults) takes
    // the restored values as if it had just read them: a lesson it no
    // longer counts as done is forgotten, one it does is marked, and its
    // switch is set as kept (switched on, it may start this screen's
    // lesson; off, the lesson on screen ends).
    void restore(Training& training) const;

    // The keys and their values as read (none for an absent key).
    const std::vector<std::pair<QString, std::optional<QVariant>>>& keys() const { return keys_; }

  private:
    QSettings& defaults_;
    std::vector<std::pair<QString, std::optional<QVariant>>> keys_;
};

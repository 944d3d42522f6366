/*
 * Snapshots the keys once at construction and replays that unchanged copy, so restoring can be
 * repeated with the same result.
 */
#include "app/harness/TrainingProgress.h"

#include <QSettings>

#include "app/widgets/Training.h"

TrainingProgress::TrainingProgress(QSettings& defaults) : defaults_(defaults) {
    QStringList names{QString::fromLatin1(Training::enabledKey)};
    for (const TrainingFlow flow : TrainingLessons::all())
        names.append(TrainingLessons::defaultsKey(flow));
    // Presence is tested separately because value() alone cannot tell an absent key from a stored
    // invalid one.
    for (const QString& name : names)
        keys_.emplace_back(name, defaults_.contains(name) ? std::optional<QVariant>(defaults_.value(name))
                                                          : std::nullopt);
}

void TrainingProgress::restore() const {
    for (const auto& [name, value] : keys_) {
        if (value)
            defaults_.setValue(name, *value);
        else
            defaults_.remove(name);
    }
    defaults_.sync();
}

void TrainingProgress::restore(Training& training) const {
    restore();
    // The controller rereads last, once the keys are back.
    training.reread();
}

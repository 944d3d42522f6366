#include "app/harness/TrainingProgress.h"

#include <set>

#include <QSettings>

#include "app/preferences/Training.h"
#include "app/services/AppDefaults.h"

TrainingProgress::TrainingProgress(QSettings& defaults) : defaults_(defaults) {
    QStringList names{QString::fromLatin1(Training::enabledKey)};
    for (const TrainingFlow flow : TrainingLessons::all())
        names.append(TrainingLessons::defaultsKey(flow));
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
    // What a controller made now would read from the restored keys.
    std::set<TrainingFlow> seen;
    for (const TrainingFlow flow : TrainingLessons::all())
        if (AppDefaults::boolValue(defaults_, TrainingLessons::defaultsKey(flow), false))
            seen.insert(flow);
    const bool enabled = AppDefaults::boolValue(defaults_, QString::fromLatin1(Training::enabledKey), true);
    // The controller writes its keys as it goes; they are put back after.
    if (training.seen() != seen) {
        training.forgetAll();
        for (const TrainingFlow flow : TrainingLessons::all()) {
            if (!seen.contains(flow))
                continue;
            training.show(flow, 0);
            training.finish();
        }
    }
    if (training.enabled() != enabled)
        training.setEnabled(enabled);
    else if (enabled)
        training.evaluate(training.context());
    restore();
}

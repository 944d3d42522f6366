// The readers that turn one option's text into a launch-option value. Each is
// a pure function of its text: none fails, prints or touches a store; a text
// a reader refuses gives nothing (or the empty list). Numbers are read in the
// C locale whatever the process's locale is.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "app/services/AppMode.h"
#include "app/widgets/Training.h"
#include "client/records/Basics.h"

class QProcessEnvironment;

// A lesson to start and its step, counted from 0.
struct TrainingStart {
    TrainingFlow flow = TrainingFlow::capture;
    std::int64_t step = 0;
    friend bool operator==(const TrainingStart&, const TrainingStart&) = default;
};

namespace LaunchValues {

using NumberPair = std::pair<double, double>;

// The text after the first element equal to `name` (exact, case-sensitive),
// walking from the program's path on; nothing when no element equals it or
// the first one that does is the last. Later occurrences are never read and
// nothing is consumed.
std::optional<QString> value(const QStringList& arguments, QStringView name);

// "adjust" 0, "info" 1, "crop" 2, "dust" and "heal" 3, "history" 4.
std::optional<std::int64_t> tabIndex(QStringView text);

// The text split at ',' with empty pieces dropped; each remaining piece read
// as a whole number (not trimmed), pieces that are no number dropped.
std::vector<float> floatList(QStringView text);
std::vector<double> doubleList(QStringView text);
// `doubleList` of the text when it holds exactly `count` numbers.
std::optional<std::vector<float>> floatsOfCount(QStringView text, std::size_t count);
std::optional<std::vector<double>> doublesOfCount(QStringView text, std::size_t count);

// Exactly two numbers of `doubleList`, as (first, second).
std::optional<NumberPair> numberPair(QStringView text);

// The text split at ';' with empty pieces dropped; each piece that is a
// number pair adds it, in order, and the other pieces are left out.
std::vector<NumberPair> pairList(QStringView text);

// The text split at ',' with empty pieces dropped, each piece made an
// absolute path (`CommandPath`), in order.
QStringList pathList(QStringView text, const QProcessEnvironment& env);

// "lesson[,step]": the lesson by its stored name ("roll" for
// "roll_analysis"), the step counted from 1 on the command line (missing or
// no integer: 1; below 1, or the smallest 64-bit integer: the first step).
std::optional<TrainingStart> trainingLesson(QStringView text);

// Film-type letters split at ',', each trimmed of blanks and looked up
// case-sensitively: "c", "b", "s", "p". Other pieces are skipped; repeats
// stay.
std::vector<CorvelCore::FilmType> filmTypeList(QStringView text);

// The pieces between ',' as written (untrimmed), empty ones dropped.
QSet<QString> sectionSet(QStringView text);

// The mode of a text capitalised word by word ("PRINT" and "print" are
// Print); nothing when it names no mode.
std::optional<AppMode> modeNamed(QStringView text);

}  // namespace LaunchValues

/*
 * Converts the text of a single option into numbers, pairs, paths, names or enum values, without
 * keeping any state. The list readers share one splitting helper that drops empty pieces, and they
 * build on each other: pairs come from number lists of exactly two, and pair lists from pairs. A
 * piece that cannot be read is skipped, while a reader with a fixed count refuses the whole text
 * when the count is off.
 */
#include "app/scripted/LaunchValues.h"

#include <algorithm>

#include <QProcessEnvironment>

#include "app/scripted/CNumbers.h"
#include "app/scripted/CommandPath.h"
#include "app/services/Blanks.h"

using namespace Qt::StringLiterals;

namespace {

// The pieces are views into the caller's text, not copies, so they are valid only as long as that
// text. "a,,b" gives two pieces, and a text of separators alone gives none.
QList<QStringView> pieces(QStringView text, QChar separator) {
    return text.split(separator, Qt::SkipEmptyParts);
}

// `read` returns an optional, and a piece it refuses leaves no gap: the numbers after it move up.
// The count checks below therefore count readable numbers, not pieces.
template <class T, class Read>
std::vector<T> numberList(QStringView text, Read read) {
    std::vector<T> numbers;
    for (const QStringView piece : pieces(text, u','))
        if (const std::optional<T> number = read(piece))
            numbers.push_back(*number);
    return numbers;
}

QStringView trimmedOfBlanks(QStringView text) {
    return Blanks::trimmed(text);
}

}  // namespace

namespace LaunchValues {

std::optional<QString> value(const QStringList& arguments, QStringView name) {
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (arguments.at(i) == name) {
            // The first match decides. This test must come before the access to the next element,
            // which would be out of range for an option at the end of the list.
            if (i + 1 == arguments.size())
                return std::nullopt;
            return arguments.at(i + 1);
        }
    return std::nullopt;
}

// The match is exact and case-sensitive. "dust" and "heal" are two names for the same tab.
std::optional<std::int64_t> tabIndex(QStringView text) {
    static constexpr std::pair<QStringView, std::int64_t> tabs[] = {
        {u"adjust", 0}, {u"info", 1}, {u"crop", 2}, {u"dust", 3}, {u"heal", 3}, {u"history", 4},
    };
    for (const auto& [name, index] : tabs)
        if (text == name)
            return index;
    return std::nullopt;
}

std::vector<float> floatList(QStringView text) { return numberList<float>(text, CNumbers::readFloat); }

std::vector<double> doubleList(QStringView text) { return numberList<double>(text, CNumbers::readDouble); }

std::optional<std::vector<float>> floatsOfCount(QStringView text, std::size_t count) {
    std::vector<float> numbers = floatList(text);
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

std::optional<std::vector<double>> doublesOfCount(QStringView text, std::size_t count) {
    std::vector<double> numbers = doubleList(text);
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

std::optional<NumberPair> numberPair(QStringView text) {
    const std::optional<std::vector<double>> two = doublesOfCount(text, 2);
    if (!two)
        return std::nullopt;
    return NumberPair{two->at(0), two->at(1)};
}

// "10,20;30;40,50" gives (10,20) and (40,50), because "30" alone is no pair.
std::vector<NumberPair> pairList(QStringView text) {
    std::vector<NumberPair> pairs;
    for (const QStringView piece : pieces(text, u';'))
        if (const std::optional<NumberPair> pair = numberPair(piece))
            pairs.push_back(*pair);
    return pairs;
}

QStringList pathList(QStringView text, const QProcessEnvironment& env) {
    QStringList paths;
    for (const QStringView piece : pieces(text, u','))
        paths << CommandPath::absolute(piece.toString(), env);
    return paths;
}

std::optional<TrainingStart> trainingLesson(QStringView text) {
    const QList<QStringView> parts = pieces(text, u',');
    // Empty pieces are already gone, so "" and "," both arrive here as an empty list, on which
    // front() must not be called.
    if (parts.isEmpty())
        return std::nullopt;
    const QStringView name = parts.front() == u"roll" ? u"roll_analysis" : parts.front();
    const std::optional<TrainingFlow> flow = fromStoredName<TrainingFlow>(name);
    if (!flow)
        return std::nullopt;
    // "roll,3" gives 3, which becomes step 2 below; "roll" and "roll,abc" fall back to 1, which
    // becomes step 0. Pieces after the second are ignored.
    const std::int64_t given = parts.size() > 1 ? CNumbers::readInteger(parts.at(1)).value_or(1) : 1;
    // The step before the smallest integer does not exist: that step counts
    // as any other step below 1.
    const std::int64_t step = CNumbers::predecessor(given).value_or(0);
    // "roll,-4" reaches this as -5 and is raised to 0. There is no upper bound, so the step can
    // lie past the end of the lesson.
    return TrainingStart{*flow, std::max<std::int64_t>(step, 0)};
}

// "c, b,x,c" gives color negative, black and white, color negative. A skipped letter takes no
// place, so positions in the result can differ from positions in the text.
std::vector<CorvelCore::FilmType> filmTypeList(QStringView text) {
    using CorvelCore::FilmType;
    std::vector<FilmType> types;
    for (const QStringView piece : pieces(text, u',')) {
        const QStringView letter = trimmedOfBlanks(piece);
        if (letter == u"c")
            types.push_back(FilmType::colorNegative);
        else if (letter == u"b")
            types.push_back(FilmType::blackAndWhite);
        else if (letter == u"s")
            types.push_back(FilmType::slide);
        else if (letter == u"p")
            types.push_back(FilmType::positive);
    }
    return types;
}

QSet<QString> sectionSet(QStringView text) {
    QSet<QString> names;
    for (const QStringView piece : pieces(text, u','))
        names.insert(piece.toString());
    return names;
}

std::optional<AppMode> modeNamed(QStringView text) {
    QString capitalised;
    capitalised.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        // The case is changed through a QString because one character can become several: "ß" in
        // upper case is "SS". The reserved size is thus only a starting point.
        capitalised += wordStart ? QString(c).toUpper() : QString(c).toLower();
        wordStart = c.isSpace();
    }
    return appModeNamed(capitalised);
}

}  // namespace LaunchValues

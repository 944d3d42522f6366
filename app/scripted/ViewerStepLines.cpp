/*
 * Turns the results of the viewer steps into report text and checks the numbers those steps take
 * from the options. The line functions return strings for ViewerRunSteps to print; the checks tell
 * it to skip a step or give it a value fit for the store. No state is kept between calls.
 */
#include "app/scripted/ViewerStepLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include "app/document/Roll.h"
#include "app/document/RollDate.h"
#include "app/scripted/CNumbers.h"
#include "app/scripted/ReportLines.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/viewer/ZoomScrollView.h"

using namespace Qt::StringLiterals;

namespace ViewerStepLines {

// The notice is filled in last, since a "%2" inside text inserted earlier would be replaced by the
// next arg.
QString addedLine(int added, std::size_t rolls, const std::optional<QString>& notice) {
    return u"ADDED %1 rolls; rolls %2; notice: %3"_s.arg(added).arg(rolls).arg(
        notice ? ReportLines::oneLine(*notice) : u"none"_s);
}

QString rollTitle(const Roll& roll) {
    if (const std::optional<QString> title = roll.customTitle())
        return *title;
    return QFileInfo(roll.folder()).fileName();
}

// A month that makes no valid date falls back to the year: 2025 with month 13 gives "2025".
QString dateLabel(const RollDate& date) {
    if (date.month) {
        const QDate first(date.year, *date.month, 1);
        if (first.isValid())
            return QLocale(QLocale::English, QLocale::UnitedStates).toString(first, u"MMM yyyy"_s);
    }
    return QString::number(date.year);
}

// Joined with + instead of arg, so a "%1" in a title stays as it is. The two date parts are
// independent: a date without an xmp text still prints its label, as in "date none (2025)".
QString rollLine(const Roll& roll, const QHash<QString, QString>& places) {
    const auto place = places.constFind(roll.folder());
    const std::optional<RollDate> date = roll.date();
    const std::optional<QString> xmp = date ? date->xmp() : std::nullopt;
    return u"ROLL "_s + ReportLines::oneLine(rollTitle(roll)) + u" | "_s +
           (place == places.constEnd() ? u"-"_s : ReportLines::oneLine(*place)) + u" | "_s +
           ReportLines::oneLine(SidebarHelpers::listSubtitle(roll)) + u" | date "_s + xmp.value_or(u"none"_s) +
           u" ("_s + (date ? dateLabel(*date) : u"none"_s) + u")"_s;
}

QString rollListLine(std::size_t rolls, const QString& shownAndPlaces, const QString& rowLines) {
    return u"ROLL LIST %1 rolls, a redraw: rolls shown + places %2; every row's two lines %3; 50 runs"_s.arg(rolls).arg(
        shownAndPlaces, rowLines);
}

QString levelLine(std::optional<float> straighten) {
    return u"LEVEL straighten = "_s + (straighten ? CNumbers::shortest(*straighten) : u"nan"_s);
}

QString marksLine(std::size_t marks) { return u"DUST %1 marked"_s.arg(marks); }

QString sensitivityLine(float sensitivity, bool offered) {
    return u"DUST Sensitivity "_s + CNumbers::shortest(sensitivity) + u": Find Again "_s +
           (offered ? u"offered"_s : u"not offered"_s);
}

// The two counts are independent, so a spot with both a fill and a mask is in each, and one with
// neither only in the total.
QString healedLine(const std::vector<CorvelCore::Spot>& spots) {
    const auto filled = std::ranges::count_if(spots, [](const CorvelCore::Spot& spot) { return spot.fill; });
    const auto outlined =
        std::ranges::count_if(spots, [](const CorvelCore::Spot& spot) { return spot.mask.has_value(); });
    return u"DUST healed %1: %2 filled, %3 with outlines"_s.arg(spots.size()).arg(filled).arg(outlined);
}

// The length is tested too, because the caller reads indexes 0 to 3 and all_of is true for an
// empty list.
bool levelUsable(const std::vector<double>& numbers) {
    return numbers.size() == 4 && std::ranges::all_of(numbers, [](double n) { return std::isfinite(n); });
}

// Spot 1 gives 0 and spot 3 gives 2. Only the int range is tested, so 0 gives -1.
std::optional<int> spotIndex(std::int64_t n) {
    const std::optional<std::int64_t> index = CNumbers::predecessor(n);
    if (!index || *index < std::numeric_limits<int>::min() || *index > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*index);
}

// NaN needs the finite test: it is not <= 0, and clamp would hand it back. Zero is refused, not
// raised to the smallest magnification.
std::optional<double> zoomFactor(double factor) {
    if (!std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    return std::clamp(factor, ZoomScrollView::minMagnification, ZoomScrollView::maxMagnification);
}

}  // namespace ViewerStepLines

/*
 * Turns option values into checked settings, and the store's state into the readiness test and the
 * report lines. The option parsers return nothing for input they can't use, except the sort order,
 * which falls back to a default. The report functions only read the store, and pass free text
 * through ReportLines::oneLine before it joins a line.
 */
#include "app/scripted/RunValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QFileInfo>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/document/StoredName.h"
#include "app/scripted/CNumbers.h"
#include "app/scripted/ReportLines.h"

using namespace Qt::StringLiterals;

namespace RunValues {

std::optional<CorvelCore::FilmType> rollType(const QString& text) {
    if (text == u"color")
        return CorvelCore::FilmType::colorNegative;
    if (text == u"bw")
        return CorvelCore::FilmType::blackAndWhite;
    if (text == u"slide")
        return CorvelCore::FilmType::slide;
    return std::nullopt;
}

RollSort rollSort(const QString& text) {
    const QString wanted = text.toLower();
    // The first match wins, so the order of this list settles ambiguous prefixes. An empty text
    // begins every name and therefore gives the first entry.
    for (const RollSort sort : {RollSort::recent, RollSort::date, RollSort::name, RollSort::stock})
        if (storedName(sort).toLower().startsWith(wanted))
            return sort;
    return RollSort::recent;
}

std::optional<double> panelWidth(double number, std::pair<double, double> range) {
    // std::clamp would hand a NaN back unchanged, and an infinity would pass as the range's end,
    // so both are turned away first.
    if (!std::isfinite(number))
        return std::nullopt;
    return std::clamp(number, range.first, range.second);
}

std::optional<bool> panelShown(double number) {
    if (!std::isfinite(number))
        return std::nullopt;
    return number != 0;
}

std::optional<QSize> windowSize(double width, double height, QSize minimum, QSize available) {
    if (!std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    auto fit = [](double value, int low, int high) {
        // The value is bounded while still a double, so a huge request can't overflow the int.
        // With a minimum of 800 and 600 available the upper bound is raised to 800, and every
        // request gives 800.
        const double kept = std::max(double(low), std::min(value, double(std::max(low, high))));
        return int(std::lround(kept));
    };
    return QSize(fit(width, minimum.width(), available.width()), fit(height, minimum.height(), available.height()));
}

std::optional<int> frameIndex(std::optional<std::int64_t> select, int frames) {
    // Subtracting 1 from the smallest value would overflow, which is undefined for signed
    // integers.
    if (!select || *select == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    // For 3 frames, 3 gives index 2, while 0 gives -1 and 4 gives 3, both outside the roll.
    const std::int64_t index = *select - 1;
    if (index < 0 || index >= frames)
        return std::nullopt;
    return int(index);
}

bool rollReady(const RollStore& store) {
    const std::shared_ptr<Roll>& roll = store.roll();
    if (!roll || roll->frames().empty())
        return true;
    if (store.loading())
        return false;
    const std::shared_ptr<Frame> frame = store.frame();
    // Without a picture the roll isn't ready, even when there is no current frame; only a frame
    // marked unreadable is excused.
    if (store.after().isNull() && (!frame || !frame->unreadable()))
        return false;
    // The picture shown is the one the viewer's present size asks for: a
    // render asked for when the viewer was laid out, also while the first
    // one ran, is waited for, and so is the thumbnail made from it.
    if (store.isRendering() || store.renderThumbnail())
        return false;
    // The last render must belong to this file and to the present preview edge, or a picture left
    // from another frame or size would count as ready. An error or a zoom lifts this comparison
    // alone; the tests above still apply.
    if (frame && !frame->unreadable() && !store.error() && !store.zoom()) {
        const std::optional<RenderedWith>& rendered = store.afterRendered();
        if (!rendered || rendered->file != frame->file() || rendered->edge != store.previewEdge())
            return false;
    }
    // Unreadable frames count as finished, so a damaged file without a thumbnail doesn't hold up
    // the whole roll.
    return std::ranges::all_of(roll->frames(), [](const std::shared_ptr<Frame>& each) {
        return !each->thumbnail().isNull() || each->unreadable().has_value();
    });
}

QString settingsLine(const RunHost::WindowLook& look) {
    return u"SETTINGS appearance %1 size (%2, %3)"_s.arg(look.appearance, CNumbers::shortest(look.frameSize.width()),
                                                          CNumbers::shortest(look.frameSize.height()));
}

QString rollAndPath(const Roll& roll) {
    const std::optional<QString>& custom = roll.customTitle();
    // An untitled roll in /scans/Roll 12 is shown as “Roll 12” (/scans/Roll 12).
    const QString title = custom && !custom->isEmpty() ? *custom : QFileInfo(roll.folder()).fileName();
    return u"\u201C"_s + title + u"\u201D ("_s + roll.folder() + u")"_s;
}

QString noRollLine(const RollStore& store) {
    const std::shared_ptr<Roll>& missing = store.missingLastRoll();
    const std::optional<QString>& notice = store.notice();
    return u"NO ROLL OPEN; the last roll offline: "_s + (missing ? ReportLines::oneLine(rollAndPath(*missing)) : u"none"_s) +
           u"; notice: "_s + (notice ? ReportLines::oneLine(*notice) : u"none"_s);
}

std::optional<QString> catalogProblemLine(const RollStore& store) {
    if (!store.catalogProblem())
        return std::nullopt;
    return u"CATALOG PROBLEM: "_s + ReportLines::oneLine(*store.catalogProblem());
}

std::optional<QString> exportReportLine(const RollStore& store) {
    if (!store.exportReport())
        return std::nullopt;
    // The line breaks are replaced before oneLine sees the text, so two lines "a" and "b" come out
    // as "a | b".
    QString report = *store.exportReport();
    report.replace(u'\n', u" | "_s);
    return u"EXPORT REPORT: "_s + ReportLines::oneLine(report);
}

}  // namespace RunValues

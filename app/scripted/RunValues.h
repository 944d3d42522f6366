// The values the opening and closing steps of a scripted run work out from
// their options and from the document model, apart from the steps that use
// them: pure functions that change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <QSize>
#include <QString>

#include "app/document/StoreTypes.h"
#include "app/scripted/RunHost.h"
#include "client/records/Basics.h"

class Roll;
class RollStore;

namespace RunValues {

// "--roll-type": "color", "bw" and "slide", exactly; nothing (no type
// filter) for any other text.
std::optional<CorvelCore::FilmType> rollType(const QString& text);

// "--roll-sort": the first order, in the order Recently Opened, Date, Name,
// Film Stock, whose name in lower case begins with the text in lower case;
// Recently Opened when none does.
RollSort rollSort(const QString& text);

// A panel width of "--panels": nothing for a number that is not finite,
// else the number kept within the panel's range.
std::optional<double> panelWidth(double number, std::pair<double, double> range);
// A shown-or-hidden value of "--panels": shown when not 0; nothing for a
// number that is not finite.
std::optional<bool> panelShown(double number);

// The client size "--window" asks for: nothing when a number is not finite;
// else rounded and kept between the window's minimum and the available
// screen area (the minimum winning on a screen smaller than it).
std::optional<QSize> windowSize(double width, double height, QSize minimum, QSize available);

// The frame index "--select" names: its value minus 1, when that is a
// frame of a roll of `frames` frames; nothing otherwise (0, negative, too
// large, the smallest 64-bit integer).
std::optional<int> frameIndex(std::optional<std::int64_t> select, int frames);

// The open roll is ready for the screenshot run: no roll or no frames; or
// not loading, the current frame rendered at the viewer's present size with
// no render still to come (or unreadable), and every frame with its
// thumbnail or unreadable.
bool rollReady(const RollStore& store);

// "SETTINGS appearance dark size (650.0, 420.0)".
QString settingsLine(const RunHost::WindowLook& look);
// "“title” (folder)": the roll's own title, or its folder's name when it has
// none (or an empty one).
QString rollAndPath(const Roll& roll);
// "NO ROLL OPEN; the last roll offline: …; notice: …", "none" for each
// that is absent.
QString noRollLine(const RollStore& store);
// "CATALOG PROBLEM: …" when there is one.
std::optional<QString> catalogProblemLine(const RollStore& store);
// "EXPORT REPORT: …" with the report's lines joined by " | ", when there is
// a report.
std::optional<QString> exportReportLine(const RollStore& store);

}  // namespace RunValues

// What the Roll Analysis section shows once a roll is analysed: a header
// with the number of measured frames, the exposure strip with its range (or
// a note that nothing was corrected), and short report lines with a symbol
// each, warnings in the warning colour; then one entry per frame whose
// highlights the roll's shared contrast clips, with a button that gives the
// frame back its own contrast.
//
// The sentences are plain functions of the report so that they can be
// checked on their own; `rollReport` builds the rows from them.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "app/document/RollReport.h"

class QWidget;
class RollStore;

namespace RollReportText {

// One report line: a symbol, its sentence, and whether it warns.
struct Line {
    QString symbol;
    QString text;
    bool warn = false;
    friend bool operator==(const Line&, const Line&) = default;
};

// "Roll analyzed", or "Nothing to analyze" without frames.
QString title(const RollReport& report);
// "1 frame", "12 frames"; none without frames.
std::optional<QString> count(const RollReport& report);
// Whether the strip is shown: some correction of 0.005 stops or more.
bool showsStrip(const RollReport& report);
// "2.3 stops from darkest to brightest frame".
QString rangeCaption(const RollReport& report);
QString noCorrections();
// The film base line, then the left-out, no-border and near-clipping lines
// that apply, in that order.
std::vector<Line> lines(const RollReport& report);
// A share of a frame, 0 to 1, as a percentage: one decimal below 10 %.
QString percent(float share);
// The contrast entry of a frame that follows the roll's contrast, the help
// of its button, and the line once it has its own contrast.
Line clipWarning(const RollReport::ContrastClip& clip);
QString ownContrastHelp(int number);
Line ownContrast(int number);

}  // namespace RollReportText

namespace Inspector {

// The report's rows for the section's body column, in order: the header,
// the exposure block (none without frames) and the lines column.
QList<QWidget*> rollReport(RollStore& store, const RollReport& report);

// One report line.
QWidget* reportLine(const RollReportText::Line& line, QWidget* parent = nullptr);

}  // namespace Inspector

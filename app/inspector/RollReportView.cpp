/*
 * Turns a roll report into sentences, and the sentences into the widgets that show them. The text
 * functions depend only on their arguments and touch no widget; the Inspector functions wrap their
 * results in rows. rollReport puts the header first, then the strip or a note, then the column of
 * lines, and the caller has to place the returned widgets. The strip and the contrast buttons keep
 * a reference to the store and act on it when clicked, so the store must outlive them.
 */
#include "app/inspector/RollReportView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/RollExposureStrip.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace RollReportText {

namespace {

// Only exactly 1 takes the singular, so a count of 0 reads "0 frames".
QString counted(int count, const QString& one, const QString& more) {
    return QString::number(count) + u' ' + (count == 1 ? one : more);
}

// Three outcomes: one base, varying bases with some frames locked to the roll's, and varying bases
// with nothing locked. A consistent report with filmTypes 2 and usable 1 names a color and a B&W
// base "measured on 1 frame with a clean border".
QString baseSentence(const RollReport& report) {
    if (report.consistentBase)
        return (report.filmTypes < 2 ? u"One film base for the roll, "_s
                                     : u"One film base for the color frames and one for the B&W frames, "_s) +
               u"measured on "_s + counted(report.usable, u"frame"_s, u"frames"_s) + u" with a clean border"_s;
    QString text = u"Film base varies between frames"_s;
    // The list of differing frames is optional; without it the sentence runs straight on to the
    // colon.
    if (!report.differing.empty()) text += u" ("_s + Inspector::frameList(report.differing) + u" differ)"_s;
    if (report.locked)
        return text +
               u": mixed film, or scanned at different exposures. Frames with a clear border kept their own; "_s +
               QString::number(report.lockedFrames) + u" without one took the roll's."_s;
    return text + u": mixed film, or scanned at different exposures. Nothing was locked; each frame keeps its own."_s;
}

}  // namespace

QString title(const RollReport& report) {
    return report.frames.empty() ? u"Nothing to analyze"_s : u"Roll analyzed"_s;
}

std::optional<QString> count(const RollReport& report) {
    // No value rather than "0 frames", so that the header leaves the count out.
    if (report.frames.empty()) return std::nullopt;
    return counted(int(report.frames.size()), u"frame"_s, u"frames"_s);
}

bool showsStrip(const RollReport& report) {
    // The limit fits the two decimals of the strip's caption: 0.004 would read +0.00 there and
    // doesn't count, 0.006 would read +0.01 and does. The sign plays no part.
    return std::any_of(report.frames.begin(), report.frames.end(),
                       [](const RollReport::FrameResult& frame) { return std::fabs(frame.exposure) >= 0.005F; });
}

QString rangeCaption(const RollReport& report) {
    return QString::asprintf("%.1f stops from darkest to brightest frame", double(report.exposureRange));
}

QString noCorrections() {
    return u"No exposure corrections: Auto Exposure (Conversion › Advanced) is at 0, so each frame keeps its own "
           "brightness."_s;
}

std::vector<Line> lines(const RollReport& report) {
    // An empty report gets this single line; the number of skipped frames isn't mentioned then.
    if (report.frames.empty())
        return {{u"info.circle"_s,
                 u"No negatives to measure: slides and positives are used as they were scanned, so they don't share "
                 "a film base."_s,
                 false}};
    std::vector<Line> shown;
    shown.push_back(report.consistentBase ? Line{u"checkmark"_s, baseSentence(report), false}
                                          : Line{u"exclamationmark.triangle"_s, baseSentence(report), true});
    if (report.skipped >= 1)
        shown.push_back({u"info.circle"_s,
                         counted(report.skipped, u"frame"_s, u"frames"_s) +
                             u" left out: slides, positives or files that couldn't be read"_s,
                         false});
    // The two flags are tested separately, so a frame with both appears in both lines.
    std::vector<int> noBorder;
    std::vector<int> nearClipping;
    for (const RollReport::FrameResult& frame : report.frames) {
        if (frame.noBorder) noBorder.push_back(frame.number);
        if (frame.nearClipping) nearClipping.push_back(frame.number);
    }
    // The verb follows the number of frames listed: one frame "uses" the roll's base, several
    // "use" it.
    if (!noBorder.empty())
        shown.push_back({u"info.circle"_s,
                         Inspector::frameList(noBorder) + u" had no clear border and "_s +
                             (noBorder.size() == 1 ? u"uses"_s : u"use"_s) + u" the roll's base"_s,
                         false});
    if (!nearClipping.empty())
        shown.push_back({u"exclamationmark.triangle"_s,
                         Inspector::frameList(nearClipping) +
                             u": film border near clipping. Scan with a little less exposure next time"_s,
                         true});
    return shown;
}

QString percent(float share) {
    // 0.034 gives "3.4%" and 0.25 gives "25%". The share is compared before rounding, so 0.0996
    // still takes the one-decimal form and reads "10.0%".
    const double value = double(share) * 100.0;
    return share < 0.1F ? QString::asprintf("%.1f%%", value) : QString::asprintf("%.0f%%", value);
}

// Both percentages go in through one arg call, which fills %2 and %3 together, so the percent sign
// in the first text is never searched for a place marker.
Line clipWarning(const RollReport::ContrastClip& clip) {
    return {u"exclamationmark.triangle"_s,
            u"Frame %1: the roll's contrast turns %2 of it white (%3 with its own), so bright areas lose detail"_s
                .arg(clip.number)
                .arg(percent(clip.shared), percent(clip.own)),
            true};
}

QString ownContrastHelp(int number) {
    return u"Gives frame %1 its own contrast, so less of it turns white. The other frames keep the roll's. "_s.arg(
               number) +
           Inspector::undoesIt();
}

Line ownContrast(int number) {
    return {u"checkmark"_s, u"Frame %1 uses its own contrast, so less of it turns white"_s.arg(number), false};
}

}  // namespace RollReportText

namespace Inspector {

namespace {

// The open roll's first frame of that number.
std::shared_ptr<Frame> frameNumbered(const RollStore& store, int number, int* index = nullptr) {
    const std::shared_ptr<Roll>& roll = store.roll();
    // Without an open roll there is no match, the same result as for an unknown number.
    if (!roll) return nullptr;
    const FrameList& frames = roll->frames();
    for (std::size_t at = 0; at < frames.size(); ++at)
        if (frames[at]->number() == number) {
            // Written only on a match; otherwise the caller's value stays as it was.
            if (index) *index = int(at);
            return frames[at];
        }
    return nullptr;
}

QWidget* contrastClip(RollStore& store, const RollReport::ContrastClip& clip) {
    const std::shared_ptr<Frame> frame = frameNumbered(store, clip.number);
    // The choice follows the frame's present settings, not the report. A report built into rows
    // again after the button was used therefore shows the plain line in place of the warning.
    if (!frame || !frame->settings().rollRange) {
        QWidget* line = reportLine(RollReportText::ownContrast(clip.number));
        line->setObjectName(u"contrastClip"_s);
        return line;
    }
    auto* entry = new QWidget;
    entry->setObjectName(u"contrastClip"_s);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(reportLine(RollReportText::clipWarning(clip), entry));
    auto* button = new QPushButton(u"Use Its Own Contrast"_s, entry);
    button->setObjectName(u"ownContrast"_s);
    button->setFont(Theme::font(10));
    button->setToolTip(RollReportText::ownContrastHelp(clip.number));
    // Copied because clip refers into the caller's report, which may be gone by the time the
    // button is clicked. With entry as the context object, the connection ends when the entry is
    // deleted.
    const int number = clip.number;
    QObject::connect(button, &QAbstractButton::clicked, entry, [&store, number] { store.useOwnContrast(number); });
    auto* indent = new QHBoxLayout;
    // 18 is the 12 pixel symbol box plus the 6 pixel spacing of reportLine, so the button starts
    // where the warning's text does.
    indent->setContentsMargins(18, 0, 0, 0);
    indent->addWidget(button);
    indent->addStretch(1);
    column->addLayout(indent);
    return entry;
}

}  // namespace

QWidget* reportLine(const RollReportText::Line& line, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(u"reportLine"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* box = new QWidget(row);
    // A fixed width makes the sentences of all lines start at the same x, however wide their
    // symbols are.
    box->setFixedWidth(12);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 2, 0, 0);
    QLabel* symbol = symbolLabel(line.symbol, 10, line.warn ? Theme::warn() : Theme::secondary(), box);
    symbol->setObjectName(line.warn ? u"warnSymbol"_s : u"symbol"_s);
    symbol->setProperty("symbol", line.symbol);
    boxLayout->addWidget(symbol, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(box, 0, Qt::AlignTop);
    QLabel* text = textLabel(line.text, 11, Theme::secondary(), row);
    text->setObjectName(u"reportText"_s);
    text->setWordWrap(true);
    // Vertically the size hint is the minimum, so the layout may give the text more height but not
    // squeeze it.
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

// The header, the strip and the lines column are created without a parent; they belong to the
// caller until a layout or parent takes them. A report without frames yields just the header and
// the lines column.
QList<QWidget*> rollReport(RollStore& store, const RollReport& report) {
    QList<QWidget*> rows;

    auto* header = new QWidget;
    header->setObjectName(u"reportHeader"_s);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(6);
    QLabel* title = textLabel(RollReportText::title(report), 12, Theme::text(), header, QFont::Medium);
    title->setObjectName(u"reportTitle"_s);
    headerLine->addWidget(title);
    headerLine->addStretch(1);
    if (const std::optional<QString> count = RollReportText::count(report)) {
        QLabel* shown = textLabel(*count, 11, Theme::secondary(), header);
        shown->setObjectName(u"reportCount"_s);
        headerLine->addWidget(shown);
    }
    rows << header;

    if (!report.frames.empty()) {
        if (RollReportText::showsStrip(report)) {
            // Stays empty when the store has no current frame, and then no bar or number is marked
            // as current.
            std::optional<int> current;
            if (const std::shared_ptr<Frame> frame = store.frame()) current = frame->number();
            // The strip gets its own copy of the report and hands back a frame number, while the
            // store's click wants an index. The lookup happens at click time, against the roll
            // open then; a number no longer found does nothing.
            auto* strip = new RollExposureStrip(report, current, [&store](int number, Qt::KeyboardModifiers modifiers) {
                int index = 0;
                if (frameNumbered(store, number, &index)) store.click(index, modifiers);
            });
            strip->setObjectName(u"exposureStrip"_s);
            // The bars get what remains of this height after the 10 pixel number row, the caption
            // and two gaps of 2.
            strip->setFixedHeight(70);
            rows << strip;
            QLabel* caption = Inspector::noteText(RollReportText::rangeCaption(report));
            caption->setObjectName(u"rangeCaption"_s);
            rows << caption;
        } else {
            QLabel* note = Inspector::noteText(RollReportText::noCorrections());
            note->setObjectName(u"noCorrections"_s);
            rows << note;
        }
    }

    auto* column = new QWidget;
    column->setObjectName(u"reportLines"_s);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    for (const RollReportText::Line& line : RollReportText::lines(report)) stack->addWidget(reportLine(line, column));
    // The clip entries follow the sentences, in the report's order.
    for (const RollReport::ContrastClip& clip : report.contrastClips) {
        QWidget* entry = contrastClip(store, clip);
        // Both forms of the entry come back without a parent; from here on the column owns it.
        entry->setParent(column);
        stack->addWidget(entry);
    }
    rows << column;
    return rows;
}

}  // namespace Inspector

// Pictures of the onboarding lessons, for developer runs: every step of the
// conversion, roll analysis, heal and capture lessons (in that order; the
// slides-and-positives lesson has none), each a PNG of the main window with
// the step's callout, named "<lesson>-<step>.png" with the step counted
// from 1 (conversion-1.png … capture-4.png). For each picture written one
// line on standard output:
//
//     TRAININGSHOT <file> at <target> {{x, y}, {w, h}}
//
// with the control the callout points at ("-" when it points at none) and
// its rectangle in the window content's coordinates, top-left origin (the
// rectangle left out, the blank after the target kept, when there is none),
// or "TRAININGSHOT <file> at nothing drawn" when no callout is drawn. A
// picture that could not be written gets no line, only a note on standard
// error naming its file.
//
// Each lesson is shown in its own mode (Capture for the capture lesson, Edit
// otherwise) and inspector tab (Heal for the heal lesson, Adjust otherwise)
// through the window's own mode switch and the document store, as a user
// would; each step gets 1.2 s to settle before its picture. The run ends in
// Edit on the Adjust tab with no lesson on screen. The user's onboarding
// progress (lessons on or off, the lessons finished) is put back as it was
// before the run.
#pragma once

#include <array>

#include <QRectF>
#include <QString>

#include "app/scripted/RunTask.h"
#include "app/widgets/Training.h"

class RollStore;

namespace LessonShots {

// The lessons pictured, in order.
inline constexpr std::array<TrainingFlow, 4> lessons{TrainingFlow::conversion, TrainingFlow::rollAnalysis,
                                                     TrainingFlow::heal, TrainingFlow::capture};

// "<stored name>-<step + 1>.png".
QString fileName(TrainingFlow flow, int step);

// "{{x, y}, {w, h}}", each number in its shortest form ("12", "12.5").
QString rectText(const QRectF& rect);

// The line for the picture `file` with what the lesson layer drew.
QString line(const QString& file, const std::optional<Training::Drawn>& drawn);

// The pictures of the window `Screenshot::keyWindow` names into `folder`
// (made when missing), with the lessons of `Training::shared()`. Without a
// window, or before the window has set the lessons' mode switch, the run
// ends at once, making and printing nothing.
RunTask<> run(RunContext& run, RollStore& store, QString folder);

}  // namespace LessonShots

// The report lines of the measuring steps of a scripted run, made from plain
// values: the then-open timing, the camera and auto tone. Numbers are written
// in the C locale whatever the process's locale.
#pragma once

#include <chrono>
#include <optional>

#include <QRectF>
#include <QSize>
#include <QString>

namespace MeasureLines {

// "THEN-OPEN 0.25s Roll 1 thumbs 3/4 loading yes".
QString thenOpenStatus(std::chrono::milliseconds elapsed, const QString& roll, int ready, int total, bool loading);
// "THEN-OPEN PASS every thumbnail of Roll 1 arrived after the switch (4/4)".
QString thenOpenVerdict(bool pass, const QString& roll, int ready, int total);

// What the camera line shows, read from the capture manager.
struct CameraLook {
    enum class State { connected, searching, notAuthorized };
    State state = State::searching;
    QString name;  // of a connected camera
    bool canTrigger = false;
    std::optional<int> reading;  // percent of the card read
    QString status;
    std::optional<QSize> live;     // the live frame's size in pixels
    std::optional<QRectF> focus;   // in the live frame's pixels
};
// "CAMERA connected(name: "Fake", canTrigger: false) reading Optional(37)
// status Reading the card… live 1024x683 focus Optional((256.0, 170.75, 128.0, 170.75))".
// The name is quoted with `"` and `\` escaped; it and the status have their
// control characters escaped, so the line stays one line.
QString cameraLine(const CameraLook& look);
// The text between double quotes, with `"`, `\` and control characters escaped.
QString quoted(const QString& text);

// "AUTOTONE exposure +0.50 contrast -12 highlights +0 shadows +8 whites -0 blacks +3".
QString autoToneLine(float exposure, float contrast, float highlights, float shadows, float whites, float blacks);

}  // namespace MeasureLines

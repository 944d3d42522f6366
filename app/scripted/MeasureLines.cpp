/*
 * Builds the report lines of a scripted run as strings from plain values, keeping no state and
 * printing nothing itself. Numbers go through CNumbers or plain integer placeholders, and free
 * text such as roll names and the camera status goes through ReportLines::oneLine, so that each
 * result stays on one line.
 */
#include "app/scripted/MeasureLines.h"

#include "app/scripted/CNumbers.h"
#include "app/scripted/ReportLines.h"

using namespace Qt::StringLiterals;

namespace MeasureLines {

QString thenOpenStatus(std::chrono::milliseconds elapsed, const QString& roll, int ready, int total, bool loading) {
    const double seconds = double(elapsed.count()) / 1000.0;
    // The roll name is joined with + and kept out of the arg() template, so a name containing "%1"
    // is not taken for a placeholder. 250 ms prints as "0.25s".
    return CNumbers::format("THEN-OPEN %.2fs ", seconds) + ReportLines::oneLine(roll) +
           u" thumbs %1/%2 loading %3"_s.arg(ready).arg(total).arg(loading ? u"yes"_s : u"no"_s);
}

QString thenOpenVerdict(bool pass, const QString& roll, int ready, int total) {
    return u"THEN-OPEN "_s + (pass ? u"PASS"_s : u"FAIL"_s) + u" every thumbnail of "_s + ReportLines::oneLine(roll) +
           u" arrived after the switch (%1/%2)"_s.arg(ready).arg(total);
}

QString quoted(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled before the quotes are escaped, or the backslash put in front of
    // a quote would be doubled too. oneLine runs last, so what it writes for control characters is
    // not escaped a second time.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + ReportLines::oneLine(escaped) + u'"';
}

QString cameraLine(const CameraLook& look) {
    QString state;
    // There is no default case: a state added to the enum without a case here would leave this
    // part of the line empty.
    switch (look.state) {
    case CameraLook::State::connected:
        state = u"connected(name: "_s + quoted(look.name) + u", canTrigger: "_s +
                (look.canTrigger ? u"true"_s : u"false"_s) + u')';
        break;
    case CameraLook::State::searching:
        state = u"searching"_s;
        break;
    case CameraLook::State::notAuthorized:
        state = u"notAuthorized"_s;
        break;
    }
    const QString reading = look.reading ? u"Optional(%1)"_s.arg(*look.reading) : u"nil"_s;
    const QString live = look.live ? u"%1x%2"_s.arg(look.live->width()).arg(look.live->height()) : u"none"_s;
    QString focus = u"nil"_s;
    // The four numbers are x, y, width and height, in that order. The inner parentheses belong to
    // the rectangle, the outer ones to "Optional".
    if (look.focus) {
        const QRectF& r = *look.focus;
        focus = u"Optional(("_s + CNumbers::shortest(r.x()) + u", "_s + CNumbers::shortest(r.y()) + u", "_s +
                CNumbers::shortest(r.width()) + u", "_s + CNumbers::shortest(r.height()) + u"))"_s;
    }
    return u"CAMERA "_s + state + u" reading "_s + reading + u" status "_s + ReportLines::oneLine(look.status) +
           u" live "_s + live + u" focus "_s + focus;
}

// The "+" in the formats prints a sign for positive values and zero too. Rounding to whole numbers
// keeps the sign, so -0.3 prints as "-0".
QString autoToneLine(float exposure, float contrast, float highlights, float shadows, float whites, float blacks) {
    return CNumbers::format("AUTOTONE exposure %+.2f contrast %+.0f highlights %+.0f shadows %+.0f whites %+.0f "
                            "blacks %+.0f",
                            double(exposure), double(contrast), double(highlights), double(shadows), double(whites),
                            double(blacks));
}

}  // namespace MeasureLines

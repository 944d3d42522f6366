/*
 * Writes timestamped log lines to standard error; the switch and the clock are function-local
 * statics, so each is set up once even when threads race.
 */
#include "app/services/Timing.h"

#include <cstdio>

#include <QElapsedTimer>
#include <QString>

namespace Timing {

namespace {

const QElapsedTimer& start() {
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

}  // namespace

bool on() {
    static const bool enabled = [] {
        // Starts the clock with the first question, so later lines count from here.
        start();
        return qEnvironmentVariableIsSet("CORVEL_TIMING");
    }();
    return enabled;
}

void line(QStringView text) {
    if (!on())
        return;
    const double ms = static_cast<double>(start().nsecsElapsed()) / 1e6;
    QByteArray bytes = QString::asprintf("[%6.0f ms] ", ms).toUtf8();
    bytes += text.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace Timing

#include "app/launch/StillEnding.h"

#include <cstdio>

#include <QMessageBox>

#include "app/scripted/LaunchOptions.h"
#include "app/scripted/RunDriver.h"

using namespace Qt::StringLiterals;

namespace StillEnding {

QString sentence(qint64 pid) {
    return u"Orvane can\u2019t open yet: the Orvane that was quit is still ending"_s +
           (pid > 0 ? u" (process %1)"_s.arg(pid) : QString()) +
           u". Open Orvane again in a moment; if this keeps happening, end that process."_s;
}

bool unattended(const LaunchOptions& launch, QStringView platform) {
    if (platform == u"offscreen" || platform == u"minimal")
        return true;
    return RunDriver::makesLaterSteps(launch) || RunDriver::asksForRollWork(launch);
}

int tell(qint64 pid, bool unattended) {
    const QString text = sentence(pid);
    if (unattended) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
    } else {
        QMessageBox::warning(nullptr, u"Orvane"_s, text);
    }
    return 1;
}

}  // namespace StillEnding

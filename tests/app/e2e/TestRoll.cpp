#include "TestRoll.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace TestRoll {

QString make(const QString& kinds, const QString& folder, bool* skip) {
    *skip = false;
    const QString photos = QStringLiteral(ORVANE_TESTDATA_DIR "/photos");
    QProcess tool;
    tool.start(QStringLiteral(MAKE_TEST_ROLL), {photos, kinds, folder});
    if (!tool.waitForFinished(300000) || tool.exitStatus() != QProcess::NormalExit)
        return u"make_test_roll did not finish"_s;
    const QString why = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    if (tool.exitCode() == 77) {
        *skip = true;
        return why.isEmpty() ? u"no photos in "_s + photos : why;
    }
    if (tool.exitCode() != 0)
        return u"make_test_roll failed: "_s + why;
    return {};
}

}  // namespace TestRoll

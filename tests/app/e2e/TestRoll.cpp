#include "TestRoll.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include "support/TestData.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the tool into `folder`.
QString run(const QString& kinds, const QString& folder, bool* skip) {
    const QString photos = QStringLiteral(ORVANE_TESTDATA_DIR "/photos");
    QProcess tool;
    tool.start(QStringLiteral(MAKE_TEST_ROLL), {photos, kinds, folder});
    if (!tool.waitForFinished(300000) || tool.exitStatus() != QProcess::NormalExit)
        return u"make_test_roll did not finish"_s;
    const QString why = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    if (tool.exitCode() == 77) {
        // Where the test data is required its absence is a failure.
        *skip = !test_support::testDataRequired();
        return why.isEmpty() ? u"no photos in "_s + photos : why;
    }
    if (tool.exitCode() != 0)
        return u"make_test_roll failed: "_s + why;
    return {};
}

}  // namespace

namespace TestRoll {

QString make(const QString& kinds, const QString& folder, bool* skip) {
    *skip = false;
    const QString key = QString::fromLatin1(QCryptographicHash::hash(kinds.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString cached = QStringLiteral(E2E_ROLL_CACHE) + u"/"_s + key;
    if (!QFile::exists(cached + u"/truth.json"_s)) {
        // Made aside and moved into place whole, so that tests running at
        // the same time never copy half a roll.
        const QString making = cached + u".%1"_s.arg(QCoreApplication::applicationPid());
        QDir(making).removeRecursively();
        if (const QString problem = run(kinds, making, skip); !problem.isEmpty()) {
            QDir(making).removeRecursively();
            return problem;
        }
        if (!QDir().rename(making, cached))
            QDir(making).removeRecursively();
        if (!QFile::exists(cached + u"/truth.json"_s))
            return u"the roll could not be kept in "_s + cached;
    }
    if (!QDir().mkpath(folder))
        return u"can't make "_s + folder;
    for (const QString& name : QDir(cached).entryList(QDir::Files))
        if (!QFile::copy(cached + u"/"_s + name, folder + u"/"_s + name))
            return u"can't copy "_s + name + u" into "_s + folder;
    return {};
}

QString writeFilmTypes(const QString& folder) {
    QFile truth(folder + QStringLiteral("/truth.json"));
    if (!truth.open(QIODevice::ReadOnly))
        return QStringLiteral("no truth.json in ") + folder;
    const QJsonArray frames =
        QJsonDocument::fromJson(truth.readAll()).object()[QStringLiteral("frames")].toArray();
    const QMap<QString, QString> stored{{QStringLiteral("colorNegative"), QStringLiteral("color_negative")},
                                        {QStringLiteral("blackAndWhite"), QStringLiteral("black_and_white")},
                                        {QStringLiteral("slide"), QStringLiteral("slide")}};
    for (const QJsonValue& frame : frames) {
        const QString film = stored.value(frame[QStringLiteral("film")].toString());
        if (film.isEmpty())
            return QStringLiteral("a frame of unknown film in ") + folder;
        QFile sidecar(folder + u'/' + frame[QStringLiteral("file")].toString() + QStringLiteral(".corvel.json"));
        if (!sidecar.open(QIODevice::WriteOnly))
            return QStringLiteral("can't write ") + sidecar.fileName();
        sidecar.write(QJsonDocument(QJsonObject{{QStringLiteral("film_type"), film},
                                                {QStringLiteral("process_version"), 3}})
                          .toJson());
    }
    return {};
}

}  // namespace TestRoll

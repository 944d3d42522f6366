/*
 * Serves rolls from a cache that the outside tool fills on demand, and reads back the JSON record
 * stored with each roll. A request is hashed into a cache folder name; on a miss the tool runs in
 * a per-process folder that is then renamed into the cache, and either way the files are copied to
 * the caller's folder. The record must be in that folder before frames are read or film types
 * written. Scoring takes one frame read this way and touches no files.
 */
#include "TestRoll.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonValue>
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
    // A tool that cannot start, crashes or runs past five minutes (300000 ms) ends here, with
    // `skip` left as the caller set it.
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
    // The hash turns text holding ',', '+' and '=' into a plain folder name of 40 hex digits. It
    // covers the exact text, so "c,b" and "b,c" are cached apart.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(kinds.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString cached = QStringLiteral(E2E_ROLL_CACHE) + u"/"_s + key;
    if (!QFile::exists(cached + u"/truth.json"_s)) {
        // Made aside and moved into place whole, so that tests running at
        // the same time never copy half a roll.
        const QString making = cached + u".%1"_s.arg(QCoreApplication::applicationPid());
        // A killed run that had the same process id may have left files here.
        QDir(making).removeRecursively();
        if (const QString problem = run(kinds, making, skip); !problem.isEmpty()) {
            QDir(making).removeRecursively();
            return problem;
        }
        // The rename fails when another process has already put this roll in place. Ours is then
        // dropped, and the check below accepts the other one.
        if (!QDir().rename(making, cached))
            QDir(making).removeRecursively();
        if (!QFile::exists(cached + u"/truth.json"_s))
            return u"the roll could not be kept in "_s + cached;
    }
    if (!QDir().mkpath(folder))
        return u"can't make "_s + folder;
    // QFile::copy never overwrites, so a second call into the same folder fails on the first name
    // already there.
    for (const QString& name : QDir(cached).entryList(QDir::Files))
        if (!QFile::copy(cached + u"/"_s + name, folder + u"/"_s + name))
            return u"can't copy "_s + name + u" into "_s + folder;
    return {};
}

QString sharedData(const QString& relative) { return QStringLiteral(ORVANE_TESTDATA_DIR "/") + relative; }

QList<Frame> frames(const QString& folder) {
    QFile truth(folder + QStringLiteral("/truth.json"));
    if (!truth.open(QIODevice::ReadOnly))
        return {};
    QList<Frame> made;
    // Broken JSON or a missing "frames" yields an empty array, so the result is the same empty
    // list as for an unreadable file.
    for (const QJsonValue& value : QJsonDocument::fromJson(truth.readAll()).object()[u"frames"_s].toArray()) {
        const QJsonObject frame = value.toObject();
        Frame one;
        one.file = frame[u"file"_s].toString();
        one.photo = sharedData(u"photos/"_s + frame[u"photo"_s].toString());
        one.film = frame[u"film"_s].toString();
        const QJsonArray size = frame[u"size"_s].toArray();
        one.size = QSize(size[0].toInt(), size[1].toInt());
        const QJsonObject picture = frame[u"picture"_s].toObject();
        // The record's x1 and y1 lie one past the picture, while QRect's corner is inclusive: x0 =
        // 56 and x1 = 956 give a right edge of 955 and a width of 900.
        one.picture = QRect(QPoint(picture[u"x0"_s].toInt(), picture[u"y0"_s].toInt()),
                            QPoint(picture[u"x1"_s].toInt() - 1, picture[u"y1"_s].toInt() - 1));
        for (const QJsonValue& speck : frame[u"specks"_s].toArray()) {
            one.specks << QPoint(speck[u"x"_s].toInt(), speck[u"y"_s].toInt());
            one.speckRadius = speck[u"radius"_s].toInt();
        }
        made << one;
    }
    return made;
}

SpeckScore scoreMarks(const Frame& frame, const QList<QPointF>& marks) {
    SpeckScore score;
    score.planted = int(frame.specks.size());
    // Specks of radius 4 give a reach of 12 pixels; the floor of 1 keeps it at 3 when no radius
    // was recorded.
    const double reach = 3.0 * std::max(frame.speckRadius, 1);
    auto near = [&](const QPointF& mark, const QPoint& speck) {
        const QPointF at(mark.x() * frame.size.width(), mark.y() * frame.size.height());
        return std::hypot(at.x() - speck.x(), at.y() - speck.y()) <= reach;
    };
    // Specks and marks are counted separately, not paired: two marks on one speck add one to
    // `found` and nothing to `falseMarks`, and one mark may find two close specks.
    for (const QPoint& speck : frame.specks)
        if (std::ranges::any_of(marks, [&](const QPointF& mark) { return near(mark, speck); }))
            ++score.found;
    for (const QPointF& mark : marks)
        if (std::ranges::none_of(frame.specks, [&](const QPoint& speck) { return near(mark, speck); }))
            ++score.falseMarks;
    return score;
}

QString writeFilmTypes(const QString& folder) {
    const QList<Frame> made = frames(folder);
    if (made.isEmpty())
        return QStringLiteral("no truth.json in ") + folder;
    const QMap<QString, QString> stored{{QStringLiteral("colorNegative"), QStringLiteral("color_negative")},
                                        {QStringLiteral("blackAndWhite"), QStringLiteral("black_and_white")},
                                        {QStringLiteral("slide"), QStringLiteral("slide")},
                                        {QStringLiteral("positive"), QStringLiteral("positive")}};
    for (const Frame& frame : made) {
        // An unlisted film gives an empty string and stops the loop; files written for earlier
        // frames stay.
        const QString film = stored.value(frame.film);
        if (film.isEmpty())
            return QStringLiteral("a frame of unknown film in ") + folder;
        QFile sidecar(folder + u'/' + frame.file + QStringLiteral(".corvel.json"));
        if (!sidecar.open(QIODevice::WriteOnly))
            return QStringLiteral("can't write ") + sidecar.fileName();
        sidecar.write(QJsonDocument(QJsonObject{{QStringLiteral("film_type"), film},
                                                {QStringLiteral("process_version"), 3}})
                          .toJson());
    }
    return {};
}

}  // namespace TestRoll

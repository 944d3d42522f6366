/*
 * Stores, loads and removes thumbnails and failure markers in the real cache folder, which init()
 * deletes before each test. A thumbnail is a JPEG whose description carries a key, a film letter
 * and perhaps an orientation, and load() gives it back only for the same id and key. Some tests go
 * through store() and load() together; others write files by hand, or read them with exiv2, to pin
 * down the format on disk. The full-disk case runs in a helper process.
 */
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "app/services/Probe.h"
#include "app/services/ThumbnailCache.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmGuess;
using CorvelCore::FilmType;
using CorvelCore::Orientation;

// QTest keeps column values in QVariants, so these types must be known to Qt's meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(std::optional<Orientation>)
Q_DECLARE_METATYPE(FilmType)
Q_DECLARE_METATYPE(FilmGuess)

namespace {

QImage picture(int width, int height, QRgb colour = qRgb(200, 120, 40)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Builds the file name without asking the cache for it, so the tests also fix the naming: the id
// plus ".jpg", straight in the folder.
QString thumbnailPath(const QString& id) {
    return ThumbnailCache::folder() + u'/' + id + u".jpg"_s;
}

// What exiv2 reads from a file's EXIF image description.
std::optional<std::string> exifDescription(const QString& file) {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    // exiv2 fills exifData() only here; before this call the key would seem to be missing from
    // each file.
    image->readMetadata();
    const auto found = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.ImageDescription"));
    if (found == image->exifData().end()) return std::nullopt;
    return found->toString();
}

// Writes a thumbnail file by hand, with a description of the test's choice
// as the EXIF image description or as the IPTC caption.
void writeThumbnail(const QString& id, const std::string& text, bool asCaption = false, QSize size = {360, 180}) {
    // init() has removed the folder, and QImage::save doesn't create one.
    QDir().mkpath(ThumbnailCache::folder());
    const QString path = thumbnailPath(id);
    // The picture has to be on disk first: exiv2 then opens that file and adds the text to it.
    QVERIFY(picture(size.width(), size.height()).save(path, "JPEG"));
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // The text goes to one place only, so a row with asCaption shows that load() turns to the
    // caption when there is no EXIF description.
    if (asCaption) {
        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Caption"] = text;
        image->setIptcData(iptc);
    } else {
        Exiv2::ExifData exif;
        exif["Exif.Image.ImageDescription"] = text;
        image->setExifData(exif);
    }
    image->writeMetadata();
}

// Lists files whose names start with a dot, the form the cache's unfinished files would have.
// Without QDir::Hidden the list would be empty whatever the folder holds.
QStringList temporaries() {
    return QDir(ThumbnailCache::folder()).entryList({u".*"_s}, QDir::Files | QDir::Hidden);
}

// Has the form key() returns, 24 lower-case hex digits, but belongs to no file.
const QString someKey = u"0123456789abcdef01234567"_s;

}  // namespace

class ThumbnailCacheTest : public QObject {
    Q_OBJECT

  private slots:
    // removeRecursively() also returns true when the folder doesn't exist, as before the first
    // store.
    void init() { QVERIFY(QDir(ThumbnailCache::folder()).removeRecursively()); }

    void theFolderIsInTheUsersDataFolder() {
        // The tests move the per-user data folder into the build tree.
        QVERIFY(ThumbnailCache::folder().endsWith(u"/Corvel Pro/Thumbnails"_s));
        QVERIFY(ThumbnailCache::folder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }

    void aThumbnailRoundTrips_data() {
        QTest::addColumn<FilmType>("film");
        QTest::addColumn<bool>("sure");
        QTest::addColumn<std::optional<Orientation>>("orientation");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<std::optional<Orientation>>("loaded");
        // An empty orientation column means that store() is given none, or that load() should give
        // none back.
        const std::optional<Orientation> none;
        const Orientation quarter{1, false, false};
        QTest::newRow("colour negative, sure") << FilmType::colorNegative << true << none << u"|c"_s << none;
        QTest::newRow("black and white, unsure") << FilmType::blackAndWhite << false << none << u"|b?"_s << none;
        // The identity orientation isn't written: the text ends after the film letter, and load()
        // gives no orientation.
        QTest::newRow("slide, identity orientation")
            << FilmType::slide << true << std::optional(Orientation{0, false, false}) << u"|s"_s << none;
        QTest::newRow("positive, one quarter turn")
            << FilmType::positive << true << std::optional(quarter) << u"|p|o100"_s << std::optional(quarter);
        // Turns are reduced modulo 4 when stored: 5 becomes 1, and each flip is written as 1,
        // which gives "o111". The "?" after the letter marks a film type that isn't sure.
        QTest::newRow("five turns and both flips")
            << FilmType::slide << false << std::optional(Orientation{5, true, true}) << u"|s?|o111"_s
            << std::optional(Orientation{1, true, true});
    }
    void aThumbnailRoundTrips() {
        QFETCH(FilmType, film);
        QFETCH(bool, sure);
        QFETCH(std::optional<Orientation>, orientation);
        QFETCH(QString, ending);
        QFETCH(std::optional<Orientation>, loaded);
        ThumbnailCache::store(picture(800, 400), film, sure, orientation, u"img-1"_s, someKey);

        // Reads the raw text with exiv2, apart from load(), so that a change made to both store()
        // and load() can't go unnoticed.
        QCOMPARE(exifDescription(thumbnailPath(u"img-1"_s)), (someKey + ending).toStdString());
        const auto thumbnail = ThumbnailCache::load(u"img-1"_s, someKey);
        QVERIFY(thumbnail);
        // 800 x 400 is reduced until the longer side is 360, so the shorter one becomes 400 * 360
        // / 800 = 180.
        QCOMPARE(thumbnail->image.size(), QSize(360, 180));
        QCOMPARE(thumbnail->guess, (FilmGuess{film, sure}));
        QCOMPARE(thumbnail->orientation, loaded);
        QVERIFY(temporaries().isEmpty());

        // This key differs from the stored one in its last digit, which is enough to make the
        // thumbnail absent.
        QCOMPARE(ThumbnailCache::load(u"img-1"_s, u"0123456789abcdef01234568"_s), std::nullopt);
        QCOMPARE(ThumbnailCache::load(u"img-2"_s, someKey), std::nullopt);
    }

    void scaling_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("scaled");
        QTest::newRow("small enough") << QSize(360, 200) << QSize(360, 200);
        // The longer side becomes 360, here the height: 300 * 360 / 1000 = 108.
        QTest::newRow("tall") << QSize(300, 1000) << QSize(108, 360);
        // 1 * 360 / 2000 is 0.18, which would cut to a height of 0 and so to an empty image; it is
        // raised to 1.
        QTest::newRow("a thin strip keeps a pixel") << QSize(2000, 1) << QSize(360, 1);
        // 999 * 360 / 1001 is about 359.28, which becomes 359.
        QTest::newRow("cut toward zero") << QSize(1001, 999) << QSize(360, 359);
    }
    void scaling() {
        QFETCH(QSize, size);
        QFETCH(QSize, scaled);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::green);
        const QImage result = ThumbnailCache::scaled(image);
        QCOMPARE(result.size(), scaled);
        // An image that already fits comes back in its own format, ARGB32 here. A reduced one is
        // new: RGB32, with Display P3 as its colour space.
        if (size == scaled) {
            QCOMPARE(result.format(), QImage::Format_ARGB32);  // unchanged
        } else {
            QCOMPARE(result.format(), QImage::Format_RGB32);
            QCOMPARE(result.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        }
    }

    void theKeyFollowsTheFileAndTheSettings() {
        QTemporaryDir dir;
        const QString scan = dir.filePath(u"f.nef"_s);
        {
            // The inner block closes the file, so its three bytes are on disk before key() looks
            // at it.
            QFile file(scan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("raw");
        }
        const QString json = u"{\"exposure\":0}"_s;
        const QString key = ThumbnailCache::key(scan, json.toStdString(), true);
        // Twelve bytes of a hash written in hex.
        QCOMPARE(key.size(), 24);
        QVERIFY(QRegularExpression(u"^[0-9a-f]{24}$"_s).match(key).hasMatch());
        QCOMPARE(ThumbnailCache::key(scan, json.toStdString(), true), key);
        ThumbnailCache::store(picture(40, 30), FilmType::slide, true, std::nullopt, u"k"_s, key);
        QVERIFY(ThumbnailCache::load(u"k"_s, key));

        // Each of the next three checks changes one input and keeps the others, so each input is
        // shown to matter by itself. A path with no file still gives a key, just another one.
        QVERIFY(ThumbnailCache::key(scan, json.toStdString(), false) != key);
        QVERIFY(ThumbnailCache::key(scan, "{\"exposure\":1}", true) != key);
        QVERIFY(ThumbnailCache::key(dir.filePath(u"missing.nef"_s), json.toStdString(), true) != key);

        // A rewritten scan: another time, so another key and no thumbnail.
        QFile file(scan);
        // ReadWrite doesn't truncate, unlike WriteOnly alone, so the size stays at 3 and only the
        // time changes. setFileTime needs the file open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                 QFileDevice::FileModificationTime));
        file.close();
        const QString changed = ThumbnailCache::key(scan, json.toStdString(), true);
        QVERIFY(changed != key);
        QCOMPARE(ThumbnailCache::load(u"k"_s, changed), std::nullopt);
        // Another size, same time.
        QVERIFY(file.open(QIODevice::Append));
        // Four more bytes take the size from 3 to 7.
        file.write("more");
        const QDateTime time = file.fileTime(QFileDevice::FileModificationTime);
        file.close();
        // Opened again without truncating, so the seven bytes stay while the time is set back.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(ThumbnailCache::key(scan, json.toStdString(), true) != changed);
    }

    // The key text starts with the cache's generation: thumbnails written
    // under the keys of the generation before (which held nothing before the
    // file's size) read as absent and are made again.
    void theKeyBelongsToTheCachesGeneration_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QByteArray>("tail");
        // The tail is the part of the key text after the modification time. The two rows differ in
        // more than the flag: the unconfirmed one has a further piece before the settings.
        QTest::newRow("confirmed") << true << QByteArray("|true|{\"exposure\":0}");
        QTest::newRow("not confirmed") << false << QByteArray("|false|g3|{\"exposure\":0}");
    }
    void theKeyBelongsToTheCachesGeneration() {
        QFETCH(bool, confirmed);
        QFETCH(QByteArray, tail);
        QTemporaryDir dir;
        const QString scan = dir.filePath(u"f.tif"_s);
        QFile file(scan);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tif");
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A fixed time makes the key text predictable: 1700000000 seconds appears in it as
        // "1700000000.0".
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000), QFileDevice::FileModificationTime));
        file.close();
        // Twelve bytes of the SHA-256, written as 24 hex digits, repeat what key() does to its
        // text.
        const auto hashed = [](const QByteArray& text) {
            return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).left(12).toHex());
        };
        // The leading 3 is the file's size, the bytes of "tif". This text and the current one
        // differ only by "t2|" at the front.
        const QString earlier = hashed("3|1700000000.0" + tail);
        const QString key = ThumbnailCache::key(scan, "{\"exposure\":0}", confirmed);
        QCOMPARE(key, hashed("t2|3|1700000000.0" + tail));
        // store() takes the key it is given, so this leaves a thumbnail such as the earlier
        // generation would have; load() with the current key must then pass it over.
        ThumbnailCache::store(picture(800, 400), FilmType::colorNegative, true, std::nullopt, u"img-1"_s, earlier);
        QCOMPARE(ThumbnailCache::load(u"img-1"_s, key), std::nullopt);
    }

    void descriptionsThatDoNotFitReadAsAbsent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<bool>("present");
        QTest::addColumn<FilmGuess>("guess");
        QTest::addColumn<std::optional<Orientation>>("orientation");
        QTest::addColumn<QSize>("size");
        // Rows with present set to false also carry a guess, an orientation and a size, but the
        // test compares those only when a thumbnail was loaded.
        const FilmGuess colour{FilmType::colorNegative, true};
        const std::optional<Orientation> none;
        const QSize small(16, 8);
        const QSize full(360, 180);
        // A thumbnail smaller than thumbnail size is one all the same: the
        // renderer stores only renders at least as large as its own.
        QTest::newRow("small") << u"K|c"_s << false << true << colour << none << small;
        QTest::newRow("small, turned")
            << u"K|b|o100"_s << false << true << FilmGuess{FilmType::blackAndWhite, true}
            << std::optional(Orientation{1, false, false}) << small;
        // The "whole picture" mark an earlier build wrote is no part of a
        // description.
        QTest::newRow("an earlier build's whole mark") << u"K|c|w"_s << false << false << colour << none << small;
        QTest::newRow("an earlier build's whole mark, turned")
            << u"K|b|o100|w"_s << false << false << colour << none << small;
        QTest::newRow("whole mark without a film letter") << u"K|w"_s << false << false << colour << none << small;
        QTest::newRow("plain") << u"K|c"_s << false << true << colour << none << full;
        // Splitting "|K||c|" at the bars and dropping the empty pieces leaves "K" and "c", the
        // same as the plain row.
        QTest::newRow("empty pieces dropped") << u"|K||c|"_s << false << true << colour << none << full;
        QTest::newRow("slide, not sure") << u"K|s?"_s << false << true << FilmGuess{FilmType::slide, false} << none
                                         << full;
        QTest::newRow("one quarter turn") << u"K|b|o100"_s << false << true << FilmGuess{FilmType::blackAndWhite, true}
                                          << std::optional(Orientation{1, false, false}) << full;
        // 7 modulo 4 is 3 turns; the digits 0 and 1 after it are the flips, in the order of
        // Orientation's members: false, then true.
        QTest::newRow("turns taken modulo 4")
            << u"K|c|o701"_s << false << true << colour << std::optional(Orientation{3, false, true}) << full;
        QTest::newRow("IPTC caption when no description")
            << u"K|p"_s << true << true << FilmGuess{FilmType::positive, true} << none << full;
        QTest::newRow("another key") << u"L|c"_s << false << false << colour << none << full;
        // A matching key isn't enough: the film piece must be there too.
        QTest::newRow("key alone") << u"K"_s << false << false << colour << none << full;
        QTest::newRow("unknown film letter") << u"K|x"_s << false << false << colour << none << full;
        // One "?" is the mark for unsure; a second one makes the piece unknown.
        QTest::newRow("two question marks") << u"K|c??"_s << false << false << colour << none << full;
        QTest::newRow("capital letter") << u"K|C"_s << false << false << colour << none << full;
        QTest::newRow("orientation of two characters") << u"K|c|o1"_s << false << false << colour << none << full;
        // A third piece must start with "o"; the digits alone don't make it an orientation.
        QTest::newRow("orientation without o") << u"K|c|x100"_s << false << false << colour << none << full;
        QTest::newRow("orientation turns not a digit") << u"K|c|ox00"_s << false << false << colour << none << full;
        // The first three pieces fit, but a fourth makes the whole description unusable rather
        // than being ignored.
        QTest::newRow("four pieces") << u"K|c|o100|z"_s << false << false << colour << none << full;
    }
    void descriptionsThatDoNotFitReadAsAbsent() {
        QFETCH(QString, text);
        QFETCH(bool, caption);
        QFETCH(bool, present);
        QFETCH(FilmGuess, guess);
        QFETCH(std::optional<Orientation>, orientation);
        QFETCH(QSize, size);
        // The key is "K" in the load below, so the rows that start with another letter test a
        // mismatch.
        writeThumbnail(u"hand"_s, text.toStdString(), caption, size);
        const auto thumbnail = ThumbnailCache::load(u"hand"_s, u"K"_s);
        QCOMPARE(thumbnail.has_value(), present);
        if (present) {
            QCOMPARE(thumbnail->guess, guess);
            QCOMPARE(thumbnail->orientation, orientation);
            QCOMPARE(thumbnail->image.size(), size);
        }
    }

    void aFileThatIsNoJpegReadsAsAbsent() {
        QDir().mkpath(ThumbnailCache::folder());
        QFile file(thumbnailPath(u"junk"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes would be a fitting description for the key "K", but there is no picture
        // around them.
        file.write("K|c");
        file.close();
        QCOMPARE(ThumbnailCache::load(u"junk"_s, u"K"_s), std::nullopt);
    }

    void twoWritersLeaveOneWholeThumbnail() {
        constexpr int rounds = 25;
        // Each writer has its own colour and key but the same id, so both keep replacing one file,
        // and the survivor's key can be checked against its picture.
        const auto writer = [](QRgb colour, const QString& key) {
            for (int i = 0; i < rounds; ++i)
                ThumbnailCache::store(picture(900, 600, colour), FilmType::colorNegative, true, std::nullopt, u"same"_s,
                                      key);
        };
        std::thread first(writer, qRgb(255, 0, 0), u"aaaa"_s);
        std::thread second(writer, qRgb(0, 0, 255), u"bbbb"_s);
        first.join();
        second.join();
        const auto a = ThumbnailCache::load(u"same"_s, u"aaaa"_s);
        const auto b = ThumbnailCache::load(u"same"_s, u"bbbb"_s);
        // True when exactly one of the two loads succeeds: the single file carries one key, that
        // of the last writer to finish.
        QVERIFY(a.has_value() != b.has_value());
        const QImage image = a ? a->image : b->image;
        // 900 x 600 is reduced by 360 / 900, so the height is 240.
        QCOMPARE(image.size(), QSize(360, 240));
        const QRgb centre = image.pixel(180, 120);
        // JPEG is lossy, so the centre is checked to be strongly red or blue, not exactly 255. The
        // colour must belong to the writer whose key was found.
        QVERIFY(a ? qRed(centre) > 200 : qBlue(centre) > 200);
        QCOMPARE(temporaries(), QStringList{});
        // Hidden files are listed too, so a leftover of either writer would show up here.
        QCOMPARE(QDir(ThumbnailCache::folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"same.jpg"_s});
    }

    // A disk that fills up while the thumbnail is written.
    void aFailedWriteKeepsTheEarlierThumbnail() {
        QTemporaryDir dir;
        const ProbeRun run = runProbe({u"thumbnail-full"_s, dir.path()});
        QVERIFY2(run.ok, qPrintable(run.errors));
        // A helper that can't set up the full disk fails this test; it isn't skipped.
        QVERIFY2(!run.values.contains(u"unavailable"_s), qPrintable(run.values.value(u"unavailable"_s)));
        QCOMPARE(run.values.value(u"before"_s), u"1"_s);
        QCOMPARE(run.values.value(u"full"_s), u"1"_s);
        // "replaced" has to be 0 and "kept" 1: the failed write must neither put a new thumbnail
        // in place nor lose the one from before.
        QCOMPARE(run.values.value(u"replaced"_s), u"0"_s);
        QCOMPARE(run.values.value(u"kept"_s), u"1"_s);
        QCOMPARE(run.values.value(u"temporaries"_s), u"0"_s);
    }

    void failureMarkers() {
        QTemporaryDir dir;
        const QString scan = dir.filePath(u"bad.tif"_s);
        {
            QFile file(scan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a tiff");
        }
        ThumbnailCache::storeFailure(u"The file is damaged.\nSecond line."_s, u"f1"_s, scan);
        // The sentence comes back whole, with its line break and second line.
        QCOMPARE(ThumbnailCache::failure(u"f1"_s, scan), u"The file is damaged.\nSecond line."_s);
        QCOMPARE(ThumbnailCache::failure(u"f2"_s, scan), std::nullopt);

        // An empty sentence counts as no failure, so a caller can't get a marker with nothing to
        // show.
        ThumbnailCache::storeFailure(QString(), u"empty"_s, scan);
        QCOMPARE(ThumbnailCache::failure(u"empty"_s, scan), std::nullopt);

        // A file that is not there has an identity too: it matches while absent.
        const QString missing = dir.filePath(u"gone.tif"_s);
        ThumbnailCache::storeFailure(u"Gone."_s, u"gone"_s, missing);
        QCOMPARE(ThumbnailCache::failure(u"gone"_s, missing), u"Gone."_s);

        // The scan rewritten: another size, so try it again.
        {
            QFile file(scan);
            // One byte more, 11 in place of 10, is enough for the marker to stop matching the
            // scan.
            QVERIFY(file.open(QIODevice::Append));
            file.write("!");
        }
        QCOMPARE(ThumbnailCache::failure(u"f1"_s, scan), std::nullopt);

        // Storing again under the same id replaces the outdated marker, and it is matched against
        // the scan as it is now.
        ThumbnailCache::storeFailure(u"Again."_s, u"f1"_s, scan);
        QCOMPARE(ThumbnailCache::failure(u"f1"_s, scan), u"Again."_s);
        ThumbnailCache::clearFailure(u"f1"_s);
        QCOMPARE(ThumbnailCache::failure(u"f1"_s, scan), std::nullopt);
    }

    void removingDeletesThumbnailAndMarker() {
        QTemporaryDir dir;
        ThumbnailCache::store(picture(10, 10), FilmType::slide, true, std::nullopt, u"r1"_s, someKey);
        // The path given as the scan is a folder here; it only has to stay the same until the
        // marker is looked up.
        ThumbnailCache::storeFailure(u"Bad."_s, u"r1"_s, dir.path());
        ThumbnailCache::store(picture(10, 10), FilmType::slide, true, std::nullopt, u"r2"_s, someKey);
        // "none" has no files in the folder; removing it must not disturb the other ids.
        const QString ids[] = {u"r1"_s, u"none"_s};
        ThumbnailCache::remove(ids);
        QCOMPARE(ThumbnailCache::load(u"r1"_s, someKey), std::nullopt);
        QCOMPARE(ThumbnailCache::failure(u"r1"_s, dir.path()), std::nullopt);
        QVERIFY(ThumbnailCache::load(u"r2"_s, someKey));
        // The exact list shows that no file of r1 is left, under whatever name, and that r2 is
        // untouched.
        QCOMPARE(QDir(ThumbnailCache::folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"r2.jpg"_s});
    }

    void idsStayInsideTheFolder() {
        const QString outside = QFileInfo(ThumbnailCache::folder()).path() + u"/escaped.jpg"_s;
        // A file left by an earlier run would make the check below fail without cause.
        QFile::remove(outside);
        ThumbnailCache::store(picture(10, 10), FilmType::slide, true, std::nullopt, u"../escaped"_s, someKey);
        ThumbnailCache::storeFailure(u"x"_s, u"../escaped"_s, outside);
        // "../escaped" would lead one level above the folder if the id were simply joined to the
        // path, and ".jpg" would then give this very file.
        QVERIFY(!QFile::exists(outside));
        QVERIFY(!QFile::exists(QFileInfo(ThumbnailCache::folder()).path() + u"/escaped.failed"_s));
        QCOMPARE(ThumbnailCache::load(u"../escaped"_s, someKey), std::nullopt);
        // An empty id reads as absent as well.
        QCOMPARE(ThumbnailCache::load(QString(), someKey), std::nullopt);
    }

    void pathIDs() {
        const QString id = ThumbnailCache::pathID(u"/scans/Roll 1/f.nef"_s);
        QVERIFY(QRegularExpression(u"^p-[0-9a-f]{20}$"_s).match(id).hasMatch());
        // The path is cleaned before it is hashed: "./", "Roll 2/../" and the doubled slash fall
        // away, which leaves the first path and so the same id.
        QCOMPARE(ThumbnailCache::pathID(u"/scans/./Roll 2/../Roll 1//f.nef"_s), id);
        QVERIFY(ThumbnailCache::pathID(u"/scans/Roll 1/g.nef"_s) != id);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(ThumbnailCacheTest)
#include "ThumbnailCacheTest.moc"

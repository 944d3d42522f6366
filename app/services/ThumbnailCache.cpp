/*
 * Keeps JPEG thumbnails in one folder, each named by an id and carrying in its metadata the key it
 * was made for, the film type and any turns or flips. A thumbnail is given back only when its key
 * equals the one asked for, so a changed scan or setting turns the old file into a miss without
 * deleting it. Failed attempts are kept beside them as marker files, tied to the scan's size and
 * modification time. Storing reports no errors: what couldn't be written simply isn't found later.
 */
#include "app/services/ThumbnailCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <string>

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <QUuid>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "app/services/AppFolders.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace ThumbnailCache {

namespace {

using CorvelCore::FilmType;
using CorvelCore::Orientation;

constexpr int jpegQuality = 82;  // of 100
// The first part of every key; a new one stands every thumbnail written
// before it aside.
constexpr std::string_view generation = "t2|";
// Counted in digest bytes, each written as two hex digits: a key has 24 digits, and a path id has
// 20 after its "p-".
constexpr qsizetype keyBytes = 12;
constexpr qsizetype pathIDBytes = 10;

// exiv2's log would print to standard error, and its XMP toolkit must be
// set up once before threads read files that may carry XMP.
void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
    });
}

// Ids name files inside the cache folder and nothing else.
bool usableID(const QString& id) {
    // A slash or a dot name would lead out of the folder, and a NUL would cut the name short in C
    // calls such as rename.
    return !id.isEmpty() && id != u"." && id != u".." && !id.contains(u'/') && !id.contains(QChar(u'\0'));
}

QString thumbnailFile(const QString& id) {
    return folder() + u'/' + id + u".jpg"_s;
}

QString markerFile(const QString& id) {
    return folder() + u'/' + id + u".failed"_s;
}

void makeFolder() {
    QDir().mkpath(folder());
}

QString hexDigest(const QByteArray& text, qsizetype bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).left(bytes).toHex());
}

// A double in its shortest form that reads back as the same value, in plain
// decimals and always with a fractional part: 1700000000.5, 12.0.
QString decimal(double value) {
    // 400 characters hold every finite double in fixed form: the largest take 309 digits, the
    // tiniest fractions fewer than 340 characters.
    std::array<char, 400> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc())
        return u"0.0"_s;
    QString result = QString::fromLatin1(text.data(), end - text.data());
    if (!result.contains(u'.'))
        result += u".0"_s;
    return result;
}

struct FileFacts {
    qint64 size;
    double modified;  // seconds since 1970
};

// The scan file's size and modification time, from one read of its
// attributes; absent when they cannot be read.
std::optional<FileFacts> factsOf(const QString& file) {
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return std::nullopt;
    // Near 1.7 billion seconds a double moves in steps of about 0.24 microseconds, so the
    // nanoseconds are rounded. Keys and markers both take the time from here, so an untouched file
    // gives the same text each time.
    return FileFacts{static_cast<qint64>(status.st_size),
                     static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9};
}

// The file as a failure marker remembers it: "<size>|<modification time>".
QString identity(const QString& file) {
    const std::optional<FileFacts> facts = factsOf(file);
    // An unreadable file gives "-1|0.0", which no readable file can match. A marker stored then
    // holds while the file stays unreadable and lapses once it can be read.
    return QString::number(facts ? facts->size : -1) + u'|' + decimal(facts ? facts->modified : 0.0);
}

QChar letterOf(FilmType film) {
    switch (film) {
    case FilmType::colorNegative: return u'c';
    case FilmType::blackAndWhite: return u'b';
    case FilmType::slide: return u's';
    case FilmType::positive: return u'p';
    }
    return u'c';
}

// The inverse of letterOf. The letters stand in thumbnails already written, so changing one here
// or there makes those files misses or gives them another film type. A trailing question mark must
// be cut off first.
std::optional<FilmType> filmOf(QStringView letter) {
    if (letter == u"c")
        return FilmType::colorNegative;
    if (letter == u"b")
        return FilmType::blackAndWhite;
    if (letter == u"s")
        return FilmType::slide;
    if (letter == u"p")
        return FilmType::positive;
    return std::nullopt;
}

// "o", the quarter turns as a digit, then "1" or "0" for each flip.
std::optional<Orientation> orientationOf(QStringView part) {
    // "o310" reads as three quarter turns with a horizontal flip. A digit above 3 wraps round, so
    // 5 counts as one turn, and a flip character other than "1" means no flip.
    if (part.size() != 4 || part[0] != u'o' || part[1] < u'0' || part[1] > u'9')
        return std::nullopt;
    return Orientation{.quarterTurns = static_cast<std::uint8_t>((part[1].unicode() - u'0') % 4),
                       .flipHorizontal = part[2] == u'1',
                       .flipVertical = part[3] == u'1'};
}

// The JPEG encoding of a thumbnail with its description as the EXIF image
// description; empty when it cannot be made.
QByteArray encode(const QImage& image, const QString& description) {
    QByteArray jpeg;
    {
        // The block ends the writer and its buffer before exiv2 reads the finished bytes.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(jpegQuality);
        if (!writer.write(image))
            return {};
    }
    try {
        prepareExiv2();
        const Exiv2::Image::AutoPtr file =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
        Exiv2::ExifData exif;
        exif["Exif.Image.ImageDescription"] = description.toStdString();
        file->setExifData(exif);
        file->writeMetadata();
        // The JPEG with its description now stands in the image's own io, not in the jpeg array,
        // so the result is read back from there.
        Exiv2::BasicIo& io = file->io();
        if (io.open() != 0)
            return {};
        const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        io.close();
        if (written.size_ <= 0)
            return {};
        // The bytes are copied because written frees its memory on return.
        return QByteArray(reinterpret_cast<const char*>(written.pData_), written.size_);
    } catch (...) {
        // exiv2 reports errors by throwing. The empty result makes store write nothing, so an
        // earlier thumbnail stays in place.
        return {};
    }
}

// The EXIF image description of a JPEG, or else its IPTC caption.
std::optional<QString> descriptionOf(const QByteArray& jpeg) {
    try {
        prepareExiv2();
        const Exiv2::Image::AutoPtr file =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
        file->readMetadata();
        std::string text;
        const Exiv2::ExifData& exif = file->exifData();
        const Exiv2::IptcData& iptc = file->iptcData();
        if (const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription")); found != exif.end())
            text = found->toString();
        else if (const auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption")); caption != iptc.end())
            text = caption->toString();
        else
            return std::nullopt;
        // EXIF text usually ends in a NUL. Left in, it would cling to the last part, and a film
        // letter "c" would no longer match in filmOf.
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        return QString::fromStdString(text);
    } catch (...) {
        return std::nullopt;
    }
}

// Writes the bytes to a fresh temporary file beside the thumbnail and swaps
// it in whole. On any failure the temporary file goes and the thumbnail
// that was there stays.
void replaceThumbnail(const QString& id, const QByteArray& bytes) {
    // Being in the same folder keeps the rename within one file system, where it replaces the old
    // file in one step. The new UUID keeps two writers of the same id from sharing a temporary
    // file.
    const QString temporary = folder() + u"/."_s + id + u'.' +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".jpg"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // A short write or an error on closing, as on a full disk, must not reach the rename, or a
    // cut-off JPEG would replace a good one.
    if (written && file.error() == QFileDevice::NoError)
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(thumbnailFile(id)).constData());
    // After a successful rename nothing has this name any more and the call does nothing;
    // otherwise it clears the leftover.
    QFile::remove(temporary);
}

}  // namespace

QString folder() {
    // Worked out on the first call and kept until the program ends, so a later change of either
    // folder isn't noticed.
    static const QString path =
        AppFolders::developerFolder().value_or(AppFolders::userDataFolder()) + u"/Thumbnails"_s;
    return path;
}

QString pathID(const QString& file) {
    // Different spellings of one path get one id: "a/../b.nef" and "b.nef" agree in the same
    // working directory. The cleaning works on the text alone, so a symbolic link and its target
    // get different ids.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    return u"p-"_s + hexDigest(path.toUtf8(), pathIDBytes);
}

QString key(const QString& file, std::string_view settingsJson, bool confirmed) {
    const std::optional<FileFacts> facts = factsOf(file);
    // The hashed text runs like "t2|2048|12.0|true|{...}", with "|false|g3|" in the middle when
    // unconfirmed. A change to its order, separators or number format changes the keys and makes
    // the stored thumbnails misses. An unreadable file counts as size 0 and time 0.0.
    QByteArray text(generation.data(), static_cast<qsizetype>(generation.size()));
    text += QString::number(facts ? facts->size : 0).toUtf8();
    text += '|';
    text += decimal(facts ? facts->modified : 0.0).toUtf8();
    text += confirmed ? "|true|" : "|false|g3|";
    text.append(settingsJson.data(), static_cast<qsizetype>(settingsJson.size()));
    return hexDigest(text, keyBytes);
}

QString key(const QString& file, const CorvelCore::ConversionSettings& settings, bool confirmed) {
    CorvelCore::ConversionSettings keyed = settings;
    // Unconfirmed settings that differ only in turns or flips share one key. The orientation is
    // reset on a copy, so the caller's settings stay as they were.
    if (!confirmed)
        keyed.orientation = CorvelCore::Orientation{0, false, false};
    return key(file, CorvelCore::settingsToJson(keyed), confirmed);
}

// With key "abc", an unsure color negative turned once and flipped horizontally gives
// "abc|c?|o110". No orientation and one without turns or flips both leave out the last part, so
// load returns an absent orientation for either. The key must not contain a bar, because load
// splits the text there.
QString description(const QString& key, FilmType film, bool sure, const std::optional<Orientation>& orientation) {
    QString text = key + u'|' + letterOf(film);
    if (!sure)
        text += u'?';
    if (orientation && (orientation->quarterTurns != 0 || orientation->flipHorizontal || orientation->flipVertical)) {
        text += u"|o"_s + QString::number(orientation->quarterTurns % 4) + (orientation->flipHorizontal ? u'1' : u'0') +
                (orientation->flipVertical ? u'1' : u'0');
    }
    return text;
}

void store(const QImage& image, FilmType film, bool sure, const std::optional<Orientation>& orientation,
           const QString& id, const QString& key) {
    if (!usableID(id))
        return;
    const QImage thumbnail = scaled(image);
    makeFolder();
    const QByteArray bytes = encode(thumbnail, description(key, film, sure, orientation));
    if (!bytes.isEmpty())
        replaceThumbnail(id, bytes);
}

std::optional<Thumbnail> load(const QString& id, const QString& key) {
    if (!usableID(id))
        return std::nullopt;
    QFile file(thumbnailFile(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<QString> text = descriptionOf(bytes);
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u'|', Qt::SkipEmptyParts);
    // Checking the key before the image is decoded means that an outdated thumbnail costs only a
    // file read and a look at its metadata.
    if (parts.size() < 2 || parts.size() > 3 || parts[0] != key)
        return std::nullopt;
    QStringView letter = parts[1];
    const bool sure = !letter.endsWith(u'?');
    if (!sure)
        letter.chop(1);
    const std::optional<FilmType> film = filmOf(letter);
    if (!film)
        return std::nullopt;
    QImage image = QImage::fromData(bytes, "JPEG");
    if (image.isNull())
        return std::nullopt;
    std::optional<Orientation> orientation;
    if (parts.size() == 3) {
        orientation = orientationOf(parts[2]);
        // A third part that can't be read makes the whole thumbnail a miss, so that it isn't shown
        // as if it had no orientation.
        if (!orientation)
            return std::nullopt;
    }
    return Thumbnail{std::move(image), {.filmType = *film, .sure = sure}, orientation};
}

QImage scaled(const QImage& image) {
    const int longest = std::max(image.width(), image.height());
    // Small images are never enlarged. They come back untouched, without the Display P3 default
    // that scaled ones may get.
    if (longest <= largestSide)
        return image;
    const auto side = [&](int length) {
        // The product is taken in 64 bits so that it can't overflow an int. If largestSide were
        // 100, a 4000 by 10 image would give 100 and 10 * 100 / 4000 = 0, which is raised to 1
        // because an image needs at least one pixel each way.
        return std::max(1, static_cast<int>(static_cast<qint64>(length) * largestSide / longest));
    };
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // When the conversion or the scaling fails, the full-size image is returned, so callers can't
    // count on the size limit then.
    if (rgb.isNull())
        return image;
    QImage result = rgb.scaled(side(image.width()), side(image.height()), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    if (result.isNull())
        return image;
    // This only labels the pixels and converts nothing: an image without a valid color space is
    // taken to be in Display P3 already.
    result.setColorSpace(image.colorSpace().isValid() ? image.colorSpace() : QColorSpace(QColorSpace::DisplayP3));
    return result;
}

void remove(std::span<const QString> ids) {
    for (const QString& id : ids) {
        if (!usableID(id))
            continue;
        // The marker goes with the thumbnail, so an old failure doesn't outlive it. A file that
        // isn't there is no error.
        QFile::remove(thumbnailFile(id));
        QFile::remove(markerFile(id));
    }
}

void storeFailure(const QString& message, const QString& id, const QString& file) {
    if (!usableID(id))
        return;
    makeFolder();
    // QSaveFile writes aside and puts the file in place only on commit, so failure never reads
    // half a marker, and a failed write leaves the earlier one standing.
    QSaveFile marker(markerFile(id));
    if (!marker.open(QIODevice::WriteOnly))
        return;
    // The identity holds no line feed, and failure splits at the first one, so the message itself
    // may run over several lines.
    marker.write((identity(file) + u'\n' + message).toUtf8());
    marker.commit();
}

std::optional<QString> failure(const QString& id, const QString& file) {
    if (!usableID(id))
        return std::nullopt;
    QFile marker(markerFile(id));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(marker.readAll());
    const qsizetype lineFeed = text.indexOf(u'\n');
    if (lineFeed <= 0 || lineFeed == text.size() - 1)
        return std::nullopt;  // one piece only: no identity, or no message
    // A scan whose size or time has changed since the failure no longer matches, so its old
    // message isn't reported. The marker file itself stays until it is replaced or removed.
    if (text.left(lineFeed) != identity(file))
        return std::nullopt;
    return text.mid(lineFeed + 1);
}

void clearFailure(const QString& id) {
    if (usableID(id))
        QFile::remove(markerFile(id));
}

}  // namespace ThumbnailCache

#pragma GCC diagnostic pop

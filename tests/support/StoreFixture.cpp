/*
 * Sets up the environment a store needs, builds the store on demand and tears it down in order,
 * and writes small files for it to open. The constructor sets the environment variables before
 * `store` can create anything. `makeRoll` lays out a folder under the fixture's own temporary
 * directory and uses `writeTinyTiff` for the scan names in it.
 */
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>


namespace {

QTemporaryDir& catalogDir() {
    // One directory per process, made at the first call and shared by later fixtures.
    static QTemporaryDir dir;
    return dir;
}

}  // namespace

QString StoreFixture::catalogFolder() { return catalogDir().filePath(QStringLiteral("catalog")); }

StoreFixture::StoreFixture() {
    qputenv("CORVEL_DEV", "1");
    // A folder already set, by an earlier fixture or from outside, is kept.
    if (qEnvironmentVariableIsEmpty("CORVEL_CATALOG_DIR"))
        qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(catalogFolder()));
}

StoreFixture::~StoreFixture() {
    // The latches open before the wait, since work held at one of them could not finish and the
    // wait would not end.
    engine.openLatch().release();
    engine.renderLatch().release();
    jobs.waitForIdle();
    // Dropped while the engine, clock, jobs, dialogs and opener it was given still exist.
    store_.reset();
}

StoreServices StoreFixture::services() { return StoreServices{engine, clock, jobs, dialogs, opener}; }

RollStore& StoreFixture::store() {
    if (!store_)
        store_ = std::make_unique<RollStore>(services());
    return *store_;
}

QString StoreFixture::path(const QString& relative) const { return dir_.filePath(relative); }

QString StoreFixture::makeRoll(const QString& name, const QStringList& files) {
    const QString folder = path(name);
    QDir().mkpath(folder);
    for (const QString& file : files) {
        const QString target = folder + u'/' + file;
        // Done per file, as a name such as "a/b/x.tif" needs its own subfolders.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Lower-cased so that "A.TIF" gets a real TIFF as well.
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == u"tif" || suffix == u"tiff")
            writeTinyTiff(target);
        else {
            QFile empty(target);
            empty.open(QIODevice::WriteOnly);
        }
    }
    return folder;
}

// A baseline little-endian TIFF: header, one uncompressed strip of RGB
// samples, then the directory of ten entries and the bits-per-sample array.
bool StoreFixture::writeTinyTiff(const QString& path, int width, int height) {
    QByteArray bytes;
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    // Counts bytes, not pixels. The offsets are worked out before anything is written because the
    // header already points at the directory. For 4 × 3: 36 sample bytes from 8, directory at 44,
    // bits array at 44 + 2 + 120 + 4 = 170.
    const quint32 pixels = static_cast<quint32>(width) * static_cast<quint32>(height) * 3;
    const quint32 stripAt = 8;
    const quint32 directoryAt = stripAt + pixels + (pixels % 2);
    const quint16 entries = 10;
    const quint32 bitsAt = directoryAt + 2 + entries * 12 + 4;
    bytes.append("II", 2);
    u16(42);
    u32(directoryAt);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bytes.append(static_cast<char>((x * 40) & 0xff));
            bytes.append(static_cast<char>((y * 60) & 0xff));
            bytes.append(static_cast<char>(128));
        }
    // TIFF wants the directory on an even offset: a 1 × 1 picture has 3 sample bytes, so one pad
    // byte moves it from 11 to 12.
    if (pixels % 2)
        bytes.append('\0');
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        // A single 16-bit value sits in the first half of the four-byte field, with the rest zero.
        if (type == 3 && count == 1) {
            u16(static_cast<quint16>(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    // Entries must follow in ascending tag order, and their number must equal `entries`, which
    // `bitsAt` relies on.
    u16(entries);
    entry(256, 4, 1, static_cast<quint32>(width));   // width
    entry(257, 4, 1, static_cast<quint32>(height));  // length
    // Three 16-bit values take 6 bytes, too many for the field, so it holds their offset instead.
    entry(258, 3, 3, bitsAt);                        // bits per sample
    entry(259, 3, 1, 1);                             // no compression
    entry(262, 3, 1, 2);                             // RGB
    entry(273, 4, 1, stripAt);                       // strip offset
    entry(277, 3, 1, 3);                             // samples per pixel
    entry(278, 4, 1, static_cast<quint32>(height));  // rows per strip
    entry(279, 4, 1, pixels);                        // strip bytes
    entry(284, 3, 1, 1);                             // chunky
    // No further directory follows.
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    QFile out(path);
    // A short write also returns false.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// A helper the application tests start as a separate process: a fresh
// process for what is fixed at first use (developer mode, the defaults
// store), a second launch for remembered folders, and a place with its own
// mounts or its own user for real write failures.
//
// Usage:
//   app_probe dev <later CORVEL_DEV> <later CORVEL_CATALOG_DIR>   ("-" unsets)
//   app_probe remember <name> <folder>
//   app_probe folder <name>
//   app_probe full <dir>        write into a full disk at <dir>
//   app_probe readonly <dir>    write into a read-only file system mounted at <dir>
//   app_probe as <uid> <dir>    write into <dir> as user <uid>
//   app_probe thumbnail-full <dir>   replace a thumbnail on a disk that fills up,
//                                    with the thumbnails in <dir> (mounted small)
// Prints "key=value" lines; "unavailable=<why>" when a condition cannot be made.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QString>

#include "app/services/AppDefaults.h"
#include "app/services/Dev.h"
#include "app/services/FolderAccess.h"
#include "app/services/ThumbnailCache.h"
#include "app/services/Trouble.h"
#include "MountNamespace.h"
#include "support/small_disk.hpp"

using namespace Qt::StringLiterals;

namespace {

void print(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

int unavailable(const char* what) {
    print("unavailable", QString::fromUtf8(what) + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
    return 0;
}

// Tries to write a file into `dir`; prints the error number and Qt's text.
void writeInto(const QString& dir) {
    const QString path = dir + u"/frame.tif"_s;
    const QByteArray block(64 * 1024, 'x');
    errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int error = errno;
    if (fd >= 0) {
        for (int i = 0; i < 64 && error == 0; ++i)
            if (::write(fd, block.constData(), static_cast<std::size_t>(block.size())) < 0)
                error = errno;
        ::close(fd);
    }
    print("errno", QString::number(error));

    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        for (int i = 0; i < 64 && file.error() == QFileDevice::NoError; ++i)
            file.write(block);
    }
    print("text", file.errorString());
    print("closed", Trouble::folderClosed(dir) ? QStringLiteral("1") : QStringLiteral("0"));
    print("advice", Trouble::writeAdvice({file.errorString()}, dir));
}

int full(const QString& dir) {
    if (!test_support::make_small_disk(QFile::encodeName(dir).toStdString(), 16 << 10))
        return unavailable("a small disk");
    writeInto(dir);
    return 0;
}

int readOnly(const QString& dir) {
    if (!ownMountNamespace())
        return unavailable("a mount namespace");
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=16k") !=
        0)
        return unavailable("a read-only tmpfs");
    writeInto(dir);
    return 0;
}

int asUser(const QString& uidText, const QString& dir) {
    bool ok = false;
    const uid_t uid = uidText.toUInt(&ok);
    if (!ok)
        return 2;
    if (uid != ::getuid() && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
        return unavailable("switching users");
    writeInto(dir);
    return 0;
}

// Stores a thumbnail, fills the disk, then stores a larger one in its place.
int thumbnailFull(const QString& dir) {
    if (!test_support::make_small_disk(QFile::encodeName(dir).toStdString(), 256 << 10))
        return unavailable("a small disk");
    // Before the first read of developer mode: the thumbnails go into `dir`.
    ::setenv("CORVEL_DEV", "1", 1);
    ::setenv("CORVEL_CATALOG_DIR", QFile::encodeName(dir).constData(), 1);
    using CorvelCore::FilmType;
    QImage small(32, 32, QImage::Format_RGB32);
    small.fill(0xff336699);
    ThumbnailCache::store(small, FilmType::colorNegative, true, std::nullopt, u"a"_s, u"k1"_s);
    print("before", ThumbnailCache::load(u"a"_s, u"k1"_s) ? u"1"_s : u"0"_s);

    const int fd = ::open(QFile::encodeName(dir + u"/filler"_s).constData(), O_WRONLY | O_CREAT, 0644);
    const QByteArray block(4096, 'x');
    bool full = false;
    while (fd >= 0 && !full)
        full = ::write(fd, block.constData(), static_cast<std::size_t>(block.size())) < 0 && errno == ENOSPC;
    if (fd >= 0)
        ::close(fd);
    print("full", full ? u"1"_s : u"0"_s);

    // Noise does not compress: this thumbnail cannot fit.
    QImage noise(360, 360, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    ThumbnailCache::store(noise, FilmType::slide, true, std::nullopt, u"a"_s, u"k2"_s);
    print("replaced", ThumbnailCache::load(u"a"_s, u"k2"_s) ? u"1"_s : u"0"_s);
    print("kept", ThumbnailCache::load(u"a"_s, u"k1"_s) ? u"1"_s : u"0"_s);
    const QStringList hidden = QDir(ThumbnailCache::folder()).entryList({u".*"_s}, QDir::Files | QDir::Hidden);
    print("temporaries", QString::number(hidden.size()));
    return 0;
}

void setOrUnset(const char* name, const char* value) {
    if (std::strcmp(value, "-") == 0)
        ::unsetenv(name);
    else
        ::setenv(name, value, 1);
}

QString shown(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("(absent)");
}

int dev(const char* laterDev, const char* laterCatalogDir) {
    print("enabled", QString::number(Dev::enabled()));
    print("catalogDir", shown(Dev::catalogDir()));
    print("store", AppDefaults::storeFile());
    setOrUnset("CORVEL_DEV", laterDev);
    setOrUnset("CORVEL_CATALOG_DIR", laterCatalogDir);
    print("enabledLater", QString::number(Dev::enabled()));
    print("catalogDirLater", shown(Dev::catalogDir()));
    print("storeLater", AppDefaults::storeFile());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    if (command == u"dev" && argc == 4)
        return dev(argv[2], argv[3]);
    if (command == u"remember" && argc == 4) {
        FolderAccess::remember(arg(3), arg(2));
        AppDefaults::store().sync();
        print("store", AppDefaults::storeFile());
        return 0;
    }
    if (command == u"folder" && argc == 3) {
        print("folder", shown(FolderAccess::folder(arg(2))));
        return 0;
    }
    if (command == u"full" && argc == 3)
        return full(arg(2));
    if (command == u"readonly" && argc == 3)
        return readOnly(arg(2));
    if (command == u"thumbnail-full" && argc == 3) {
        QCoreApplication application(argc, argv);
        return thumbnailFull(arg(2));
    }
    if (command == u"as" && argc == 4)
        return asUser(arg(2), arg(3));
    std::fprintf(stderr, "app_probe: unknown command\n");
    return 2;
}

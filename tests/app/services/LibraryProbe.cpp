// A helper the catalogue tests start as a process of its own: the catalogue
// opens once per process, and a full disk is the process's own (small_disk.hpp).
//
// Usage (developer mode and the catalogue folder come from the environment
// unless a command sets them):
//   library_probe launch          open, back up when due, then back up now
//   library_probe problem         open only: the banner's sentence, and how long opening took
//   library_probe close           open, then close: whether the catalogue's files were let go
//   library_probe read-only <dir> the same with the catalogue folder <dir> read-only
//   library_probe open-full <dir> open|closed   the same with a catalogue in <dir> on a full
//                                 disk, kept open by this process or closed before the disk filled
//   library_probe newer           the catalogue cannot open: writes, saves, backups
//   library_probe blocked         the launch backup fails; the catalogue still works
//   library_probe save-full <dir> a frame save on a disk that fills up, catalogue in <dir>
//   library_probe save-held 0|1   a frame save another program's lock keeps out, then
//                                 quitting; with 1 the program lets go first
//   library_probe save-kept       the next launch: saves what the last one kept
//   library_probe held-full <dir> lock-first|space-first|quit   a rating and a tag
//                                 another program's lock keeps out while the disk is
//                                 full (catalogue in <dir>); then the lock and the space
//                                 come back in that order, or the application quits
//   library_probe copy-full <earlier> <dir>   copy an earlier catalogue onto a small disk at <dir>
//   library_probe adopt <earlier> the real home's earlier data, taken from <earlier>
// Prints "key=value" lines; "unavailable=<why>" when a condition cannot be made.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "CatalogHolder.h"
#include "MountNamespace.h"
#include "support/small_disk.hpp"
#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/services/Backups.h"
#include "app/services/EarlierCatalog.h"
#include "app/services/ErrorText.h"
#include "app/services/Library.h"
#include "app/services/UserHome.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

void print(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

int unavailable(const char* what) {
    print("unavailable", QString::fromUtf8(what) + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
    return 0;
}

QString shown(const std::optional<QString>& value) {
    return value ? *value : u"(absent)"_s;
}

int backupCount() {
    return static_cast<int>(QDir(Library::backupsFolder()).entryList({u"catalog-*.sqlite"_s}, QDir::Files).size());
}

// Every sentence the `failed` hook receives, numbered.
void collectFailures() {
    Library::setFailed([count = 0](const QString& sentence) mutable {
        print(QByteArray("failed" + QByteArray::number(++count)).constData(), sentence);
    });
}

void useCatalogDir(const QString& dir) {
    ::setenv("CORVEL_DEV", "1", 1);
    ::setenv("CORVEL_CATALOG_DIR", QFile::encodeName(dir).constData(), 1);
}

int launch() {
    collectFailures();
    print("open", Library::catalog() != nullptr ? u"1"_s : u"0"_s);
    print("file", QFileInfo(Library::catalogFile()).isFile() ? u"1"_s : u"0"_s);
    print("device", Library::deviceID());
    print("problem", shown(Library::openProblem()));
    Library::backUpIfDue();
    print("afterLaunch", QString::number(backupCount()));
    const QString made = Library::backUpNow();
    print("now", made);
    print("afterNow", QString::number(backupCount()));
    return 0;
}

// Only opens: what the banner would say, and how long opening took.
int problem() {
    QElapsedTimer opening;
    opening.start();
    const bool open = Library::catalog() != nullptr;
    print("openMs", QString::number(opening.elapsed()));
    print("open", open ? u"1"_s : u"0"_s);
    print("problem", shown(Library::openProblem()));
    // Everything in the catalogue's folder afterwards.
    print("folder", QDir(Library::folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                      QDir::Name).join(u'|'));
    return 0;
}

// Opens, then closes the catalogue: its log is folded in and goes with its
// last connection.
int closeCatalogue() {
    const QString log = Library::catalogFile() + u"-wal"_s;
    print("open", Library::catalog() != nullptr ? u"1"_s : u"0"_s);
    print("logWhileOpen", QFileInfo::exists(log) ? u"1"_s : u"0"_s);
    Library::close();
    print("openAfterClose", Library::catalog() != nullptr ? u"1"_s : u"0"_s);
    print("logAfterClose", QFileInfo::exists(log) ? u"1"_s : u"0"_s);
    return 0;
}

// The catalogue folder `dir` made read-only for this process: what the
// banner says.
int readOnly(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    if (!ownMountNamespace() || ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return unavailable("a read-only mount");
    useCatalogDir(dir);
    return problem();
}

// A catalogue on a small disk that is full when the catalogue opens: what the
// banner says. Kept open by this process, its log and shared-memory files
// are there already; closed, opening makes them on the full disk.
int openFull(const QString& dir, bool keptOpen) {
    if (!test_support::make_small_disk(QFile::encodeName(dir).toStdString(), 1 << 20))
        return unavailable("a small disk");
    std::optional<CorvelCore::Catalog> made =
        CorvelCore::Catalog::open((dir + u"/Corvel Pro.catalog"_s).toStdString(), "earlier");
    if (!keptOpen)
        made.reset();
    const QByteArray filler = QFile::encodeName(dir + u"/filler"_s);
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0644);
    const QByteArray small(64, 'x');
    while (fd >= 0 && ::write(fd, small.constData(), static_cast<std::size_t>(small.size())) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    useCatalogDir(dir);
    return problem();
}

int newer() {
    // Before anyone listens: the sentence is kept for the hook.
    (void)Library::write(u"remove the flat field"_s, [](const CorvelCore::Catalog&) { std::abort(); });
    collectFailures();
    print("open", Library::catalog() != nullptr ? u"1"_s : u"0"_s);
    print("newer", Library::newerCatalog() ? u"1"_s : u"0"_s);
    print("problem", shown(Library::openProblem()));
    const auto project = Library::write(u"create the project \u201CSummer\u201D"_s,
                                        [](const CorvelCore::Catalog& c) { return c.createProject("Summer"); });
    print("written", project ? u"1"_s : u"0"_s);
    Frame frame(u"/film/roll_01.NEF"_s, CorvelCore::defaultSettings());
    frame.setCatalogID(u"some-image"_s);
    Library::save(frame, false);
    print("unsaved", frame.unsaved() ? u"1"_s : u"0"_s);
    Library::backUpIfDue();
    Library::backUpWhileOpen();
    try {
        (void)Library::backUpNow();
        print("now", u"(no error)"_s);
    } catch (const Library::NotOpen& error) {
        print("now", error.errorDescription());
        print("nowPlain", ErrorText::plain(error));
    }
    return 0;
}

int blocked() {
    collectFailures();
    Library::backUpIfDue();
    const auto project = Library::write(u"create the project \u201CWinter\u201D"_s,
                                        [](const CorvelCore::Catalog& c) { return c.createProject("Winter"); });
    print("written", project ? QString::fromStdString(project->name) : u"(absent)"_s);
    return 0;
}

int saveFull(const QString& dir) {
    if (!test_support::make_small_disk(QFile::encodeName(dir).toStdString(), 4 << 20))
        return unavailable("a small disk");
    useCatalogDir(dir);
    collectFailures();
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return unavailable("a catalogue on the small disk");
    const QString roll = dir + u"/roll"_s;
    QDir().mkpath(roll);
    for (const char* name : {"a.tif", "b.tif"}) {
        QFile file(roll + u'/' + QLatin1StringView(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("scan") != 4)
            return unavailable("scan files");
    }
    const CorvelCore::RollRecord record = catalog->openRoll(roll.toStdString(), std::nullopt);
    const auto images = catalog->syncImages(record.id, {"a.tif", "b.tif"}, {});
    Frame a(roll + u"/a.tif"_s, CorvelCore::defaultSettings());
    Frame b(roll + u"/b.tif"_s, CorvelCore::defaultSettings());
    a.setCatalogID(QString::fromStdString(images.at(0).id));
    b.setCatalogID(QString::fromStdString(images.at(1).id));
    catalog->checkpoint();

    // Fill the disk to the last block.
    const QByteArray filler = QFile::encodeName(dir + u"/filler"_s);
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0644);
    const QByteArray block(4096, 'x');
    bool full = false;
    while (fd >= 0 && !full)
        full = ::write(fd, block.constData(), static_cast<std::size_t>(block.size())) < 0 && errno == ENOSPC;
    const QByteArray small(64, 'x');
    while (fd >= 0 && ::write(fd, small.constData(), static_cast<std::size_t>(small.size())) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    print("full", full ? u"1"_s : u"0"_s);

    a.setRating(4);
    a.setUserEdited(true);
    a.setUnsaved(true);
    Library::save(a, false);
    print("unsavedAfterFailure", a.unsaved() ? u"1"_s : u"0"_s);
    print("waiting", QString::number(Library::unsavedCount()));

    ::unlink(filler.constData());
    b.setRating(2);
    b.setUnsaved(true);
    Library::save(b, false);
    print("unsavedA", a.unsaved() ? u"1"_s : u"0"_s);
    print("unsavedB", b.unsaved() ? u"1"_s : u"0"_s);
    print("waitingAfter", QString::number(Library::unsavedCount()));
    for (const CorvelCore::ImageRecord& image : catalog->rollImages(record.id))
        print(QByteArray("stored." + QByteArray::fromStdString(image.fileName)).constData(),
              QString::number(image.rating) + (image.edited ? u" edited"_s : u""_s));
    return 0;
}

int saveHeld(const QString& letGoFirst) {
    collectFailures();
    CatalogHolder holder(QFile::encodeName(Library::catalogFile()));
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return unavailable("the catalogue");
    const QString roll = Library::folder() + u"/roll"_s;
    QDir().mkpath(roll);
    const CorvelCore::RollRecord record = catalog->openRoll(roll.toStdString(), std::nullopt);
    const auto images = catalog->syncImages(record.id, {"a.tif"}, {});
    Frame a(roll + u"/a.tif"_s, CorvelCore::defaultSettings());
    a.setCatalogID(QString::fromStdString(images.at(0).id));
    if (!holder.take())
        return unavailable("another process holding the catalogue");
    print("holder", QString::number(holder.pid()));

    a.setRating(4);
    Library::save(a, false);
    print("held", Library::catalogHeld() ? u"1"_s : u"0"_s);
    if (letGoFirst == u"1")
        holder.letGo();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    holder.letGo();
    print("unsaved", a.unsaved() ? u"1"_s : u"0"_s);
    for (const CorvelCore::ImageRecord& image : catalog->rollImages(record.id))
        print(QByteArray("stored." + QByteArray::fromStdString(image.fileName)).constData(),
              QString::number(image.rating));
    return 0;
}

void printStored(const CorvelCore::Catalog& catalog, const CorvelCore::RollRecord& record) {
    for (const CorvelCore::ImageRecord& image : catalog.rollImages(record.id)) {
        QStringList tags;
        for (const CorvelCore::ImageTags& each : catalog.tagsForImages({image.id}))
            for (const std::string& tag : each.tags)
                tags << QString::fromStdString(tag);
        print(QByteArray("stored." + QByteArray::fromStdString(image.fileName)).constData(),
              QString::number(image.rating) + u' ' + tags.join(u','));
    }
}

// Another program holds the catalogue and the disk is full: a rating and a
// tag wait, and the file of kept changes can't be written. Then the lock
// and the space come back (`order`), each followed by a try of what waits,
// or the application quits while both last.
int heldFull(const QString& dir, const QString& order) {
    if (!test_support::make_small_disk(QFile::encodeName(dir).toStdString(), 4 << 20))
        return unavailable("a small disk");
    useCatalogDir(dir);
    collectFailures();
    CatalogHolder holder(QFile::encodeName(Library::catalogFile()));
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return unavailable("a catalogue on the small disk");
    const QString roll = dir + u"/roll"_s;
    QDir().mkpath(roll);
    const CorvelCore::RollRecord record = catalog->openRoll(roll.toStdString(), std::nullopt);
    const auto images = catalog->syncImages(record.id, {"a.tif"}, {});
    Frame a(roll + u"/a.tif"_s, CorvelCore::defaultSettings());
    a.setCatalogID(QString::fromStdString(images.at(0).id));
    catalog->checkpoint();
    if (!holder.take())
        return unavailable("another process holding the catalogue");
    print("holder", QString::number(holder.pid()));
    const QByteArray filler = QFile::encodeName(dir + u"/filler"_s);
    test_support::fill_disk(filler.constData());

    a.setRating(4);
    Library::save(a, false);
    Library::KeptChange tag;
    tag.kind = Library::KeptChange::Kind::addTags;
    tag.what = u"add the tag \u201CBeach\u201D"_s;
    tag.ids = {images.at(0).id};
    tag.names = {"Beach"};
    print("tagTaken", Library::change(tag) ? u"1"_s : u"0"_s);
    print("kept", QFileInfo::exists(Library::folder() + u"/Unsaved Changes.json"_s) ? u"1"_s : u"0"_s);
    print("unkept", shown(Library::unkept()));
    if (order == u"quit") {
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        return 0;
    }
    const auto lockGoes = [&] {
        holder.letGo();
        Library::saveUnsaved();
        print(order == u"lock-first" ? "waitingAfterLock" : "waitingAfterBoth",
              QString::number(Library::waitingCount()));
    };
    const auto spaceComes = [&] {
        ::unlink(filler.constData());
        Library::saveUnsaved();
        print(order == u"lock-first" ? "waitingAfterBoth" : "waitingAfterSpace",
              QString::number(Library::waitingCount()));
        print(order == u"lock-first" ? "keptAfterBoth" : "keptAfterSpace",
              QFileInfo::exists(Library::folder() + u"/Unsaved Changes.json"_s) ? u"1"_s : u"0"_s);
    };
    if (order == u"lock-first") {
        lockGoes();
        spaceComes();
    } else {
        spaceComes();
        lockGoes();
    }
    print("unsaved", a.unsaved() ? u"1"_s : u"0"_s);
    printStored(*catalog, record);
    return 0;
}

// The next launch: saves what the last one kept beside the catalogue.
int saveKept() {
    collectFailures();
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return unavailable("the catalogue");
    print("kept", QString::number(Library::saveKeptFromLastTime()));
    const CorvelCore::RollRecord record = catalog->openRoll((Library::folder() + u"/roll"_s).toStdString(), std::nullopt);
    for (const CorvelCore::ImageRecord& image : catalog->rollImages(record.id))
        print(QByteArray("stored." + QByteArray::fromStdString(image.fileName)).constData(),
              QString::number(image.rating));
    return 0;
}

int copyFull(const QString& earlier, const QString& dir) {
    if (!test_support::make_small_disk(QFile::encodeName(dir).toStdString(), 256 << 10))
        return unavailable("a small disk");
    const auto copied = EarlierCatalog::copyIfNeeded(dir + u"/Catalog"_s, earlier);
    print("copied", copied ? (*copied ? u"1"_s : u"0"_s) : u"failed: "_s + copied.error());
    const QStringList left =
        QDir(dir + u"/Catalog"_s).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    print("left", left.join(u','));
    return 0;
}

bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QFileInfo item(it.next());
        const QString target = to + u'/' + QDir(from).relativeFilePath(item.filePath());
        if (item.isDir() ? !QDir().mkpath(target) : !QFile::copy(item.filePath(), target))
            return false;
    }
    return true;
}

int adopt(const QString& earlierFixture) {
    const QString home = UserHome::real();
    // The fixture and the test's own folders must stay visible.
    for (const QString& own : {earlierFixture, Library::folder()})
        if (QDir::cleanPath(own).startsWith(QDir::cleanPath(home) + u'/'))
            return unavailable("test folders outside the home folder");
    if (!mountSmallDisk(QFile::encodeName(home), "64m"))
        return unavailable("a tmpfs over the home folder");
    if (!copyTree(earlierFixture, Library::earlierFolder()))
        return unavailable("the earlier data in the home folder");
    const CorvelCore::Catalog* catalog = Library::catalog();
    print("open", catalog != nullptr ? u"1"_s : u"0"_s);
    print("copyProblem", shown(Library::copyProblem()));
    if (catalog != nullptr)
        for (const CorvelCore::RollRecord& roll : catalog->rolls())
            print("roll", QString::fromStdString(roll.folderPath));
    const QString data = QFileInfo(Library::folder()).path();
    print("thumbnail", QFileInfo(data + u"/Thumbnails/a.jpg"_s).isFile() ? u"1"_s : u"0"_s);
    print("look", QFileInfo(data + u"/Looks/Warm.orvlook"_s).isFile() ? u"1"_s : u"0"_s);
    print("earlier", Library::earlierFolder());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == u"launch")
        return launch();
    if (command == u"problem")
        return problem();
    if (command == u"close")
        return closeCatalogue();
    if (command == u"read-only" && args.size() == 2)
        return readOnly(args.at(1));
    if (command == u"open-full" && args.size() == 3 && (args.at(2) == u"open"_s || args.at(2) == u"closed"_s))
        return openFull(args.at(1), args.at(2) == u"open"_s);
    if (command == u"newer")
        return newer();
    if (command == u"blocked")
        return blocked();
    if (command == u"save-full" && args.size() == 2)
        return saveFull(args.at(1));
    if (command == u"save-kept")
        return saveKept();
    if (command == u"save-held" && args.size() == 2)
        return saveHeld(args.at(1));
    if (command == u"held-full" && args.size() == 3)
        return heldFull(args.at(1), args.at(2));
    if (command == u"copy-full" && args.size() == 3)
        return copyFull(args.at(1), args.at(2));
    if (command == u"adopt" && args.size() == 2)
        return adopt(args.at(1));
    std::fprintf(stderr, "usage: library_probe launch|problem|close|read-only|open-full|newer|blocked|save-full|save-held|"
                         "save-kept|held-full|"
                         "copy-full|"
                         "adopt ...\n");
    return 2;
}

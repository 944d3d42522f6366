// A helper the held-run tests start as a process of its own: each run of
// the application against the catalogue is one process, as the catalogue
// opens once per process, and the file of kept changes outlives it.
//
// Usage (developer mode and the catalogue folder come from the environment):
//   held_runs_probe make <roll>            the catalogue free: adds the roll folder as a roll
//   held_runs_probe edit <roll> <lock> [rename]
//       another program takes the catalogue (<lock>: "launch" before it opens
//       here, "later" after, "kept" keeps it to itself before it opens, so
//       that it can't open); then a scan arrives in the roll ("new.tif": 4
//       stars, the notes "arrived", the tag "beach"), the roll's first frame
//       "a.tif" gets 2 stars, and with "rename" the arrived scan is renamed
//       "renamed.tif" through the store. The run ends under the lock, its
//       changes kept beside the catalogue.
//   held_runs_probe edit-first <folder>     another program writes the catalogue; the folder,
//       no roll yet, is opened and its first frame gets 3 stars; the run ends under the lock.
//   held_runs_probe replay <roll> <lock>   the next launch: <lock> "free", "held" (another
//       program writes the catalogue) or "kept" (it keeps it to itself); what the roll's frames
//       show before the lock goes, then, once it goes, what the catalogue holds.
// Prints "key=value" lines: "shown.<file>" and "stored.<file>" as
// "<rating>|<notes>|<tags>" ("absent" for an image the catalogue hasn't),
// "rolls" (how many the catalogue lists), "aside.<n>" as "<what> | <why>"
// for each change set aside, "problem<n>" for each sentence the banner
// showed, "kept" (1 while the file of kept changes is there) and
// "waiting" (how many changes still wait).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "StoreTestAccess.h"
#include "app/services/CatalogHolder.h"
#include "app/services/KeptChangesFile.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

constexpr const char* keptToItself = "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;";

void print(const QString& key, const QString& value) {
    std::printf("%s=%s\n", key.toUtf8().constData(), value.toUtf8().constData());
    std::fflush(stdout);
}

QString described(int rating, const QString& notes, QStringList tags) {
    tags.sort();
    return QString::number(rating) + u'|' + notes + u'|' + tags.join(u',');
}

// Lets the event loop and the background lanes run until `done` or 20 s.
template <typename Done>
bool settle(StoreFixture& fixture, Done done) {
    QElapsedTimer since;
    since.start();
    while (!done() && since.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        fixture.jobs.waitForIdle();
        QThread::msleep(20);
    }
    return done();
}

// Every sentence the banner shows, numbered.
void printProblems(RollStore& store) {
    QObject::connect(&store, &RollStore::catalogProblemChanged, &store, [&store, count = 0]() mutable {
        if (const std::optional<QString>& problem = store.catalogProblem())
            print(u"problem"_s + QString::number(++count), *problem);
    });
}

void printShown(const RollStore& store) {
    if (!store.roll())
        return;
    for (const std::shared_ptr<Frame>& frame : store.roll()->frames())
        print(u"shown."_s + frame->fileName(), described(frame->rating(), frame->notes(), frame->tags()));
}

// What the catalogue holds for the files of `roll`, and what was set aside.
void printStored(const QString& roll) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    print(u"open"_s, catalog != nullptr ? u"1"_s : u"0"_s);
    if (catalog == nullptr)
        return;
    const std::vector<CorvelCore::RollRecord> rolls = catalog->rolls();
    print(u"rolls"_s, QString::number(rolls.size()));
    for (const CorvelCore::RollRecord& record : rolls)
        for (const CorvelCore::ImageRecord& image : catalog->rollImages(record.id))
            if (image.rating != 0)
                print(u"rated."_s + QFileInfo(QString::fromStdString(record.folderPath)).fileName() + u'/' +
                          QString::fromStdString(image.fileName),
                      QString::number(image.rating));
    for (const CorvelCore::RollRecord& record : rolls) {
        if (!FolderPaths::sameFolder(QString::fromStdString(record.folderPath), roll))
            continue;
        for (const CorvelCore::ImageRecord& image : catalog->rollImages(record.id)) {
            QStringList tags;
            for (const CorvelCore::ImageTags& tagged : catalog->tagsForImages({image.id}))
                for (const std::string& tag : tagged.tags)
                    tags << QString::fromStdString(tag);
            print(u"stored."_s + QString::fromStdString(image.fileName),
                  described(image.rating, QString::fromStdString(image.notes.value_or(std::string())), tags));
            print(u"history."_s + QString::fromStdString(image.fileName),
                  QString::number(catalog->history(image.id).size()));
        }
    }
    QFile aside(KeptChangesFile::asidePath());
    if (aside.open(QIODevice::ReadOnly)) {
        const QJsonArray entries = QJsonDocument::fromJson(aside.readAll()).object().value(u"changes"_s).toArray();
        for (qsizetype n = 0; n < entries.size(); ++n) {
            const QJsonObject entry = entries.at(n).toObject();
            print(u"aside."_s + QString::number(n + 1),
                  entry.value(u"what"_s).toString() + u" | "_s + entry.value(u"why"_s).toString());
        }
    }
    print(u"kept"_s, QFile::exists(KeptChangesFile::path()) ? u"1"_s : u"0"_s);
    print(u"waiting"_s, QString::number(Library::waitingCount()));
}

int make(const QString& roll) {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    store.reportCatalogFailures();
    store.openFolder(roll);
    fixture.jobs.waitForIdle();
    printStored(roll);
    return 0;
}

int edit(const QString& roll, const QString& lock, bool rename) {
    StoreFixture fixture;
    const QByteArray file = QFile::encodeName(Library::catalogFile());
    CatalogHolder holder(file, lock == u"kept"_s ? keptToItself : "BEGIN IMMEDIATE");
    if (lock != u"later"_s && !holder.take())
        return 2;
    RollStore& store = fixture.store();
    printProblems(store);
    store.reportCatalogFailures();
    store.connectCapture();
    store.openFolder(roll);
    fixture.jobs.waitForIdle();
    if (lock == u"later"_s && !holder.take())
        return 2;
    if (!store.roll() || store.roll()->frames().empty())
        return 3;
    const std::shared_ptr<Frame> first = store.roll()->frames().front();

    const QString scan = roll + u"/new.tif"_s;
    if (!StoreFixture::writeTinyTiff(scan, 5, 4))
        return 4;
    store.addCaptured(scan);
    fixture.jobs.waitForIdle();
    const std::shared_ptr<Frame> arrived = store.roll()->frames().back();
    if (arrived->fileName() != u"new.tif"_s || store.frame() != arrived)
        return 5;
    store.setRating(4, *arrived);
    store.setNotes(arrived, u"arrived"_s);
    store.flushEdits();
    store.addTag(u"beach"_s);
    store.setRating(2, *first);
    store.flushEdits();
    if (rename) {
        if (const std::optional<QString> failed =
                StoreTestAccess::renameFiles(store, store.roll(), {{u"new.tif"_s, u"renamed.tif"_s}})) {
            print(u"renameFailed"_s, *failed);
            return 6;
        }
        fixture.jobs.waitForIdle();
    }
    print(u"held"_s, Library::catalogHeld() ? u"1"_s : u"0"_s);
    printShown(store);
    print(u"kept"_s, QFile::exists(KeptChangesFile::path()) ? u"1"_s : u"0"_s);
    print(u"waiting"_s, QString::number(Library::waitingCount()));
    return 0;
}

int editFirst(const QString& folder) {
    StoreFixture fixture;
    CatalogHolder holder(QFile::encodeName(Library::catalogFile()));
    RollStore& store = fixture.store();
    printProblems(store);
    store.reportCatalogFailures();
    if (!holder.take())
        return 2;
    store.openFolder(folder);
    fixture.jobs.waitForIdle();
    if (!store.roll() || store.roll()->frames().empty() || store.roll()->catalogID())
        return 3;
    store.setRating(3, *store.roll()->frames().front());
    printShown(store);
    print(u"kept"_s, QFile::exists(KeptChangesFile::path()) ? u"1"_s : u"0"_s);
    return 0;
}

int replay(const QString& roll, const QString& lock) {
    StoreFixture fixture;
    const QByteArray file = QFile::encodeName(Library::catalogFile());
    CatalogHolder holder(file, lock == u"kept"_s ? keptToItself : "BEGIN IMMEDIATE");
    if (lock != u"free"_s && !holder.take())
        return 2;
    RollStore& store = fixture.store();
    printProblems(store);
    store.reportCatalogFailures();
    store.connectCapture();
    store.openFolder(roll);
    fixture.jobs.waitForIdle();
    // What the frames show while the lock holds.
    printShown(store);
    holder.letGo();
    const bool over = settle(fixture, [] { return Library::catalog() != nullptr && !Library::catalogHeld(); });
    print(u"over"_s, over ? u"1"_s : u"0"_s);
    printStored(roll);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    int status = 1;
    if (command == u"make"_s && args.size() == 2)
        status = make(args[1]);
    else if (command == u"edit-first"_s && args.size() == 2)
        status = editFirst(args[1]);
    else if (command == u"edit"_s && args.size() >= 3)
        status = edit(args[1], args[2], args.value(3) == u"rename"_s);
    else if (command == u"replay"_s && args.size() == 3)
        status = replay(args[1], args[2]);
    else
        std::fprintf(stderr, "usage: held_runs_probe make|edit|replay <roll> ...\n");
    // As the application ends: the catalogue is closed before the process.
    Library::close();
    return status;
}

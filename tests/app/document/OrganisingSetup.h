// A store for the organising tests: the shared temporary catalogue, roll
// folders of tiny scans, every frame save and every catalogue failure
// recorded, every notice kept in order, and plain SQL on the catalogue file
// for what a test must see or break underneath the store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/CatalogSql.h"
#include "support/StoreFixture.h"

template <class Store = RollStore>
struct OrganisingSetup {
    StoreFixture fixture;
    std::unique_ptr<Store> made = std::make_unique<Store>(fixture.services());
    Store& store = *made;
    int saves = 0;
    QStringList failures;
    QStringList notices;

    OrganisingSetup() {
        Library::setChanged([this] { ++saves; });
        Library::setFailed([this](const QString& sentence) { failures.append(sentence); });
        QObject::connect(&store, &RollStore::noticeChanged, [this] {
            if (store.notice())
                notices.append(*store.notice());
        });
    }
    ~OrganisingSetup() {
        Library::setChanged({});
        Library::setFailed({});
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        made.reset();
    }
    OrganisingSetup(const OrganisingSetup&) = delete;
    OrganisingSetup& operator=(const OrganisingSetup&) = delete;

    // A folder of `count` scans "f1.tif" … under this setup's own folder.
    QString makeRoll(const QString& name, int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << QStringLiteral("f%1.tif").arg(i);
        return fixture.makeRoll(name, files);
    }
    // Opens the folder as a catalogue roll and waits for its first frame.
    std::shared_ptr<Roll> open(const QString& folder) {
        store.openFolder(folder);
        idle();
        return store.roll();
    }
    // Shows the folder without adding it to the library.
    std::shared_ptr<Roll> browse(const QString& folder) {
        store.browse(folder);
        idle();
        return store.roll();
    }
    void select(int index) {
        store.select(index);
        idle();
    }
    void idle() { fixture.jobs.waitForIdle(); }
    void advance(int ms) { fixture.clock.advance(ms); }

    std::shared_ptr<Frame> frame(int at) const { return store.roll()->frames()[static_cast<std::size_t>(at)]; }

    // The catalogue's record of a frame of a catalogue roll.
    static CorvelCore::ImageRecord stored(const Roll& roll, const Frame& frame) {
        for (const CorvelCore::ImageRecord& record : Library::catalog()->rollImages(roll.catalogID()->toStdString()))
            if (record.id == frame.catalogID()->toStdString())
                return record;
        return {};
    }

    // The found-image record of a frame of a catalogue roll, as a search
    // returns it.
    static CorvelCore::FoundImage found(const Roll& roll, const Frame& frame) {
        CorvelCore::FoundImage image{};
        image.imageId = frame.catalogID().value_or(QString()).toStdString();
        image.rollId = roll.catalogID().value_or(QString()).toStdString();
        image.folderPath = roll.folder().toStdString();
        image.fileName = frame.fileName().toStdString();
        image.rating = frame.rating();
        return image;
    }
    HitList hitsOf(const Roll& roll, const std::vector<int>& indexes) const {
        std::vector<CorvelCore::FoundImage> images;
        for (int at : indexes)
            images.push_back(found(roll, *roll.frames()[static_cast<std::size_t>(at)]));
        return store.hits(images, std::vector<std::optional<CorvelCore::ConversionSettings>>(images.size()));
    }
};

// The file names of the roll's frames, in roll order.
inline QStringList names(const Roll& roll) {
    QStringList list;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        list.append(frame->fileName());
    return list;
}

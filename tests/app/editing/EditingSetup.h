// A store showing a catalogue roll of tiny scans, decoded and rendered, with
// the window's undo manager handed over, and every frame save counted with
// the clock's time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

struct EditingSetup {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    UndoManager undo;
    QString folder;
    // When each save reached the catalogue.
    std::vector<Clock::Duration> saves;

    explicit EditingSetup(int frames = 2) {
        QStringList files;
        for (int i = 1; i <= frames; ++i)
            files << QStringLiteral("f%1.tif").arg(i);
        folder = fixture.makeRoll(QStringLiteral("roll"), files);
        store.setUndoManager(&undo);
        open();
        Library::setChanged([this] { saves.push_back(fixture.clock.now()); });
    }
    ~EditingSetup() {
        Library::setChanged({});
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
    }
    EditingSetup(const EditingSetup&) = delete;
    EditingSetup& operator=(const EditingSetup&) = delete;

    // Opens (again) the roll folder and waits for the first frame's picture.
    void open() {
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
    }
    void select(int index) {
        store.select(index);
        fixture.jobs.waitForIdle();
    }
    void advance(int ms) { fixture.clock.advance(ms); }

    std::shared_ptr<Frame> frame(int at) const { return store.roll()->frames()[static_cast<std::size_t>(at)]; }
    // A slider move of the current frame.
    bool expose(float exposure) {
        return store.update([exposure](CorvelCore::ConversionSettings& settings) { settings.exposure = exposure; });
    }
    // The catalogue's record of a frame.
    CorvelCore::ImageRecord stored(int at) const {
        const std::string id = frame(at)->catalogID().value().toStdString();
        for (const CorvelCore::ImageRecord& record :
             Library::catalog()->rollImages(store.roll()->catalogID().value().toStdString()))
            if (record.id == id)
                return record;
        return {};
    }
};

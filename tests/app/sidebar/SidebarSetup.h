// A sidebar over a store of the test's own: the fixture's services, defaults
// in a file of the test, a panel layout, and a store that records the
// folders it is asked to open instead of opening them.
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "../services/Probe.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/sidebar/SidebarView.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

// A filter of a text and perhaps a year; details with a camera.
inline RollFilter filterOf(const QString& text, std::optional<int> year = std::nullopt) {
    RollFilter filter;
    filter.text = text;
    filter.year = year;
    return filter;
}

inline RollDetails cameraDetails(const QString& camera) {
    RollDetails details;
    details.camera = camera;
    return details;
}

class OpeningStore final : public RollStore {
  public:
    using RollStore::RollStore;
    QStringList opened;
    void openFolder(const QString& folder) override { opened << folder; }
};

struct SidebarSetup {
    StoreFixture fixture;
    QTemporaryDir dir;
    QString settingsFile = dir.filePath(QStringLiteral("defaults.conf"));
    QSettings defaults{settingsFile, QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    OpeningStore store{fixture.services()};
    int opens = 0;
    int browses = 0;
    std::optional<QString> collectionAtBrowse;
    std::unique_ptr<SidebarView> sidebar;

    SidebarSetup() = default;
    ~SidebarSetup() {
        sidebar.reset();
        fixture.jobs.waitForIdle();
    }

    SidebarView& make() {
        sidebar = std::make_unique<SidebarView>(store, layout, defaults,
                                                SidebarView::Actions{
                                                    .onOpen = [this] { ++opens; },
                                                    .onTag = {},
                                                    .onBrowse =
                                                        [this] {
                                                            ++browses;
                                                            if (store.collection())
                                                                collectionAtBrowse = store.collection()->id;
                                                        },
                                                });
        sidebar->resize(230, 800);
        sidebar->show();
        settle();
        return *sidebar;
    }

    // Lays out what changed and drops the widgets that were replaced.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // An unloaded roll as the catalogue lists it.
    static std::shared_ptr<Roll> shell(const QString& folder, std::optional<int> year = std::nullopt, int count = 3) {
        auto roll = std::make_shared<Roll>(folder);
        roll->setLoaded(false);
        roll->setKnownCount(count);
        roll->setCatalogID(folder.section(u'/', -1));
        if (year)
            roll->setDate(RollDate{*year, std::nullopt, true});
        return roll;
    }
};

// A document store for the rename tests: the catalogue can be made to
// refuse new names, the file moves can go through a mover of the test's,
// and the files the watched folder is told about are recorded.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/RollStore.h"
#include "app/document/rename/FileMover.h"
#include "client/Errors.h"
#include "support/StoreFixture.h"

class RenameStore final : public RollStore {
  public:
    using RollStore::RollStore;

    // When set, the catalogue throws this message instead of taking names.
    std::optional<std::string> catalogRefuses;
    // Every list of new names handed to the catalogue.
    std::vector<std::vector<CorvelCore::ImageRename>> saved;
    // The names and folder of the last `markSeen`.
    QStringList seen;
    QString seenIn;
    // Moves go through this one when set.
    FileMover* mover = nullptr;

  protected:
    FileMover& fileMover() override { return mover != nullptr ? *mover : RollStore::fileMover(); }
    void saveFileNames(const std::vector<CorvelCore::ImageRename>& renames) override {
        saved.push_back(renames);
        if (catalogRefuses) throw CorvelCore::CorvelError(CorvelCore::CorvelError::Kind::Catalog, *catalogRefuses);
        RollStore::saveFileNames(renames);
    }
    void markSeen(const QStringList& names, const QString& folder) override {
        seen = names;
        seenIn = folder;
    }
};

// Refuses every move.
class RefusingMover final : public FileMover {
  public:
    std::expected<void, QString> move(const QString&, const QString&, const QString&) override {
        return std::unexpected(QStringLiteral("Refused."));
    }
};

// A fixture with a rename store, dropped before the fixture's lanes.
struct RenameSetup {
    StoreFixture fixture;
    std::unique_ptr<RenameStore> owned = std::make_unique<RenameStore>(fixture.services());
    RenameStore& store = *owned;

    RenameSetup() = default;
    RenameSetup(const RenameSetup&) = delete;
    RenameSetup& operator=(const RenameSetup&) = delete;
    ~RenameSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        owned.reset();
    }
};

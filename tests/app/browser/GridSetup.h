// A document store for the library grid's tests: searches don't run (the
// test sets the search state itself), nothing renders or loads, a rating is
// recorded and set as it comes, and a hit's thumbnail request is recorded
// and marked as asked, as the store marks it. Rolls are built directly from
// frames that need no files.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "app/browser/LibraryGridView.h"
#include "app/document/RollStore.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

class GridStore final : public RollStore {
  public:
    using RollStore::RollStore;

    QStringList calls;
    std::vector<std::shared_ptr<SearchHit>> thumbnailsAsked;

    void setRating(int rating, Frame& frame) override {
        calls << QStringLiteral("setRating %1 %2").arg(rating).arg(frame.fileName());
        frame.setRating(rating);
    }

  private:
    void runSearch() override {}
    void render() override {}
    void recheckOffline() override {}
    void ensureLoaded(Roll&) override {}
    void refreshFromCatalog(Roll&) override {}
    void makeThumbnails(const std::shared_ptr<Roll>&, const std::optional<FrameList>&) override {}
    void loadThumbnail(const std::shared_ptr<SearchHit>& hit) override {
        thumbnailsAsked.push_back(hit);
        hit->setRequested(true);
    }
};

// The fixture and the fake store, which goes before the fixture's lanes.
struct GridSetup {
    StoreFixture fixture;
    std::unique_ptr<GridStore> owned = std::make_unique<GridStore>(fixture.services());
    GridStore& store = *owned;

    GridSetup() = default;
    GridSetup(const GridSetup&) = delete;
    GridSetup& operator=(const GridSetup&) = delete;
    ~GridSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        owned.reset();
    }
};

// A roll of frames "f1.tif" … in `folder` (the files need not exist),
// numbered from 1, with the given ratings.
inline std::shared_ptr<Roll> gridRoll(const QString& folder, const std::vector<int>& ratings) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    for (int i = 1; i <= static_cast<int>(ratings.size()); ++i) {
        auto frame =
            std::make_shared<Frame>(folder + QStringLiteral("/f%1.tif").arg(i), i, CorvelCore::defaultSettings(), true);
        frame->setRating(ratings[static_cast<std::size_t>(i - 1)]);
        frames.push_back(std::move(frame));
    }
    roll->setFrames(std::move(frames));
    return roll;
}

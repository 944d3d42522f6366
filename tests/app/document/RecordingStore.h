// A document store for the selection and decoding tests: it records the
// calls it makes into operations built elsewhere (loading, saving,
// thumbnails, ratings and labels, film guesses, roll votes, renders and the
// crop box) instead of running them, and the rolls made here are built
// directly from frames.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/document/RollStore.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

class RecordingStore final : public RollStore {
  public:
    using RollStore::RollStore;

    // One line per call, in order: "flushNotes", "setRating 3 f2.tif",
    // "toggleLabel yellow", …
    QStringList calls;
    std::vector<std::shared_ptr<SearchHit>> thumbnailsAsked;
    int renders = 0;
    int cropBoxLoads = 0;
    // Run by `render()` after counting it.
    std::function<void()> onRender;
    // The roll a recheck finds online again.
    std::shared_ptr<Roll> comesOnline;

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }
    void forget() {
        calls.clear();
        thumbnailsAsked.clear();
        renders = 0;
        cropBoxLoads = 0;
    }

  private:
    static QString named(const Frame& frame) { return frame.fileName(); }
    static QString named(ColorLabel label) { return colorLabelName(label); }

    void render() override {
        ++renders;
        calls << QStringLiteral("render");
        if (onRender) onRender();
    }
    void recheckOffline() override {
        calls << QStringLiteral("recheckOffline");
        if (comesOnline) comesOnline->setOffline(false);
    }
    void ensureLoaded(Roll& roll) override {
        calls << QStringLiteral("ensureLoaded ") + roll.name();
    }
    void refreshFromCatalog(Roll& roll) override {
        calls << QStringLiteral("refreshFromCatalog ") + roll.name();
    }
    void flushNotes() override { calls << QStringLiteral("flushNotes"); }
    void flushSaves() override { calls << QStringLiteral("flushSaves"); }
    void makeThumbnails(const std::shared_ptr<Roll>& roll, const std::optional<FrameList>& only) override {
        calls << QStringLiteral("makeThumbnails ") + roll->name() + (only ? QStringLiteral(" some") : QString());
    }
    void loadThumbnail(const std::shared_ptr<SearchHit>& hit) override { thumbnailsAsked.push_back(hit); }
    void disarmEyedropperIfUnusable() override { calls << QStringLiteral("disarmEyedropper"); }
    void clearDustCandidates() override { calls << QStringLiteral("clearDustCandidates"); }
    void setRating(int rating, Frame& frame) override {
        calls << QStringLiteral("setRating %1 %2").arg(rating).arg(named(frame));
    }
    void rateSelection(int rating) override { calls << QStringLiteral("rateSelection %1").arg(rating); }
    void toggleLabel(ColorLabel label) override { calls << QStringLiteral("toggleLabel ") + named(label); }
    void labelSelection(ColorLabel label) override { calls << QStringLiteral("labelSelection ") + named(label); }
    void takeOrientation(const std::optional<CorvelCore::Orientation>& orientation, Frame& frame) override {
        calls << QStringLiteral("takeOrientation %1 %2")
                     .arg(orientation ? QString::number(orientation->quarterTurns) : QStringLiteral("none"))
                     .arg(named(frame));
    }
    void takeGuess(const CorvelCore::FilmGuess& guess, Frame& frame) override {
        calls << QStringLiteral("takeGuess %1%2 %3")
                     .arg(static_cast<int>(guess.filmType))
                     .arg(guess.sure ? QString() : QStringLiteral("?"))
                     .arg(named(frame));
    }
    void applyRollVote(const std::shared_ptr<Roll>& roll, bool render) override {
        calls << QStringLiteral("applyRollVote %1 %2").arg(roll->name()).arg(render ? 1 : 0);
    }
    void loadCropBox() override {
        ++cropBoxLoads;
        calls << QStringLiteral("loadCropBox");
    }
    bool finishLook(Frame& frame) override {
        calls << QStringLiteral("finishLook ") + named(frame);
        return false;
    }
};

// A fixture with a recording store, which goes before the fixture's lanes:
// latches are opened and running work is waited for first.
struct RecordingSetup {
    StoreFixture fixture;
    std::unique_ptr<RecordingStore> owned = std::make_unique<RecordingStore>(fixture.services());
    RecordingStore& store = *owned;

    RecordingSetup() = default;
    RecordingSetup(const RecordingSetup&) = delete;
    RecordingSetup& operator=(const RecordingSetup&) = delete;
    ~RecordingSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        owned.reset();
    }
};

// A roll of `count` frames "f1.tif" … in `folder` (files need not exist),
// numbered from 1, with confirmed default settings.
inline std::shared_ptr<Roll> rollOf(const QString& folder, int count, bool confirmed = true) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(std::make_shared<Frame>(folder + QStringLiteral("/f%1.tif").arg(i), i,
                                                 CorvelCore::defaultSettings(), confirmed));
    roll->setFrames(std::move(frames));
    return roll;
}

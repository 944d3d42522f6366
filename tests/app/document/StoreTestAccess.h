// The store's private steps as the thumbnail, vote and before-view tests
// call them: the same code the store runs, reached without its callers.
#pragma once

#include <memory>
#include <optional>

#include "app/document/RollStore.h"

// Each member is static and hands its arguments on unchanged to the store's method of the same
// name, so nothing is kept here between calls.
struct StoreTestAccess {
    // An absent `only` asks for the whole roll, while a list asks for a partial run, even when it
    // is empty. The thumbnail tests lean on that difference, so don't turn an empty list into
    // nullopt here.
    static void makeThumbnails(RollStore& store, const std::shared_ptr<Roll>& roll,
                               const std::optional<FrameList>& only) {
        store.makeThumbnails(roll, only);
    }
    static void thumbnailFromRender(RollStore& store, const std::shared_ptr<Frame>& frame, const QImage& image) {
        store.thumbnailFromRender(frame, image);
    }
    static void loadThumbnail(RollStore& store, const std::shared_ptr<SearchHit>& hit) { store.loadThumbnail(hit); }
    static void takeGuess(RollStore& store, const CorvelCore::FilmGuess& guess, Frame& frame) {
        store.takeGuess(guess, frame);
    }
    static void takeOrientation(RollStore& store, const std::optional<CorvelCore::Orientation>& orientation,
                                Frame& frame) {
        store.takeOrientation(orientation, frame);
    }
    // applyRollVote is virtual, so on a store class that overrides it, such as the vote-recording
    // one in the thumbnail tests, this call lands in the override.
    static void applyRollVote(RollStore& store, const std::shared_ptr<Roll>& roll, bool render) {
        store.applyRollVote(roll, render);
    }
    static bool beforeIsCurrent(const RollStore& store) { return store.beforeIsCurrent(); }
    static void pumpThumbnails(RollStore& store) { store.pumpThumbnails(); }
    static bool finishLook(RollStore& store, Frame& frame) { return store.finishLook(frame); }
    static std::optional<QString> renameFiles(RollStore& store, const std::shared_ptr<Roll>& roll,
                                              const FileMoves& moves) {
        return store.renameFiles(roll, moves);
    }
};

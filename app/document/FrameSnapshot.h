// What a frame's edit state was at one moment: its settings, whether they
// are confirmed, the stored settings text not yet read, the user's edit
// flag, the rating and the colour label. Developer runs that edit a frame to test it take one
// first and put it back when they end; saving and rendering afterwards is
// theirs.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/document/Frame.h"

struct FrameSnapshot {
    std::shared_ptr<Frame> frame;
    CorvelCore::ConversionSettings settings{};
    bool confirmed = false;
    std::optional<std::string> unreadJson;
    bool edited = false;
    int rating = 0;
    std::optional<ColorLabel> label;

    static FrameSnapshot of(std::shared_ptr<Frame> frame) {
        FrameSnapshot kept;
        kept.frame = std::move(frame);
        kept.settings = kept.frame->settings();
        kept.confirmed = kept.frame->settingsConfirmed();
        kept.unreadJson = kept.frame->unreadSettingsJson();
        kept.edited = kept.frame->userEdited();
        kept.rating = kept.frame->rating();
        kept.label = kept.frame->label();
        return kept;
    }

    // The frame differs from the snapshot in anything a render or save shows.
    bool differs() const {
        return !(frame->settings() == settings) || frame->settingsConfirmed() != confirmed ||
               frame->userEdited() != edited || frame->rating() != rating ||
               frame->label() != label;
    }

    void putBack() const {
        frame->setSettings(settings);
        frame->setSettingsConfirmed(confirmed);
        frame->setUnreadSettingsJson(unreadJson);
        frame->setUserEdited(edited);
        frame->setRating(rating);
        frame->setLabel(label);
    }
};

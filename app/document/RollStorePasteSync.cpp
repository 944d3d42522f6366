// Copying the current frame's settings, pasting them onto the selection and
// syncing the current frame's look to other frames, all through one worker
// that copies settings groups into each target.
#include <algorithm>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

// With no current frame the clipboard is emptied rather than left alone, so a later pasteSettings
// does nothing instead of pasting an older copy.
void RollStore::copySettings() {
    const std::shared_ptr<Frame> current = frame();
    setClipboard(current ? std::optional(current->settings()) : std::nullopt);
}

// The targets are the selected frames alone; the current frame isn't added when nothing is
// selected. Null groups are handed on as they are, and apply reads them as every preset group.
void RollStore::pasteSettings(const std::optional<GroupList>& groups) {
    if (!clipboard_)
        return;
    // A copy: the worker must not read a clipboard that changes under it.
    const ConversionSettings source = *clipboard_;
    apply(source, selectedFrames(), groups, u"Paste Settings"_s);
}

FrameList RollStore::syncTargets(bool wholeRoll) const {
    if (!roll_)
        return {};
    const std::shared_ptr<Frame> current = frame();
    // With fewer than two frames selected the whole roll is taken even when wholeRoll is false. In
    // a roll of 36 readable frames with one selected, the 35 other than the current frame become
    // targets; with three selected, current one included, two do.
    const FrameList candidates = wholeRoll || selection_.size() < 2 ? roll_->frames() : selectedFrames();
    FrameList targets;
    for (const std::shared_ptr<Frame>& candidate : candidates)
        if (candidate != current && !candidate->unreadable())
            targets.push_back(candidate);
    return targets;
}

void RollStore::syncSettings(bool wholeRoll, const std::optional<GroupList>& groups) {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !roll_)
        return;
    const ConversionSettings source = current->settings();
    const FrameList targets = syncTargets(wholeRoll);
    // The step is named only when a frame changed, so an empty sync leaves
    // the user's last step as it was.
    apply(source, targets, groups, u"Sync"_s);
    const qsizetype count = static_cast<qsizetype>(targets.size());
    if (count == 0) {
        announce(u"No other frames to sync to"_s);
        return;
    }
    announce((count == 1 ? u"Synced this frame's look to %1 frame %2"_s : u"Synced this frame's look to %1 frames %2"_s)
                 .arg(count)
                 .arg(undoesHint()));
}

void RollStore::syncSettingsAsking() {
    if (selection_.size() < 2) {
        setConfirmSyncRoll(true);
        return;
    }
    syncSettings(false, std::nullopt);
}

bool RollStore::apply(const ConversionSettings& source, const FrameList& targets,
                      const std::optional<GroupList>& groups, const QString& stepName) {
    endUndoBurst();
    if (!roll_)
        return false;
    // The preset only carries the chosen groups from source to the targets and isn't stored, so
    // its fixed id never meets those of saved presets.
    const CorvelCore::Preset preset =
        CorvelCore::makePreset("sync", "Sync", source, groups ? *groups : CorvelCore::presetGroups());
    bool changed = false;
    inUndoGroup([&]() -> std::optional<QString> {
        for (const std::shared_ptr<Frame>& target : targets) {
            if (target->unreadable())
                continue;
            // Taken before the frame is touched, because undo has to bring back the two flags as
            // well as the settings.
            const EditState before{target->settings(), target->userEdited(), target->settingsConfirmed()};
            ConversionSettings settings = CorvelCore::applyPreset(preset, before.settings);
            // A frame that already matches is neither saved nor recorded for undo, and its flags
            // stay as they were.
            if (settings == before.settings)
                continue;
            target->setSettings(std::move(settings));
            target->setSettingsConfirmed(true);
            target->setUserEdited(true);
            saveFrame(*target, false);
            registerUndo(target, before);
            changed = true;
        }
        return changed ? std::optional(stepName) : std::nullopt;
    });
    const std::shared_ptr<Frame> current = frame();
    // A new render is needed only when the current frame is among the targets. In a sync it never
    // is, since syncTargets leaves it out.
    if (current && std::ranges::find(targets, current) != targets.end())
        render();
    makeThumbnails(roll_, targets);
    return changed;
}

// Film-type votes: the frames of a roll agreeing on one film type, the type a
// roll's film stock names, a frame taking the engine's first guess and its
// file's orientation, and which frames the roll locks reach and under which
// defaults keys the lock choices are kept.
//
// Votes and stock votes are pure reads of the frames. A guess, an orientation
// or a roll vote taken into an unconfirmed frame is written straight into
// its settings: no undo step, no save, and the settings stay unconfirmed.
#include <algorithm>
#include <array>

#include <QSettings>

#include "app/document/EarlyEdits.h"
#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/ScanExtensions.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmGuess;
using CorvelCore::FilmType;

namespace {

// Scans in these formats never take the stock's type nor count against it.
bool isRaster(const Frame& frame) {
    return ScanExtensions::isRaster(frame.fileName());
}

// A frame edited before its file's own values were known, whose film type
// the user left alone: it holds the type it was given, not one the user
// chose, and votes and takes the roll's vote as a frame left alone does.
bool filmTypeLeftAlone(const Frame& frame) {
    const std::optional<EarlyEdits>& early = frame.earlyEdits();
    return frame.settingsConfirmed() && early && early->known() && frame.guess() &&
           frame.settings().filmType == *early->filmType;
}

// Whether the film type in the frame's settings is the user's.
bool filmTypeChosen(const Frame& frame) {
    return frame.settingsConfirmed() && !filmTypeLeftAlone(frame);
}

// A frame's vote: a film type the user chose votes sure; otherwise the
// engine's guess. Unreadable frames and frames waiting for a capture Look
// don't vote.
std::optional<FilmGuess> voteOf(const Frame& frame) {
    if (frame.unreadable() || frame.pendingLook())
        return std::nullopt;
    if (filmTypeChosen(frame))
        return FilmGuess{frame.settings().filmType, true};
    return frame.guess();
}

bool showsOthers(const Roll& roll) {
    return roll.projectID().has_value() || roll.isResults();
}

}  // namespace

std::optional<FilmType> RollStore::rollVote(const std::vector<FilmGuess>& votes) {
    if (votes.size() < 4)
        return std::nullopt;
    std::array<std::size_t, 4> counts{};
    for (const FilmGuess& vote : votes)
        ++counts.at(static_cast<std::size_t>(vote.filmType));
    const auto most = std::max_element(counts.begin(), counts.end());
    if (*most * 3 < votes.size() * 2)
        return std::nullopt;
    const auto winner = static_cast<FilmType>(most - counts.begin());
    for (const FilmGuess& vote : votes)
        if (vote.sure && vote.filmType != winner)
            return std::nullopt;
    return winner;
}

std::optional<FilmType> RollStore::rollVote(const Roll& roll) {
    if (showsOthers(roll))
        return std::nullopt;
    std::vector<FilmGuess> votes;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        if (const std::optional<FilmGuess> vote = voteOf(*frame))
            votes.push_back(*vote);
    return rollVote(votes);
}

std::optional<FilmType> RollStore::stockVote(const Roll& roll) {
    if (showsOthers(roll))
        return std::nullopt;
    std::optional<std::string> stock;
    if (roll.customStock())
        stock = roll.customStock()->toStdString();
    else
        stock = CorvelCore::filmStockName(FolderPaths::lastComponent(roll.folder()).toStdString());
    if (!stock)
        return std::nullopt;
    const std::optional<FilmType> type = CorvelCore::filmStockType(*stock);
    if (!type)
        return std::nullopt;
    for (const std::shared_ptr<Frame>& frame : roll.frames()) {
        if (isRaster(*frame) || frame->unreadable() || frame->pendingLook())
            continue;
        const bool against = filmTypeChosen(*frame)
                                 ? frame->settings().filmType != *type
                                 : frame->guess() && frame->guess()->sure && frame->guess()->filmType != *type;
        if (against)
            return std::nullopt;
    }
    return type;
}

void RollStore::takeGuess(const FilmGuess& guess, Frame& frame) {
    frame.setGuess(guess);
    if (frame.settingsConfirmed())
        return;
    if (guess.sure || frame.rollVotedType() == guess.filmType)
        frame.setRollVotedType(std::nullopt);
    CorvelCore::ConversionSettings settings = frame.settings();
    settings.filmType = frame.rollVotedType().value_or(guess.filmType);
    frame.setSettings(settings);
}

void RollStore::takeOrientation(const std::optional<CorvelCore::Orientation>& orientation, Frame& frame) {
    if (frame.settingsConfirmed())
        return;
    CorvelCore::ConversionSettings settings = frame.settings();
    settings.orientation = orientation.value_or(CorvelCore::Orientation{0, false, false});
    frame.setSettings(settings);
}

bool RollStore::takeOwnAfterEarlyEdits(const FilmGuess& guess, const std::optional<CorvelCore::Orientation>& orientation,
                                       Frame& frame) {
    std::optional<EarlyEdits> early = frame.earlyEdits();
    if (!early || early->known())
        return false;
    early->orientation = orientation.value_or(CorvelCore::Orientation{0, false, false});
    early->filmType = guess.filmType;
    frame.setEarlyEdits(early);
    // Unconfirmed again (the early edits were undone), the frame took them as
    // any other does.
    if (!frame.settingsConfirmed())
        return false;
    frame.setGuess(guess);
    CorvelCore::ConversionSettings settings = rebased(frame.settings(), *early);
    if (settings == frame.settings())
        return false;
    frame.setSettings(std::move(settings));
    saveFrame(frame, false);
    return true;
}

FrameList RollStore::takeRollVote(const Roll& roll) {
    const std::optional<FilmType> vote = rollVote(roll);
    const std::optional<FilmType> stock = vote ? std::nullopt : stockVote(roll);
    FrameList changed;
    for (const std::shared_ptr<Frame>& frame : roll.frames()) {
        if (filmTypeChosen(*frame) || frame->unreadable() || frame->pendingLook() || !frame->guess())
            continue;
        const FilmGuess guess = *frame->guess();
        const std::optional<FilmType> target = vote ? vote : (isRaster(*frame) ? std::nullopt : stock);
        std::optional<FilmType> voted;
        if (!guess.sure && target && *target != guess.filmType)
            voted = target;
        frame->setRollVotedType(voted);
        const FilmType type = voted.value_or(guess.filmType);
        if (frame->settings().filmType != type) {
            CorvelCore::ConversionSettings settings = frame->settings();
            settings.filmType = type;
            frame->setSettings(settings);
            // Edited early: the type it was given is the one its edits are
            // read on top of.
            if (std::optional<EarlyEdits> early = frame->earlyEdits(); early && frame->settingsConfirmed()) {
                early->filmType = type;
                frame->setEarlyEdits(std::move(early));
            }
            changed.push_back(frame);
        }
    }
    return changed;
}

void RollStore::applyRollVote(const std::shared_ptr<Roll>& roll, bool rerender) {
    if (!roll)
        return;
    const FrameList changed = takeRollVote(*roll);
    if (changed.empty())
        return;
    // Those edited before their own values arrived keep their settings in
    // the catalogue.
    for (const std::shared_ptr<Frame>& frame : changed)
        if (frame->settingsConfirmed())
            saveFrame(*frame, false);
    makeThumbnails(roll, changed);
    const std::shared_ptr<Frame> current = frame();
    if (rerender && roll == roll_ && std::find(changed.begin(), changed.end(), current) != changed.end())
        render();
}

FrameList RollStore::colorLockFrames(const Roll& roll) {
    FrameList negatives;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        if (frame->settings().filmType == FilmType::colorNegative)
            negatives.push_back(frame);
    FrameList current;
    for (const std::shared_ptr<Frame>& frame : negatives)
        if (frame->settings().processVersion >= 2)
            current.push_back(frame);
    return current.empty() ? negatives : current;
}

QString RollStore::rollLockKey(const Roll& roll, const QString& kind) {
    return u"rollLock."_s + kind + u'.' + roll.catalogID().value_or(FolderPaths::cleaned(roll.folder()));
}

bool RollStore::rollLockWanted(const Roll& roll, const QString& kind) {
    return AppDefaults::boolValue(AppDefaults::store(), rollLockKey(roll, kind), true);
}

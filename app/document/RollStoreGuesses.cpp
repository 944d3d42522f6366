// Film-type guesses kept in the catalogue, which the film-type smart folders
// and the roll list go by: whoever makes a thumbnail from a scan records the
// engine's guess (a roll's thumbnail run); a browsed folder taken into the
// library records the guesses its frames have; and rolls that are listed
// but not shown — rolls added in bulk, the rolls of search and collection
// hits — have their frames guessed in the background as showing them would
// (the thumbnail cache first, browsing's too, then thumbnail renders), the
// roll's vote applied. Each recording is followed by a recount and a new
// reading of the rolls' films, after a wait that gathers the recordings of
// one roll shown or of one search's hits into one.
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include <QFileInfo>
#include <QPointer>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/ErrorText.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/document/FrameSaver.h"
#include "app/services/Library.h"
#include "app/services/Trouble.h"
#include "app/services/ThumbnailCache.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// How long the counts and the rolls' films wait after recorded guesses, so
// that the runs of one roll shown, or the hits of one search, end in one
// recount and one reading.
constexpr std::chrono::milliseconds guessCountsWait{300};

// The settings a frame of a browsed folder has before anything is known of
// it: the defaults, with the film stock its folder's name names; then the
// same with each film type, as a frame's guess or its roll's vote made them
// when its thumbnail followed a render.
std::vector<CorvelCore::ConversionSettings> browsedSettings(const QString& folder) {
    CorvelCore::ConversionSettings settings = Frame::defaultSettings();
    if (settings.processVersion >= 2)
        settings.filmStock = CorvelCore::filmStockName(FolderPaths::lastComponent(folder).toStdString());
    std::vector<CorvelCore::ConversionSettings> all{settings};
    for (const FilmType type : {FilmType::colorNegative, FilmType::blackAndWhite, FilmType::slide, FilmType::positive}) {
        if (type == settings.filmType)
            continue;
        all.push_back(settings);
        all.back().filmType = type;
    }
    return all;
}

// What the catalogue now says of a listed roll's film.
struct RollFilm {
    std::optional<CorvelCore::FilmType> type;
    bool mixed = false;
};

// The guess browsing left in the thumbnail cache for a scan of a browsed
// folder (`candidates` from `browsedSettings`). Browsing cached the
// thumbnail under the name the folder lists, which may be decomposed where
// the catalogue's is composed.
std::optional<CorvelCore::FilmGuess> browsedGuess(const QString& file,
                                                  const std::vector<CorvelCore::ConversionSettings>& candidates) {
    const QString id = ThumbnailCache::pathID(file);
    for (const CorvelCore::ConversionSettings& settings : candidates)
        if (const std::optional<ThumbnailCache::Thumbnail> cached =
                ThumbnailCache::load(id, ThumbnailCache::key(file, settings, false)))
            return cached->guess;
    return std::nullopt;
}

// What one thumbnail render of a roll not shown came to: the engine's
// guess, the sentence of a scan that can't be opened, or neither (no
// picture, or stopped).
struct UnshownRender {
    std::optional<CorvelCore::FilmGuess> guess;
    std::optional<QString> failure;
};

}  // namespace

// One image of a roll not shown, as showing the roll would build its frame,
// and what the thumbnail cache holds for it.
struct RollStore::UnshownLook {
    std::string id;
    QString file;
    CorvelCore::ConversionSettings settings;
    bool confirmed = false;
    QString key;
    std::optional<CorvelCore::FilmGuess> guess;
    std::optional<QString> failure;
};

// The guessing of one roll not shown.
struct RollStore::UnshownRoll {
    QString rollID;
    QString folder;
    std::optional<QString> customStock;
    // The images to record; every one when absent.
    std::optional<std::set<std::string>> only;
    // Guesses the engine already made for some images (a hit's render).
    std::unordered_map<std::string, CorvelCore::FilmGuess> known;
    std::vector<UnshownLook> looks;
    // The frames, in a roll of their own that is never listed.
    std::shared_ptr<Roll> frames;
    // Indices of frames still to render.
    std::vector<std::size_t> pending;
    std::size_t next = 0;
};

void RollStore::recordGuesses(const FrameList& frames) {
    GuessList guesses;
    for (const std::shared_ptr<Frame>& frame : frames) {
        if (frame->settingsConfirmed() || !frame->catalogID() || frame->unreadable())
            continue;
        guesses.ids.push_back(frame->catalogID()->toStdString());
        guesses.types.push_back(frame->settings().filmType);
    }
    recordGuesses(std::move(guesses));
}

void RollStore::recordGuesses(GuessList guesses) {
    recordGuesses(std::move(guesses), {});
}

void RollStore::recordGuesses(GuessList guesses, std::function<void()> recorded) {
    std::shared_ptr<const CorvelCore::Catalog> catalog = guesses.ids.empty() ? nullptr : Library::sharedCatalog();
    if (!catalog) {
        if (recorded)
            recorded();
        return;
    }
    Library::KeptChange kept;
    kept.kind = Library::KeptChange::Kind::guessedFilmTypes;
    kept.what = u"record the guessed film types"_s;
    kept.ids = guesses.ids;
    kept.filmTypes = guesses.types;
    // The work says who holds the catalogue when another program's lock
    // keeps the guesses out; any other failure is only logged.
    services_.jobs.run(
        Lane::utility, this,
        [catalog, guesses = std::move(guesses)]() -> std::optional<QString> {
            try {
                catalog->setGuessedFilmTypes(guesses.ids, guesses.types);
                return std::nullopt;
            } catch (const std::exception& error) {
                if (!Trouble::catalogHeld(error))
                    throw;
                return ErrorText::clause(error);
            }
        },
        [this, recorded = std::move(recorded),
         kept = std::move(kept)](const std::expected<std::optional<QString>, QString>& written) {
            // A new roll's frames move out of the count they had before any
            // guess, and the rolls listed unopened take their film anew.
            if (written && !*written) {
                refreshCounts(guessCountsWait);
                refreshRollFilms(guessCountsWait);
            } else if (written) {
                // Recorded with the other changes once the other program
                // lets go of the catalogue.
                Library::keep(kept, **written);
            }
            if (recorded)
                recorded();
        });
}

void RollStore::refreshRollFilms(std::chrono::milliseconds after) {
    cancelTask(rollFilmsTask_);
    const TaskHandle task = newTask();
    setRollFilmsTask(task);
    services_.clock.schedule(after, [store = QPointer<RollStore>(this), task] {
        if (store && !task->cancelled())
            store->rollFilmsDue(task);
    });
}

void RollStore::rollFilmsDue(const TaskHandle& task) {
    std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    if (!catalog)
        return;
    services_.jobs.run(
        Lane::utility, this,
        [catalog] {
            std::unordered_map<std::string, RollFilm> films;
            for (const CorvelCore::RollRecord& record : catalog->rolls())
                films[record.id].type = record.filmType;
            for (const std::string& id : catalog->mixedRollIds())
                films[id].mixed = true;
            return films;
        },
        [this, task](std::expected<std::unordered_map<std::string, RollFilm>, QString> films) {
            if (!films || task->cancelled())
                return;
            for (const std::shared_ptr<Roll>& roll : rolls_) {
                if (roll->loaded() || !roll->catalogID())
                    continue;
                const auto found = films->find(roll->catalogID()->toStdString());
                if (found == films->end())
                    continue;
                roll->setCatalogFilmType(found->second.type);
                roll->setCatalogMixed(found->second.mixed);
            }
        });
}

// ---- Rolls not shown ----------------------------------------------------------

std::shared_ptr<Roll> RollStore::listedRoll(const QString& catalogID) const {
    for (const std::shared_ptr<Roll>& roll : rolls_)
        if (roll->catalogID() == catalogID)
            return roll;
    return nullptr;
}

void RollStore::afterUnshownGuesses(std::function<void()> done) {
    if (!done)
        return;
    if (!unshownRunning_ && unshownQueue_.empty()) {
        done();
        return;
    }
    unshownWaiters_.push_back(std::move(done));
}

void RollStore::stopUnshownGuesses() {
    unshownStop_.raise();
    unshownQueue_.clear();
    unshownWaiters_.clear();
}

std::shared_ptr<RollStore::UnshownRoll> RollStore::unshownRunOf(const QString& rollID) const {
    if (unshownRunning_ && unshownRunning_->rollID == rollID)
        return unshownRunning_;
    for (const std::shared_ptr<UnshownRoll>& run : unshownQueue_)
        if (run->rollID == rollID)
            return run;
    return nullptr;
}

void RollStore::guessUnshownRolls(const RollList& rolls) {
    for (const std::shared_ptr<Roll>& roll : rolls) {
        if (roll->loaded() || !roll->catalogID() || unshownRecorded_.contains(*roll->catalogID()))
            continue;
        const QString id = *roll->catalogID();
        if (const std::shared_ptr<UnshownRoll> waiting = unshownRunOf(id)) {
            waiting->only.reset();
            continue;
        }
        auto run = std::make_shared<UnshownRoll>();
        run->rollID = id;
        run->folder = roll->folder();
        run->customStock = roll->customStock();
        unshownQueue_.push_back(std::move(run));
    }
    pumpUnshownGuesses();
}

void RollStore::guessHitRoll(const CorvelCore::FoundImage& found, const CorvelCore::FilmGuess& guess) {
    const QString id = QString::fromStdString(found.rollId);
    if (id.isEmpty() || found.imageId.empty() || unshownRecorded_.contains(id) || unshownStop_.raised())
        return;
    const std::shared_ptr<Roll> listed = listedRoll(id);
    // A loaded roll's thumbnail runs record its frames.
    if (listed && listed->loaded())
        return;
    if (const std::shared_ptr<UnshownRoll> waiting = unshownRunOf(id)) {
        if (waiting->only)
            waiting->only->insert(found.imageId);
        waiting->known.insert_or_assign(found.imageId, guess);
        // Guessed already, or still to be looked up.
        if (waiting->frames)
            for (const std::shared_ptr<Frame>& frame : waiting->frames->frames())
                if (frame->catalogID() == QString::fromStdString(found.imageId) && !frame->guess() &&
                    !frame->settingsConfirmed())
                    takeGuess(guess, *frame);
        return;
    }
    auto run = std::make_shared<UnshownRoll>();
    run->rollID = id;
    run->folder = listed ? listed->folder() : QString::fromStdString(found.folderPath);
    run->customStock = listed ? listed->customStock() : std::nullopt;
    run->only = std::set<std::string>{found.imageId};
    run->known.insert_or_assign(found.imageId, guess);
    unshownQueue_.push_back(std::move(run));
    pumpUnshownGuesses();
}

void RollStore::pumpUnshownGuesses() {
    if (unshownRunning_)
        return;
    while (!unshownQueue_.empty() && !unshownStop_.raised()) {
        std::shared_ptr<UnshownRoll> run = unshownQueue_.front();
        unshownQueue_.erase(unshownQueue_.begin());
        const std::shared_ptr<Roll> listed = listedRoll(run->rollID);
        if (listed && listed->loaded())
            continue;
        std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
        if (!catalog) {
            unshownQueue_.clear();
            break;
        }
        unshownRunning_ = run;
        services_.jobs.run(
            Lane::thumbnails, this,
            [catalog, rollID = run->rollID.toStdString(), folder = run->folder, stock = run->customStock] {
                // The frames' settings as showing the roll first gives them:
                // saved settings, else the defaults with the roll's stock.
                CorvelCore::ConversionSettings shown = Frame::defaultSettings();
                if (shown.processVersion >= 2)
                    shown.filmStock = stock ? std::optional(stock->toStdString())
                                            : CorvelCore::filmStockName(FolderPaths::lastComponent(folder).toStdString());
                const std::vector<CorvelCore::ConversionSettings> browsed = browsedSettings(folder);
                const QString resolved = FolderPaths::resolved(folder);
                std::vector<UnshownLook> looks;
                for (const CorvelCore::ImageRecord& image : catalog->rollImages(rollID)) {
                    UnshownLook look;
                    look.id = image.id;
                    look.file = FolderPaths::join(resolved,
                                                  FolderPaths::listedName(resolved, QString::fromStdString(image.fileName)));
                    // Only scans that are there become frames.
                    if (!QFileInfo::exists(look.file))
                        continue;
                    if (image.settingsJson)
                        if (std::optional<CorvelCore::ConversionSettings> saved =
                                CorvelCore::settingsFromJson(*image.settingsJson)) {
                            look.settings = std::move(*saved);
                            look.confirmed = true;
                            looks.push_back(std::move(look));
                            continue;
                        }
                    look.settings = shown;
                    look.key = ThumbnailCache::key(look.file, look.settings, false);
                    const QString id = QString::fromStdString(image.id);
                    if (const std::optional<ThumbnailCache::Thumbnail> cached = ThumbnailCache::load(id, look.key))
                        look.guess = cached->guess;
                    else if (const std::optional<CorvelCore::FilmGuess> seen = browsedGuess(look.file, browsed))
                        look.guess = seen;
                    else
                        look.failure = ThumbnailCache::failure(id, look.file);
                    looks.push_back(std::move(look));
                }
                return looks;
            },
            [this, run](std::expected<std::vector<UnshownLook>, QString> looked) {
                unshownLooked(run, looked ? std::move(*looked) : std::vector<UnshownLook>{});
            });
        return;
    }
    // Nothing waits now.
    if (!unshownQueue_.empty() || unshownRunning_)
        return;
    for (const std::function<void()>& waiter : std::exchange(unshownWaiters_, {}))
        waiter();
}

void RollStore::unshownLooked(const std::shared_ptr<UnshownRoll>& run, std::vector<UnshownLook> looked) {
    auto roll = std::make_shared<Roll>(run->folder);
    roll->setCustomStock(run->customStock);
    FrameList frames;
    frames.reserve(looked.size());
    int number = 0;
    for (std::size_t i = 0; i < looked.size(); ++i) {
        const UnshownLook& look = looked[i];
        auto frame = std::make_shared<Frame>(look.file, ++number, look.settings, look.confirmed);
        frame->setCatalogID(QString::fromStdString(look.id));
        if (!look.confirmed) {
            const auto known = run->known.find(look.id);
            if (known != run->known.end())
                takeGuess(known->second, *frame);
            else if (look.guess)
                takeGuess(*look.guess, *frame);
            else if (look.failure)
                frame->setUnreadable(*look.failure);
            else
                run->pending.push_back(i);
        }
        frames.push_back(std::move(frame));
    }
    roll->setFrames(std::move(frames));
    run->frames = std::move(roll);
    run->looks = std::move(looked);
    renderUnshown(run);
}

void RollStore::renderUnshown(const std::shared_ptr<UnshownRoll>& run) {
    const std::shared_ptr<Roll> listed = listedRoll(run->rollID);
    // The images to record that took a sure guess keep it whatever the vote:
    // the others need not be rendered for them.
    const auto settled = [&run] {
        if (!run->only)
            return false;
        return std::ranges::all_of(run->frames->frames(), [&run](const std::shared_ptr<Frame>& frame) {
            return !run->only->contains(frame->catalogID().value_or(QString()).toStdString()) ||
                   frame->settingsConfirmed() || frame->unreadable() || (frame->guess() && frame->guess()->sure);
        });
    };
    if (unshownStop_.raised() || run->next >= run->pending.size() || (listed && listed->loaded()) || settled()) {
        unshownEnded(run);
        return;
    }
    const std::size_t index = run->pending[run->next++];
    const UnshownLook& look = run->looks[index];
    const ImageEngine& engine = services_.engine;
    services_.jobs.run(
        Lane::thumbnails, this,
        [&engine, file = look.file, settings = look.settings, key = look.key, id = QString::fromStdString(look.id),
         stop = unshownStop_] {
            UnshownRender rendered;
            try {
                const std::optional<Thumbnail> made = thumbnail(engine, file, settings, false, stop.get());
                if (!made)
                    return rendered;
                // Kept for the roll's first showing, which looks it up under
                // the same key.
                ThumbnailCache::store(made->image, made->guess.filmType, made->guess.sure, made->orientation, id,
                                      key);
                rendered.guess = made->guess;
            } catch (const std::exception& error) {
                // Stopped at quit: nothing is known of the file.
                if (stop.raised())
                    return rendered;
                rendered.failure = ErrorText::plain(error);
                ThumbnailCache::storeFailure(*rendered.failure, id, file);
            }
            return rendered;
        },
        [this, run, index](std::expected<UnshownRender, QString> rendered) {
            Frame& frame = *run->frames->frames()[index];
            if (rendered && rendered->guess && !frame.guess())
                takeGuess(*rendered->guess, frame);
            else if (rendered && rendered->failure)
                frame.setUnreadable(*rendered->failure);
            renderUnshown(run);
        });
}

void RollStore::unshownEnded(const std::shared_ptr<UnshownRoll>& run) {
    const std::shared_ptr<Roll> listed = listedRoll(run->rollID);
    // A roll shown meanwhile records its own guesses.
    const bool recording = !unshownStop_.raised() && !(listed && listed->loaded()) && run->frames;
    GuessList guesses;
    if (recording) {
        // As a shown roll's run ends: the roll's vote, then the film types
        // of the frames not confirmed.
        (void)takeRollVote(*run->frames);
        for (const std::shared_ptr<Frame>& frame : run->frames->frames()) {
            if (frame->settingsConfirmed() || !frame->catalogID() || frame->unreadable() || !frame->guess())
                continue;
            const std::string id = frame->catalogID()->toStdString();
            if (run->only && !run->only->contains(id))
                continue;
            guesses.ids.push_back(id);
            guesses.types.push_back(frame->settings().filmType);
        }
    }
    const bool whole = recording && !run->only;
    recordGuesses(std::move(guesses), [this, run, whole] {
        if (whole)
            unshownRecorded_.insert(run->rollID);
        if (unshownRunning_ == run)
            unshownRunning_.reset();
        pumpUnshownGuesses();
    });
}

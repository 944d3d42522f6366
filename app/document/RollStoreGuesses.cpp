// Film-type guesses kept in the catalogue, which the film-type smart folders
// and the roll list go by: whoever makes a thumbnail from a scan records the
// engine's guess (a roll's thumbnail run, a search or collection hit); a
// browsed folder taken into the library records the guesses its frames
// have; and folders added as rolls take the guesses of the thumbnails
// browsing left in the cache. Each recording is followed by a recount and a
// new reading of the rolls' films, after a wait that gathers the recordings
// of one roll shown or of one search's hits into one.
#include <chrono>
#include <exception>
#include <unordered_map>
#include <utility>

#include <QPointer>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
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

}  // namespace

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
    std::shared_ptr<const CorvelCore::Catalog> catalog = guesses.ids.empty() ? nullptr : Library::sharedCatalog();
    if (!catalog)
        return;
    services_.jobs.run(
        Lane::utility, this,
        [catalog, guesses = std::move(guesses)] { catalog->setGuessedFilmTypes(guesses.ids, guesses.types); },
        [this](const std::expected<void, QString>& recorded) {
            // A new roll's frames move out of the count they had before any
            // guess, and the rolls listed unopened take their film anew.
            if (!recorded)
                return;
            refreshCounts(guessCountsWait);
            refreshRollFilms(guessCountsWait);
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

RollStore::GuessList RollStore::cachedGuesses(const QString& folder,
                                              const std::vector<CorvelCore::ImageRecord>& images) {
    GuessList guesses;
    const QString resolved = FolderPaths::resolved(folder);
    const std::vector<CorvelCore::ConversionSettings> candidates = browsedSettings(folder);
    for (const CorvelCore::ImageRecord& image : images) {
        // Saved settings carry their own film type.
        if (image.settingsJson && CorvelCore::settingsFromJson(*image.settingsJson))
            continue;
        // Browsing cached the thumbnail under the name the folder lists,
        // which may be decomposed where the catalogue's is composed.
        const QString file =
            FolderPaths::join(resolved, FolderPaths::listedName(resolved, QString::fromStdString(image.fileName)));
        const QString id = ThumbnailCache::pathID(file);
        for (const CorvelCore::ConversionSettings& settings : candidates) {
            if (const std::optional<ThumbnailCache::Thumbnail> cached =
                    ThumbnailCache::load(id, ThumbnailCache::key(file, settings, false))) {
                guesses.ids.push_back(image.id);
                guesses.types.push_back(cached->guess.filmType);
                break;
            }
        }
    }
    return guesses;
}

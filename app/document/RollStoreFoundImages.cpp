// Found images of searches, folder searches and collections: their settings
// decoded in parallel chunks before the hits are built, and the hits'
// thumbnails rendered last-requested-first, at most three at a time.
#include <algorithm>
#include <future>
#include <utility>

#include "app/document/RollStore.h"
#include "app/services/ErrorText.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/ThumbnailCache.h"
#include "client/Engine.h"

namespace {

// The fewest images a chunk of settings decoding takes.
constexpr std::size_t smallestChunk = 256;
// Hit renders running at once.
constexpr int hitRenders = 3;

using SettingsList = std::vector<std::optional<CorvelCore::ConversionSettings>>;

SettingsList decode(const std::vector<CorvelCore::FoundImage>& found, std::size_t from, std::size_t to) {
    SettingsList settings;
    settings.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const std::optional<std::string>& json = found[i].settingsJson;
        settings.push_back(json ? CorvelCore::settingsFromJson(*json) : std::nullopt);
    }
    return settings;
}

}  // namespace

std::vector<std::size_t> RollStore::settingsChunks(std::size_t count, int cores) {
    const std::size_t processors = static_cast<std::size_t>(std::max(cores, 1));
    std::size_t size = count / processors + 1;
    if (size <= smallestChunk)
        size = smallestChunk;
    std::vector<std::size_t> starts;
    for (std::size_t start = 0; start < count; start += size)
        starts.push_back(start);
    return starts;
}

SettingsList RollStore::withSettings(const std::vector<CorvelCore::FoundImage>& found, int cores) {
    const std::vector<std::size_t> starts = settingsChunks(found.size(), cores);
    if (starts.size() <= 1)
        return decode(found, 0, found.size());
    std::vector<std::pair<std::size_t, std::future<SettingsList>>> children;
    children.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t from = starts[i];
        const std::size_t to = i + 1 < starts.size() ? starts[i + 1] : found.size();
        children.emplace_back(from, std::async(std::launch::async, [&found, from, to] { return decode(found, from, to); }));
    }
    // Joined by start index, whatever order the chunks finish in.
    std::ranges::sort(children, {}, &std::pair<std::size_t, std::future<SettingsList>>::first);
    SettingsList settings;
    settings.reserve(found.size());
    for (auto& [from, child] : children) {
        SettingsList part = child.get();
        std::ranges::move(part, std::back_inserter(settings));
    }
    return settings;
}

void RollStore::pumpThumbnails() {
    while (!thumbQueue_.empty() && thumbsRunning_ < hitRenders) {
        const std::shared_ptr<SearchHit> hit = thumbQueue_.back();
        thumbQueue_.pop_back();
        ++thumbsRunning_;
        const QString file = hit->frame()->file();
        const CorvelCore::ConversionSettings settings = hit->frame()->settings();
        const bool confirmed = hit->frame()->settingsConfirmed();
        const QString id = hit->id();
        const ImageEngine& engine = services_.engine;
        services_.jobs.run(
            Lane::utility, this,
            [&engine, file, settings, confirmed, id]() -> std::optional<Thumbnail> {
                std::optional<Thumbnail> made = thumbnail(engine, file, settings, confirmed);
                if (!made)
                    return std::nullopt;
                ThumbnailCache::store(made->image, made->guess.filmType, made->guess.sure, made->orientation, id,
                                      ThumbnailCache::key(file, settings, confirmed));
                return made;
            },
            [this, hit, file, id, confirmed](std::expected<std::optional<Thumbnail>, QString> made) {
                if (!made) {
                    hit->setProblem(made.error());
                    services_.jobs.run(
                        Lane::utility, this,
                        [sentence = made.error(), id, file] { ThumbnailCache::storeFailure(sentence, id, file); },
                        [](const std::expected<void, QString>&) {});
                } else if (*made) {
                    hit->frame()->setThumbnail((*made)->image);
                    // The scan was read for it: its image takes the type its
                    // roll's vote gives the guess, as if the roll were shown.
                    if (!confirmed && !hit->found().imageId.empty())
                        guessHitRoll(hit->found(), (*made)->guess);
                }
                --thumbsRunning_;
                pumpThumbnails();
            });
    }
}

#include "ffi/library/rule_matching.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "catalog/search.hpp"
#include "engine/settings/settings.hpp"
#include "engine/stock/stock.hpp"
#include "raw/text.hpp"

namespace corvel_engine::ffi::library {

namespace {

using settings::FilmType;

constexpr std::int64_t ms_per_day = 86'400'000;

// The last component of a folder path, with "." components and trailing
// slashes not counting; empty when there is none ("/", "", "..").
std::string folder_name(std::string_view path) {
    std::string_view last;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto piece = path.substr(0, slash);
        if (!piece.empty() && piece != ".") last = piece;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    if (last == "..") return {};
    return raw::utf8_lossy(last);
}

// The file name's extension: after its last dot, none when the only dot
// starts the name.
std::optional<std::string_view> extension(std::string_view file_name) {
    const auto slash = file_name.rfind('/');
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return file_name.substr(dot + 1);
}

bool is_raster_file(std::string_view file_name) {
    constexpr std::array<std::string_view, 5> raster = {"tif", "tiff", "jpg", "jpeg", "png"};
    const auto ext = extension(file_name);
    return ext && std::ranges::find(raster, raw::ascii_lower(*ext)) != raster.end();
}

std::optional<FilmType> named_type(const std::optional<std::string>& name) {
    return name ? settings::film_type_from_text(*name) : std::nullopt;
}

bool added_too_long_ago(std::int64_t added_at, std::int64_t now, std::uint32_t days) {
    if (added_at >= now) return false;  // a roll added in the future passes
    // The exact difference, even when the stored time is far out of range.
    const std::uint64_t age = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(added_at);
    return age > static_cast<std::uint64_t>(std::int64_t{days} * ms_per_day);
}

}  // namespace

std::optional<FilmType> stock_type(const catalog::LibraryImage& entry) {
    if (entry.stock) {
        if (const auto type = stock::film_stock_type(*entry.stock)) return type;
    }
    if (entry.title) {
        if (const auto type = stock::film_stock_type(*entry.title)) return type;
    }
    return stock::film_stock_type(folder_name(entry.image.folder_path));
}

std::optional<FilmType> film_type_of(const catalog::LibraryImage& entry) {
    if (entry.image.settings_json) {
        if (const auto saved = settings::settings_from_json(*entry.image.settings_json)) return saved->film_type;
    }
    if (const auto guessed = named_type(entry.guessed_film_type)) return *guessed;
    if (const auto majority = named_type(entry.roll_film_type)) return *majority;
    // A TIFF, JPEG or PNG scan may be of any film whatever the roll's stock
    // (a lab's positive, a negative scanned flat): only its guess tells.
    if (is_raster_file(entry.image.file_name)) return std::nullopt;
    return stock_type(entry);
}

bool matches(const SmartRule& rule, const catalog::LibraryImage& entry, const WordHits& hits, std::int64_t now) {
    const catalog::FoundImage& image = entry.image;
    if (hits && !hits->contains(image.image_id)) return false;
    if (rule.min_rating >= 1 && image.rating < rule.min_rating) return false;
    if (rule.label && image.label != rule.label) return false;
    if (rule.edited && image.edited != *rule.edited) return false;
    if (rule.added_within_days && added_too_long_ago(entry.added_at, now, *rule.added_within_days)) return false;
    if (rule.film_types.empty()) return true;

    const std::optional<FilmType> known = film_type_of(entry);
    if (!known) return false;
    const FilmType type = *known;
    const auto wanted = [&](FilmType t) { return std::ranges::find(rule.film_types, t) != rule.film_types.end(); };
    if (wanted(type)) return true;
    return type == FilmType::Positive && wanted(FilmType::BlackAndWhite) &&
           stock_type(entry) == FilmType::BlackAndWhite;
}

}  // namespace corvel_engine::ffi::library

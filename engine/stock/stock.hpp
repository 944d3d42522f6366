// Film stocks recognised in free text: a roll's folder name, a file name, or
// the stock the user typed. A fixed keyword table, in order of priority,
// gives the stock's display name and film type; colour negatives also get a
// prior for their dye-layer slopes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/types.hpp"
#include "engine/settings/film.hpp"
#include "engine/spectral/light.hpp"

namespace corvel_engine::stock {

struct StockRow {
    std::string_view keyword;  // lower-case ASCII
    std::string_view name;     // shown to the user as it stands
    settings::FilmType film_type;
};

// The stock named in `text`: its words are lower-cased and joined in runs of
// up to three ("tri-x 400" -> tri, trix, trix400, x, x400, 400), and the first
// table row whose keyword starts a run with an acceptable remainder wins.
std::optional<StockRow> known(std::string_view text);
std::optional<std::string> film_stock_name(std::string_view text);
std::optional<settings::FilmType> film_stock_type(std::string_view text);

// The caption of an exported frame: "<stock> - <roll> - frame <n>", leaving
// out the stock when none is recognised and the frame when none is given.
std::string export_description(std::string_view roll, std::optional<std::uint32_t> frame);

// The dye-layer slopes a colour-negative stock usually shows under that light
// (narrowband RGB light or any broadband light), mean 1.
Rgb slope_prior(std::optional<std::string_view> stock, spectral::Light light);

}  // namespace corvel_engine::stock

// The film-roll list's filter and its four orders, as pure functions of the
// rolls' values in memory (no catalogue or file access), cheap enough to
// run over some hundreds of rolls on every read.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "app/document/StoreTypes.h"

class Roll;

namespace RollOrder {

// The roll's film stock: its own, else the one its folder's name names.
std::optional<QString> stockOf(const Roll& roll);

// Whether the roll passes the filter (text, film type, stock, year, camera,
// tested in that order).
bool passes(const Roll& roll, const RollFilter& filter);

// The rolls passing the filter, in the chosen order; rolls that compare
// equal keep their order from `rolls`.
std::vector<std::shared_ptr<Roll>> visible(const std::vector<std::shared_ptr<Roll>>& rolls,
                                           const RollFilter& filter, RollSort sort);

}  // namespace RollOrder

// Row ids: random (version 4) UUIDs in their 36-character lower-case form,
// e.g. "1b4e28ba-2fa1-4d2e-883f-0016d3cca427".
#pragma once

#include <string>

namespace corvel_engine::catalog {

std::string new_id();

}  // namespace corvel_engine::catalog

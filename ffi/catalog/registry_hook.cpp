// The flat-field registry is not part of this library yet: until it is,
// registering and forgetting change nothing beyond the catalogue itself.
#include "ffi/catalog/registry_hook.hpp"

namespace corvel_engine::ffi::registry_hook {

void keep_flat_field(const std::string& /*id*/, std::shared_ptr<const flat_field::FlatField> /*field*/) {}

void forget_flat_field(std::string_view /*id*/) {}

}  // namespace corvel_engine::ffi::registry_hook

// The `Catalog` object's projects: photos picked by hand from any rolls, in
// the order they were added.
#pragma once

#include <string>
#include <vector>

#include "ffi/catalog/outcome.hpp"
#include "ffi/records/catalog.hpp"

namespace corvel_engine::ffi::catalog_methods {

Result<std::vector<ProjectRecord>> projects(catalog::Catalog& c);
Result<ProjectRecord> create_project(catalog::Catalog& c, const std::string& name);
Result<void> rename_project(catalog::Catalog& c, const std::string& id, const std::string& name);
Result<void> remove_project(catalog::Catalog& c, const std::string& id);
Result<void> add_to_project(catalog::Catalog& c, const std::string& project_id,
                            const std::vector<std::string>& image_ids);
Result<void> remove_from_project(catalog::Catalog& c, const std::string& project_id,
                                 const std::vector<std::string>& image_ids);
Result<std::vector<FoundImage>> project_images(catalog::Catalog& c, const std::string& project_id);

}  // namespace corvel_engine::ffi::catalog_methods

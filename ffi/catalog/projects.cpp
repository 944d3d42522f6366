/*
 * Forwards each project request to one catalogue operation and converts what comes back: lists
 * through each, a single new project through converted, and plain successes or failures through
 * done.
 */
#include "ffi/catalog/projects.hpp"

#include "catalog/catalog.hpp"
#include "catalog/found_image.hpp"
#include "catalog/projects.hpp"

namespace corvel_engine::ffi::catalog_methods {

Result<std::vector<ProjectRecord>> projects(catalog::Catalog& c) {
    return each(c.projects(), convert::project_record);
}

Result<ProjectRecord> create_project(catalog::Catalog& c, const std::string& name) {
    return converted(c.create_project(name), convert::project_record);
}

Result<void> rename_project(catalog::Catalog& c, const std::string& id, const std::string& name) {
    return done(c.rename_project(id, name));
}

Result<void> remove_project(catalog::Catalog& c, const std::string& id) {
    return done(c.remove_project(id));
}

Result<void> add_to_project(catalog::Catalog& c, const std::string& project_id,
                            const std::vector<std::string>& image_ids) {
    // The ids go down as one list in the caller's order, and there is one outcome for the whole
    // list.
    return done(c.add_to_project(project_id, image_ids));
}

Result<void> remove_from_project(catalog::Catalog& c, const std::string& project_id,
                                 const std::vector<std::string>& image_ids) {
    return done(c.remove_from_project(project_id, image_ids));
}

Result<std::vector<FoundImage>> project_images(catalog::Catalog& c, const std::string& project_id) {
    // Photos come back as the same records that library searches return, in the order the
    // catalogue gives them.
    return each(c.project_images(project_id), convert::found_image);
}

}  // namespace corvel_engine::ffi::catalog_methods

// Projects: named, ordered collections of images drawn from any rolls.
//
// Images are added at the end and keep their place: positions start at 1,
// are given out in increasing order and never renumbered, so they may have
// gaps (removed images, and images that were already in the project, which
// use up a position all the same). An image is in a project at most once.
// Removing a project leaves its images alone.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/catalog.hpp"
#include "catalog/found_image.hpp"

namespace corvel_engine::catalog {

struct ProjectRecord {
    std::string id;
    std::string name;
    std::int64_t image_count = 0;  // linked images, missing ones too
    std::int64_t created_at = 0;   // ms since 1970

    friend bool operator==(const ProjectRecord&, const ProjectRecord&) = default;
};

// The name a project gets when it is created without one.
inline constexpr std::string_view untitled_project = "Untitled Project";

}  // namespace corvel_engine::catalog

/*
 * Builds the catalogue's errors through one factory per kind and turns them into sentences: text()
 * puts the prefix on what cause() returns.
 */
#include "catalog/error.hpp"

#include <fmt/format.h>

namespace corvel_engine::catalog {

Error Error::database(int code, std::string_view text, int system) {
    return Error{Kind::Database, std::string(text), 0, code, system};
}

Error Error::file(std::error_code code) {
    // Only these two categories are taken to carry errno-style numbers; a code from another
    // category keeps its message but reports 0, so its value can't be mistaken for an errno.
    const bool numbered = code.category() == std::system_category() || code.category() == std::generic_category();
    return Error{Kind::File, code.message(), 0, 0, numbered ? code.value() : 0};
}

Error Error::message(std::string_view sentence) { return Error{Kind::Message, std::string(sentence), 0, 0, 0}; }

// The detail stays empty because cause() builds this kind's sentence from found_format.
Error Error::newer(std::int64_t found) { return Error{Kind::Newer, {}, found, 0, 0}; }

Error Error::busy(int code, std::string_view sentence) { return Error{Kind::Busy, std::string(sentence), 0, code, 0}; }

std::string Error::cause() const {
    if (kind == Kind::Newer) {
        return fmt::format(
            "it was made by a newer version of the app (catalog format {}; this version reads format {} "
            "and earlier) and was left unchanged",
            found_format, current_format);
    }
    return detail;
}

std::string Error::text() const { return "catalog: " + cause(); }

}  // namespace corvel_engine::catalog

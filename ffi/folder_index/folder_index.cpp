/*
 * Opens and refreshes a folder index for the bridge, turning catalog errors into CorvelError on
 * the way out. Opening first looks at the file's kind, size and leading bytes, and hands the path
 * to the catalog only when that check passes; a refusal is reported as a catalog error too.
 */
#include "ffi/folder_index/folder_index.hpp"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "ffi/convert/catalog.hpp"

namespace corvel_engine::ffi::folder_index_methods {

namespace {

// All sixteen bytes count, the closing NUL included, so a text that merely begins with these words
// does not match.
constexpr std::array<char, 16> sqlite_header = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

}  // namespace

bool may_hold_index(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A path whose status cannot be read is let through like a missing one; the catalog's own open
    // then decides.
    if (ec || !std::filesystem::exists(status)) return true;
    if (!std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    if (size == 0) return true;
    std::ifstream file(path, std::ios::binary);
    std::array<char, sqlite_header.size()> head{};
    // A file of 1 to 15 bytes cannot fill the header, so the read fails and the file is refused.
    if (!file.read(head.data(), head.size())) return false;
    return head == sqlite_header;
}

std::expected<catalog::folder_index::FolderIndex, CorvelError> open(const std::string& path,
                                                                    const std::vector<std::string>& extensions) {
    if (!may_hold_index(path)) {
        return std::unexpected(convert::catalog_error(catalog::Error::message(
            "“" + path + "” is not a folder index, so it was left as it is; choose another file for the index")));
    }
    auto index = catalog::folder_index::FolderIndex::open(path, extensions);
    if (!index) return std::unexpected(convert::catalog_error(index.error()));
    return std::move(*index);
}

std::expected<IndexRefresh, CorvelError> refresh(catalog::folder_index::FolderIndex& index, const std::string& root) {
    auto done = index.refresh(root);
    if (!done) return std::unexpected(convert::catalog_error(done.error()));
    // A cancelled refresh that comes back as a value is a success here; the caller learns of it
    // from the last field.
    return IndexRefresh{done->folders, done->relisted, done->changed, done->cancelled};
}

}  // namespace corvel_engine::ffi::folder_index_methods

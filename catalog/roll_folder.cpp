#include "catalog/roll_folder.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "catalog/file_names.hpp"
#include "catalog/files.hpp"
#include "catalog/fold.hpp"

namespace corvel_engine::catalog {

namespace {

bool has_metadata(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool RollFolder::is_folder() const {
    struct stat st {};
    return ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::filesystem::path> RollFolder::locate(std::string_view name) {
    if (!is_plain_file_name(name)) return std::nullopt;
    auto direct = folder_ / name;
    if (has_metadata(direct)) return direct;
    // An ASCII name has one form only.
    if (is_ascii(name)) return std::nullopt;
    if (!listed_) {
        listed_.emplace();
        if (auto names = list_names(folder_)) {
            // Several listed forms of one name: the smallest in byte order, so
            // the choice does not depend on the folder's listing order.
            std::sort(names->begin(), names->end());
            for (auto& listed : *names) listed_->try_emplace(nfc(listed), std::move(listed));
        }
    }
    const auto found = listed_->find(nfc(name));
    if (found == listed_->end() || !is_plain_file_name(found->second)) return std::nullopt;
    auto path = folder_ / found->second;
    if (!has_metadata(path)) return std::nullopt;
    return path;
}

}  // namespace corvel_engine::catalog

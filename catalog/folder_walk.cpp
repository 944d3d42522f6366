/*
 * Lists one folder at a time and decides which subfolders are worth entering; going deeper is left
 * to the caller, who passes the returned subfolder keys back in. `list_folder` reads the entries,
 * settles their types, filters files by extension and asks `skipped_folder` about each directory.
 * That check looks at the name first and then at where the parent lies, split into components. No
 * state is kept between calls.
 */
#include "catalog/folder_walk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "catalog/fold.hpp"

namespace corvel_engine::catalog::folder_index {

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;

// Lets a unique_ptr close the directory on every way out of `list_folder`.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The path's components, the root counting as one.
std::vector<std::string_view> components(std::string_view path) {
    // The parts are views into `path`. "/Users/ann" gives "/", "Users" and "ann"; doubled and
    // trailing slashes add nothing, and an empty path gives ".".
    std::vector<std::string_view> parts;
    if (path.starts_with('/')) parts.emplace_back("/");
    std::size_t pos = 0;
    while (pos < path.size()) {
        const auto slash = path.find('/', pos);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    if (parts.empty()) parts.emplace_back(".");
    return parts;
}

bool one_of(std::string_view name, std::span<const std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

// Bundles and catalogues of other applications, by extension.
bool is_package(std::string_view name) {
    const auto extension = extension_of(name);
    if (!extension) return false;
    const std::string lowered = lower(*extension);
    constexpr std::array<std::string_view, 6> packages{"app", "bundle", "plugin", "framework", "cocatalog",
                                                       "cosessiondb"};
    // The suffix test works on the extension, so "Photos.photoslibrary" is a package while a plain
    // folder "Library" is not.
    return lowered.ends_with("library") || one_of(lowered, packages);
}

bool is_clutter(std::string_view name) {
    constexpr std::array<std::string_view, 4> names{"Caches", "node_modules", "$RECYCLE.BIN",
                                                    "System Volume Information"};
    if (one_of(name, names)) return true;
    // Matches "Exports" or "EXPORTS" as a whole name, in any ASCII case; "exports 2" is still
    // walked. The four names above must match exactly.
    return name.size() == 7 && std::ranges::equal(name, std::string_view("exports"), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

// The top folder of a mounted volume: /Volumes/X, /media/USER/X
// and /run/media/USER/X.
bool is_volume_top(std::span<const std::string_view> parts) {
    if (parts.empty() || parts[0] != "/") return false;
    // The counts include the "/" component, so "/Volumes/X" has three parts.
    if (parts.size() == 3) return parts[1] == "Volumes";
    if (parts.size() == 4) return parts[1] == "media";
    if (parts.size() == 5) return parts[1] == "run" && parts[2] == "media";
    return false;
}

// System folders never entered from the root or from a volume's top.
bool is_system_folder(std::string_view name, bool at_root) {
    constexpr std::array<std::string_view, 11> system{"usr",   "bin",    "opt",     "dev",     "sbin",        "cores",
                                                      "System", "Library", "private", "Volumes", "Applications"};
    // Kernel and runtime file systems, and removable media, mounted at the root.
    constexpr std::array<std::string_view, 4> linux_root{"proc", "sys", "run", "media"};
    // The second list applies at the root alone: a folder "media" at the top of an external volume
    // is entered.
    return one_of(name, system) || (at_root && one_of(name, linux_root));
}

std::string child_key(const std::string& folder, std::string_view name) {
    std::string child = folder;
    // The root already ends in a slash, so its child "usr" becomes "/usr" and not "//usr".
    if (!child.ends_with('/')) child.push_back('/');
    child.append(name);
    return child;
}

}  // namespace

std::optional<std::string_view> extension_of(std::string_view name) {
    const auto dot = name.rfind('.');
    // "a.tar.gz" gives "gz", ".jpg" gives nothing, and "scan." gives an empty extension.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

bool skipped_folder(std::string_view parent, std::string_view name) {
    if (is_package(name) || is_clutter(name)) return true;
    const auto parts = components(parent);
    // One component means "/" or a relative path of a single name.
    const bool at_root = parts.size() < 2;
    if ((at_root || is_volume_top(parts)) && is_system_folder(name, at_root)) return true;
    return parts.size() == 3 && parts[0] == "/" && parts[1] == "Users" && name == "Library";
}

std::optional<std::int64_t> folder_time(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (st.st_mtim.tv_sec < 0) return 0;
    // Widened before multiplying, so that the product is formed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * ns_per_second + st.st_mtim.tv_nsec;
}

std::optional<FolderListing> list_folder(const std::string& folder, const std::set<std::string>& extensions) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    FolderListing listing;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        // This also drops "." and "..", which would lead a walk back to the same folder or its
        // parent.
        if (name.starts_with('.')) continue;
        unsigned char type = entry->d_type;
        // Some file systems don't report a type. lstat is used so that a link shows as a link, and
        // whatever is neither file nor folder becomes DT_LNK, which both branches below ignore.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat(child_key(folder, name).c_str(), &st) != 0) continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        if (type == DT_REG) {
            const auto extension = extension_of(name);
            // The extension is lowered here but the set is not, so its entries must be lower case
            // and without the dot.
            if (extension && extensions.contains(lower(*extension))) listing.files.emplace_back(name);
        } else if (type == DT_DIR && !skipped_folder(folder, name)) {
            listing.subfolders.push_back(child_key(folder, name));
        }
    }
    return listing;
}

}  // namespace corvel_engine::catalog::folder_index

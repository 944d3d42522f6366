// Finding a roll's files by the names the catalogue knows them by.
//
// The catalogue keeps file names in composed form (NFC), but on Linux a
// name is the bytes the folder lists, and a file made elsewhere may bear the
// decomposed form. A file is looked up under the catalogue's name first and,
// when that fails, under the listed name whose composed form equals it; the
// folder is listed at most once per `RollFolder`.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvel_engine::catalog {

class RollFolder {
  public:
    explicit RollFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& path() const { return folder_; }

    // True when the roll folder exists and is a folder (links followed).
    bool is_folder() const;

    // The path of the file that bears `name` (in any Unicode form) and whose
    // metadata can be read; nothing when there is none, and for any name that
    // is not a plain file name (nothing outside the folder is ever looked at).
    std::optional<std::filesystem::path> locate(std::string_view name);

  private:
    std::filesystem::path folder_;
    // Composed form -> the listed name, built on first need.
    std::optional<std::map<std::string, std::string, std::less<>>> listed_;
};

}  // namespace corvel_engine::catalog

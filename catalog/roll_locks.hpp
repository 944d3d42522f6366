// One lock per roll id, for work on a roll that must not overlap with other
// work on the same roll but runs partly without the catalogue's connection
// (reconciling a roll folder reads files between its database steps).
// Rolls are locked only while someone holds them; no entry outlives its use.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace corvel_engine::catalog {

class RollLocks {
  public:
    // Holds one roll until it goes.
    class Guard {
      public:
        Guard(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard();

      private:
        friend class RollLocks;
        Guard(RollLocks& locks, std::string roll_id) : locks_(&locks), roll_id_(std::move(roll_id)) {}
        RollLocks* locks_;
        std::string roll_id_;
    };

    // Waits until no one else holds `roll_id`, then holds it.
    Guard lock(std::string_view roll_id);

  private:
    void release(const std::string& roll_id);
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string, std::less<>> held_;
};

}  // namespace corvel_engine::catalog

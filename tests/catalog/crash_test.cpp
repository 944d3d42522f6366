// A process that saves and backs up in a loop is killed at random moments,
// again and again. After every kill the catalogue must open, be sound, and
// hold every save the child had seen committed; and every file named as a
// backup must be a whole, sound copy.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/backups.hpp"
#include "catalog/catalog.hpp"
#include "catalog/clock.hpp"
#include "catalog/uuid.hpp"
#include "support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::exec;
using catalog_test::query_column;
using catalog_test::query_text;

namespace {

constexpr std::uint32_t kept = 3;  // backups the child keeps

void say(int fd, const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) ::_exit(3);
        done += static_cast<std::size_t>(n);
    }
}

// One save as the application makes it: the image row and a history row in
// one transaction.
bool save(cat::Catalog& catalog, const std::string& id, const std::string& settings) {
    auto c = catalog.lock();
    auto& db = c.database();
    auto tx = cat::Transaction::begin(db);
    if (!tx) return false;
    auto image = db.prepare(
        "INSERT INTO images (id, roll_id, file_name, settings, modified_at, device_id) VALUES (?1, 'r', ?1, ?2, ?3, "
        "'child')");
    auto history = db.prepare(
        "INSERT INTO history (id, image_id, at, device_id, settings, rating) VALUES (?1, ?2, ?3, 'child', ?4, 0)");
    if (!image || !history) return false;
    const std::int64_t t = cat::now();
    if (!image->bind(1, std::string_view(id)) || !image->bind(2, std::string_view(settings)) ||
        !image->bind(3, t) || !image->run()) {
        return false;
    }
    const auto history_id = cat::new_id();
    if (!history->bind(1, std::string_view(history_id)) || !history->bind(2, std::string_view(id)) ||
        !history->bind(3, t) || !history->bind(4, std::string_view(settings)) || !history->run()) {
        return false;
    }
    return tx->commit().has_value();
}

// The child: saves, and every few saves a backup, until it is killed. It
// reports each committed save as "S <id>" and each backup it starts as "B".
[[noreturn]] void run_child(const std::filesystem::path& path, const std::filesystem::path& backups, int fd,
                            unsigned seed) {
    auto catalog = cat::Catalog::open(path, "child");
    if (!catalog) ::_exit(2);
    std::mt19937 rng(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
        const auto id = cat::new_id();
        const std::string settings(1000 + rng() % 3000, static_cast<char>('a' + rng() % 26));
        if (!save(*catalog, id, settings)) ::_exit(4);
        say(fd, "S " + id);
        if (i % 5 == 1) {
            say(fd, "B");
            if (!catalog->backup(backups, kept)) ::_exit(5);
        }
    }
    ::_exit(0);
}

// Reads whole lines from the child until `until` or end of input. Returns
// false at end of input.
bool read_lines(int fd, std::string& pending, std::chrono::steady_clock::time_point until,
                std::set<std::string>& saved, bool stop_at_backup) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready == 0) return true;
        if (ready < 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        pending.append(buf, static_cast<std::size_t>(n));
        bool backup_started = false;
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
            const std::string line = pending.substr(0, eol);
            if (line.starts_with("S ")) saved.insert(line.substr(2));
            if (line == "B") backup_started = true;
        }
        if (stop_at_backup && backup_started) return true;
    }
}

void expect_sound_copies(const std::vector<cat::CopyFile>& copies) {
    for (const auto& copy : copies) {
        auto backup = catalog_test::open_raw(copy.path);
        ASSERT_EQ(query_text(backup, "PRAGMA integrity_check"), "ok") << copy.path;
        ASSERT_EQ(query_text(backup, "SELECT count(*) FROM rolls"), "1") << copy.path;
    }
}

}  // namespace

TEST(CatalogCrash, KillsDuringSavesAndBackupsLoseNothingCommitted) {
    catalog_test::ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    const auto backups = dir / "Backups";
    {
        auto catalog = cat::Catalog::open(path, "test");
        ASSERT_TRUE(catalog);
        auto c = catalog->lock();
        exec(c.database(), "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) "
                           "VALUES ('r', '/film/1', 1, 1, 1, 'test')");
    }

    std::mt19937 rng(std::random_device{}());
    std::set<std::string> saved;
    std::size_t copies_before = 0;
    constexpr int kills = 20;
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const unsigned seed = static_cast<unsigned>(rng());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            run_child(path, backups, fds[1], seed);
        }
        ::close(fds[1]);

        // Odd rounds aim at a backup: the kill lands within 3 ms of its start.
        // Even rounds kill at any moment.
        std::string pending;
        const auto start = std::chrono::steady_clock::now();
        if (round % 2 == 1) {
            read_lines(fds[0], pending, start + std::chrono::seconds(5), saved, true);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        } else {
            read_lines(fds[0], pending, start + std::chrono::milliseconds(30 + rng() % 200), saved, false);
        }
        ::kill(child, SIGKILL);
        while (read_lines(fds[0], pending, std::chrono::steady_clock::now() + std::chrono::seconds(5), saved, false)) {
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped by itself, status "
                                         << WEXITSTATUS(status);

        auto catalog = cat::Catalog::open(path, "test");
        ASSERT_TRUE(catalog) << "round " << round << ": " << catalog.error().text();
        auto c = catalog->lock();
        auto& db = c.database();
        ASSERT_EQ(query_text(db, "PRAGMA integrity_check"), "ok") << "round " << round;
        ASSERT_EQ(query_column(db, "SELECT \"table\" FROM pragma_foreign_key_check").size(), 0u) << "round " << round;
        const auto ids = query_column(db, "SELECT image_id FROM history");
        const std::set<std::string> stored(ids.begin(), ids.end());
        for (const auto& id : saved) ASSERT_TRUE(stored.contains(id)) << "round " << round << ": lost save " << id;

        auto copies = cat::list_copies(backups, cat::backup_time);
        if (!copies) continue;  // no backup was ever finished yet
        // Pruning keeps 3. A kill between a copy's rename and the pruning
        // leaves one more, and a slow child may not finish another backup
        // before the next such kill, so each round adds at most one.
        EXPECT_LE(copies->size(), std::max<std::size_t>(kept, copies_before) + 1) << "round " << round;
        copies_before = copies->size();
        expect_sound_copies(*copies);
    }
    EXPECT_GT(saved.size(), 0u);

    // Backups that run to their end prune what the kills left.
    auto catalog = cat::Catalog::open(path, "test");
    ASSERT_TRUE(catalog) << catalog.error().text();
    for (std::uint32_t i = 0; i < kept; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // names are made of the millisecond
        ASSERT_TRUE(catalog->backup(backups, kept));
    }
    auto copies = cat::list_copies(backups, cat::backup_time);
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->size(), kept);
    expect_sound_copies(*copies);
}

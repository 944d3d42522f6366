// Another program that holds the catalogue's write lock, for the tests of the
// saves it keeps out: a process of its own that goes by the name "sqlite3".
// Make it before this process opens the catalogue, so that it starts with no
// copy of this process's connections; several may be made. It takes the lock ("BEGIN IMMEDIATE",
// or the statements given: "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;" keeps the catalogue
// to itself, so that it can't even be read) at `take()` and lets go (commits and ends) at
// `letGo()` or when it goes.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <QByteArray>

class CatalogHolder {
  public:
    explicit CatalogHolder(const QByteArray& path, const char* statements = "BEGIN IMMEDIATE") {
        int ready[2] = {-1, -1};
        int go[2] = {-1, -1};
        int release[2] = {-1, -1};
        // Closed on exec: a program this process starts later must not keep
        // an end open, or the holder would never hear that it may let go.
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only its own ends of its own pipes: an end of an earlier
            // holder's pipe kept open here would keep that holder waiting.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != ready[1] && fd != go[0] && fd != release[0])
                    ::close(fd);
            ::prctl(PR_SET_NAME, "sqlite3", 0, 0, 0);
            char start = 0;
            if (::read(go[0], &start, 1) != 1)
                ::_exit(0);
            sqlite3* db = nullptr;
            bool held = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
            if (held) {
                sqlite3_busy_timeout(db, 5000);
                held = sqlite3_exec(db, statements, nullptr, nullptr, nullptr) == SQLITE_OK;
            }
            const char told = held ? '1' : '0';
            (void)!::write(ready[1], &told, 1);
            char any = 0;
            (void)!::read(release[0], &any, 1);  // returns when the test closes its end
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        ::close(release[0]);
        ready_ = ready[0];
        go_ = go[1];
        release_ = release[1];
    }
    ~CatalogHolder() { letGo(); }
    CatalogHolder(const CatalogHolder&) = delete;
    CatalogHolder& operator=(const CatalogHolder&) = delete;

    // True once it holds the lock.
    bool take() {
        if (pid_ <= 0 || go_ < 0 || ready_ < 0)
            return false;
        const char start = '1';
        (void)!::write(go_, &start, 1);
        ::close(std::exchange(go_, -1));
        char held = '0';
        const bool told = ::read(ready_, &held, 1) == 1;
        ::close(std::exchange(ready_, -1));
        return told && held == '1';
    }

    // Ends the process once it has let go.
    void letGo() {
        for (int* end : {&go_, &ready_, &release_})
            if (*end >= 0)
                ::close(std::exchange(*end, -1));
        if (pid_ > 0)
            ::waitpid(std::exchange(pid_, -1), nullptr, 0);
    }

    // Whether it was told to take the lock and has not let go.
    bool holding() const { return pid_ > 0 && go_ < 0; }

    // Its process id while it runs.
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int ready_ = -1;
    int go_ = -1;
    int release_ = -1;
};

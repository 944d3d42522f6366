// The one error type of the catalogue.
//
// Every failure of a catalogue operation reaches the caller as an `Error`
// whose text is a whole sentence beginning "catalog: ". The kind says where
// the failure came from; the application picks its advice from the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace corvel_engine::catalog {

// The highest catalogue format this version reads and the one it writes.
inline constexpr std::int64_t current_format = 1;

struct Error {
    enum class Kind : std::uint8_t {
        Database,  // a statement or the connection failed; `detail` is SQLite's own text
        File,      // a file-system call failed; `detail` is the operating system's text
        Message,   // `detail` is a whole sentence of the catalogue's own
        Newer,     // the file was written by a newer version; `found_format` says which format
        Busy,      // another connection holds a lock the operation needed (SQLite's BUSY or LOCKED);
                   // `detail` says who holds the catalogue, as far as the system tells
    };

    Kind kind = Kind::Message;
    std::string detail;
    std::int64_t found_format = 0;
    // SQLite's extended result code for `Database` and `Busy`, 0 otherwise. Callers test
    // it to tell a constraint failure from other failures.
    int database_code = 0;
    // The operating system's error number behind a failed file operation:
    // for `File` its own, for `Database` the one SQLite met on the disk
    // (ENOSPC for a full disk); 0 when none is known.
    int system_code = 0;

    static Error database(int code, std::string_view text, int system = 0);
    static Error file(std::error_code code);
    static Error message(std::string_view sentence);
    static Error newer(std::int64_t found);
    // Held by another connection: SQLite's `code` (BUSY or LOCKED, extended
    // or not) and the sentence that names the holder.
    static Error busy(int code, std::string_view sentence);

    // The display text: "catalog: " and the sentence.
    std::string text() const;
    // The display text without its "catalog: " prefix, for quoting one error
    // as the cause inside another sentence.
    std::string cause() const;
};

}  // namespace corvel_engine::catalog

/*
 * Decides which image row each listed file belongs to, then writes the decisions in one
 * transaction. sync_images loads the listing into Listed entries and the roll's rows into Stored
 * entries, and Matcher links the two by position, filling match and used in place. outcome_of
 * derives the renames and set-asides from those links, and write_decisions turns them into updates
 * and inserts. The roll guard spans the work while the connection is released in between, so
 * matching runs on rows read earlier. The stages must keep their order, since later ones read the
 * marks that earlier ones leave.
 */
#include "catalog/reconcile.hpp"

#include <unordered_map>
#include <vector>

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/file_names.hpp"
#include "catalog/fingerprint.hpp"
#include "catalog/fold.hpp"
#include "catalog/roll_folder.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

// One distinct name of the listing.
struct Listed {
    std::string name;  // composed form: the name the catalogue stores
    std::string raw;   // as the folder lists it: the name files are reached by
    std::optional<FileStamp> stamp;
    // True with an empty hash means the attempt failed, and Matcher::hash won't try again.
    bool hashed = false;  // a fingerprint was attempted
    std::optional<std::string> hash;
    std::optional<std::size_t> match;  // the stored image it matched
};

// One of the roll's image rows as read before deciding.
struct Stored {
    std::string id;
    std::string file_name;   // as stored
    std::string normalized;  // its composed form
    std::optional<std::string> hash;
    std::optional<FileStamp> stamp;  // only when both size and time are stored
    bool missing = false;
    bool used = false;     // matched to a listed file
    bool refresh = false;  // matched although its content changed: take the file's fingerprint
    bool gone = false;     // not listed and its file can't be found
};

// A listed file and the image bearing its name whose content differs.
struct Conflict {
    // Both are positions in the listed and stored vectors, as are Listed::match and the NameIndex
    // values, so neither vector may be reordered or shrunk while a reconciliation runs.
    std::size_t listed = 0;
    std::size_t stored = 0;
};

using NameIndex = std::unordered_map<std::string, std::size_t>;

std::expected<std::string, Error> roll_folder_path(Database& db, std::string_view roll_id) {
    auto stmt = db.prepare("SELECT folder_path FROM rolls WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, roll_id); !ok) return std::unexpected(std::move(ok.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    // An unknown roll is an error, not an empty result, so sync_images stops before it looks at
    // the folder.
    if (!*row) return std::unexpected(no_rows());
    return text_column(*stmt, 0);
}

// A row of: id, file name, fingerprint, size, modification time, missing.
std::expected<Stored, Error> read_stored(const Statement& stmt) {
    Stored image;
    auto id = text_column(stmt, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    image.id = std::move(*id);
    auto name = text_column(stmt, 1);
    if (!name) return std::unexpected(std::move(name.error()));
    // Composed before the next line moves the text out of name; swapping the two would normalize
    // an emptied string.
    image.normalized = nfc(*name);
    image.file_name = std::move(*name);
    auto hash = optional_text_column(stmt, 2);
    if (!hash) return std::unexpected(std::move(hash.error()));
    image.hash = std::move(*hash);
    auto size = optional_integer_column(stmt, 3);
    if (!size) return std::unexpected(std::move(size.error()));
    auto mtime = optional_integer_column(stmt, 4);
    if (!mtime) return std::unexpected(std::move(mtime.error()));
    // Half a stamp counts as none: a size of 5000 with a NULL time leaves stamp empty, and the
    // image is then not compared by stamp.
    if (*size && *mtime) image.stamp = FileStamp{**size, **mtime};
    auto missing = bool_column(stmt, 5);
    if (!missing) return std::unexpected(std::move(missing.error()));
    image.missing = *missing;
    return image;
}

std::expected<std::vector<Stored>, Error> stored_images(Database& db, std::string_view roll_id) {
    // The LEFT JOIN keeps images that have no image_files row yet; their size and time come back
    // NULL, while the IS NOT NULL test still yields 0, so they read as not missing. The ordering
    // by name fixes which image counts as the first when index_stored or content_pass has several
    // to choose from.
    auto stmt = db.prepare(
        "SELECT i.id, i.file_name, i.content_hash, f.file_size, f.file_mtime, f.missing_since IS NOT NULL "
        "FROM images i LEFT JOIN image_files f ON f.image_id = i.id WHERE i.roll_id = ?1 ORDER BY i.file_name");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, roll_id); !ok) return std::unexpected(std::move(ok.error()));
    return collect_rows(*stmt, read_stored);
}

// The listing's distinct names in composed form, first occurrence first.
std::vector<Listed> distinct_names(std::span<const std::string> files, NameIndex& index) {
    std::vector<Listed> listed;
    for (const auto& raw : files) {
        auto name = nfc(raw);
        // The position is taken before the push, so it is the one the new entry gets. If a name is
        // listed twice, decomposed and then composed, the first takes position 0 and the second is
        // dropped; raw keeps the first spelling, through which the file is read.
        if (index.try_emplace(name, listed.size()).second) {
            listed.push_back(Listed{std::move(name), raw, std::nullopt, false, std::nullopt, std::nullopt});
        }
    }
    return listed;
}

// Composed name -> stored image. The first image of a name enters; a later
// one replaces it only when its stored name is composed and the entered one's
// is not.
NameIndex index_stored(const std::vector<Stored>& stored) {
    NameIndex index;
    for (std::size_t j = 0; j < stored.size(); ++j) {
        auto [it, added] = index.try_emplace(stored[j].normalized, j);
        if (!added) {
            const Stored& entered = stored[it->second];
            // With image 0 stored decomposed and image 1 stored composed under the same normalized
            // name, the entry moves from 0 to 1. Preferring the composed one means a match needs
            // no rename onto a name that the other image already holds.
            if (stored[j].file_name == stored[j].normalized && entered.file_name != entered.normalized) {
                it->second = j;
            }
        }
    }
    return index;
}

// The decisions of one reconciliation; the files are read here, without the
// connection.
class Matcher {
  public:
    // The folder is kept by value, the rest by reference: run() leaves its decisions in the
    // caller's vectors, which must outlive the matcher.
    Matcher(std::filesystem::path folder, std::vector<Listed>& listed, std::vector<Stored>& stored,
            const NameIndex& listed_index)
        : folder_(std::move(folder)), listed_(listed), stored_(stored), listed_index_(listed_index) {}

    // Names are tried first, and conflicts are settled last so that content can speak before a
    // file is taken as edited in place. Say a and b (images 0 and 1) swapped names outside and
    // their stamps differ: name_pass records the conflicts 0-0 and 1-1, both images become
    // orphans, content_pass matches file 0 to image 1 and file 1 to image 0, and resolve_conflicts
    // finds nothing left to do.
    void run() {
        for (auto& file : listed_) file.stamp = file_stamp(folder_ / file.raw);
        name_pass();
        find_orphans();
        // Fingerprinting reads files, so it is done here only when there is both an image to
        // recover and a file that could be it. A new file that skips this step is inserted without
        // a fingerprint.
        if (!orphans_.empty() && has_unmatched()) {
            for (auto& file : listed_) {
                if (!file.match) hash(file);
            }
            // Must come before stamp_pass, which takes two differing fingerprints as already ruled
            // out.
            content_pass();
            stamp_pass();
        }
        resolve_conflicts();
    }

    const std::vector<Conflict>& conflicts() const { return conflicts_; }

  private:
    void hash(Listed& file) {
        if (file.hashed) return;
        // Set before the attempt, so a file that can't be read is tried once and not again by a
        // later pass.
        file.hashed = true;
        if (auto h = quick_hash(folder_ / file.raw)) file.hash = std::move(*h);
    }

    // Sets both ends of the link together; later code relies on a file having a match exactly when
    // that image is used. Callers make sure that neither end is taken yet.
    void match(std::size_t i, std::size_t j) {
        listed_[i].match = j;
        stored_[j].used = true;
    }

    bool has_unmatched() const {
        for (const auto& file : listed_) {
            if (!file.match) return true;
        }
        return false;
    }

    // A listed name that an image bears matches it unless the file's content
    // provably differs from what the image recorded.
    void name_pass() {
        // No check of used is needed in this pass: listed names are distinct and the index holds
        // one image per composed name, so two files can't reach the same image.
        const NameIndex by_name = index_stored(stored_);
        for (std::size_t i = 0; i < listed_.size(); ++i) {
            const auto found = by_name.find(listed_[i].name);
            if (found == by_name.end()) continue;
            const std::size_t j = found->second;
            Listed& file = listed_[i];
            const Stored& image = stored_[j];
            bool check_content = false;
            // Equal stamps settle it without reading the file: {5000, 10} against {5000, 10}
            // matches, while {5000, 20} calls for a fingerprint. With no stored stamp, a
            // fingerprint is worth taking only if the image has one to compare with. A file that
            // yields no stamp is matched on its name alone.
            if (file.stamp && image.stamp) {
                check_content = *file.stamp != *image.stamp;
            } else if (file.stamp) {
                check_content = image.hash.has_value();
            }
            if (!check_content) {
                match(i, j);
                continue;
            }
            hash(file);
            // A failed fingerprint proves nothing, so the name decides. An image without a
            // fingerprint but with another stamp goes to the conflicts, because a value is never
            // equal to an empty optional; resolve_conflicts can still give it the file.
            if (!file.hash || file.hash == image.hash) {
                match(i, j);
            } else {
                conflicts_.push_back({i, j});
            }
        }
    }

    // Images left over that are in a conflict or whose file is gone.
    void find_orphans() {
        RollFolder folder(folder_);
        std::vector<bool> in_conflict(stored_.size(), false);
        for (const auto& c : conflicts_) in_conflict[c.stored] = true;
        for (std::size_t j = 0; j < stored_.size(); ++j) {
            Stored& image = stored_[j];
            if (image.used) continue;
            // The listing is consulted first, so the disk is probed just for names it lacks. An
            // image whose file is still in the folder, though not listed, is not gone and must not
            // be offered to another file.
            image.gone = !listed_index_.contains(image.normalized) && !folder.locate(image.file_name);
            // Images in conflict are offered as well, since their old content may now be listed
            // under another name.
            if (in_conflict[j] || image.gone) orphans_.push_back(j);
        }
    }

    // Unmatched files by content: the orphan with the same fingerprint (the
    // one with the same stamp among several, else the first).
    void content_pass() {
        for (std::size_t i = 0; i < listed_.size(); ++i) {
            const Listed& file = listed_[i];
            if (file.match || !file.hash) continue;
            std::optional<std::size_t> chosen;
            for (const std::size_t j : orphans_) {
                const Stored& image = stored_[j];
                // The used test hands each orphan out at most once. As file.hash is known to hold
                // a value here, an image without a fingerprint can't be chosen.
                if (image.used || image.hash != file.hash) continue;
                if (!chosen) chosen = j;
                // If orphans 3 and 7 both have the file's fingerprint, 3 is noted first, but an
                // equal stamp on 7 wins and ends the search; without one, 3 stays chosen.
                if (file.stamp && image.stamp == file.stamp) {
                    chosen = j;
                    break;
                }
            }
            if (chosen) match(i, *chosen);
        }
    }

    // Unmatched files by stamp, where content can't decide: only when
    // exactly one orphan has the file's stamp.
    void stamp_pass() {
        for (std::size_t i = 0; i < listed_.size(); ++i) {
            const Listed& file = listed_[i];
            if (file.match || !file.stamp) continue;
            std::optional<std::size_t> candidate;
            std::size_t count = 0;
            for (const std::size_t j : orphans_) {
                const Stored& image = stored_[j];
                if (image.used || image.stamp != file.stamp) continue;
                // Had the two fingerprints been equal, content_pass would have matched this file
                // already, so they differ and the equal stamp is a coincidence.
                if (image.hash && file.hash) continue;
                candidate = j;
                ++count;
            }
            // Two orphans with the stamp {5000, 10} give a count of 2, and the file stays
            // unmatched and becomes a new image instead of inheriting someone else's edits.
            if (count == 1) match(i, *candidate);
        }
    }

    // A file changed in place keeps its image, unless its new content already
    // belongs to another matched image.
    void resolve_conflicts() {
        for (const auto& c : conflicts_) {
            const Listed& file = listed_[c.listed];
            Stored& image = stored_[c.stored];
            // Either side may have found its partner by content in the meantime. An image already
            // marked missing had lost its file before, so a different file under its name is not
            // taken for an edit; the image is set aside and the file added as new.
            if (file.match || image.used || image.missing) continue;
            bool owned_elsewhere = false;
            if (file.hash) {
                for (std::size_t k = 0; k < stored_.size(); ++k) {
                    // If a.jpg was overwritten with a copy of b.jpg, its fingerprint equals that
                    // of the matched image b. Image a then stays unused, keeps its own edits under
                    // a set-aside name, and a.jpg enters as a new image.
                    if (k != c.stored && stored_[k].used && stored_[k].hash == file.hash) {
                        owned_elsewhere = true;
                        break;
                    }
                }
            }
            if (owned_elsewhere) continue;
            match(c.listed, c.stored);
            // Tells record_file_facts to replace the stored fingerprint, which it would otherwise
            // keep.
            image.refresh = true;
        }
    }

    std::filesystem::path folder_;
    std::vector<Listed>& listed_;
    std::vector<Stored>& stored_;
    const NameIndex& listed_index_;
    std::vector<Conflict> conflicts_;
    std::vector<std::size_t> orphans_;
};

// The prepared statements of the write phase.
struct Writes {
    Statement set_name;
    // Also stamps the row with time and device, for names that really changed; set_name leaves
    // both columns alone.
    Statement set_name_stamped;
    Statement set_hash;
    Statement file_facts;
    Statement mark;
    Statement insert_image;
    Statement insert_facts;
    Statement insert_history;

    // Prepares the whole set before write_decisions opens its transaction, so a statement that
    // fails to prepare ends the call with nothing written.
    static std::expected<Writes, Error> prepare(Database& db) {
        auto set_name = db.prepare("UPDATE images SET file_name = ?2 WHERE id = ?1");
        if (!set_name) return std::unexpected(std::move(set_name.error()));
        auto set_name_stamped =
            db.prepare("UPDATE images SET file_name = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1");
        if (!set_name_stamped) return std::unexpected(std::move(set_name_stamped.error()));
        auto set_hash = db.prepare("UPDATE images SET content_hash = ?2 WHERE id = ?1");
        if (!set_hash) return std::unexpected(std::move(set_hash.error()));
        // A NULL size or time keeps the old value: with 5000 stored and ?2 NULL, the size stays
        // 5000. The missing mark is cleared in any case, so this may run only for a file that was
        // matched.
        auto file_facts = db.prepare(
            "INSERT INTO image_files (image_id, file_size, file_mtime) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(image_id) DO UPDATE SET file_size = COALESCE(?2, file_size), "
            "file_mtime = COALESCE(?3, file_mtime), missing_since = NULL");
        if (!file_facts) return std::unexpected(std::move(file_facts.error()));
        // Keeps the earliest mark: an image missing since 100 and marked again at 200 still reads
        // 100.
        auto mark = db.prepare(
            "INSERT INTO image_files (image_id, missing_since) VALUES (?1, ?2) "
            "ON CONFLICT(image_id) DO UPDATE SET missing_since = COALESCE(missing_since, ?2)");
        if (!mark) return std::unexpected(std::move(mark.error()));
        auto insert_image = db.prepare(
            "INSERT INTO images (id, roll_id, file_name, content_hash, settings, rating, label, modified_at, "
            "device_id, edited_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        if (!insert_image) return std::unexpected(std::move(insert_image.error()));
        auto insert_facts = db.prepare("INSERT INTO image_files (image_id, file_size, file_mtime) VALUES (?1, ?2, ?3)");
        if (!insert_facts) return std::unexpected(std::move(insert_facts.error()));
        auto insert_history = db.prepare(
            "INSERT INTO history (id, image_id, at, device_id, settings, rating, label) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!insert_history) return std::unexpected(std::move(insert_history.error()));
        return Writes{
            std::move(*set_name), std::move(*set_name_stamped), std::move(*set_hash),     std::move(*file_facts),
            std::move(*mark),     std::move(*insert_image),     std::move(*insert_facts), std::move(*insert_history)};
    }
};

// With stamp_time, splits a stamp into two nullable columns. An empty stamp becomes two NULLs,
// which the file_facts statement takes as "keep what is stored".
std::optional<std::int64_t> stamp_size(const std::optional<FileStamp>& s) {
    return s ? std::optional(s->size) : std::nullopt;
}
std::optional<std::int64_t> stamp_time(const std::optional<FileStamp>& s) {
    return s ? std::optional(s->modified_ns) : std::nullopt;
}

struct WriteContext {
    Writes& w;
    std::string_view roll_id;
    const std::string& device;
    // Read once for the whole reconciliation, so the rows it stamps share one time.
    std::int64_t time = 0;
};

std::expected<void, Error> add_image(WriteContext& c, const Listed& file, const ImportedEditsLookup& imported) {
    std::optional<ImportedEdits> edits;
    // The lookup itself may be empty, and it is asked by the composed name, not by the raw one
    // from the folder. Without edits, the defaults apply: no settings, rating 0, no label.
    if (imported) edits = imported(file.name);
    if (!edits) edits.emplace();
    const std::string id = new_id();
    // Set only when settings were imported. A rating of 3 without settings leaves edited_at NULL,
    // yet still gets a history entry below.
    const std::optional<std::int64_t> edited_at =
        edits->settings_json ? std::optional<std::int64_t>(c.time) : std::nullopt;
    if (auto ok = rerun(c.w.insert_image, id, c.roll_id, file.name, file.hash, edits->settings_json,
                        std::int64_t{edits->rating}, edits->label, c.time, c.device, edited_at);
        !ok) {
        return ok;
    }
    if (auto ok = rerun(c.w.insert_facts, id, stamp_size(file.stamp), stamp_time(file.stamp)); !ok) return ok;
    // Nothing was imported, so there is no state worth a first history entry.
    if (!edits->settings_json && edits->rating == 0 && !edits->label) return {};
    return rerun(c.w.insert_history, new_id(), id, c.time, c.device, edits->settings_json, std::int64_t{edits->rating},
                 edits->label);
}

// Records a matched file's fingerprint and stamp; a file that came back loses
// its missing mark.
std::expected<void, Error> record_file_facts(WriteContext& c, const Listed& file, const Stored& image) {
    // Three cases: a file edited in place supplies its own fingerprint, an image that has one
    // keeps it, and an image without one takes the file's if it was read. It may still be empty,
    // and then set_hash is not run.
    const std::optional<std::string>& fresh = image.refresh ? file.hash : (image.hash ? image.hash : file.hash);
    // An image with no stored stamp differs from any real one, so the first stamp seen is
    // recorded; a file that yielded none never counts as changed.
    const bool stamp_changed = file.stamp && image.stamp != file.stamp;
    const bool new_hash = fresh && fresh != image.hash;
    if (new_hash) {
        if (auto ok = rerun(c.w.set_hash, image.id, fresh); !ok) return ok;
    }
    // An unchanged file costs no write. A missing image goes on even when its facts are equal,
    // because the upsert is what clears its mark.
    if (!new_hash && !stamp_changed && !image.missing) return {};
    return rerun(c.w.file_facts, image.id, stamp_size(file.stamp), stamp_time(file.stamp));
}

struct Outcome {
    std::vector<std::pair<std::size_t, std::size_t>> renames;  // (listed, stored), listing order
    std::vector<std::size_t> set_asides;                       // stored, in conflict order
};

Outcome outcome_of(const std::vector<Listed>& listed, const std::vector<Stored>& stored,
                   const std::vector<Conflict>& conflicts) {
    Outcome out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Compares against the name as stored, not its composed form, so an image stored
        // decomposed is listed here too and gets rewritten in composed form.
        if (listed[i].match && stored[*listed[i].match].file_name != listed[i].name) {
            out.renames.emplace_back(i, *listed[i].match);
        }
    }
    for (const auto& c : conflicts) {
        // A conflict may have been settled after it was recorded; an image still unused has lost
        // its name to the file, which will be inserted under it.
        if (!stored[c.stored].used) out.set_asides.push_back(c.stored);
    }
    // A temporary name can only be left by a rename that never finished; it
    // is no file's name, so an image that still bears it and matched nothing
    // is set aside like any image whose name was taken.
    if (!listed.empty()) {
        for (std::size_t j = 0; j < stored.size(); ++j) {
            if (!stored[j].used && stored[j].file_name.starts_with(temporary_name_prefix)) {
                out.set_asides.push_back(j);
            }
        }
    }
    return out;
}

// Carries out the decisions in an order that frees names before they are taken: temporary names,
// set-asides, final names, file facts, missing marks, new images. Any failure returns before the
// commit at the end.
std::expected<void, Error> write_decisions(Database& db, WriteContext& c, const std::vector<Listed>& listed,
                                           const std::vector<Stored>& stored, const Outcome& out,
                                           const NameIndex& listed_index, const std::filesystem::path& folder,
                                           const ImportedEditsLookup& imported) {
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    Writes& w = c.w;
    // Temporary names first, so that no final name collides with one that
    // is still being vacated.
    for (const auto& [i, j] : out.renames) {
        // For a swap of a and b, writing b onto the first image straight away would clash with the
        // second, which still bears it. Temporary names are built from the image's id, so they
        // don't depend on the names being exchanged.
        if (auto ok = rerun(w.set_name, stored[j].id, temporary_name(stored[j].id)); !ok) return ok;
    }
    for (const std::size_t j : out.set_asides) {
        if (auto ok = rerun(w.set_name, stored[j].id, temporary_name(stored[j].id)); !ok) return ok;
    }
    std::vector<bool> set_aside(stored.size(), false);
    for (const std::size_t j : out.set_asides) {
        // Remembered so that the search for vanished images below passes over those marked here.
        set_aside[j] = true;
        if (auto ok = rerun(w.set_name, stored[j].id, set_aside_name(stored[j].id, stored[j].normalized)); !ok) {
            return ok;
        }
        if (auto ok = rerun(w.mark, stored[j].id, c.time); !ok) return ok;
    }
    for (const auto& [i, j] : out.renames) {
        // A change of Unicode form only is a local fact and does not stamp.
        auto ok = stored[j].normalized == listed[i].name
                      ? rerun(w.set_name, stored[j].id, listed[i].name)
                      : rerun(w.set_name_stamped, stored[j].id, listed[i].name, c.time, c.device);
        if (!ok) return ok;
    }
    for (const auto& file : listed) {
        if (!file.match) continue;
        if (auto ok = record_file_facts(c, file, stored[*file.match]); !ok) return ok;
    }
    RollFolder roll_folder(folder);
    // An empty listing or an unreachable folder is no proof that files vanished. Without this
    // test, a folder that can't be reached would get all the roll's images marked missing.
    if (!listed.empty() && roll_folder.is_folder()) {
        for (std::size_t j = 0; j < stored.size(); ++j) {
            const Stored& image = stored[j];
            if (image.used || image.missing || set_aside[j]) continue;
            // Looks at the folder again instead of relying on what find_orphans saw before the
            // connection was taken: a file that has turned up since then is not marked.
            if (listed_index.contains(image.normalized) || roll_folder.locate(image.file_name)) continue;
            if (auto ok = rerun(w.mark, image.id, c.time); !ok) return ok;
        }
    }
    // Inserted last, since a new file may bear a name that a rename or a set-aside has just given
    // up.
    for (const auto& file : listed) {
        if (file.match) continue;
        if (auto ok = add_image(c, file, imported); !ok) return ok;
    }
    return tx->commit();
}

// Reads the rows back after the commit, so new ids and final names are included. The map gives the
// records the order of the listing, whatever order the query returns; set-aside images are read as
// well, but no listed name leads to them.
std::expected<std::vector<ImageRecord>, Error> listed_records(Database& db, std::string_view roll_id,
                                                              const std::vector<Listed>& listed) {
    auto stmt = db.prepare("SELECT " + std::string(image_columns) + " FROM images WHERE roll_id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, roll_id); !ok) return std::unexpected(std::move(ok.error()));
    std::unordered_map<std::string, ImageRecord> by_name;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto image = image_row(*stmt);
        if (!image) return std::unexpected(std::move(image.error()));
        by_name.try_emplace(image->file_name, std::move(*image));
    }
    std::vector<ImageRecord> records;
    records.reserve(listed.size());
    for (const auto& file : listed) {
        if (auto found = by_name.find(file.name); found != by_name.end()) records.push_back(found->second);
    }
    return records;
}

}  // namespace

std::expected<std::vector<ImageRecord>, Error> Catalog::sync_images(std::string_view roll_id,
                                                                    std::span<const std::string> files,
                                                                    const ImportedEditsLookup& imported) {
    // One bad name refuses the whole listing, before a lock is taken or a row is read.
    for (const auto& raw : files) {
        if (!is_plain_file_name(raw)) return std::unexpected(not_a_file_name(raw));
    }
    // Held until the return, because the connection is let go between reading the rows and writing
    // decisions based on them. It is taken before the connection, an order that other code taking
    // both should keep.
    const auto roll_guard = lock_roll(roll_id);

    std::expected<std::string, Error> folder_path;
    {
        // The inner scope gives the connection back before the error is looked at; the result is
        // declared outside so that it survives.
        auto connection = lock();
        folder_path = roll_folder_path(connection.database(), roll_id);
    }
    if (!folder_path) return std::unexpected(std::move(folder_path.error()));
    const std::filesystem::path folder(*folder_path);

    NameIndex listed_index;
    std::vector<Listed> listed = distinct_names(files, listed_index);

    std::expected<std::vector<Stored>, Error> stored;
    {
        auto connection = lock();
        stored = stored_images(connection.database(), roll_id);
    }
    if (!stored) return std::unexpected(std::move(stored.error()));

    Matcher matcher(folder, listed, *stored, listed_index);
    matcher.run();
    // Valid only after run(), when match and used are final.
    const Outcome outcome = outcome_of(listed, *stored, matcher.conflicts());

    // Kept through listed_records, so the records are read under the same hold as the writes.
    auto connection = lock();
    auto& db = connection.database();
    auto writes = Writes::prepare(db);
    if (!writes) return std::unexpected(std::move(writes.error()));
    WriteContext context{*writes, roll_id, device(), now()};
    if (auto ok = write_decisions(db, context, listed, *stored, outcome, listed_index, folder, imported); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    return listed_records(db, roll_id, listed);
}

}  // namespace corvel_engine::catalog

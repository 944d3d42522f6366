// The exported entry points of the Catalog and FolderIndex objects and of
// the free functions that go with them (the built-in smart folders, the
// newer-catalogue test). Each body is one method of ffi/catalog or
// ffi/folder_index run in the call frame.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffi/catalog/calibrations.hpp"
#include "ffi/catalog/library.hpp"
#include "ffi/catalog/presets.hpp"
#include "ffi/catalog/projects.hpp"
#include "ffi/catalog/rolls_images.hpp"
#include "ffi/catalog/tags_upkeep.hpp"
#include "ffi/folder_index/folder_index.hpp"
#include "ffi/frame.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"
#include "ffi/lib/objects.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/settings.hpp"

namespace ffi = corvel_engine::ffi;
namespace iface = corvel_engine::ffi::interface;
namespace frame = corvel_engine::ffi::frame;
namespace m = corvel_engine::ffi::catalog_methods;
namespace fi = corvel_engine::ffi::folder_index_methods;
using m::Bookmark;

namespace {

// Turns the result of fi::open into what the constructor frame can hand out as a handle. fi::open
// yields the index by value, but a handle has to stand for an object that outlives the call, so a
// success is moved into a shared ffi::FolderIndex. A failure leaves as a CorvelError instead.
std::expected<std::shared_ptr<ffi::FolderIndex>, ffi::CorvelError> open_index(
    const std::string& path, const std::vector<std::string>& extensions) {
    auto index = fi::open(path, extensions);
    // Leaving here means no shared object is created for a failed open, and it guards the
    // dereference below, which is undefined on an expected that holds an error.
    if (!index) return std::unexpected(index.error());
    // Moving hands the opened index to the shared object without a copy. The local is left
    // moved-from, so nothing may use it after this line.
    return std::make_shared<ffi::FolderIndex>(std::move(*index));
}

}  // namespace

// ---- Catalog -----------------------------------------------------------------

extern "C" uint64_t corvel_ffi_fn_constructor_catalog_open(BridgeBuffer path_buf, BridgeBuffer device_buf,
                                                           BridgeCallStatus* status) noexcept {
    // The template argument is worked out at compile time and tells the frame which constructor is
    // running. No object exists yet, so this goes through frame::call and not call_method, and the
    // uint64_t that comes back is the handle the catalogue methods take. The result of m::open is
    // returned untouched, so a failure to open reaches the frame, which holds status.
    return frame::call<iface::constructor(iface::Object::Catalog)>(
        status, [](const std::string& path, const std::string& device) { return m::open(path, device); }, path_buf,
        device_buf);
}

// The simplest form of a catalogue method: a handle goes in, a buffer comes out. The function is
// noexcept, so an exception that escaped it would end the process through std::terminate; failures
// have to travel through status instead.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_rolls(uint64_t handle, BridgeCallStatus* status) noexcept {
    // call_method resolves the handle and gives the lambda a plain reference. The lambda borrows
    // the object for this one call and must not keep the reference, or a pointer into c.catalog,
    // once it returns.
    return frame::call_method<iface::method(iface::Object::Catalog, "rolls")>(
        status, handle, [](ffi::Catalog& c) { return m::rolls(c.catalog); });
}

// The C symbol carries no type information, so a caller built against another parameter order
// would still link and then pass the wrong buffers. Any change to this list has to be made
// together with corvel_ffi.h and the calling side.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_open_roll(uint64_t handle, BridgeBuffer folder_path_buf,
                                                               BridgeBuffer bookmark_buf,
                                                               BridgeCallStatus* status) noexcept {
    // The buffers after the lambda are matched to its parameters by position, the Catalog
    // reference coming first from the handle. Here folder_path_buf becomes folder_path and
    // bookmark_buf becomes the Bookmark; the body itself neither reads nor frees the raw buffers.
    return frame::call_method<iface::method(iface::Object::Catalog, "open_roll")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& folder_path, const Bookmark& bookmark) {
            return m::open_roll(c.catalog, folder_path, bookmark);
        },
        folder_path_buf, bookmark_buf);
}

// Takes the id of an existing roll as well as a folder and a bookmark, where open_roll takes just
// the last two. The id is what selects the roll, so the folder given here is the new location and
// not a search key.
extern "C" void corvel_ffi_fn_method_catalog_relocate_roll(uint64_t handle, BridgeBuffer id_buf,
                                                           BridgeBuffer folder_path_buf, BridgeBuffer bookmark_buf,
                                                           BridgeCallStatus* status) noexcept {
    // Both id and folder_path decode to std::string, so swapping id_buf and folder_path_buf would
    // still compile and would look up a roll under a path. Keep the order the same in the
    // signature, the lambda and this argument list.
    frame::call_method<iface::method(iface::Object::Catalog, "relocate_roll")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::string& folder_path, const Bookmark& bookmark) {
            // The return matters even though the export is void. It hands whatever
            // m::relocate_roll yields to the frame, the one place in this call where a failure can
            // be turned into status; a bare call would drop it.
            return m::relocate_roll(c.catalog, id, folder_path, bookmark);
        },
        id_buf, folder_path_buf, bookmark_buf);
}

// Opening a roll and marking it as opened are separate exports, so a caller that wants the mark as
// a step of its own calls this with the roll's id.
extern "C" void corvel_ffi_fn_method_catalog_mark_roll_opened(uint64_t handle, BridgeBuffer id_buf,
                                                              BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "mark_roll_opened")>(
        status, handle, [](ffi::Catalog& c, const std::string& id) { return m::mark_roll_opened(c.catalog, id); },
        id_buf);
}

// Sends nothing back but status. Whether an unknown id counts as an error is decided by
// m::remove_roll; this body does not look the roll up first.
extern "C" void corvel_ffi_fn_method_catalog_remove_roll(uint64_t handle, BridgeBuffer id_buf,
                                                         BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_roll")>(
        status, handle, [](ffi::Catalog& c, const std::string& id) { return m::remove_roll(c.catalog, id); }, id_buf);
}

// Title and stock cross together in one call. A caller that means to change just one of them still
// has to supply a value, or an absent one, for the other.
extern "C" void corvel_ffi_fn_method_catalog_rename_roll(uint64_t handle, BridgeBuffer id_buf, BridgeBuffer title_buf,
                                                         BridgeBuffer stock_buf, BridgeCallStatus* status) noexcept {
    // The optionals keep two cases apart that a plain string would merge: an absent title arrives
    // as nullopt, while an empty title arrives as a present string of length zero. Decoding them
    // as std::string would lose that difference before m::rename_roll sees it.
    frame::call_method<iface::method(iface::Object::Catalog, "rename_roll")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::optional<std::string>& title,
           const std::optional<std::string>& stock) { return m::rename_roll(c.catalog, id, title, stock); },
        id_buf, title_buf, stock_buf);
}

// Reads by roll id, not by folder path, so the caller needs the id of the roll before it can ask
// for the images.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_roll_images(uint64_t handle, BridgeBuffer roll_id_buf,
                                                                 BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "roll_images")>(
        status, handle, [](ffi::Catalog& c, const std::string& roll_id) { return m::roll_images(c.catalog, roll_id); },
        roll_id_buf);
}

// Brings the file list of one roll and the edits imported with it into the catalogue in a single
// call. The two lists are separate and may differ in length as far as this body is concerned: 36
// files with 2 imported entries are passed on just like that.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_sync_images(uint64_t handle, BridgeBuffer roll_id_buf,
                                                                 BridgeBuffer files_buf, BridgeBuffer imported_buf,
                                                                 BridgeCallStatus* status) noexcept {
    // ImportedEdits is a record type, so imported_buf holds a list of whole records, while
    // files_buf holds a list of strings. An empty list decodes to an empty vector and is still
    // passed on; there is no early return for it here.
    return frame::call_method<iface::method(iface::Object::Catalog, "sync_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& roll_id, const std::vector<std::string>& files,
           const std::vector<ffi::ImportedEdits>& imported) {
            return m::sync_images(c.catalog, roll_id, files, imported);
        },
        roll_id_buf, files_buf, imported_buf);
}

// Takes the whole batch of renames at once. Splitting it into one call per image would hide from
// m::rename_images how the entries relate, for instance a pair that swaps two names.
extern "C" void corvel_ffi_fn_method_catalog_rename_images(uint64_t handle, BridgeBuffer renames_buf,
                                                           BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "rename_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<ffi::ImageRename>& renames) {
            return m::rename_images(c.catalog, renames);
        },
        renames_buf);
}

// Mixes encoded buffers with a plain scalar. The _buf parameters are serialized values the frame
// decodes, while rating_arg is an int32_t passed directly, and the suffixes make the two kinds
// easy to tell apart when the argument list is edited.
extern "C" void corvel_ffi_fn_method_catalog_save_image(uint64_t handle, BridgeBuffer id_buf,
                                                        BridgeBuffer settings_json_buf, int32_t rating_arg,
                                                        BridgeBuffer label_buf, BridgeBuffer edited_buf,
                                                        BridgeCallStatus* status) noexcept {
    // Five values follow the handle, and two of them, settings_json and label, share the type
    // optional string. Exchanging their buffers would compile and store a label as settings. The
    // rating is signed and is not range-checked here, so a value such as -1 goes on to
    // m::save_image unchanged.
    frame::call_method<iface::method(iface::Object::Catalog, "save_image")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::optional<std::string>& settings_json, std::int32_t rating,
           const std::optional<std::string>& label,
           const ffi::EditMark& edited) { return m::save_image(c.catalog, id, settings_json, rating, label, edited); },
        id_buf, settings_json_buf, rating_arg, label_buf, edited_buf);
}

// Notes have a call of their own, so changing them does not require the caller to send settings,
// rating and label again as save_image would.
extern "C" void corvel_ffi_fn_method_catalog_set_image_notes(uint64_t handle, BridgeBuffer id_buf,
                                                             BridgeBuffer notes_buf,
                                                             BridgeCallStatus* status) noexcept {
    // A nullopt and an empty string both reach m::set_image_notes as distinct inputs, which leaves
    // the choice between clearing and storing to that function.
    frame::call_method<iface::method(iface::Object::Catalog, "set_image_notes")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::optional<std::string>& notes) {
            return m::set_image_notes(c.catalog, id, notes);
        },
        id_buf, notes_buf);
}

// The details travel as one JSON string and not as a record with fields. The frame therefore
// decodes only a string, and malformed JSON is not noticed at this level.
extern "C" void corvel_ffi_fn_method_catalog_set_roll_details(uint64_t handle, BridgeBuffer id_buf,
                                                              BridgeBuffer details_json_buf,
                                                              BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "set_roll_details")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::optional<std::string>& details_json) {
            return m::set_roll_details(c.catalog, id, details_json);
        },
        id_buf, details_json_buf);
}

// Two parallel lists cross the boundary, ids in one and film types in the other. This body does
// not compare their lengths: 3 ids with 2 types would be handed on as they are, so a caller must
// build both lists together and in the same order.
extern "C" void corvel_ffi_fn_method_catalog_set_guessed_film_types(uint64_t handle, BridgeBuffer image_ids_buf,
                                                                    BridgeBuffer film_types_buf,
                                                                    BridgeCallStatus* status) noexcept {
    // FilmType is a type of its own, so unlike calls that take two string lists, swapping these
    // two vectors in the call to m::set_guessed_film_types would not compile.
    frame::call_method<iface::method(iface::Object::Catalog, "set_guessed_film_types")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<std::string>& image_ids, const std::vector<ffi::FilmType>& film_types) {
            return m::set_guessed_film_types(c.catalog, image_ids, film_types);
        },
        image_ids_buf, film_types_buf);
}

// Keyed by image id. The entries it reports are the ones name_version addresses, and that call
// takes a history id instead.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_history(uint64_t handle, BridgeBuffer image_id_buf,
                                                             BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "history")>(
        status, handle, [](ffi::Catalog& c, const std::string& image_id) { return m::history(c.catalog, image_id); },
        image_id_buf);
}

// The first buffer is the id of a history entry, not of an image. Both are strings at this
// boundary, so passing an image id by mistake is not caught by any type.
extern "C" void corvel_ffi_fn_method_catalog_name_version(uint64_t handle, BridgeBuffer history_id_buf,
                                                          BridgeBuffer name_buf, BridgeCallStatus* status) noexcept {
    // The name is optional, so a caller can send no name at all, which stays different from
    // sending an empty one.
    frame::call_method<iface::method(iface::Object::Catalog, "name_version")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& history_id, const std::optional<std::string>& name) {
            return m::name_version(c.catalog, history_id, name);
        },
        history_id_buf, name_buf);
}

// Takes no argument beyond the handle and so covers the catalogue as a whole; roll_tags and
// tags_for_images are the narrower forms.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_tags(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "tags")>(
        status, handle, [](ffi::Catalog& c) { return m::tags(c.catalog); });
}

// Both lists go over in one call: 3 images and 2 names are sent as five strings, not as six pairs.
// Tags are given by name here, so the caller needs no tag ids.
extern "C" void corvel_ffi_fn_method_catalog_add_tags(uint64_t handle, BridgeBuffer image_ids_buf,
                                                      BridgeBuffer names_buf, BridgeCallStatus* status) noexcept {
    // image_ids and names have the same type, so reversing them compiles. The ids must stay first
    // in the signature, the lambda and the final argument list.
    frame::call_method<iface::method(iface::Object::Catalog, "add_tags")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<std::string>& image_ids, const std::vector<std::string>& names) {
            return m::add_tags(c.catalog, image_ids, names);
        },
        image_ids_buf, names_buf);
}

// Mirrors the shape of add_tags but is limited to the listed images. To act on a tag without
// naming images, delete_tag is the call.
extern "C" void corvel_ffi_fn_method_catalog_remove_tags(uint64_t handle, BridgeBuffer image_ids_buf,
                                                         BridgeBuffer names_buf, BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_tags")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<std::string>& image_ids, const std::vector<std::string>& names) {
            return m::remove_tags(c.catalog, image_ids, names);
        },
        image_ids_buf, names_buf);
}

// Takes a tag name and no image list, so the caller does not have to collect the tagged images
// beforehand.
extern "C" void corvel_ffi_fn_method_catalog_delete_tag(uint64_t handle, BridgeBuffer name_buf,
                                                        BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "delete_tag")>(
        status, handle, [](ffi::Catalog& c, const std::string& name) { return m::delete_tag(c.catalog, name); },
        name_buf);
}

// The old name comes first. Both are plain strings, so a reversed call is a valid request to
// rename in the other direction. A new name that is already in use is not tested for here;
// m::rename_tag has to settle that case.
extern "C" void corvel_ffi_fn_method_catalog_rename_tag(uint64_t handle, BridgeBuffer old_name_buf,
                                                        BridgeBuffer new_name_buf, BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "rename_tag")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& old_name, const std::string& new_name) {
            return m::rename_tag(c.catalog, old_name, new_name);
        },
        old_name_buf, new_name_buf);
}

// Accepts many ids so that a caller showing a whole grid can ask once instead of crossing the
// boundary for each image.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_tags_for_images(uint64_t handle, BridgeBuffer image_ids_buf,
                                                                     BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "tags_for_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<std::string>& image_ids) {
            return m::tags_for_images(c.catalog, image_ids);
        },
        image_ids_buf);
}

// Takes a single roll id, so the caller need not fetch the images of the roll and pass their ids
// to tags_for_images.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_roll_tags(uint64_t handle, BridgeBuffer roll_id_buf,
                                                               BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "roll_tags")>(
        status, handle, [](ffi::Catalog& c, const std::string& roll_id) { return m::roll_tags(c.catalog, roll_id); },
        roll_id_buf);
}

// Takes no settings and returns no data, so status is the caller's one sign of how it went.
extern "C" void corvel_ffi_fn_method_catalog_checkpoint(uint64_t handle, BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "checkpoint")>(
        status, handle, [](ffi::Catalog& c) { return m::checkpoint(c.catalog); });
}

// Closes the catalogue inside the object; it does not release the handle, since the lambda merely
// borrows the object by reference. Giving up the handle remains a separate step for the caller,
// and what a later method does on a closed catalogue is up to the m function it reaches.
extern "C" void corvel_ffi_fn_method_catalog_close(uint64_t handle, BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "close")>(
        status, handle, [](ffi::Catalog& c) { return m::close(c.catalog); });
}

// Returns a buffer computed from the open catalogue, in contrast to file_fingerprint below, which
// works from a path and needs no handle.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_identity(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "identity")>(
        status, handle, [](ffi::Catalog& c) { return m::identity(c.catalog); });
}

// First half of a pair with end_kept_change. The two are separate calls and nothing is stored in
// this layer between them, so whatever links them has to live in the catalogue behind the handle;
// both must be made on the same handle.
extern "C" int8_t corvel_ffi_fn_method_catalog_begin_kept_change(uint64_t handle, BridgeBuffer change_id_buf,
                                                                 uint64_t legacy_sequence_arg,
                                                                 BridgeCallStatus* status) noexcept {
    // legacy_sequence keeps its full unsigned 64-bit width from the C parameter to
    // m::begin_kept_change, so large values are not cut down on the way. The int8_t return carries
    // a small scalar answer without a buffer, and it is distinct from failure, which status
    // reports.
    return frame::call_method<iface::method(iface::Object::Catalog, "begin_kept_change")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& change_id, std::uint64_t legacy_sequence) {
            return m::begin_kept_change(c.catalog, change_id, legacy_sequence);
        },
        change_id_buf, legacy_sequence_arg);
}

// Second half of the pair. It takes no change id, so it can only refer to the change the catalogue
// already has under way.
extern "C" void corvel_ffi_fn_method_catalog_end_kept_change(uint64_t handle, int8_t keep_arg,
                                                             BridgeCallStatus* status) noexcept {
    // The C side passes an int8_t where the lambda declares bool, so the frame does the
    // conversion. Declaring the lambda parameter as an integer would change what the frame is
    // asked to decode.
    frame::call_method<iface::method(iface::Object::Catalog, "end_kept_change")>(
        status, handle, [](ffi::Catalog& c, bool keep) { return m::end_kept_change(c.catalog, keep); }, keep_arg);
}

// Takes the caller's list of ids and reports back on it. An empty list is not special here and is
// passed on like any other.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_absent_images(uint64_t handle, BridgeBuffer image_ids_buf,
                                                                    BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "absent_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<std::string>& image_ids) {
            return m::absent_images(c.catalog, image_ids);
        },
        image_ids_buf);
}

// The decision whether a backup is due is made beyond this call, from min_age_hours, so a caller
// may invoke it freely and need not track the time itself. A result buffer comes back as well as
// status.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_backup_if_due(uint64_t handle, BridgeBuffer dir_buf,
                                                                   uint32_t keep_arg, uint32_t min_age_hours_arg,
                                                                   BridgeCallStatus* status) noexcept {
    // keep and min_age_hours are both uint32_t, so swapping them compiles silently. With keep 5
    // and min_age_hours 24, a swap would ask for 24 copies and a 5 hour limit. Being unsigned,
    // neither can be negative, but zero is possible and passes through.
    return frame::call_method<iface::method(iface::Object::Catalog, "backup_if_due")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& dir, std::uint32_t keep, std::uint32_t min_age_hours) {
            return m::backup_if_due(c.catalog, dir, keep, min_age_hours);
        },
        dir_buf, keep_arg, min_age_hours_arg);
}

// Returns a plain uint32_t, so no result buffer has to be decoded or released by the caller.
extern "C" uint32_t corvel_ffi_fn_method_catalog_fill_content_hashes(uint64_t handle, BridgeBuffer roll_id_buf,
                                                                     BridgeCallStatus* status) noexcept {
    // The roll id is optional, unlike in roll_images: nullopt is a legal request that names no
    // roll. An empty string is not the same thing and would be passed on as an id.
    return frame::call_method<iface::method(iface::Object::Catalog, "fill_content_hashes")>(
        status, handle,
        [](ffi::Catalog& c, const std::optional<std::string>& roll_id) {
            return m::fill_content_hashes(c.catalog, roll_id);
        },
        roll_id_buf);
}

// Lists projects without their images being asked for; project_images takes a project id for that.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_projects(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "projects")>(
        status, handle, [](ffi::Catalog& c) { return m::projects(c.catalog); });
}

// Returns a buffer, where rename_project and remove_project return nothing, so the caller gets its
// result directly and does not have to list the projects again to see what was created.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_create_project(uint64_t handle, BridgeBuffer name_buf,
                                                                    BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "create_project")>(
        status, handle, [](ffi::Catalog& c, const std::string& name) { return m::create_project(c.catalog, name); },
        name_buf);
}

// The project is selected by id and the name is just data, so the id a caller holds is still the
// right one to use with this call after an earlier rename.
extern "C" void corvel_ffi_fn_method_catalog_rename_project(uint64_t handle, BridgeBuffer id_buf, BridgeBuffer name_buf,
                                                            BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "rename_project")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::string& name) {
            return m::rename_project(c.catalog, id, name);
        },
        id_buf, name_buf);
}

// Takes no image list: a caller does not have to empty the project with remove_from_project in
// order to make this call.
extern "C" void corvel_ffi_fn_method_catalog_remove_project(uint64_t handle, BridgeBuffer id_buf,
                                                            BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_project")>(
        status, handle, [](ffi::Catalog& c, const std::string& id) { return m::remove_project(c.catalog, id); },
        id_buf);
}

// The project comes first and the images second. One string and one list differ in type, so
// exchanging them inside the lambda is caught at compile time, but the raw buffers on the C side
// are both BridgeBuffer and are not protected that way.
extern "C" void corvel_ffi_fn_method_catalog_add_to_project(uint64_t handle, BridgeBuffer project_id_buf,
                                                            BridgeBuffer image_ids_buf,
                                                            BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "add_to_project")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& project_id, const std::vector<std::string>& image_ids) {
            return m::add_to_project(c.catalog, project_id, image_ids);
        },
        project_id_buf, image_ids_buf);
}

// Has the same parameters as add_to_project, so a copied body differs in two places that must
// agree: the method name given to iface and the m function called.
extern "C" void corvel_ffi_fn_method_catalog_remove_from_project(uint64_t handle, BridgeBuffer project_id_buf,
                                                                 BridgeBuffer image_ids_buf,
                                                                 BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_from_project")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& project_id, const std::vector<std::string>& image_ids) {
            return m::remove_from_project(c.catalog, project_id, image_ids);
        },
        project_id_buf, image_ids_buf);
}

// The image list comes back in one buffer with no limit parameter, unlike smart_images and
// find_images.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_project_images(uint64_t handle, BridgeBuffer project_id_buf,
                                                                    BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "project_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& project_id) { return m::project_images(c.catalog, project_id); },
        project_id_buf);
}

// Returns the presets in one buffer; there is no call here to fetch a single one by id.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_presets(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "presets")>(
        status, handle, [](ffi::Catalog& c) { return m::presets(c.catalog); });
}

// The whole preset crosses as a single encoded record. A change to the fields of ffi::Preset
// therefore changes the bytes both sides must agree on, although this signature stays the same.
extern "C" void corvel_ffi_fn_method_catalog_save_preset(uint64_t handle, BridgeBuffer preset_buf,
                                                         BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "save_preset")>(
        status, handle, [](ffi::Catalog& c, const ffi::Preset& preset) { return m::save_preset(c.catalog, preset); },
        preset_buf);
}

// Needs just the id, where save_preset needs the full record.
extern "C" void corvel_ffi_fn_method_catalog_remove_preset(uint64_t handle, BridgeBuffer id_buf,
                                                           BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_preset")>(
        status, handle, [](ffi::Catalog& c, const std::string& id) { return m::remove_preset(c.catalog, id); }, id_buf);
}

// Lists flat fields, while removing and renaming go through remove_calibration and
// rename_calibration, whose names are more general.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_flat_fields(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "flat_fields")>(
        status, handle, [](ffi::Catalog& c) { return m::flat_fields(c.catalog); });
}

// The path comes before the name, and both are strings, so a reversed call would try to use the
// display name as a file path. This body does not check that the file exists.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_add_flat_field(uint64_t handle, BridgeBuffer path_buf,
                                                                    BridgeBuffer name_buf,
                                                                    BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "add_flat_field")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& path, const std::string& name) {
            return m::add_flat_field(c.catalog, path, name);
        },
        path_buf, name_buf);
}

// Takes an id and not the path that was given to add_flat_field, so the caller has to keep or look
// up the id.
extern "C" void corvel_ffi_fn_method_catalog_remove_calibration(uint64_t handle, BridgeBuffer id_buf,
                                                                BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_calibration")>(
        status, handle, [](ffi::Catalog& c, const std::string& id) { return m::remove_calibration(c.catalog, id); },
        id_buf);
}

// Changes the name by id and takes no path, so this call offers no way to point an entry at
// another file.
extern "C" void corvel_ffi_fn_method_catalog_rename_calibration(uint64_t handle, BridgeBuffer id_buf,
                                                                BridgeBuffer name_buf,
                                                                BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "rename_calibration")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& id, const std::string& name) {
            return m::rename_calibration(c.catalog, id, name);
        },
        id_buf, name_buf);
}

// Reads from an open catalogue. The built-in folders have their own free function, which needs no
// handle.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_smart_folders(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "smart_folders")>(
        status, handle, [](ffi::Catalog& c) { return m::smart_folders(c.catalog); });
}

// Takes one SmartFolder record and returns no data, so there is no new id to read from the result.
extern "C" void corvel_ffi_fn_method_catalog_save_smart_folder(uint64_t handle, BridgeBuffer folder_buf,
                                                               BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "save_smart_folder")>(
        status, handle,
        [](ffi::Catalog& c, const ffi::SmartFolder& folder) { return m::save_smart_folder(c.catalog, folder); },
        folder_buf);
}

// Takes an id alone; the rule of the folder is not needed to remove it.
extern "C" void corvel_ffi_fn_method_catalog_remove_smart_folder(uint64_t handle, BridgeBuffer id_buf,
                                                                 BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::Catalog, "remove_smart_folder")>(
        status, handle, [](ffi::Catalog& c, const std::string& id) { return m::remove_smart_folder(c.catalog, id); },
        id_buf);
}

// Evaluates a list of rules in one call, so a sidebar with 10 folders costs one crossing and not
// 10. The rules are passed directly, which means they need not belong to a saved folder.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_smart_counts(uint64_t handle, BridgeBuffer rules_buf,
                                                                  BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "smart_counts")>(
        status, handle,
        [](ffi::Catalog& c, const std::vector<ffi::SmartRule>& rules) { return m::smart_counts(c.catalog, rules); },
        rules_buf);
}

// Works on one rule and adds a limit, whereas smart_counts takes many rules and none. The rule is
// the full SmartRule, so an unsaved rule can be tried before save_smart_folder is called.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_smart_images(uint64_t handle, BridgeBuffer rule_buf,
                                                                  uint32_t limit_arg,
                                                                  BridgeCallStatus* status) noexcept {
    // limit is unsigned, so a caller's -1 would arrive as 4294967295. Zero is not treated
    // specially in this body.
    return frame::call_method<iface::method(iface::Object::Catalog, "smart_images")>(
        status, handle,
        [](ffi::Catalog& c, const ffi::SmartRule& rule, std::uint32_t limit) {
            return m::smart_images(c.catalog, rule, limit);
        },
        rule_buf, limit_arg);
}

// The query is passed as one undivided string; any splitting or matching happens in
// m::find_images.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_find_images(uint64_t handle, BridgeBuffer query_buf,
                                                                 uint32_t limit_arg,
                                                                 BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "find_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& query, std::uint32_t limit) {
            return m::find_images(c.catalog, query, limit);
        },
        query_buf, limit_arg);
}

// Has the same C signature types as find_images, and differs in treating the string as a tag and
// not as a free query. Calling the wrong one would link and run, with different results.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_find_tagged_images(uint64_t handle, BridgeBuffer tag_buf,
                                                                        uint32_t limit_arg,
                                                                        BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "find_tagged_images")>(
        status, handle,
        [](ffi::Catalog& c, const std::string& tag, std::uint32_t limit) {
            return m::find_tagged_images(c.catalog, tag, limit);
        },
        tag_buf, limit_arg);
}

// Returns ids and takes none, so the caller has to match them against the rolls it already holds.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_mixed_roll_ids(uint64_t handle,
                                                                    BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::Catalog, "mixed_roll_ids")>(
        status, handle, [](ffi::Catalog& c) { return m::mixed_roll_ids(c.catalog); });
}

// The one catalogue method that uses a second object. index_arg is a FolderIndex handle and not a
// number to look up by position, and both objects must be alive when the call starts.
extern "C" BridgeBuffer corvel_ffi_fn_method_catalog_find_in_folder(uint64_t handle, uint64_t index_arg,
                                                                    BridgeBuffer root_buf, BridgeBuffer query_buf,
                                                                    uint32_t limit_arg,
                                                                    BridgeCallStatus* status) noexcept {
    // call_method resolves the Catalog from handle, while index_arg is an ordinary argument
    // decoded to a shared_ptr. That pointer shares ownership, so the index stays alive while the
    // search runs. The body then unwraps both sides, c.catalog and index->index. root and query
    // are both strings, and their order has to be kept.
    return frame::call_method<iface::method(iface::Object::Catalog, "find_in_folder")>(
        status, handle,
        [](ffi::Catalog& c, const std::shared_ptr<ffi::FolderIndex>& index, const std::string& root,
           const std::string& query,
           std::uint32_t limit) { return m::find_in_folder(c.catalog, index->index, root, query, limit); },
        index_arg, root_buf, query_buf, limit_arg);
}

// ---- Free functions ------------------------------------------------------------

extern "C" BridgeBuffer corvel_ffi_fn_func_builtin_smart_folders(BridgeCallStatus* status) noexcept {
    // Has no handle, so it uses frame::call with iface::function, and the list can be had before a
    // catalogue is opened.
    return frame::call<iface::function("builtin_smart_folders")>(status, []() { return m::builtin_smart_folders(); });
}

// Works from a path and not a handle, so a caller can ask before trying to open the catalogue. The
// answer is the int8_t, while a failure to find it out goes through status; the caller should
// check status before reading the value.
extern "C" int8_t corvel_ffi_fn_func_catalog_is_from_newer_version(BridgeBuffer path_buf,
                                                                   BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("catalog_is_from_newer_version")>(
        status, [](const std::string& path) { return m::catalog_is_from_newer_version(path); }, path_buf);
}

// Depends on nothing but the path, and so can be used on files that belong to no catalogue.
extern "C" BridgeBuffer corvel_ffi_fn_func_file_fingerprint(BridgeBuffer path_buf, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("file_fingerprint")>(
        status, [](const std::string& path) { return m::file_fingerprint(path); }, path_buf);
}

// ---- FolderIndex ---------------------------------------------------------------

extern "C" uint64_t corvel_ffi_fn_constructor_folderindex_open(BridgeBuffer path_buf, BridgeBuffer extensions_buf,
                                                               BridgeCallStatus* status) noexcept {
    // Calls open_index where the catalogue constructor calls its m function directly, because
    // fi::open gives a bare index and the frame needs the shared object. The extensions are given
    // once here; refresh and covers take just a root.
    return frame::call<iface::constructor(iface::Object::FolderIndex)>(
        status,
        [](const std::string& path, const std::vector<std::string>& extensions) {
            return open_index(path, extensions);
        },
        path_buf, extensions_buf);
}

// Asks the index itself through its own member, without a helper from fi. It gives a yes or no for
// a root, which lets a caller decide whether a refresh is needed before find_in_folder.
extern "C" int8_t corvel_ffi_fn_method_folderindex_covers(uint64_t handle, BridgeBuffer root_buf,
                                                          BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::FolderIndex, "covers")>(
        status, handle, [](ffi::FolderIndex& i, const std::string& root) { return i.index.covers(root); }, root_buf);
}

// Goes through fi::refresh and returns a buffer, so the work is done within the call and its
// result is available when it returns.
extern "C" BridgeBuffer corvel_ffi_fn_method_folderindex_refresh(uint64_t handle, BridgeBuffer root_buf,
                                                                 BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::FolderIndex, "refresh")>(
        status, handle, [](ffi::FolderIndex& i, const std::string& root) { return fi::refresh(i.index, root); },
        root_buf);
}

// Returns a bare uint64_t, which makes it cheap to poll. This body takes no lock, so calling it
// while refresh runs on another thread relies on the synchronization inside the index.
extern "C" uint64_t corvel_ffi_fn_method_folderindex_progress(uint64_t handle, BridgeCallStatus* status) noexcept {
    return frame::call_method<iface::method(iface::Object::FolderIndex, "progress")>(
        status, handle, [](ffi::FolderIndex& i) { return i.index.progress(); });
}

// Takes no root and returns no result, so it applies to the index as a whole. A refresh blocks its
// caller, so to stop one this has to come from a different thread, on the same handle. The handle
// is not released by it.
extern "C" void corvel_ffi_fn_method_folderindex_cancel(uint64_t handle, BridgeCallStatus* status) noexcept {
    frame::call_method<iface::method(iface::Object::FolderIndex, "cancel")>(
        status, handle, [](ffi::FolderIndex& i) { return i.index.cancel(); });
}

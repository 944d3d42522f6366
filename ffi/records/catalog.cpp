/*
 * Moves the catalogue records across the bridge, one pair of functions per record. The write half
 * hands each field to put in a fixed order, and the read half starts from a default record and
 * fills it with get in that same order. No field name is passed along, so position alone says
 * which value is which, and the two halves must be changed together. Nested records, lists and
 * optionals go through the same put and get calls, and no state is kept between records beyond the
 * Writer or Reader passed in.
 */
#include "ffi/records/catalog.hpp"

namespace corvel_engine::ffi {

void Codec<RollRecord>::write(Writer& w, const RollRecord& v) {
    put(w, v.id);
    put(w, v.folder_path);
    // The optional is passed whole, not skipped when empty, so every later field keeps its place
    // in the sequence.
    put(w, v.folder_bookmark);
    put(w, v.title);
    put(w, v.stock);
    put(w, v.image_count);
    put(w, v.details_json);
    put(w, v.film_type);
}
// The local starts with the header's defaults, but every member is then overwritten, so those
// defaults do not act as a fallback for a field the sender left out.
RollRecord Codec<RollRecord>::read(Reader& r) {
    RollRecord v;
    get(r, v.id);
    get(r, v.folder_path);
    get(r, v.folder_bookmark);
    get(r, v.title);
    get(r, v.stock);
    get(r, v.image_count);
    get(r, v.details_json);
    get(r, v.film_type);
    return v;
}

void Codec<ImageRecord>::write(Writer& w, const ImageRecord& v) {
    put(w, v.id);
    put(w, v.file_name);
    put(w, v.settings_json);
    put(w, v.rating);
    put(w, v.label);
    put(w, v.notes);
    put(w, v.edited);
}
ImageRecord Codec<ImageRecord>::read(Reader& r) {
    ImageRecord v;
    get(r, v.id);
    get(r, v.file_name);
    get(r, v.settings_json);
    get(r, v.rating);
    get(r, v.label);
    get(r, v.notes);
    get(r, v.edited);
    return v;
}

// From file_name onward the sequence equals ImageRecord's, but two ids and the folder path come
// first, so one codec cannot read what the other wrote.
void Codec<FoundImage>::write(Writer& w, const FoundImage& v) {
    put(w, v.image_id);
    put(w, v.roll_id);
    put(w, v.folder_path);
    put(w, v.file_name);
    put(w, v.settings_json);
    put(w, v.rating);
    put(w, v.label);
    put(w, v.notes);
    put(w, v.edited);
}
FoundImage Codec<FoundImage>::read(Reader& r) {
    FoundImage v;
    get(r, v.image_id);
    get(r, v.roll_id);
    get(r, v.folder_path);
    get(r, v.file_name);
    get(r, v.settings_json);
    get(r, v.rating);
    get(r, v.label);
    get(r, v.notes);
    get(r, v.edited);
    return v;
}

void Codec<HistoryEntry>::write(Writer& w, const HistoryEntry& v) {
    put(w, v.id);
    put(w, v.at);
    put(w, v.settings_json);
    put(w, v.rating);
    put(w, v.label);
    put(w, v.name);
}
HistoryEntry Codec<HistoryEntry>::read(Reader& r) {
    HistoryEntry v;
    get(r, v.id);
    get(r, v.at);
    get(r, v.settings_json);
    get(r, v.rating);
    get(r, v.label);
    get(r, v.name);
    return v;
}

// image_count and created_at are both 64-bit integers. Swapping them in one half would still
// compile and would turn a time into a count.
void Codec<ProjectRecord>::write(Writer& w, const ProjectRecord& v) {
    put(w, v.id);
    put(w, v.name);
    put(w, v.image_count);
    put(w, v.created_at);
}
ProjectRecord Codec<ProjectRecord>::read(Reader& r) {
    ProjectRecord v;
    get(r, v.id);
    get(r, v.name);
    get(r, v.image_count);
    get(r, v.created_at);
    return v;
}

void Codec<TagCount>::write(Writer& w, const TagCount& v) {
    put(w, v.name);
    put(w, v.count);
}
TagCount Codec<TagCount>::read(Reader& r) {
    TagCount v;
    get(r, v.name);
    get(r, v.count);
    return v;
}

// The list of tags goes out in its stored order, with no sorting and no removal of duplicates
// here.
void Codec<ImageTags>::write(Writer& w, const ImageTags& v) {
    put(w, v.image_id);
    put(w, v.tags);
}
ImageTags Codec<ImageTags>::read(Reader& r) {
    ImageTags v;
    get(r, v.image_id);
    get(r, v.tags);
    return v;
}

void Codec<ImportedEdits>::write(Writer& w, const ImportedEdits& v) {
    put(w, v.file_name);
    put(w, v.settings_json);
    put(w, v.rating);
    put(w, v.label);
}
ImportedEdits Codec<ImportedEdits>::read(Reader& r) {
    ImportedEdits v;
    get(r, v.file_name);
    get(r, v.settings_json);
    get(r, v.rating);
    get(r, v.label);
    return v;
}

// Both fields are strings, so the compiler cannot catch a swap: the id would arrive as the file
// name.
void Codec<ImageRename>::write(Writer& w, const ImageRename& v) {
    put(w, v.image_id);
    put(w, v.file_name);
}
ImageRename Codec<ImageRename>::read(Reader& r) {
    ImageRename v;
    get(r, v.image_id);
    get(r, v.file_name);
    return v;
}

void Codec<Calibration>::write(Writer& w, const Calibration& v) {
    put(w, v.id);
    put(w, v.name);
    put(w, v.camera);
    put(w, v.source_file);
    put(w, v.added_at);
    put(w, v.max_correction_stops);
    put(w, v.width);
    put(w, v.height);
}
Calibration Codec<Calibration>::read(Reader& r) {
    Calibration v;
    get(r, v.id);
    get(r, v.name);
    get(r, v.camera);
    get(r, v.source_file);
    get(r, v.added_at);
    get(r, v.max_correction_stops);
    get(r, v.width);
    get(r, v.height);
    return v;
}

// This layout is also part of SmartFolder, so adding a field here changes that record on the wire
// as well.
void Codec<SmartRule>::write(Writer& w, const SmartRule& v) {
    put(w, v.query);
    put(w, v.film_types);
    put(w, v.min_rating);
    put(w, v.label);
    put(w, v.edited);
    put(w, v.added_within_days);
}
SmartRule Codec<SmartRule>::read(Reader& r) {
    SmartRule v;
    get(r, v.query);
    get(r, v.film_types);
    get(r, v.min_rating);
    get(r, v.label);
    get(r, v.edited);
    get(r, v.added_within_days);
    return v;
}

void Codec<SmartFolder>::write(Writer& w, const SmartFolder& v) {
    put(w, v.id);
    put(w, v.name);
    // The whole rule is written in place through SmartRule's own codec, between name and builtin;
    // read must take it at the same point.
    put(w, v.rule);
    put(w, v.builtin);
}
SmartFolder Codec<SmartFolder>::read(Reader& r) {
    SmartFolder v;
    get(r, v.id);
    get(r, v.name);
    get(r, v.rule);
    get(r, v.builtin);
    return v;
}

// All four fields are strings, so only their order keeps before and after from trading places.
void Codec<SettingsChange>::write(Writer& w, const SettingsChange& v) {
    put(w, v.section);
    put(w, v.label);
    put(w, v.before);
    put(w, v.after);
}
SettingsChange Codec<SettingsChange>::read(Reader& r) {
    SettingsChange v;
    get(r, v.section);
    get(r, v.label);
    get(r, v.before);
    get(r, v.after);
    return v;
}

// The two counts come before the two flags, as in the struct. A cancelled refresh is written in
// full like any other, with the counts it holds.
void Codec<IndexRefresh>::write(Writer& w, const IndexRefresh& v) {
    put(w, v.folders);
    put(w, v.relisted);
    put(w, v.changed);
    put(w, v.cancelled);
}
IndexRefresh Codec<IndexRefresh>::read(Reader& r) {
    IndexRefresh v;
    get(r, v.folders);
    get(r, v.relisted);
    get(r, v.changed);
    get(r, v.cancelled);
    return v;
}

}  // namespace corvel_engine::ffi

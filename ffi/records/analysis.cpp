/*
 * Writes analysis, preview, export and metadata records to a Writer and reads them back from a
 * Reader, one Codec specialisation per type. The order of the put calls is the layout, and each
 * read makes its get calls in that same order on a default-built value. A field added, removed or
 * moved in one function therefore needs the same change in its partner. ExportFormat differs: it
 * sends the index of the chosen alternative first, and that index decides what follows.
 */
#include "ffi/records/analysis.hpp"

namespace corvel_engine::ffi {

// The sums and n go out as they are, with nothing derived from them, so the receiver gets the same
// accumulators back.
void Codec<SlopeStats>::write(Writer& w, const SlopeStats& v) {
    put(w, v.n);
    put(w, v.sum_m);
    put(w, v.sum_mm);
    put(w, v.sum_d);
    put(w, v.sum_dm);
}
SlopeStats Codec<SlopeStats>::read(Reader& r) {
    // The default-built value is only a target: the five gets overwrite every member that write
    // sends.
    SlopeStats v;
    get(r, v.n);
    get(r, v.sum_m);
    get(r, v.sum_mm);
    get(r, v.sum_d);
    get(r, v.sum_dm);
    return v;
}

// Twelve members go out in this order, each through the put for its own type, so a change to the
// encoding of a member's type changes this record as well.
void Codec<Analysis>::write(Writer& w, const Analysis& v) {
    put(w, v.base);
    put(w, v.black);
    put(w, v.white);
    put(w, v.auto_exposure);
    put(w, v.frame);
    put(w, v.neutral_shift);
    put(w, v.slopes);
    put(w, v.density_matrix);
    put(w, v.warnings);
    put(w, v.slope_stats);
    put(w, v.auto_color);
    put(w, v.picture);
}
Analysis Codec<Analysis>::read(Reader& r) {
    Analysis v;
    get(r, v.base);
    get(r, v.black);
    get(r, v.white);
    get(r, v.auto_exposure);
    get(r, v.frame);
    get(r, v.neutral_shift);
    get(r, v.slopes);
    get(r, v.density_matrix);
    get(r, v.warnings);
    get(r, v.slope_stats);
    get(r, v.auto_color);
    get(r, v.picture);
    return v;
}

void Codec<AutoTone>::write(Writer& w, const AutoTone& v) {
    put(w, v.exposure);
    put(w, v.contrast);
    put(w, v.highlights);
    put(w, v.shadows);
    put(w, v.whites);
    put(w, v.blacks);
}
// The reader is shared by all the gets, so each one relies on those before it having taken exactly
// their own field.
AutoTone Codec<AutoTone>::read(Reader& r) {
    AutoTone v;
    get(r, v.exposure);
    get(r, v.contrast);
    get(r, v.highlights);
    get(r, v.shadows);
    get(r, v.whites);
    get(r, v.blacks);
    return v;
}

void Codec<FilmGuess>::write(Writer& w, const FilmGuess& v) {
    put(w, v.film_type);
    put(w, v.sure);
}
FilmGuess Codec<FilmGuess>::read(Reader& r) {
    FilmGuess v;
    get(r, v.film_type);
    get(r, v.sure);
    return v;
}

void Codec<ScanInfo>::write(Writer& w, const ScanInfo& v) {
    put(w, v.width);
    put(w, v.height);
    put(w, v.is_camera_raw);
    put(w, v.make);
    put(w, v.model);
    put(w, v.note);
    put(w, v.orientation);
}
// The gets are separate statements, which fixes their order; as arguments of one function call
// they could be evaluated in any order.
ScanInfo Codec<ScanInfo>::read(Reader& r) {
    ScanInfo v;
    get(r, v.width);
    get(r, v.height);
    get(r, v.is_camera_raw);
    get(r, v.make);
    get(r, v.model);
    get(r, v.note);
    get(r, v.orientation);
    return v;
}

// A 6000 by 4000 size goes out as 6000, then 4000. Swapping the lines in one function only would
// still compile if both members have one type, and would hand back 4000 by 6000.
void Codec<Size>::write(Writer& w, const Size& v) {
    put(w, v.width);
    put(w, v.height);
}
Size Codec<Size>::read(Reader& r) {
    Size v;
    get(r, v.width);
    get(r, v.height);
    return v;
}

void Codec<DustCandidate>::write(Writer& w, const DustCandidate& v) {
    put(w, v.x);
    put(w, v.y);
    put(w, v.radius);
    put(w, v.strength);
    put(w, v.mask);
}
DustCandidate Codec<DustCandidate>::read(Reader& r) {
    DustCandidate v;
    get(r, v.x);
    get(r, v.y);
    get(r, v.radius);
    get(r, v.strength);
    get(r, v.mask);
    return v;
}

// Both pairs of dimensions go ahead of rgba and histogram, so a reader knows them before it
// reaches the pixel data.
void Codec<PreviewImage>::write(Writer& w, const PreviewImage& v) {
    put(w, v.width);
    put(w, v.height);
    put(w, v.full_width);
    put(w, v.full_height);
    put(w, v.rgba);
    put(w, v.histogram);
}
PreviewImage Codec<PreviewImage>::read(Reader& r) {
    PreviewImage v;
    get(r, v.width);
    get(r, v.height);
    get(r, v.full_width);
    get(r, v.full_height);
    get(r, v.rgba);
    get(r, v.histogram);
    return v;
}

void Codec<ExportFormat>::write(Writer& w, const ExportFormat& v) {
    // The index is the position of the alternative in the variant, so reordering the alternatives
    // changes the meaning of the number and must be matched by the cases in read.
    w.variant(v.format.index());
    // Only Jpeg has a payload: quality 90 is sent as index 1 and then 90, while the other formats
    // send the index alone.
    if (const auto* jpeg = std::get_if<ExportFormat::Jpeg>(&v.format)) put(w, jpeg->quality);
}
ExportFormat Codec<ExportFormat>::read(Reader& r) {
    // The 3 is the number of formats and has to grow with the variant.
    switch (r.variant(name, 3)) {
        case 0:
            return {ExportFormat::Tiff16{}};
        case 1: {
            ExportFormat::Jpeg jpeg;
            get(r, jpeg.quality);
            return {jpeg};
        }
        // Index 2 lands here, and so would any further index without a case of its own, so a new
        // format needs its case added above.
        default:
            return {ExportFormat::Png16{}};
    }
}

void Codec<ExportMetadata>::write(Writer& w, const ExportMetadata& v) {
    put(w, v.description);
    put(w, v.software);
    put(w, v.rating);
    put(w, v.label);
    put(w, v.keywords);
    put(w, v.roll_date);
}
// Here too the gets repeat the order of write, from description to roll_date.
ExportMetadata Codec<ExportMetadata>::read(Reader& r) {
    ExportMetadata v;
    get(r, v.description);
    get(r, v.software);
    get(r, v.rating);
    get(r, v.label);
    get(r, v.keywords);
    get(r, v.roll_date);
    return v;
}

void Codec<MetadataField>::write(Writer& w, const MetadataField& v) {
    put(w, v.group);
    put(w, v.name);
    put(w, v.value);
}
MetadataField Codec<MetadataField>::read(Reader& r) {
    MetadataField v;
    get(r, v.group);
    get(r, v.name);
    get(r, v.value);
    return v;
}

void Codec<PhotoMetadata>::write(Writer& w, const PhotoMetadata& v) {
    put(w, v.camera);
    put(w, v.lens);
    put(w, v.focal_length);
    put(w, v.exposure);
    put(w, v.date_taken);
    put(w, v.location);
    put(w, v.fields);
}
// The fields member is read last, after the six single entries, just as write sends it.
PhotoMetadata Codec<PhotoMetadata>::read(Reader& r) {
    PhotoMetadata v;
    get(r, v.camera);
    get(r, v.lens);
    get(r, v.focal_length);
    get(r, v.exposure);
    get(r, v.date_taken);
    get(r, v.location);
    get(r, v.fields);
    return v;
}

}  // namespace corvel_engine::ffi

#include "engine/flat_field/reapply.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/core/parallel.hpp"
#include "engine/flat_field/lookup.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::flat_field {

namespace {

// Rows per work item at least half of this: each item keeps its own band
// buffers, worked out again at its first row.
constexpr std::size_t rows_per_item = 32;

// The bilinear lookup of one calibration, rearranged for a whole image with
// exactly the arithmetic of `FlatField::gain`. A lookup blends along the row
// of cells above the pixel and along the row below, then between the two;
// those first two blends depend only on the column and on which two rows of
// cells the pixel lies between. So each work item keeps them for every
// column of the current band of cells and redoes them only when its rows
// cross into the next band; per pixel only the last blend remains.
class Lookup {
  public:
    Lookup(const FlatField& f, std::span<const lookup::Span> columns)
        : field_(f), columns_(columns), above_(3 * columns.size()), below_(3 * columns.size()) {}

    // The blends of one row: the gain of sample i (3 per pixel) lies
    // between above[i] and below[i] at t.
    struct Row {
        const float* above;
        const float* below;
        float t;
        float gain(std::size_t i) const { return lookup::blend(above[i], below[i], t); }
    };

    // The row at `y` (a fraction of the height).
    Row row(float y) {
        const lookup::Span v = lookup::axis(field_.grid_height, y);
        if (v.i0 != band0_ || v.i1 != band1_) fill_band(v.i0, v.i1);
        return {above_.data(), below_.data(), v.t};
    }

  private:
    void fill_band(std::uint32_t row0_index, std::uint32_t row1_index) {
        band0_ = row0_index;
        band1_ = row1_index;
        const float* g = field_.gains.data();
        const std::size_t row0 = std::size_t{band0_} * field_.grid_width;
        const std::size_t row1 = std::size_t{band1_} * field_.grid_width;
        for (std::size_t x = 0; x < columns_.size(); ++x) {
            const lookup::Span& h = columns_[x];
            for (std::size_t c = 0; c < 3; ++c) {
                above_[3 * x + c] = lookup::blend(g[(row0 + h.i0) * 3 + c], g[(row0 + h.i1) * 3 + c], h.t);
                below_[3 * x + c] = lookup::blend(g[(row1 + h.i0) * 3 + c], g[(row1 + h.i1) * 3 + c], h.t);
            }
        }
    }

    const FlatField& field_;
    std::span<const lookup::Span> columns_;
    std::vector<float> above_;
    std::vector<float> below_;
    std::uint32_t band0_ = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t band1_ = std::numeric_limits<std::uint32_t>::max();
};

// The horizontal neighbours of every pixel column for a calibration, or
// nothing when there is none (or it is malformed: it then counts as none).
std::vector<lookup::Span> columns_for(const FlatField* f, std::uint32_t width) {
    if (!f || !lookup::well_formed(*f)) return {};
    std::vector<lookup::Span> out(width);
    for (std::uint32_t c = 0; c < width; ++c) {
        // The pixel's centre as a fraction of the width.
        const float x = (static_cast<float>(c) + 0.5f) / static_cast<float>(width);
        out[c] = lookup::axis(f->grid_width, x);
    }
    return out;
}

}  // namespace

void reapply(image::Image& image, const FlatField* from, const FlatField* to) {
    if (!from && !to) return;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    const auto samples = image::sample_count(width, height);
    if (width == 0 || height == 0 || !samples || image.data.size() != *samples) return;

    const std::vector<lookup::Span> before_columns = columns_for(from, width);
    const std::vector<lookup::Span> after_columns = columns_for(to, width);
    const bool has_before = !before_columns.empty();
    const bool has_after = !after_columns.empty();
    if (!has_before && !has_after) return;
    const std::size_t row_samples = std::size_t{3} * width;
    float* data = image.data.data();

    parallel::for_rows(
        height,
        [&](std::size_t begin, std::size_t end) {
            // A missing side is a gain of 1; its lookup never runs.
            Lookup before(has_before ? *from : *to, before_columns);
            Lookup after(has_after ? *to : *from, after_columns);
            for (std::size_t r = begin; r < end; ++r) {
                const float y = (static_cast<float>(r) + 0.5f) / static_cast<float>(height);
                float* p = data + r * row_samples;
                // The ratio first, then the value: the same calibration on
                // both sides gives exactly 1.
                if (has_before && has_after) {
                    const Lookup::Row g0 = before.row(y);
                    const Lookup::Row g1 = after.row(y);
                    for (std::size_t i = 0; i < row_samples; ++i) p[i] = (g1.gain(i) / g0.gain(i)) * p[i];
                } else if (has_after) {
                    const Lookup::Row g1 = after.row(y);
                    for (std::size_t i = 0; i < row_samples; ++i) p[i] = g1.gain(i) * p[i];
                } else {
                    const Lookup::Row g0 = before.row(y);
                    for (std::size_t i = 0; i < row_samples; ++i) p[i] = (1.0f / g0.gain(i)) * p[i];
                }
            }
        },
        rows_per_item);
}

}  // namespace corvel_engine::flat_field

#include "engine/flat_field/reapply.hpp"

#include <cstddef>
#include <vector>

#include "engine/core/parallel.hpp"
#include "engine/flat_field/lookup.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::flat_field {

namespace {

// One calibration's lookup prepared for an image: the neighbours of every
// column, worked out once; those of a row are found per row. A missing (or
// malformed) calibration stands for gains of 1.
class Prepared {
  public:
    Prepared(const FlatField* f, std::uint32_t width) : field_(f && lookup::well_formed(*f) ? f : nullptr) {
        if (!field_) return;
        columns_.resize(width);
        for (std::uint32_t c = 0; c < width; ++c) {
            // The pixel's centre as a fraction of the width.
            const float x = (static_cast<float>(c) + 0.5f) / static_cast<float>(width);
            columns_[c] = lookup::axis(field_->grid_width, x);
        }
    }

    lookup::Span row(float y) const { return field_ ? lookup::axis(field_->grid_height, y) : lookup::Span{}; }

    Rgb gain(std::uint32_t column, const lookup::Span& row) const {
        return field_ ? lookup::interpolate(*field_, columns_[column], row) : Rgb{1.0f, 1.0f, 1.0f};
    }

  private:
    const FlatField* field_;
    std::vector<lookup::Span> columns_;
};

}  // namespace

void reapply(image::Image& image, const FlatField* from, const FlatField* to) {
    if (!from && !to) return;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    const auto samples = image::sample_count(width, height);
    if (width == 0 || height == 0 || !samples || image.data.size() != *samples) return;

    const Prepared before(from, width);
    const Prepared after(to, width);
    float* data = image.data.data();
    parallel::for_rows(height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const float y = (static_cast<float>(r) + 0.5f) / static_cast<float>(height);
            const lookup::Span row_before = before.row(y);
            const lookup::Span row_after = after.row(y);
            float* p = data + r * std::size_t{width} * 3;
            for (std::uint32_t c = 0; c < width; ++c, p += 3) {
                const Rgb g0 = before.gain(c, row_before);
                const Rgb g1 = after.gain(c, row_after);
                // The ratio first, then the value: the same calibration on
                // both sides gives exactly 1.
                p[0] = (g1.r / g0.r) * p[0];
                p[1] = (g1.g / g0.g) * p[1];
                p[2] = (g1.b / g0.b) * p[2];
            }
        }
    });
}

}  // namespace corvel_engine::flat_field

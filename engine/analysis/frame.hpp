// Where the film lies in a scan.
//
// A scan of film shows the lit film frame inside the dark film holder (or
// mask); the film base (rebate) runs around the picture inside that frame.
// `detect_frame` finds the lit film, `trim_holder_edges` cuts dark holder
// lines off a frame once the film base is known, and `sample_grid` is the
// sampling grid the whole analysis walks over a rectangle. Throughout, a
// pixel's brightness is the plain sum R + G + B of its linear samples.
//
// Nothing here fails: unusual input falls back to the whole image or leaves
// the frame as it is, and a rectangle reaching past the image is first cut
// to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>

#include "engine/analysis/analysis.hpp"
#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::analysis::reading {
struct ScanLevels;
}

namespace corvel_engine::analysis {

// What a dark band at the side of the lit film is, when a narrow lit strip
// lies past it toward the scan's edge.
enum class FrameFilm : std::uint8_t {
    // Holder, whatever lies past it: the film may be a slide, whose
    // unexposed film is dark, so a lit strip past the band is not its own.
    // A dim band brighter than a holder that stands apart, running to that
    // holder, is the slide's own dark picture and is kept.
    Any,
    // A negative: the strip is film base (the rebate) and the band dense
    // film, such as a bright sky, which belongs to the frame. A band is
    // holder where nothing but holder or bare light lies past it, or where
    // it is as dark as the holder at the scan's edges (a bar between two
    // frames of a strip: the next frame past it is not this one).
    Negative,
};

// The lit film in the scan, or the whole image (0, 0, W, H) when no film
// frame stands out from a dark surround. On a negative, a 35 mm strip's
// rebates showing sprocket holes lie outside the frame. Bare light round a
// negative with no holder is told from the film by its tint: the light at
// the lit film's edge, else, round film wearing an orange mask, the bare
// light the scan's reading found (see `bare_light_read`), the scan read
// only then.
FrameRect detect_frame(const image::Image& image, FrameFilm film = FrameFilm::Any);
// The same, the scan's reading given by `levels`, asked for only then.
FrameRect detect_frame(const image::Image& image, FrameFilm film,
                       const std::function<const reading::ScanLevels&()>& levels);

// The frame without the dark holder lines along its sides: a line whose
// median brightness is below 5 % of the film base's is holder, not film. No
// side moves by more than 8 % of the frame's extent on its axis, an axis
// shorter than 13 pixels is left alone, and columns are trimmed before rows.
// A side with bare light past it (brighter than the film base one sampling
// step of `detect_frame` outside) has no holder and stays. Each base
// channel counts as at least 1e-6.
FrameRect trim_holder_edges(const image::Image& image, const FrameRect& frame, const Rgb& base);

// The rectangle cut to an image of the given size; never inverted.
FrameRect clamp_to_image(const FrameRect& rect, std::uint32_t width, std::uint32_t height);

struct GridPosition {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

// The positions (x, y) = (x0 + i * step, y0 + j * step) inside a rectangle,
// rows outer, with the step chosen so that there are at most about 1.5
// million of them: step = max(1, ceil(sqrt(max(1, w * h) / 1,500,000))).
class SampleGrid {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GridPosition;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = GridPosition;

        iterator() = default;
        GridPosition operator*() const {
            return {static_cast<std::uint32_t>(x_), static_cast<std::uint32_t>(y_)};
        }
        iterator& operator++() {
            x_ += step_;
            if (x_ >= x1_) {
                x_ = x0_;
                y_ += step_;
            }
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.x_ == b.x_ && a.y_ == b.y_; }

      private:
        friend class SampleGrid;
        iterator(std::uint64_t x, std::uint64_t y, std::uint64_t x0, std::uint64_t x1, std::uint64_t step)
            : x_(x), y_(y), x0_(x0), x1_(x1), step_(step) {}
        // 64 bits, so stepping past the last position cannot wrap.
        std::uint64_t x_ = 0, y_ = 0, x0_ = 0, x1_ = 0, step_ = 1;
    };

    explicit SampleGrid(const FrameRect& rect);

    const FrameRect& rect() const { return rect_; }
    std::uint32_t step() const { return step_; }
    std::size_t columns() const { return columns_; }
    std::size_t rows() const { return rows_; }
    std::size_t size() const { return columns_ * rows_; }
    bool empty() const { return size() == 0; }

    iterator begin() const;
    iterator end() const;

  private:
    FrameRect rect_;
    std::uint32_t step_ = 1;
    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
};

// The step of the sampling grid over a rectangle (see SampleGrid); walks
// that keep their own loops use it to sample the same positions.
std::uint32_t sample_step(const FrameRect& rect);

// The analysis's sampling grid over a rectangle (x1 and y1 exclusive; an
// inverted rectangle holds no positions).
inline SampleGrid sample_grid(const FrameRect& rect) { return SampleGrid(rect); }

}  // namespace corvel_engine::analysis

// The picture inside the film rebate.
//
// Inside the detected film frame a scan of a negative usually shows a strip
// of clear film (the rebate) around the exposed picture. `detect_picture`
// finds the picture: it turns the frame into a coarse grid of densities above
// the film base, scans lines running inward from each side of the frame for
// the point where the thin rebate gives way to the denser picture, fits one
// straight edge per side through those points with a slope search that
// tolerates outliers, places the picture's edge just inside the fitted edge,
// and finally pushes in corners where the picture starts later than both of
// their edges say.
//
// Densities are log10(S_base / S_cell) of brightness sums R + G + B: the
// film base reads about 0, exposed picture positive, light brighter than the
// base negative. Where the rebate along all four sides shows a lamp falling
// off across the frame, one plane of density, that fall is taken out of the
// grid first; so it is where the rebates along two opposite sides show it
// alike along both and those along the other two, fogged, lie above it.
// All of this is pure computation; only the light of the grid's middle,
// where the picture's thinnest and densest are read, is read on the
// engine's loop pool, one grid row per work item. The grid's other cells
// are filled as the search reads them: along the frame's sides, mostly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/core/types.hpp"
#include "engine/settings/scan.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::picture {

// The frame's sides, in the order they are searched.
enum class Side : std::uint8_t { Left, Right, Top, Bottom };

// What the search found on one side of the frame.
struct EdgeSearch {
    // The picture's edge as a fraction of the cells across the side, inward
    // from the frame's edge; none when no edge was found.
    std::optional<float> inset;
    std::size_t lines = 0;        // lines scanned
    std::size_t rise_points = 0;  // lines that gave a rise point, before any were discarded
    std::size_t support = 0;      // points supporting the accepted edge line; 0 when none
    std::size_t outward = 0;      // rise points outside the best edge line by more than its window
    float rebate_level = 0.0f;    // median of the lines' rebate levels
    float rebate_low = 0.0f;      // the rebate levels of the lines that rise, at a tenth
    float outer_excess = 0.0f;    // median of (outermost cell - rebate level)
    float slope = 0.0f;           // of the accepted edge line, cells inward per line; 0 when none
    bool from_rebate = false;     // the edge came from where the rebate starts, not from the rise
    bool at_image_edge = false;   // the frame's side lies on the image's edge
    friend bool operator==(const EdgeSearch&, const EdgeSearch&) = default;
};

// What fills a grid's cells as they are first read (see `DensityGrid`).
struct GridFill;

// Densities above the film base of square cells over a frame, row after row.
// The grid the search makes for itself fills its cells from the scan as they
// are first read, a few at a time, each as it would be filled at once (the
// search reads only some of them): `cells` is then empty and `fill` reads
// them. Such a grid is read from one thread at a time.
struct DensityGrid {
    std::vector<float> cells;
    std::uint32_t width = 0;   // cells across
    std::uint32_t height = 0;  // cells down
    std::shared_ptr<GridFill> fill;

    float at(std::uint32_t row, std::uint32_t column) const;
};

// Everything the search over a frame found.
struct SearchResult {
    std::array<EdgeSearch, 4> sides;  // by Side
    DensityGrid grid;
    float centre_floor = 0.0f;  // the thinnest density of the picture's middle

    const EdgeSearch& side(Side s) const { return sides[static_cast<std::size_t>(s)]; }
};

// A point of an edge: line t along the side, d cells inward.
struct EdgePoint {
    float t = 0.0f;
    float d = 0.0f;
};

// The straight edge d = intercept + (t - centre) * slope.
struct EdgeLine {
    float intercept = 0.0f;
    float slope = 0.0f;
    float centre = 0.0f;
    std::size_t support = 0;  // points within the tolerance window of the line

    float at(float t) const { return intercept + (t - centre) * slope; }
};

// The picture inside `frame` (a frame after holder trimming) of a negative
// whose film base is `base`, in fractions of the image; none when the frame
// is under 40 cells across or down, or when no side shows an edge. Sides on
// the image's edge are searched with stricter trust; a side off it that
// shows no edge where the picture reaches the thinnest density of its middle
// is searched again for picture clearly denser than film base (a dark sky
// along the top). When all four are on it (the
// frame fills the scan), a side's edge lies at most 8 % in, behind film base
// on nine lines in ten, and needs the support of at least half its lines,
// and an edge along one side only, where no other side reads film base, is
// the picture's own clear band. A film's rebates run alike along opposite
// sides: a clear band wider than the opposite side's rebate, where the frame
// ends alike past both, is the rebate and then the picture's own clear film,
// and bands clearly denser than the film base past both opposite sides of
// the frame (a frame cut at its rebates) are the picture's, as is such a band
// past one side where another side's rebate reads film base. A rebate along
// the image's edge reads the film base somewhere along it: bands along both
// opposite sides there whose lines all read denser than another side's
// rebate of film base, and than the rebates across their ends, are the
// picture's. The film ends past a side
// where a holder lies past a quarter of its lines at one end (a frame turned
// against the holder's edge). A rebate fogged denser than film base, past
// which the film ends, is one where its edge runs along half the side,
// alike in width to the opposite side's, or is straight wherever it shows
// at the width of a straight opposite edge, and another side's rebate reads
// film base; of a wide pair along a scan cut to the film, one may be fogged
// where the other reads film base, and such a pair is the film's rebates by
// itself where the fogged one's clearest lines read that base and its edge
// runs along nine lines in ten, or where its edge, straight wherever it
// shows, lies at the clear one's width and the band's clearest lines read
// that base across it, or nearer it than half of what the band reads on
// half its lines. A side without an edge is cut by 0.5 %.
std::optional<settings::CropRect> detect_picture(const image::Image& image, const analysis::FrameRect& frame,
                                                 const Rgb& base);

// The pictures found in one scan, kept for a caller that asks for the same
// one more than once (the analysis of a frame and the film-type guess each
// look for it). The search reads the film base only as its brightness sum
// R + G + B, so a picture is kept by the frame (cut to the image) and that
// sum: a base of another colour but the same sum finds the same picture.
// The scan must not change while they are kept.
class KeptPictures {
  public:
    explicit KeptPictures(const image::Image& image) : image_(&image) {}
    KeptPictures(const KeptPictures&) = delete;
    KeptPictures& operator=(const KeptPictures&) = delete;

    // The pictures `other` keeps, kept again for `image`: the same image, or
    // one of the same pixels.
    KeptPictures(const KeptPictures& other, const image::Image& image) : image_(&image), found_(other.found_) {}

    const image::Image& image() const { return *image_; }
    // How many pictures (or their absence) are kept.
    std::size_t count() const { return found_.size(); }
    // Keeps those of the pictures `other` keeps (of an image of the same
    // pixels) that are not kept here.
    void keep_all(const KeptPictures& other);

  private:
    friend std::optional<settings::CropRect> detect_picture(const image::Image&, const analysis::FrameRect&,
                                                            const Rgb&, KeptPictures&);
    struct Found {
        analysis::FrameRect frame;
        std::uint32_t base_sum = 0;  // its bits
        std::optional<settings::CropRect> picture;
    };
    const image::Image* image_;
    std::vector<Found> found_;
};

// `detect_picture`, found once per frame and base sum in `kept` (when it is
// kept for this image; else found as it is).
std::optional<settings::CropRect> detect_picture(const image::Image& image, const analysis::FrameRect& frame,
                                                 const Rgb& base, KeptPictures& kept);

// The search behind `detect_picture`, its grid's cells all filled; none
// when it does not run.
std::optional<SearchResult> searched(const image::Image& image, const analysis::FrameRect& frame, const Rgb& base);

// Only the four side records of `searched`, all marked as not found when the
// search does not run.
std::array<EdgeSearch, 4> search(const image::Image& image, const analysis::FrameRect& frame, const Rgb& base);

// The 1 % density of the grid's middle (every second column of the central
// 80 % of rows and columns); 0 for an empty grid.
float centre_floor(const DensityGrid& grid);

// The edge search on one side of a density grid. Cells that a narrow grid
// does not have read as no data (NaN). On a frame that fills the scan
// (`whole_scan`) the rise is looked for up to 8 % in only, unless
// `wide_rebate` lets it follow a clear rebate up to a fifth of the side as on
// a framed scan, and the side has no edge unless nine lines in ten read film
// base at their start. A side searched as `fogged` trusts a rebate of any
// thickness up to a picture's, as off the image's edge, looks for the rise
// up to 8 % in only unless `wide_rebate`, then past blotches thinner than
// any picture, and has no edge but the rise's.
EdgeSearch search_side(const DensityGrid& grid, Side side, bool at_image_edge, float centre_floor,
                       bool whole_scan = false, bool wide_rebate = false, bool fogged = false);

// The straight edge through `points` that the most of them support within a
// window of 2 * tolerance, tried over 85 slopes from -0.0525 to 0.0525 (3
// degrees each way, as far as film in a holder sits turned); of the
// slopes supported at least 85 % as well as the best, the one nearest 0 wins,
// the negative one of two of the same size. None without points.
std::optional<EdgeLine> fit_edge(std::span<const EdgePoint> points, float centre, float tolerance);

}  // namespace corvel_engine::picture

/*
 * Packs speck outlines into hex text and unpacks them, turns a spot's fractions into pixels and
 * edge widths, and moves both types to and from JSON. `from_cells` and `cells` share one bit
 * order, so a change to either must be matched in the other or stored outlines decode scrambled.
 * Reading goes through the `fields` lists. Writing uses the list for a mask, but a spot is written
 * by hand so that usual values can be left out.
 */
#include "engine/dust/spot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/numeric.hpp"
#include "engine/dust/params.hpp"
#include "engine/json/record.hpp"

namespace corvel_engine::dust {

// Takes the bounding box first, then sets one bit per index relative to it. In a grid 10 wide and
// 5 high, indices 23, 24 and 33 span rows 2..3 and columns 3..4; they set bits 0, 1 and 2, giving
// the text "07" and the rect 0.3, 0.4, 0.5, 0.8.
std::optional<SpotMask> SpotMask::from_cells(std::span<const std::size_t> indices, std::size_t grid_width,
                                             std::size_t grid_height) {
    if (indices.empty() || grid_width == 0 || grid_height == 0) return std::nullopt;
    std::size_t row0 = SIZE_MAX, row1 = 0, col0 = SIZE_MAX, col1 = 0;
    for (const std::size_t i : indices) {
        const std::size_t r = i / grid_width, c = i % grid_width;
        row0 = std::min(row0, r);
        row1 = std::max(row1, r);
        col0 = std::min(col0, c);
        col1 = std::max(col1, c);
    }
    const std::size_t rows = row1 - row0 + 1, cols = col1 - col0 + 1;
    // Width and height are stored in 16 bits, so a larger box would wrap in the casts below.
    if (rows >= 65536 || cols >= 65536) return std::nullopt;

    // Rounded up to whole bytes: 9 cells take 2 bytes, and the unused high bits stay 0.
    std::vector<std::uint8_t> bytes((cols * rows + 7) / 8, 0);
    for (const std::size_t i : indices) {
        const std::size_t b = (i / grid_width - row0) * cols + (i % grid_width - col0);
        // Setting by OR makes a repeated index harmless and leaves the order of the indices
        // irrelevant.
        bytes[b / 8] = static_cast<std::uint8_t>(bytes[b / 8] | (1u << (b % 8)));
    }
    static constexpr char hex[] = "0123456789abcdef";
    SpotMask m;
    m.bits.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        m.bits += hex[byte >> 4];
        m.bits += hex[byte & 0xf];
    }
    const auto gw = static_cast<float>(grid_width), gh = static_cast<float>(grid_height);
    // The far edges use col1 + 1 and row1 + 1, so even a single cell has a rect of nonzero size.
    m.rect = {static_cast<float>(col0) / gw, static_cast<float>(row0) / gh, static_cast<float>(col1 + 1) / gw,
              static_cast<float>(row1 + 1) / gh};
    m.width = static_cast<std::uint16_t>(cols);
    m.height = static_cast<std::uint16_t>(rows);
    return m;
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Decodes the whole text before checking its length, so a bad digit in a surplus byte also gives
// nothing. Surplus valid bytes and an odd last digit are ignored.
std::optional<std::vector<bool>> SpotMask::cells() const {
    const std::size_t count = std::size_t{width} * height;
    const std::size_t needed = (count + 7) / 8;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(bits.size() / 2);
    for (std::size_t i = 0; i + 1 < bits.size(); i += 2) {
        const int hi = hex_digit(bits[i]), lo = hex_digit(bits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    if (bytes.size() < needed) return std::nullopt;
    std::vector<bool> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = (bytes[i / 8] >> (i % 8)) & 1u;
    return out;
}

std::vector<Point> Spot::points_px(std::uint32_t image_width, std::uint32_t image_height) const {
    const auto w = static_cast<float>(image_width), h = static_cast<float>(image_height);
    // A path with a single point is not a stroke, so x and y are used and that point is ignored.
    if (!is_stroke()) return {Point{x * w, y * h}};
    std::vector<Point> out;
    out.reserve(path.size());
    for (const Point& p : path) out.push_back({p.x * w, p.y * h});
    return out;
}

Spot::CloneEdge Spot::clone_edge(const DustParams& params) const {
    if (!feather) return {params.feather_inner, params.feather_outer};
    // NaN is replaced before the clamp, as comparisons with it can't bring it into range. A
    // feather of 0.5 gives an inner edge of 0.8 and an outer edge of 1.25.
    const float f = std::isnan(*feather) ? 0.5f : num::clamp(*feather, 0.0f, 1.0f);
    return {1.0f - 0.4f * f, 1.0f + 0.5f * f};
}

template <json::either<SpotMask> S, class V>
void fields(S& r, V&& visit) {
    visit("rect", r.rect, json::required_field);
    visit("width", r.width, json::required_field);
    visit("height", r.height, json::required_field);
    visit("bits", r.bits, json::required_field);
}

// The writer of `Spot` below does not use this list, so a new field has to be added in both places
// to survive a round trip.
template <json::either<Spot> S, class V>
void fields(S& r, V&& visit) {
    visit("x", r.x, json::required_field);
    visit("y", r.y, json::required_field);
    visit("radius", r.radius, json::required_field);
    visit("source", r.source);
    visit("fill", r.fill);
    visit("mask", r.mask);
    visit("path", r.path);
    visit("exact", r.exact);
    visit("feather", r.feather);
    visit("opacity", r.opacity);
    visit("hidden", r.hidden);
}

json::Value to_json(const SpotMask& m) { return json::write_fields(m); }

json::Value to_json(const Spot& s) {
    // Only the position and the source are always written; the rest only
    // when it differs from its usual value.
    json::ObjectBuilder o;
    // The radius is written unconditionally too.
    o.add("x", json::Value::f32(s.x))
        .add("y", json::Value::f32(s.y))
        .add("radius", json::Value::f32(s.radius))
        .add("source", json::optional(s.source, json::point));
    if (s.fill) o.add("fill", json::Value::boolean(true));
    if (s.mask) o.add("mask", to_json(*s.mask));
    if (!s.path.empty()) o.add("path", json::points(s.path));
    if (s.exact) o.add("exact", json::Value::boolean(true));
    // Tests for presence, not for the value: an explicit 0.5 is written, because an absent feather
    // means the parameters' edge instead.
    if (s.feather) o.add("feather", json::Value::opt_f32(s.feather));
    if (s.opacity != 1.0f) o.add("opacity", json::Value::f32(s.opacity));
    if (s.hidden) o.add("hidden", json::Value::boolean(true));
    return o.done();
}

json::Status read_json(const json::Node& n, SpotMask& out) { return json::read_fields(n, "struct SpotMask", out); }

json::Status read_json(const json::Node& n, Spot& out) { return json::read_fields(n, "struct Spot", out); }

}  // namespace corvel_engine::dust

// Writes a roll folder of film scans made from ordinary photos, for the
// end-to-end tests: 16-bit linear TIFF files, one a frame, and "truth.json"
// saying what each frame holds.
//
//     make_test_roll PHOTOS KINDS FOLDER
//
// KINDS lists the frames, separated by ',': a film letter — "c" colour
// negative, "b" black-and-white negative, "s" slide — followed by any of
// "+holder" (a dark film-holder edge round a narrow rebate), "+specks=K" (K
// dust specks of a known radius in the picture, each darkening what lies
// under it), "+clip" (a highlight patch just below clipping) and "+base2" (a
// colour negative on a second film base, for mixed rolls). Two layouts of
// the scan-layout fixtures stand alone: "+light" (a holder letting 1 % of
// the light through on a light table, bare light round it) and "+touching"
// (a strip in a holder whose next frame touches this one past the film gap
// on the right, 12 % of its picture showing). More come from those
// fixtures: "+holes" (a 35 mm strip in a holder showing its sprocket holes
// in its rebates), "+band" (a holder round a picture with a thin band of
// clear film across it, a black shore line in the print), "+dark" (a holder
// round a picture whose left fifth is black in the scene: thin on the
// negative, its fog and flare only over the base), "+letterbox" (a holder
// round a picture whose top and bottom fifths are black in the scene, clear
// film running on into the rebate) and the film letter "p"
// (a grey print scanned as it is, with its white border). Frames take
// the photos of PHOTOS in name order, in turn.
// Exits 77 when PHOTOS holds no photo (the tests skip), 2 on bad arguments,
// 1 when a file cannot be read or written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/sink.hpp"
#include "export/tiff_writer.hpp"
#include "raw/decode.hpp"
#include "scan_layouts.hpp"

namespace fs = std::filesystem;
using Rgb = std::array<float, 3>;

namespace {

constexpr std::uint32_t longEdge = 900;
constexpr int speckRadius = 4;
// A speck lets a tenth of the light through.
constexpr float speckDim = 0.1f;
// The orange mask of a colour negative film as a camera scan under white
// light shows it: blue about a sixth of red, green between. The second film
// for mixed rolls has a clearly other mask, as orange.
constexpr Rgb orangeBase{0.85f, 0.34f, 0.15f};
constexpr Rgb secondBase{0.80f, 0.36f, 0.13f};
constexpr Rgb greyBase{0.80f, 0.80f, 0.80f};

struct Kind {
    char film = 'c';
    bool holder = false;
    int specks = 0;
    bool clip = false;
    bool base2 = false;
    bool light = false;
    bool touching = false;
    bool holes = false;
    bool band = false;
    bool dark = false;
    bool letterbox = false;
};

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        if (c == at) {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::optional<Kind> kindOf(const std::string& text) {
    const std::vector<std::string> parts = split(text, '+');
    if (parts.empty() || parts[0].size() != 1 || std::string("cbsp").find(parts[0][0]) == std::string::npos)
        return std::nullopt;
    Kind kind;
    kind.film = parts[0][0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "holder")
            kind.holder = true;
        else if (part == "clip")
            kind.clip = true;
        else if (part == "base2")
            kind.base2 = true;
        else if (part == "light")
            kind.light = true;
        else if (part == "touching")
            kind.touching = true;
        else if (part == "holes")
            kind.holes = true;
        else if (part == "band")
            kind.band = true;
        else if (part == "dark")
            kind.dark = true;
        else if (part == "letterbox")
            kind.letterbox = true;
        else if (part.rfind("specks=", 0) == 0)
            kind.specks = std::clamp(std::atoi(part.c_str() + 7), 0, 200);
        else
            return std::nullopt;
    }
    return kind;
}

std::vector<fs::path> photosIn(const fs::path& folder) {
    std::vector<fs::path> photos;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".tif"))
            photos.push_back(entry.path());
    }
    std::sort(photos.begin(), photos.end());
    return photos;
}

// How much of each layer's exposure comes from the light of the other two
// (the layers' sensitivities overlap and their dyes absorb beside their own
// colour), and the lens's flare over the whole frame.
constexpr float crosstalk = 0.3f;
constexpr float flare = 0.005f;

// A negative's transmittance for a scene value: the base, darkened by a
// density that grows with the log of the exposure.
Rgb negative(const Rgb& scene, const Rgb& base, bool grey) {
    Rgb out{};
    const float luma = 0.2627f * scene[0] + 0.6780f * scene[1] + 0.0593f * scene[2];
    for (int c = 0; c < 3; ++c) {
        const float own = std::max(scene[std::size_t(c)], 0.0f);
        const float value = (grey ? std::max(luma, 0.0f) : (1.0f - crosstalk) * own + crosstalk * std::max(luma, 0.0f)) + flare;
        const float density = 0.55f * std::log10(1.0f + value / 0.01f);
        out[std::size_t(c)] = base[std::size_t(c)] * std::pow(10.0f, -density);
    }
    return out;
}

bool writeTiff(const fs::path& path, std::uint32_t width, std::uint32_t height, const std::vector<float>& linear) {
    std::vector<std::uint16_t> samples(linear.size());
    for (std::size_t i = 0; i < linear.size(); ++i)
        samples[i] = std::uint16_t(std::lround(std::clamp(linear[i], 0.0f, 1.0f) * 65535.0f));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    corvel_engine::export_::BufferedFile sink(fd);
    corvel_engine::export_::TiffImage image;
    image.width = width;
    image.height = height;
    image.samples = samples;
    const bool written = corvel_engine::export_::write_tiff(sink, image).has_value() && sink.flush().has_value();
    return ::close(fd) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_test_roll PHOTOS KINDS FOLDER\n", stderr);
        return 2;
    }
    const fs::path photosFolder = argv[1];
    const std::vector<std::string> kindTexts = split(argv[2], ',');
    const fs::path folder = argv[3];
    const std::vector<fs::path> photos = photosIn(photosFolder);
    if (photos.empty()) {
        std::fprintf(stderr, "no photos in %s\n", photosFolder.c_str());
        return 77;
    }
    std::vector<Kind> kinds;
    for (const std::string& text : kindTexts) {
        const std::optional<Kind> kind = kindOf(text);
        if (!kind) {
            std::fprintf(stderr, "not a frame kind: %s\n", text.c_str());
            return 2;
        }
        kinds.push_back(*kind);
    }
    if (kinds.empty()) {
        std::fputs("no frames asked for\n", stderr);
        return 2;
    }
    std::error_code error;
    fs::create_directories(folder, error);

    nlohmann::json truth;
    truth["frames"] = nlohmann::json::array();
    std::mt19937 random(20261214);
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        const Kind& kind = kinds[index];
        const fs::path& photo = photos[index % photos.size()];
        auto decoded = corvel_engine::raw::decode(photo.string(), false);
        if (!decoded) {
            std::fprintf(stderr, "can't read %s: %s\n", photo.c_str(), decoded.error().message.c_str());
            return 1;
        }
        const corvel_engine::image::Image scene = decoded->image.resize_long_edge(longEdge);
        if (kind.light || kind.touching || kind.holes || kind.band || kind.dark || kind.letterbox || kind.film == 'p') {
            if (kind.film == 's') {
                std::fputs("light, touching, holes, band, dark and letterbox are layouts of negatives\n", stderr);
                return 2;
            }
            scan_layouts::Layout layout;
            layout.film = kind.film == 'c' ? scan_layouts::Film::Colour : scan_layouts::Film::Mono;
            layout.holder = 0.01f;
            if (kind.light)
                layout.light = {true, true, true, true};
            if (kind.holes) {
                // 5.5 mm of rebate on 35 mm film, along the strip.
                layout.holder = 0.004f;
                layout.rebate_across = 5.5f / 35.0f;
                layout.holes = scan_layouts::Holes::Plain;
            }
            if (kind.band) {
                layout.band = scan_layouts::Band::Across;
                layout.band_share = 0.03f;
                layout.band_place = 0.6f;
            }
            if (kind.dark) {
                layout.band = scan_layouts::Band::Left;
                layout.band_share = 0.2f;
            }
            if (kind.letterbox) {
                layout.band = scan_layouts::Band::TopBottom;
                layout.band_share = 0.2f;
            }
            if (kind.film == 'p') {
                // A print on a flatbed: no holder, the paper's white border.
                layout.positive = true;
                layout.holder = -1.0f;
                layout.border = 0.85f;
                layout.rebate_across = 0.06f;
                layout.rebate_along = 0.05f;
            }
            if (kind.touching) {
                layout.next_side = scan_layouts::Side::Right;
                layout.next = scan_layouts::Next::Touching;
                layout.next_share = 0.12f;
                layout.gap = 0.03f;
            }
            const scan_layouts::Made made = scan_layouts::make(scene, layout, scan_layouts::stock_a());
            char name[32];
            std::snprintf(name, sizeof name, "frame_%02zu.tif", index + 1);
            if (!writeTiff(folder / name, made.image.width, made.image.height,
                           std::vector<float>(made.image.data.begin(), made.image.data.end()))) {
                std::fprintf(stderr, "can't write %s\n", (folder / name).c_str());
                return 1;
            }
            const auto& p = made.picture_outer;
            nlohmann::json frame;
            frame["specks"] = nlohmann::json::array();
            frame["file"] = name;
            frame["photo"] = photo.filename().string();
            frame["film"] = kind.film == 'c' ? "colorNegative" : kind.film == 'p' ? "positive" : "blackAndWhite";
            const scan_layouts::FilmModel model = scan_layouts::stock_a();
            frame["base"] = kind.film == 'c' ? nlohmann::json(model.colour_base)
                                             : nlohmann::json(Rgb{model.mono_base, model.mono_base, model.mono_base});
            frame["holder"] = std::max<std::uint32_t>(4, longEdge / 25);
            frame["size"] = {made.image.width, made.image.height};
            frame["picture"] = {{"x0", p.x0}, {"y0", p.y0}, {"x1", p.x1}, {"y1", p.y1}};
            truth["frames"].push_back(frame);
            continue;
        }
        // The photo sits inside a rebate border, and that inside the holder.
        // A holder's mask leaves only a narrow strip of rebate round the
        // picture, as on a real scan: the picture starts within a few per
        // cent of the lit film's edge.
        const std::uint32_t holder = kind.holder ? std::max<std::uint32_t>(scene.width / 30, 4) : 0;
        const std::uint32_t rebate =
            kind.holder ? std::max<std::uint32_t>(scene.width / 40, 6) : std::max<std::uint32_t>(scene.width / 16, 8);
        const std::uint32_t width = scene.width + 2 * (holder + rebate);
        const std::uint32_t height = scene.height + 2 * (holder + rebate);
        const std::uint32_t x0 = holder + rebate, y0 = holder + rebate;
        const Rgb base = kind.film == 'b' ? greyBase : kind.base2 ? secondBase : orangeBase;

        std::vector<float> pixels(std::size_t(width) * height * 3);
        auto put = [&](std::uint32_t x, std::uint32_t y, const Rgb& value) {
            float* at = &pixels[(std::size_t(y) * width + x) * 3];
            at[0] = value[0];
            at[1] = value[1];
            at[2] = value[2];
        };
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const bool inHolder = x < holder || y < holder || x >= width - holder || y >= height - holder;
                const bool inPicture = x >= x0 && y >= y0 && x < x0 + scene.width && y < y0 + scene.height;
                Rgb value{};
                if (inHolder) {
                    value = {0.004f, 0.004f, 0.004f};
                } else if (!inPicture) {
                    // Unexposed film: the bare base, or black on a slide.
                    value = kind.film == 's' ? Rgb{0.01f, 0.01f, 0.01f} : base;
                } else {
                    const float* s = &scene.data[(std::size_t(y - y0) * scene.width + (x - x0)) * 3];
                    const Rgb sceneValue{s[0], s[1], s[2]};
                    if (kind.film == 's')
                        value = {std::clamp(s[0], 0.0f, 1.0f), std::clamp(s[1], 0.0f, 1.0f),
                                 std::clamp(s[2], 0.0f, 1.0f)};
                    else
                        value = negative(sceneValue, base, kind.film == 'b');
                }
                put(x, y, value);
            }

        nlohmann::json frame;
        if (kind.clip) {
            const std::uint32_t size = scene.width / 10;
            for (std::uint32_t y = y0 + size; y < y0 + 2 * size; ++y)
                for (std::uint32_t x = x0 + size; x < x0 + 2 * size; ++x)
                    put(x, y, {0.985f, 0.985f, 0.985f});
            frame["clip"] = {{"x0", x0 + size}, {"y0", y0 + size}, {"x1", x0 + 2 * size}, {"y1", y0 + 2 * size}};
        }
        frame["specks"] = nlohmann::json::array();
        std::uniform_int_distribution<std::uint32_t> across(x0 + 3 * speckRadius, x0 + scene.width - 3 * speckRadius);
        std::uniform_int_distribution<std::uint32_t> down(y0 + 3 * speckRadius, y0 + scene.height - 3 * speckRadius);
        for (int k = 0; k < kind.specks; ++k) {
            const std::uint32_t cx = across(random), cy = down(random);
            for (int dy = -speckRadius; dy <= speckRadius; ++dy)
                for (int dx = -speckRadius; dx <= speckRadius; ++dx)
                    if (dx * dx + dy * dy <= speckRadius * speckRadius) {
                        // Dust holds back most of the light in every
                        // channel alike: the film's colour stays, darker.
                        const std::uint32_t x = cx + std::uint32_t(dx), y = cy + std::uint32_t(dy);
                        const float* at = &pixels[(std::size_t(y) * width + x) * 3];
                        put(x, y, {at[0] * speckDim, at[1] * speckDim, at[2] * speckDim});
                    }
            frame["specks"].push_back({{"x", cx}, {"y", cy}, {"radius", speckRadius}});
        }

        char name[32];
        std::snprintf(name, sizeof name, "frame_%02zu.tif", index + 1);
        if (!writeTiff(folder / name, width, height, pixels)) {
            std::fprintf(stderr, "can't write %s\n", (folder / name).c_str());
            return 1;
        }
        frame["file"] = name;
        frame["photo"] = photo.filename().string();
        frame["film"] = kind.film == 'c' ? "colorNegative" : kind.film == 'b' ? "blackAndWhite" : "slide";
        frame["base"] = kind.film == 's' ? nlohmann::json(nullptr) : nlohmann::json(base);
        frame["holder"] = holder;
        frame["size"] = {width, height};
        frame["picture"] = {{"x0", x0}, {"y0", y0}, {"x1", x0 + scene.width}, {"y1", y0 + scene.height}};
        truth["frames"].push_back(frame);
    }
    std::ofstream out(folder / "truth.json");
    out << truth.dump(2) << '\n';
    return out.good() ? 0 : 1;
}

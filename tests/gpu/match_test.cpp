// GPU views against the CPU chain over a table of settings: 8-bit output
// within 2 everywhere and within 1 for at least 99.5 % of the samples,
// alpha always 255.
#include <functional>
#include <string>
#include <vector>

#include "engine/looks/builtin.hpp"
#include "fixture.hpp"
#include "gpu/render.hpp"
#include "gpu/source.hpp"

namespace {

using namespace gpu_test;
using st::FilmType;

struct Case {
    std::string name;
    FilmType film = FilmType::ColorNegative;
    std::uint32_t width = 64;
    std::uint32_t height = 48;
    std::function<void(st::ConversionSettings&, an::Analysis&)> edit = [](st::ConversionSettings&, an::Analysis&) {};
    cg::ViewRequest request{};
    bool camera_matrix = false;
};

[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    const auto add = [&](Case c) { out.push_back(std::move(c)); };
    const std::pair<FilmType, const char*> films[] = {{FilmType::ColorNegative, "colour_negative"},
                                                      {FilmType::BlackAndWhite, "black_and_white"},
                                                      {FilmType::Slide, "slide"},
                                                      {FilmType::Positive, "positive"}};
    for (const auto& [film, name] : films) {
        for (std::uint32_t pv = 1; pv <= 3; ++pv) {
            add({std::string(name) + "_process_" + std::to_string(pv),
                 film,
                 64,
                 48,
                 [pv](st::ConversionSettings& s, an::Analysis&) {
                     s.process_version = pv;
                     s.exposure = 0.3f;
                     s.contrast = 25.0f;
                     s.saturation = 20.0f;
                     s.highlights = -30.0f;
                     s.shadows = 25.0f;
                     s.blacks = -20.0f;
                     s.cyan_red = 10.0f;
                 },
                 {},
                 film == FilmType::Slide || film == FilmType::Positive});
        }
    }
    const auto looks = corvel_engine::looks::builtin_looks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        add({"look_" + std::to_string(i), FilmType::ColorNegative, 64, 48,
             [look = looks[i]](st::ConversionSettings& s, an::Analysis&) {
                 s.look = look;
                 s.look_amount = 80.0f;
             }});
    }
    add({"levels", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.adjustments.levels.rgb = {0.05f, 0.9f, 1.3f, 0.02f, 0.97f};
             s.adjustments.levels.blue.gamma = 0.8f;
         }});
    add({"curves", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.adjustments.curves.rgb = {{0.2f, 0.15f}, {0.5f, 0.55f}, {0.8f, 0.85f}};
             s.adjustments.curves.red = {{0.5f, 0.55f}};
         }});
    add({"hsl", FilmType::Slide, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             for (std::size_t b = 0; b < 8; ++b) {
                 s.adjustments.hsl.hue[b] = 30.0f - 10.0f * static_cast<float>(b);
                 s.adjustments.hsl.saturation[b] = -40.0f + 12.0f * static_cast<float>(b);
                 s.adjustments.hsl.luminance[b] = 20.0f - 5.0f * static_cast<float>(b);
             }
         }});
    add({"grading", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.adjustments.grading.shadows = {220.0f, 40.0f, -10.0f};
             s.adjustments.grading.midtones = {30.0f, 20.0f, 5.0f};
             s.adjustments.grading.highlights = {60.0f, 30.0f, 10.0f};
             s.adjustments.grading.global = {120.0f, 10.0f, 0.0f};
             s.adjustments.grading.balance = 20.0f;
         }});
    for (const float angle : {5.0f, -5.0f}) {
        add({angle > 0 ? "straighten_plus_5" : "straighten_minus_5", FilmType::ColorNegative, 64, 48,
             [angle](st::ConversionSettings& s, an::Analysis&) { s.straighten = angle; }});
    }
    add({"distortion_and_fringes", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.lens.distortion = 60.0f;
             s.lens.red_cyan = 80.0f;
             s.lens.blue_yellow = -60.0f;
             s.lens.vignetting = 40.0f;
         }});
    add({"lens_vignetting", FilmType::ColorNegative, 64, 48,
         [](st::ConversionSettings& s, an::Analysis&) { s.lens.vignetting = -50.0f; }});
    add({"slide_distortion_with_matrix",
         FilmType::Slide,
         64,
         48,
         [](st::ConversionSettings& s, an::Analysis&) {
             s.lens.distortion = -50.0f;
             s.lens.red_cyan = 50.0f;
         },
         {},
         true});
    for (std::uint8_t turns = 0; turns < 4; ++turns) {
        for (const bool flip : {false, true}) {
            add({"orientation_" + std::to_string(turns) + (flip ? "_flipped" : ""), FilmType::ColorNegative, 17, 33,
                 [turns, flip](st::ConversionSettings& s, an::Analysis&) {
                     s.orientation = {turns, flip, turns == 3 && flip};
                 }});
        }
    }
    add({"vignette_darkening", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.vignette = {-70.0f, 40.0f, -50.0f, 60.0f, 50.0f};
         }});
    add({"vignette_lightening_round", FilmType::Positive, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.vignette = {50.0f, 60.0f, 70.0f, 30.0f, 0.0f};
         }});
    add({"grain", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.grain = {60.0f, 10.0f, 70.0f};
         }});
    const std::pair<st::OutputSpace, const char*> spaces[] = {{st::OutputSpace::Srgb, "srgb"},
                                                              {st::OutputSpace::DisplayP3, "display_p3"},
                                                              {st::OutputSpace::AdobeRgb, "adobe_rgb"},
                                                              {st::OutputSpace::ProPhoto, "prophoto"}};
    for (const auto& [space, name] : spaces) {
        Case c{std::string("space_") + name, FilmType::ColorNegative, 64, 48,
               [](st::ConversionSettings& s, an::Analysis&) { s.saturation = 60.0f; }};
        c.request.space = space;
        add(c);
    }
    add({"size_17x33", FilmType::Slide, 17, 33});
    add({"size_1x37", FilmType::ColorNegative, 1, 37});
    add({"size_41x1", FilmType::Positive, 41, 1});
    add({"sharpening", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.sharpening = {120.0f, 1.5f, 30.0f};
         }});
    add({"sharpening_turned_with_effects", FilmType::Slide, 33, 17, [](st::ConversionSettings& s, an::Analysis&) {
             s.sharpening = {80.0f, 2.5f, 0.0f};
             s.orientation = {1, true, false};
             s.vignette.amount = -40.0f;
             s.grain.amount = 40.0f;
         }});
    add({"auto_crop_to_frame", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis& a) {
             s.auto_crop = true;
             s.process_version = 2;
             a.frame = st::CropRect{0.1f, 0.05f, 0.92f, 0.9f};
         }});
    add({"picture_straightened", FilmType::ColorNegative, 64, 48, [](st::ConversionSettings& s, an::Analysis& a) {
             s.auto_crop = true;
             a.picture = st::CropRect{0.12f, 0.1f, 0.9f, 0.88f};
             s.straighten = -8.0f;
             s.lens.distortion = 40.0f;
         }});
    add({"square_in_the_straightened_picture", FilmType::ColorNegative, 64, 48,
         [](st::ConversionSettings& s, an::Analysis& a) {
             a.picture = st::CropRect{0.12f, 0.1f, 0.9f, 0.88f};
             s.crop_ratio = 1.0f;
             s.straighten = 8.0f;
         }});
    add({"crop_straightened", FilmType::Positive, 64, 48, [](st::ConversionSettings& s, an::Analysis&) {
             s.crop = st::CropRect{0.2f, 0.1f, 0.8f, 0.85f};
             s.straighten = -3.0f;
         }});
    {
        Case halved{"reduced_by_2", FilmType::ColorNegative, 64, 48,
                    [](st::ConversionSettings& s, an::Analysis&) { s.grain.amount = 50.0f; }};
        halved.request.max_edge = 32;
        add(halved);
        Case third{"reduced_by_3_slide_with_matrix", FilmType::Slide, 63, 48};
        third.request.max_edge = 21;
        third.camera_matrix = true;
        add(third);
    }
    add({"region",
         FilmType::ColorNegative,
         64,
         48,
         [](st::ConversionSettings& s, an::Analysis&) {
             s.grain.amount = 30.0f;
             s.vignette.amount = -30.0f;
         },
         {st::CropRect{0.3f, 0.2f, 0.7f, 0.65f}, cg::full_resolution, st::OutputSpace::Srgb}});
    return out;
}

class GpuMatchesCpu : public GpuTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GpuMatchesCpu, WithinOneLevel) {
    const Case& c = GetParam();
    st::ConversionSettings s;
    s.film_type = c.film;
    s.auto_crop = false;
    an::Analysis a = analysis_for(c.film);
    c.edit(s, a);
    const img::Image scan = scan_for(c.film, c.width, c.height, c.camera_matrix);

    const auto source = cg::Source::upload(gpu(), scan);
    ASSERT_TRUE(source);
    const auto view = cg::try_render(gpu(), *source, s, a, c.request);
    ASSERT_TRUE(view);
    const cg::RenderedView cpu = cpu_view(scan, s, a, c.request);
    ASSERT_EQ(view->width, cpu.width);
    ASSERT_EQ(view->height, cpu.height);
    EXPECT_EQ(view->full_width, cpu.full_width);
    EXPECT_EQ(view->full_height, cpu.full_height);
    ASSERT_EQ(view->rgba.size(), std::size_t{view->width} * view->height * 4);

    const Difference d = compare(*view, cpu);
    EXPECT_TRUE(d.alpha_opaque);
    EXPECT_LE(d.max, 2) << d.first_far;
    EXPECT_GE(d.within_one, 0.995) << d.first_far;
}

INSTANTIATE_TEST_SUITE_P(Settings, GpuMatchesCpu, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace

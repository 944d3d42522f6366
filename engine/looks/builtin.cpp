/*
 * Builds the starter Looks, each from look() plus only the settings in which it differs from a
 * default Look. Curve points are input and output in display gamma, and the channel curves act on
 * what the master curve returns. Members left alone keep their defaults: an empty curve is a
 * straight line and an absent matrix is skipped.
 */
#include "engine/looks/builtin.hpp"

#include <string>

namespace corvel_engine::looks {

Look look(std::string_view slug, std::string_view name, std::string_view description) {
    Look l;
    l.id = "corvel." + std::string(slug);
    l.name = name;
    l.description = description;
    return l;
}

std::vector<Look> builtin_looks() {
    std::vector<Look> looks;

    Look portra = look("portra-400", "Portra 400",
                       "Soft contrast, open shadows, warm highlights and gentle color \u2014 flattering on skin.");
    // The end points lift black to 0.03 and hold white at 0.98, which softens the contrast.
    portra.curve_rgb = {{0.0f, 0.03f}, {0.25f, 0.25f}, {0.75f, 0.76f}, {1.0f, 0.98f}};
    // Red rises and blue falls by equal amounts, 0.01 at 0.5 and 0.02 at 0.85, so the warmth grows
    // towards the highlights.
    portra.curve_r = {{0.5f, 0.51f}, {0.85f, 0.87f}};
    portra.curve_b = {{0.5f, 0.49f}, {0.85f, 0.83f}};
    // Each row sums to 1 (1.03 - 0.02 - 0.01), so a grey pixel passes through unchanged. Keep that
    // sum when editing, or the matrix tints neutrals.
    portra.matrix = Mat3f{{{1.03f, -0.02f, -0.01f}, {-0.01f, 1.01f, 0.0f}, {0.0f, -0.02f, 1.02f}}};
    portra.saturation = -0.06f;
    looks.push_back(std::move(portra));

    Look gold = look("gold-200", "Gold 200", "Warm, golden and nostalgic, with rich color.");
    gold.curve_rgb = {{0.2f, 0.18f}, {0.5f, 0.52f}, {0.8f, 0.83f}};
    gold.curve_r = {{0.5f, 0.53f}, {0.8f, 0.84f}};
    gold.curve_g = {{0.5f, 0.51f}};
    gold.curve_b = {{0.3f, 0.27f}, {0.6f, 0.55f}, {0.9f, 0.86f}};
    gold.saturation = 0.12f;
    looks.push_back(std::move(gold));

    Look ektar = look("ektar-100", "Ektar 100", "Vivid, saturated color with punchy contrast and deep blues.");
    ektar.curve_rgb = {{0.2f, 0.15f}, {0.5f, 0.51f}, {0.8f, 0.86f}};
    ektar.curve_b = {{0.25f, 0.27f}, {0.5f, 0.5f}};
    // The rows again sum to 1; the negative off-diagonal terms push the channels apart, adding
    // colour before the curves and the saturation change.
    ektar.matrix = Mat3f{{{1.08f, -0.05f, -0.03f}, {-0.03f, 1.06f, -0.03f}, {-0.02f, -0.04f, 1.06f}}};
    ektar.saturation = 0.22f;
    looks.push_back(std::move(ektar));

    Look cinestill = look("cinestill-800t", "CineStill 800T",
                          "Cool, cinematic tungsten balance: teal shadows, warm practical lights.");
    cinestill.curve_rgb = {{0.0f, 0.02f}, {0.3f, 0.28f}, {0.7f, 0.73f}};
    // At 0.2 red drops to 0.18 while blue rises to 0.24, for the teal shadows; at 0.85 the two
    // swap direction, for the warm lights.
    cinestill.curve_r = {{0.2f, 0.18f}, {0.85f, 0.88f}};
    cinestill.curve_g = {{0.2f, 0.21f}};
    cinestill.curve_b = {{0.2f, 0.24f}, {0.5f, 0.52f}, {0.85f, 0.83f}};
    cinestill.saturation = 0.04f;
    looks.push_back(std::move(cinestill));

    Look fuji = look("fuji-400h", "Fuji 400H", "Airy pastel tones, cool greens and soft, bright highlights.");
    fuji.curve_rgb = {{0.0f, 0.05f}, {0.3f, 0.32f}, {0.7f, 0.71f}, {1.0f, 0.97f}};
    fuji.curve_r = {{0.3f, 0.29f}, {0.8f, 0.81f}};
    fuji.curve_g = {{0.3f, 0.32f}};
    fuji.curve_b = {{0.3f, 0.32f}, {0.8f, 0.79f}};
    fuji.saturation = -0.12f;
    looks.push_back(std::move(fuji));

    Look hp5 = look("hp5", "HP5 Plus", "Classic black and white with moderate contrast and open midtones.");
    hp5.curve_rgb = {{0.0f, 0.02f}, {0.25f, 0.22f}, {0.75f, 0.79f}, {1.0f, 1.0f}};
    // The pixel becomes its luma before the curves, so only the master curve is set; differing
    // channel curves would tint the grey.
    hp5.monochrome = true;
    looks.push_back(std::move(hp5));

    Look trix = look("tri-x", "Tri-X 400", "Gritty, contrasty black and white with deep blacks.");
    trix.curve_rgb = {{0.15f, 0.1f}, {0.5f, 0.5f}, {0.85f, 0.91f}};
    trix.monochrome = true;
    looks.push_back(std::move(trix));

    return looks;
}

}  // namespace corvel_engine::looks

/*
 * Builds the built-in colour profiles with Little CMS and serialises them. icc_bytes picks the
 * primaries, white and curve, build assembles a profile from them, and save turns it into bytes.
 * make parses those bytes again, except for sRGB, which it takes straight from cms::Profile.
 * Little CMS objects are held in unique_ptrs with matching deleters, so a throw on the way
 * releases them.
 */
#include "raw/profiles.hpp"

#include <lcms2.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/color/color.hpp"

namespace corvel_engine::profiles {

namespace {

struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct CurveFree {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
struct MluFree {
    void operator()(cmsMLU* m) const { cmsMLUfree(m); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;
using CurvePtr = std::unique_ptr<cmsToneCurve, CurveFree>;

// Primaries and whites as output encoding defines them.
constexpr color::Primaries srgb{{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}};
constexpr color::Primaries display_p3{{{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}};
constexpr color::Primaries adobe_rgb{{{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}};
constexpr color::Primaries prophoto{{{0.734699, 0.265301}, {0.159597, 0.840403}, {0.036598, 0.000105}}};

// The sRGB curve as an ICC parametric curve of type 4:
// Y = ((a X + b)^g) for X >= d, Y = c X below.
CurvePtr srgb_curve() {
    // In the order g, a, b, c, d. The branches meet at d, where both give about 0.0031 (0.04045 /
    // 12.92), and X = 1 gives 1.
    const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return CurvePtr(cmsBuildParametricToneCurve(nullptr, 4, p));
}

// BT.2020's (and BT.709's) camera curve, inverted to decoding form.
CurvePtr bt2020_curve() {
    // The linear part ends at 0.081, which decodes to 0.081 / 4.5 = 0.018.
    const cmsFloat64Number p[5] = {1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081};
    return CurvePtr(cmsBuildParametricToneCurve(nullptr, 4, p));
}

CurvePtr gamma_curve(double gamma) {
    return CurvePtr(cmsBuildGamma(nullptr, gamma));
}

// The three channels share one curve, which the caller still owns: Little CMS stores its own
// copies in the profile.
ProfilePtr build(const color::Primaries& pr, color::Xy white, const CurvePtr& curve, const char* name) {
    if (!curve) throw std::bad_alloc();
    const cmsCIExyY wp{white.x, white.y, 1.0};
    const cmsCIExyYTRIPLE prim{{pr[0].x, pr[0].y, 1.0}, {pr[1].x, pr[1].y, 1.0}, {pr[2].x, pr[2].y, 1.0}};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    ProfilePtr p(cmsCreateRGBProfile(&wp, &prim, curves));
    if (!p) throw std::bad_alloc();
    const std::unique_ptr<cmsMLU, MluFree> desc(cmsMLUalloc(nullptr, 1));
    // A failure here is tolerated: the profile is still returned, only without this name.
    if (desc && cmsMLUsetASCII(desc.get(), "en", "US", name)) {
        cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, desc.get());
    }
    return p;
}

std::vector<std::uint8_t> save(void* profile) {
    cmsUInt32Number size = 0;
    // Without a buffer the call only reports the size needed; the second call fills the buffer and
    // updates size, to which the vector is then cut.
    if (!cmsSaveProfileToMem(profile, nullptr, &size)) throw std::bad_alloc();
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) throw std::bad_alloc();
    bytes.resize(size);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> icc_bytes(Builtin which) {
    switch (which) {
        case Builtin::Srgb: {
            const ProfilePtr p(cmsCreate_sRGBProfile());
            return save(p.get());
        }
        case Builtin::DisplayP3:
            // The temporary profile lives until the end of the full expression, so the raw pointer
            // stays valid while save runs.
            return save(build(display_p3, color::d65, srgb_curve(), "Display P3").get());
        case Builtin::AdobeRgb:
            // 563 / 256, the gamma of Adobe RGB (1998).
            return save(build(adobe_rgb, color::d65, gamma_curve(2.19921875), "Adobe RGB (1998)").get());
        case Builtin::ProPhotoRgb:
            return save(build(prophoto, color::d50, gamma_curve(1.8), "ProPhoto RGB").get());
        case Builtin::Bt2020:
            // Leaves the switch for the return below, which also serves a value outside the
            // enumerators.
            break;
    }
    return save(build(color::rec2020_primaries, color::d65, bt2020_curve(), "BT.2020").get());
}

cms::Profile make(Builtin which) {
    if (which == Builtin::Srgb) return cms::Profile::srgb();
    auto p = cms::Profile::from_icc(icc_bytes(which));
    // Bytes the library just wrote always read back.
    if (!p) throw std::runtime_error(p.error().message);
    return std::move(*p);
}

}  // namespace corvel_engine::profiles

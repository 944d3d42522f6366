// Colour management through Little CMS: ICC profiles and float transforms
// between them, as owned handles.
//
// Each profile and each transform has its own library context, whose error
// handler records the library's messages; an operation that fails returns
// them as its error text. A transform is made without the library's
// one-pixel cache, so one transform can run on many threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace corvel_engine::cms {

// A colour-management failure; `message` is the library's own text.
struct Error {
    std::string message;
};

// How float samples are laid out: three per pixel, or one.
enum class Layout : std::uint8_t { Rgb, Gray };

constexpr std::size_t channels(Layout layout) {
    return layout == Layout::Rgb ? 3 : 1;
}

class Profile {
  public:
    // A profile parsed from ICC bytes.
    static std::expected<Profile, Error> from_icc(std::span<const std::uint8_t> bytes);
    // The built-in sRGB profile.
    static Profile srgb();

    // The profile serialised as ICC bytes.
    std::expected<std::vector<std::uint8_t>, Error> to_icc() const;
    // An independent copy (serialised and parsed again), to change freely.
    std::expected<Profile, Error> copy() const;

    Profile(Profile&&) noexcept;
    Profile& operator=(Profile&&) noexcept;
    ~Profile();

    // The library's profile handle (cmsHPROFILE), for queries; owned here.
    void* handle() const;

  private:
    struct State;
    explicit Profile(std::unique_ptr<State> s);
    std::unique_ptr<State> state_;
};

class Transform {
  public:
    // A float transform from `source` to `target`, perceptual intent, the
    // same layout on both sides. The profiles may be released afterwards.
    static std::expected<Transform, Error> create(const Profile& source, const Profile& target,
                                                  Layout layout);

    Transform(Transform&&) noexcept;
    Transform& operator=(Transform&&) noexcept;
    ~Transform();

    Layout layout() const;

    // Transforms whole pixels from `in` into `out` (equal lengths, a whole
    // number of pixels, at most 2^32 - 1 pixels); an error when the lengths
    // do not fit or the library reported a failure. Safe to call from many
    // threads at once.
    std::expected<void, Error> run(std::span<const float> in, std::span<float> out) const;

  private:
    struct State;
    explicit Transform(std::unique_ptr<State> s);
    std::unique_ptr<State> state_;
};

}  // namespace corvel_engine::cms

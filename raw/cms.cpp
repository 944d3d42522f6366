/*
 * Owns Little CMS profiles and transforms, each together with a library context and an error log
 * on the heap. The library reports problems through a callback that appends to the log, and the
 * methods turn that text into an Error. Profiles come from from_icc or srgb; Transform::create
 * combines two of them, and Transform::run then converts float pixels. Keeping the state behind a
 * unique_ptr means that moving a Profile or Transform does not move the log its context points to.
 */
#include "raw/cms.hpp"

#include <fmt/format.h>
#include <lcms2.h>

#include <limits>
#include <mutex>
#include <utility>

namespace corvel_engine::cms {

namespace {

// The library's messages for one context, collected from any thread.
class ErrorLog {
  public:
    // Joins messages in order of arrival: "a" and then "b" read back as "a; b". The lock keeps
    // messages whole when several threads run the same transform.
    void add(std::string_view text) {
        const std::lock_guard lock(mutex_);
        if (!text_.empty()) text_ += "; ";
        text_ += text;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        text_.clear();
    }
    // Returns a copy made under the lock, since a reference could be read while another thread
    // appends.
    std::string text() const {
        const std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    mutable std::mutex mutex_;
    std::string text_;
};

// The library calls this with the context that failed; its user data is the log passed to
// cmsCreateContext. A null log drops the message, and a null text still leaves the code on record.
void log_error(cmsContext context, cmsUInt32Number code, const char* text) {
    auto* log = static_cast<ErrorLog*>(cmsGetContextUserData(context));
    if (log != nullptr) log->add(fmt::format("{} (code {})", text != nullptr ? text : "", code));
}

// A library context whose errors land in `log` (which must outlive it).
struct Context {
    cmsContext handle = nullptr;

    // The log's address is stored as user data, so the log must stay where it is. If creation
    // fails, `handle` stays null and callers have to test it.
    explicit Context(ErrorLog& log) : handle(cmsCreateContext(nullptr, &log)) {
        if (handle != nullptr) cmsSetLogErrorHandlerTHR(handle, log_error);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() {
        if (handle != nullptr) cmsDeleteContext(handle);
    }
};

// Prefers the library's own words; the fallback covers a call that failed without reporting
// anything.
Error failure(const ErrorLog& log, std::string_view fallback) {
    std::string text = log.text();
    return Error{text.empty() ? std::string(fallback) : std::move(text)};
}

}  // namespace

// Members are released in reverse order: the profile before its context,
// the context before the log its handler writes to.
struct Profile::State {
    ErrorLog log;
    // Declared after `log`, because the context needs the log to be constructed first.
    Context context{log};
    cmsHPROFILE profile = nullptr;

    ~State() {
        if (profile != nullptr) cmsCloseProfile(profile);
    }
};

Profile::Profile(std::unique_ptr<State> s) : state_(std::move(s)) {}
Profile::Profile(Profile&&) noexcept = default;
Profile& Profile::operator=(Profile&&) noexcept = default;
Profile::~Profile() = default;

// Not for a moved-from Profile, whose state_ is null. The result itself can be null if srgb could
// not create its profile.
void* Profile::handle() const {
    return state_->profile;
}

// The library takes its own copy of the bytes, so they need not outlive the call; copy relies on
// this when it passes a local buffer.
std::expected<Profile, Error> Profile::from_icc(std::span<const std::uint8_t> bytes) {
    auto s = std::make_unique<State>();
    if (s->context.handle == nullptr)
        return std::unexpected(Error{"could not create a colour context"});
    // The library takes a 32-bit length. Without this test the cast below would cut a larger size
    // short and only part of the profile would be parsed.
    if (bytes.size() > std::numeric_limits<cmsUInt32Number>::max()) {
        return std::unexpected(Error{"ICC profile is too large"});
    }
    s->profile = cmsOpenProfileFromMemTHR(s->context.handle, bytes.data(),
                                          static_cast<cmsUInt32Number>(bytes.size()));
    if (s->profile == nullptr) return std::unexpected(failure(s->log, "unreadable ICC profile"));
    return Profile(std::move(s));
}

// Has no error result: if creation fails the handle stays null, and to_icc and Transform::create
// report it as a missing profile.
Profile Profile::srgb() {
    auto s = std::make_unique<State>();
    s->profile = cmsCreate_sRGBProfileTHR(s->context.handle);
    return Profile(std::move(s));
}

std::expected<std::vector<std::uint8_t>, Error> Profile::to_icc() const {
    if (state_->profile == nullptr) return std::unexpected(Error{"missing colour profile"});
    cmsUInt32Number size = 0;
    // Drops messages from earlier operations, so that an error returned below describes this one.
    state_->log.clear();
    // With a null buffer the library only computes the size; the second call fills a buffer of
    // that size.
    if (!cmsSaveProfileToMem(state_->profile, nullptr, &size)) {
        return std::unexpected(failure(state_->log, "could not serialise the colour profile"));
    }
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(state_->profile, bytes.data(), &size)) {
        return std::unexpected(failure(state_->log, "could not serialise the colour profile"));
    }
    bytes.resize(size);
    return bytes;
}

// The new Profile has its own context and log, so edits made through its handle leave this one
// unchanged.
std::expected<Profile, Error> Profile::copy() const {
    auto bytes = to_icc();
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return from_icc(*bytes);
}

struct Transform::State {
    ErrorLog log;
    Context context{log};
    cmsHTRANSFORM transform = nullptr;
    Layout layout = Layout::Rgb;

    ~State() {
        if (transform != nullptr) cmsDeleteTransform(transform);
    }
};

Transform::Transform(std::unique_ptr<State> s) : state_(std::move(s)) {}
Transform::Transform(Transform&&) noexcept = default;
Transform& Transform::operator=(Transform&&) noexcept = default;
Transform::~Transform() = default;

Layout Transform::layout() const {
    return state_->layout;
}

// The same sample format is used on both sides, so a colour space that does not fit `layout`, such
// as a gray profile with Rgb, makes the library refuse the transform.
std::expected<Transform, Error> Transform::create(const Profile& source, const Profile& target,
                                                  Layout layout) {
    auto s = std::make_unique<State>();
    if (s->context.handle == nullptr)
        return std::unexpected(Error{"could not create a colour context"});
    s->layout = layout;
    const cmsUInt32Number format = layout == Layout::Rgb ? TYPE_RGB_FLT : TYPE_GRAY_FLT;
    if (source.handle() == nullptr || target.handle() == nullptr) {
        return std::unexpected(Error{"missing colour profile"});
    }
    s->transform =
        cmsCreateTransformTHR(s->context.handle, source.handle(), format, target.handle(), format,
                              INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (s->transform == nullptr) {
        return std::unexpected(failure(s->log, "could not create the colour transform"));
    }
    // Only what goes wrong while running counts from here on.
    s->log.clear();
    return Transform(std::move(s));
}

std::expected<void, Error> Transform::run(std::span<const float> in, std::span<float> out) const {
    const std::size_t ch = channels(state_->layout);
    // With Rgb, 12 samples are 4 pixels, while 10 leave a remainder of 1 and are refused. Equal
    // lengths keep the library from writing past the end of `out`.
    if (in.size() != out.size() || in.size() % ch != 0) {
        return std::unexpected(Error{
            fmt::format("{} samples in, {} out: not the same whole number of {}-channel pixels",
                        in.size(), out.size(), ch)});
    }
    const std::size_t pixels = in.size() / ch;
    if (pixels > std::numeric_limits<cmsUInt32Number>::max()) {
        return std::unexpected(Error{"too many pixels for one transform call"});
    }
    // Empty spans may carry null pointers, so the library is not called for them. The count it
    // takes is in pixels, not samples.
    if (pixels > 0) {
        cmsDoTransform(state_->transform, in.data(), out.data(),
                       static_cast<cmsUInt32Number>(pixels));
    }
    // The library reports a failure only through the context's handler.
    std::string text = state_->log.text();
    if (!text.empty()) return std::unexpected(Error{std::move(text)});
    return {};
}

}  // namespace corvel_engine::cms

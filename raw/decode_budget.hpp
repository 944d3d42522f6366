// One budget for the memory of every decode running in the process, and of
// every full-size image kept after it.
//
// Each decode has its own limit, but decodes run side by side (the viewer's,
// the thumbnail workers', the exports'): a decode takes a share of this
// budget before it allocates anything image-sized, and what its image takes
// of the share is kept for as long as the image is held. A share that
// doesn't fit beside the others waits until they are given back; a share
// larger than the whole budget could never fit and is refused at once.
// Waiting decodes of the frame on screen go before background ones.
//
// Images of background work (an export, a contact sheet, a thumbnail) are
// given back when that work lets them go, so a background decode waits for
// them: with them and the running decodes out of the way it goes ahead
// alone, however large it is, so one frame larger than the budget still
// goes, one at a time. An export's decode takes the share of the converted
// picture as well (`watch_decodes`), so that an export never waits for
// memory while it holds its scan's image. What the frame on screen keeps
// holds back the next frame on screen's decode, but never background work
// for good: a background decode that only kept images of the frame on
// screen keep out goes ahead alone. The budget is then exceeded by the kept
// image and that one share at most, and nothing waits for an image that is
// only given back when its frame is left.
//
// Every wait can be ended: a decode watches a stop flag of its owner's, and
// closing the budget (the process is quitting) ends every decode, waiting or
// running, at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "raw/error.hpp"

namespace corvel_engine::raw {

enum class DecodePriority : std::uint8_t {
    Background,  // thumbnails and other work the user isn't looking at
    Foreground,  // the frame on screen
};

class DecodeBudget {
  public:
    explicit DecodeBudget(std::uint64_t total);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // A share of the budget, given back when it is destroyed.
    class Share {
      public:
        Share(Share&& other) noexcept;
        Share& operator=(Share&&) = delete;
        Share(const Share&) = delete;
        ~Share();
        std::uint64_t bytes() const { return bytes_; }
        // Gives back what is above `bytes` and keeps the rest for the image
        // the decode made, for as long as the share lives: kept by the frame
        // on screen, it holds back a background decode only while another
        // one runs; kept by background work, until it is given back. A
        // share never grows.
        void keep(std::uint64_t bytes);
        // Up to `bytes` of a kept share, moved into a share of their own of
        // the same kind (an export's converted picture, out of its scan's
        // share); this one keeps the rest.
        Share split(std::uint64_t bytes);

      private:
        friend class DecodeBudget;
        enum class State : std::uint8_t { running, working, kept };
        Share(DecodeBudget* budget, std::uint64_t bytes, bool screen, State state)
            : budget_(budget), bytes_(bytes), screen_(screen), state_(state) {}
        DecodeBudget* budget_;
        std::uint64_t bytes_;
        bool screen_;  // of the frame on screen
        State state_;
    };

    // Waits until `bytes` fit beside the shares held (a background decode
    // also when only the frame on screen's images and no running decode or
    // image of background work are held); nothing, at once, when they are
    // more than the whole budget, and nothing when the thread's decode is
    // asked to stop while it waits or the budget is closed.
    std::optional<Share> take(std::uint64_t bytes, DecodePriority priority);
    // A share for an image made beside one its maker keeps already (an
    // export's converted picture when its decode did not take that share):
    // given at once, never waiting, as waiting while holding an image could
    // wait for good; it may take the budget past its total.
    Share add(std::uint64_t bytes, DecodePriority priority);

    std::uint64_t total() const { return total_.load(std::memory_order_relaxed); }
    // Every share held, kept ones included.
    std::uint64_t held() const;
    // The part of `held` that the frame on screen's images keep.
    std::uint64_t kept() const;
    // The part of `held` that the images of background work keep.
    std::uint64_t working() const;
    // Decodes waiting for their share now.
    int waiting() const;
    // Whether a decode of the frame on screen is among them.
    bool foreground_waiting() const;
    // Whether a decode watching `stop` is among them.
    bool waiting_for(const std::int32_t* stop) const;

    // Another size for the budget, from now on (a developer's run that tries
    // a small machine); decodes waiting look again.
    void set_total(std::uint64_t total);

    // Ends every wait at once and refuses every later share; running decodes
    // of the process's budget end at their next strip or row
    // (`decode_stopped`). For good: the process is quitting.
    void close();
    bool closed() const { return closed_.load(std::memory_order_relaxed); }

    // The process's budget, from this machine's memory (`budget_for`).
    static DecodeBudget& process();

  private:
    void give_back(std::uint64_t bytes, Share::State state);
    // A running share of `taken` bytes keeps `kept` of them (no more) as
    // `state` and gives back the rest, and the waiters look again.
    void keep(std::uint64_t taken, std::uint64_t kept, Share::State state);
    std::uint64_t& counter(Share::State state);

    std::atomic<std::uint64_t> total_;
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t taken_ = 0;    // shares of decodes still running
    std::uint64_t working_ = 0;  // shares kept by images of background work
    std::uint64_t kept_ = 0;     // shares kept by the frame on screen's images
    int waiting_foreground_ = 0;
    // The stop flags of the decodes waiting (null for one without), one
    // entry a waiting decode.
    std::vector<const std::int32_t*> waiters_;
};

// The budget on a machine with `physical_bytes` of memory: half of it, and
// never more than one decode may allocate (`raster::memory_ceiling`); that
// ceiling when the size is unknown (0).
std::uint64_t budget_for(std::uint64_t physical_bytes);

// The priority of the decodes this thread starts (Background unless set).
DecodePriority current_decode_priority();
// The stop flag they watch (null unless set).
const std::int32_t* current_decode_stop();
// Whether the image they make is converted whole after (an export's).
bool current_decode_converts();
// What a decode of this thread takes beside an image of `image_bytes` for
// its conversion: as much again when it converts, else nothing.
std::uint64_t conversion_share(std::uint64_t image_bytes);

// What this thread's decodes watch: their priority, and a flag that its
// owner sets (to anything but 0) when the image is no longer wanted. The
// decoders look at the flag between strips or rows, and a decode waiting for
// its share looks at it while it waits; a stopped decode ends with
// `stopped_error()`. The flag must outlive the decodes. With `converts` the
// image is converted whole after (an export): the decode's share holds the
// converted picture's memory too.
void watch_decodes(DecodePriority priority, const std::int32_t* stop, bool converts = false);
// Whether this thread's current decode was asked to stop, or the process's
// budget was closed.
bool decode_stopped();
// What a stopped decode ends with.
Error stopped_error();

// Sets this thread's decode priority and stop flag for as long as it lives.
class DecodePriorityScope {
  public:
    explicit DecodePriorityScope(DecodePriority priority, const std::int32_t* stop = nullptr, bool converts = false);
    ~DecodePriorityScope();
    DecodePriorityScope(const DecodePriorityScope&) = delete;
    DecodePriorityScope& operator=(const DecodePriorityScope&) = delete;

  private:
    DecodePriority before_;
    const std::int32_t* stop_before_;
    bool converts_before_;
};

}  // namespace corvel_engine::raw

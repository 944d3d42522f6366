// Large sample buffers for decoded images.
//
// A decoded image's float samples are the largest buffer a decode makes
// (about 100 MB for a 24-megapixel RAW), and touching its memory the first
// time costs a page fault every 4 KB, which on some machines takes longer
// than converting the samples. The buffer is therefore allocated first,
// asked to be backed by huge pages where the kernel offers them on request,
// and only then zero-filled.
#pragma once

#include <cstddef>
#include <vector>

namespace corvel_engine::memory {

// `count` zero floats.
std::vector<float> zeroed_floats(std::size_t count);

}  // namespace corvel_engine::memory

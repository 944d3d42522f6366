// The upper halves of the processor's wide vector registers.
//
// The engine is compiled for the baseline x86-64 instruction set (SSE), while
// the C library's maths functions (`powf`, `expf`, ...) are picked at run time
// in their AVX form. While the upper halves of the 256-bit registers hold
// data, each such switch between the two forms costs the processor dearly
// (a `powf` then takes about twenty times as long). The engine itself never
// leaves them dirty, but a host program may (Qt's settings code does), and a
// new thread starts with the state of the thread that made it, so the pool's
// workers can carry it for their whole life.
#pragma once

namespace corvel_engine::core {

// Clears the upper halves on the calling thread: a single instruction on
// processors with AVX, nothing elsewhere. Values and results do not change.
void clear_upper_vector_state() noexcept;

}  // namespace corvel_engine::core

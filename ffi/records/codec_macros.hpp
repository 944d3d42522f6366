// Declarations of the codecs of bridge records and enumerations.
#pragma once

#include "ffi/wire.hpp"

// A record's codec, defined field by field in its records .cpp file.
#define CORVEL_FFI_RECORD(Type, Name)                  \
    template <>                                        \
    struct Codec<Type> {                               \
        static constexpr std::string_view name = Name; \
        static void write(Writer& w, const Type& v);   \
        static Type read(Reader& r);                   \
    }

// A plain enumeration of `Count` variants numbered 0 .. Count - 1.
#define CORVEL_FFI_ENUM(Type, Name, Count)                                            \
    template <>                                                                       \
    struct Codec<Type> {                                                              \
        static constexpr std::string_view name = Name;                                \
        static constexpr std::size_t variants = Count;                                \
        static void write(Writer& w, Type v) { EnumCodec<Type, Count>::write(w, v); } \
        static Type read(Reader& r) { return EnumCodec<Type, Count>::read(r, name); } \
    }

#pragma once
// What the fuzz targets share: a failed check that libFuzzer reports as a crash, and the
// method table the documents read by them refer to.

#include "engine/fractal_method.h"

namespace zel::fuzz {

// Stops the run at once: libFuzzer keeps the input that did it.
inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline const MethodTable& FuzzMethods()
{
    static const MethodTable table = [] {
        MethodTable t;
        RegisterMethods(t);
        return t;
    }();
    return table;
}

}  // namespace zel::fuzz

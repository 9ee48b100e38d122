#pragma once

// How a fuzz target reports a broken property: as a crash, which libFuzzer
// records as a finding together with the input.

#include <cstdio>
#include <cstdlib>

namespace kirva::fuzz {

// Stops the run as a finding when a property does not hold.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace kirva::fuzz

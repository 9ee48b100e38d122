#!/usr/bin/env bash
# Builds everything and runs every test: the formatting check, the native unit
# tests, the fuzz targets (bounded in time), the unit tests under the
# sanitizers, then the Windows build with its checks and the end-to-end tests
# under Wine.
#
# KIRVA_JOBS sets how many compile jobs and tests run at once (default: one
# per core; the Wine tests at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KIRVA_JOBS:-$(nproc)}
if [[ ! $jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
    echo "test.sh: KIRVA_JOBS must be a whole number from 1 to 9999, not \"$jobs\"" >&2
    exit 2
fi

bash scripts/install-deps.sh
bash scripts/check-format.sh

cmake --preset native
cmake --build --preset native -j "$jobs"
bash scripts/check-tidy.sh
ctest --preset native -j "$jobs"

# The benchmarks are no part of the tests' builds; built once here, optimised as
# they are measured, so that they keep compiling.
cmake --preset native-release
cmake --build --preset bench -j "$jobs"

# The fuzz targets, each for a bounded time (KIRVA_FUZZ_SECONDS, default 60).
bash scripts/fuzz.sh

# The same tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset native-sanitize
cmake --build --preset native-sanitize -j "$jobs"
ctest --preset native-sanitize -j "$jobs"

# The start-up benchmark's programs likewise, in the Windows tree, which the
# plain configure below then returns to the tests' build.
cmake --preset mingw-release -DKIRVA_BENCHMARKS=ON
cmake --build --preset bench-startup -j "$jobs"
cmake --preset mingw-release
cmake --build --preset mingw-release -j "$jobs"
ctest --preset mingw-release -j "$(( jobs < 8 ? jobs : 8 ))"

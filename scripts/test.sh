#!/usr/bin/env bash
# Builds everything and runs every test: the native unit tests, then the
# Windows build with its checks and the end-to-end tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

jobs=$(nproc)

cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

cmake --preset mingw-release
cmake --build --preset mingw-release -j "$jobs"
ctest --preset mingw-release -j "$(( jobs < 8 ? jobs : 8 ))"

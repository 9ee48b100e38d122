#!/bin/bash
# Builds the release outputs a second time, from a copy of the source at
# another path (with a space in it) into another build tree, at another time,
# with another umask, time zone and locale, and compares them byte for byte
# with those of this build tree.
#
#   check-reproducible.sh <source> <build tree> <SOURCE_DATE_EPOCH of the build tree>
#                         <generator> <build type> <toolchain file> <output>...
#
# The toolchain file is taken from the copy when it lies inside the source.
# Each output is a path relative to the build tree. The copy is kept when the
# outputs differ, for a look at what differs, and removed otherwise.
set -uo pipefail
source=$1 build=$2 epoch=$3 generator=$4 build_type=$5 toolchain=$6
shift 6
outputs=("$@")

fail() { echo "FAIL $*"; exit 1; }
for output in "${outputs[@]}"; do
    [[ -f $build/$output ]] || fail "no $output in $build: build the release outputs first"
done

work="$build/reproducible check"
copy="$work/source tree"
second="$copy/build/release"
rm -rf "$work"
mkdir -p "$copy" || fail "cannot make $copy"

# What a fresh clone holds, as the working tree has it now: tracked files
# (those deleted from the working tree left out) and new files not ignored.
# Without git, everything but the build folder.
umask 077
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [[ -e $source/$file || -L $source/$file ]] && printf '%s\0' "$file"
        done |
        tar -C "$source" --null -T - -cf - | tar -C "$copy" -x --touch --no-same-permissions -f - ||
        fail "cannot copy $source"
else
    tar -C "$source" --exclude=./build -cf - . | tar -C "$copy" -x --touch --no-same-permissions -f - ||
        fail "cannot copy $source"
fi

if [[ $toolchain != /* ]]; then toolchain=$copy/$toolchain; fi
locale=C.UTF-8
locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && locale=ja_JP.UTF-8
start=$(date +%s)
(
    export SOURCE_DATE_EPOCH=$epoch TZ=Pacific/Kiritimati LC_ALL=$locale
    # Unsigned: a signature differs on every signing (the exe that is
    # compared is the unsigned one of out/), and no secret goes to the copy.
    unset KIRVA_SIGN_PKCS12 KIRVA_SIGN_PASSWORD KIRVA_SIGN_PASSWORD_FILE KIRVA_SIGN_URL KIRVA_SIGN_TIMESTAMP_URL
    cmake -S "$copy" -B "$second" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE="$build_type" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; exit 1; }
    cmake --build "$second" -j 4 --target KIRVA_pointer kirva_package >"$work/build.log" 2>&1 ||
        { tail -n 50 "$work/build.log"; exit 1; }
) || fail "the second build failed (logs in $work)"
echo "second build: $(($(date +%s) - start)) s in $second"

differ=0
for output in "${outputs[@]}"; do
    if cmp -s "$build/$output" "$second/$output"; then
        echo "same: $output ($(stat -c %s "$build/$output") bytes)"
        continue
    fi
    differ=1
    echo "FAIL $output differs between the two builds; the first bytes that differ (offset, octal values):"
    cmp -l "$build/$output" "$second/$output" | head -n 20
    if [[ $output == *.zip ]]; then
        diff <(zipinfo -v "$build/$output" | sed 1d) <(zipinfo -v "$second/$output" | sed 1d) | head -n 40
    fi
done
((differ == 0)) || { echo "the second build is kept in $second"; exit 1; }

# Equal is not enough: the stamp must be the source's, not a constant.
for output in "${outputs[@]}"; do
    [[ $output == *.exe ]] || continue
    stamp=$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read()
print(struct.unpack_from("<I", data, struct.unpack_from("<I", data, 0x3C)[0] + 8)[0])' "$build/$output")
    [[ $stamp == "$epoch" ]] || fail "$output is stamped $stamp, not SOURCE_DATE_EPOCH $epoch"
done

rm -rf "$work"
echo "the release outputs are the same, byte for byte"

#!/bin/bash
# Checks the generated pointer files with icoutils' icotool, a reader that
# shares nothing with ours: every .cur file, and every frame of every .ani
# file, must list the promised sizes as 32-bit cursor images, and icotool must
# be able to extract each image.
#   check-with-icotool.sh <pointergen> <folder of the drawings> <rsvg-convert>
set -eu
generator=$1 sources=$2 renderer=$3
command -v icotool >/dev/null || { echo "icotool (package icoutils) is required" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kirva-icotool.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$generator" --sources "$sources" --renderer "$renderer" --data "$work/data" --hotspots "$work/hotspots.txt"

# Splits an .ani file into its frames, frame-NN.cur, beside it.
split_frames() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'ACON', 'not a RIFF ACON file'
def chunks(body, at, end):
    while at < end:
        cid, size = body[at:at + 4], struct.unpack('<I', body[at + 4:at + 8])[0]
        yield cid, at + 8, size
        at += 8 + size + (size & 1)
count = 0
for cid, at, size in chunks(data, 12, len(data)):
    if cid == b'LIST' and data[at:at + 4] == b'fram':
        for sub, sat, ssize in chunks(data, at + 4, at + size):
            assert sub == b'icon', 'LIST fram holds a non-icon chunk'
            open('%s/frame-%02d.cur' % (sys.argv[2], count), 'wb').write(data[sat:sat + ssize])
            count += 1
assert count > 0, 'no frames'
PY
}

failures=0
check_cursor() {  # <file> <name for messages> <file name in the hotspot table>
    local file=$1 name=$2 table_name=$3 listing expected got
    if ! listing=$(icotool -l "$file" 2>&1); then
        echo "FAIL $name: icotool cannot read it: $listing"; failures=$((failures + 1)); return
    fi
    got=$(sed -n 's/^--cursor --index=[0-9]* --width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\) --palette-size=0 --hotspot-x=\([0-9]*\) --hotspot-y=\([0-9]*\)$/\1 \2 \3 \4 \5/p' <<<"$listing" | sort -n)
    expected=$(awk -v f="$table_name" '$1 == f { print $2, $2, 32, $3, $4 }' "$work/hotspots.txt" | sort -n)
    if [[ $(wc -l <<<"$listing") -ne $(wc -l <<<"$expected") || $got != "$expected" ]]; then
        echo "FAIL $name: icotool lists"; echo "$listing"; echo "expected (width height bits hotspot):"; echo "$expected"
        failures=$((failures + 1)); return
    fi
    mkdir -p "$work/extract"
    if ! icotool -x -o "$work/extract" "$file" 2>"$work/extract.log" || [[ -s $work/extract.log ]]; then
        echo "FAIL $name: icotool cannot extract its images"; cat "$work/extract.log"; failures=$((failures + 1))
    fi
    rm -rf "$work/extract"
    echo "ok   $name"
}

count=0
for file in "$work"/data/*.cur; do
    check_cursor "$file" "$(basename "$file")" "$(basename "$file")"
    count=$((count + 1))
done
for file in "$work"/data/*.ani; do
    frames="$work/frames-$(basename "$file")"
    mkdir -p "$frames"
    split_frames "$file" "$frames" || { echo "FAIL $(basename "$file"): cannot split it into frames"; failures=$((failures + 1)); continue; }
    for frame in "$frames"/*.cur; do
        check_cursor "$frame" "$(basename "$file") $(basename "$frame")" "$(basename "$file")"
    done
    count=$((count + 1))
done
echo "$count files checked, $failures failures"
[[ $count -eq 15 && $failures -eq 0 ]]

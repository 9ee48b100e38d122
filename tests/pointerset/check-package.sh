#!/bin/bash
# Checks the release zip: it holds the exe, the guide, and a data folder with
# the settings file and exactly the pointer files that it names, one for each
# of the fifteen roles, and nothing else.
#   check-package.sh <KIRVA_pointer-<version>-win64.zip>
set -u
zip=$1
roles="AppStarting Arrow Crosshair Hand Help IBeam No NWPen SizeAll SizeNESW SizeNS SizeNWSE SizeWE UpArrow Wait"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

[[ -f $zip ]] || { echo "FAIL no package at $zip"; exit 1; }
listing=$(unzip -Z1 "$zip") || { echo "FAIL unzip cannot read $zip"; exit 1; }
has() { grep -qxF -- "$1" <<<"$listing"; }

expected=$'KIRVA_pointer.exe\nKIRVA_pointer.txt\ndata/\ndata/KIRVA_pointer.ini'
ini=$(unzip -p "$zip" data/KIRVA_pointer.ini | tr -d '\r')
for role in $roles; do
    file=$(sed -n "s/^$role=//p" <<<"$ini")
    if [[ -z $file ]]; then
        fail "the settings file names no file for $role"
    else
        expected+=$'\n'"data/${file//\\//}"
    fi
done
missing=$(comm -23 <(sort -u <<<"$expected") <(sort -u <<<"$listing"))
extra=$(comm -13 <(sort -u <<<"$expected") <(sort -u <<<"$listing"))
[[ -z $missing ]] || fail "missing from the package: $missing"
[[ -z $extra ]] || fail "not expected in the package: $extra"

[[ $(unzip -p "$zip" KIRVA_pointer.exe | head -c 2) == MZ ]] || fail "KIRVA_pointer.exe is no Windows program"
# The guide must open cleanly in Notepad: UTF-8 with a byte-order mark, CR LF.
guide=$(unzip -p "$zip" KIRVA_pointer.txt | od -An -tx1 -v | tr -s ' \n' ' ')
[[ $guide == " ef bb bf "* ]] || fail "the guide does not start with a UTF-8 byte-order mark"
unzip -p "$zip" KIRVA_pointer.txt | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || fail "the guide is not valid UTF-8"
[[ $(unzip -p "$zip" KIRVA_pointer.txt | tr -d '\r' | wc -c) -lt $(unzip -p "$zip" KIRVA_pointer.txt | wc -c) ]] \
    || fail "the guide has no CR LF line ends"
lone_lf=$(unzip -p "$zip" KIRVA_pointer.txt | python3 -c 'import sys; d=sys.stdin.buffer.read(); print(d.replace(b"\r\n", b"").count(b"\n"))')
[[ $lone_lf == 0 ]] || fail "the guide has $lone_lf line(s) ending in LF alone"

echo "$(wc -l <<<"$listing") entries, $failures failures"
[[ $failures -eq 0 ]]

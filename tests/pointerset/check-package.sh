#!/bin/bash
# Checks the release zip: everything lies in one folder of its own, so that
# "extract here" makes that folder and nothing else; the folder holds the exe,
# the guide, the licence, and a data folder with the settings file and exactly
# the pointer files that it names, one for each of the fifteen roles, and
# nothing else. Beside the zip, SHA256SUMS must check the zip and the exe.
#   check-package.sh <KIRVA_pointer-<version>-win64.zip> <folder name>
set -u
zip=$1 folder=$2
roles="AppStarting Arrow Crosshair Hand Help IBeam No NWPen SizeAll SizeNESW SizeNS SizeNWSE SizeWE UpArrow Wait"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

[[ -f $zip ]] || { echo "FAIL no package at $zip"; exit 1; }
listing=$(unzip -Z1 "$zip") || { echo "FAIL unzip cannot read $zip"; exit 1; }
entry() { unzip -p "$zip" "$folder/$1"; }

outside=$(grep -vE "^$folder/" <<<"$listing")
[[ -z $outside ]] || fail "entries outside the folder $folder/: $outside"

expected="$folder/"$'\n'"$folder/KIRVA_pointer.exe"$'\n'"$folder/KIRVA_pointer.txt"$'\n'"$folder/LICENSE.txt"
expected+=$'\n'"$folder/data/"$'\n'"$folder/data/KIRVA_pointer.ini"
ini=$(entry data/KIRVA_pointer.ini | tr -d '\r')
for role in $roles; do
    file=$(sed -n "s/^$role=//p" <<<"$ini")
    if [[ -z $file ]]; then
        fail "the settings file names no file for $role"
    else
        expected+=$'\n'"$folder/data/${file//\\//}"
    fi
done
# Some archivers list the folder entries, others do not: they are optional.
listed=$(sort -u <<<"$listing")
missing=$(comm -23 <(grep -v '/$' <<<"$expected" | sort -u) <(grep -v '/$' <<<"$listed"))
extra=$(comm -13 <(sort -u <<<"$expected") <(printf '%s\n' "$listed"))
[[ -z $missing ]] || fail "missing from the package: $missing"
[[ -z $extra ]] || fail "not expected in the package: $extra"

[[ $(entry KIRVA_pointer.exe | head -c 2) == MZ ]] || fail "KIRVA_pointer.exe is no Windows program"

# Both texts must open cleanly in Notepad: CR LF line ends; the guide, which is
# Japanese, UTF-8 with a byte-order mark; the licence plain ASCII.
check_crlf() {  # <entry>
    local lone_lf
    lone_lf=$(entry "$1" | python3 -c 'import sys; d=sys.stdin.buffer.read(); print(-1 if b"\r\n" not in d else d.replace(b"\r\n", b"").count(b"\n"))')
    [[ $lone_lf == 0 ]] || fail "$1 does not end every line in CR LF ($lone_lf)"
}
guide=$(entry KIRVA_pointer.txt | head -c 3 | od -An -tx1 | tr -d ' \n')
[[ $guide == efbbbf ]] || fail "the guide does not start with a UTF-8 byte-order mark"
entry KIRVA_pointer.txt | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || fail "the guide is not valid UTF-8"
check_crlf KIRVA_pointer.txt
# The version is set once, in the build; the guide, which also tells of each
# version's changes, must be brought up to it.
version=${folder#KIRVA_pointer-}
entry KIRVA_pointer.txt | grep -q "^バージョン $version"$'\r'"\?\$" || fail "the guide is not for version $version"
entry KIRVA_pointer.txt | grep -q "「$folder」フォルダ" || fail "the guide does not name the folder $folder"
entry LICENSE.txt | LC_ALL=C grep -q '[^[:print:][:space:]]' && fail "the licence is not plain ASCII"
entry LICENSE.txt | grep -q '^MIT License' || fail "the licence is not the MIT licence"
check_crlf LICENSE.txt

# The guide names the folder and the zip; every name it gives must be this version's.
stale=$(entry KIRVA_pointer.txt | grep -o 'KIRVA_pointer-[0-9][0-9.]*[0-9]' | grep -vxF "$folder")
[[ -z $stale ]] || fail "the guide names another version: $(sort -u <<<"$stale" | tr '\n' ' ')"
entry KIRVA_pointer.txt | grep -qF "$(basename "$zip")" || fail "the guide does not name the zip $(basename "$zip")"

# SHA256SUMS beside the zip names the zip and the exe in it, and sha256sum -c
# accepts it where a user has downloaded both and extracted the zip.
sums=$(dirname "$zip")/SHA256SUMS
if [[ ! -f $sums ]]; then
    fail "no SHA256SUMS beside the zip"
else
    names=$(sed -E 's/^[0-9a-f]{64}  //' "$sums")
    [[ $names == "$(basename "$zip")"$'\n'"$folder/KIRVA_pointer.exe" ]] ||
        fail "SHA256SUMS does not name exactly the zip and $folder/KIRVA_pointer.exe: $names"
    download=$(mktemp -d)
    cp "$zip" "$sums" "$download/"
    if ! (cd "$download" && unzip -q "$(basename "$zip")" && sha256sum --check --strict SHA256SUMS); then
        fail "sha256sum -c does not accept SHA256SUMS for the zip and the exe extracted from it"
    fi
    rm -rf "$download"
fi

echo "$(wc -l <<<"$listing") entries, $failures failures"
[[ $failures -eq 0 ]]

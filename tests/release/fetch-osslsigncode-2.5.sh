#!/bin/bash
# Fetches Debian 12's osslsigncode 2.5, the oldest version the release signer
# supports, and unpacks it into <folder>, for the signing tests to sign with
# it too. apt checks the package against the signed package lists.
#
#   fetch-osslsigncode-2.5.sh <folder>
#
# Where the package cannot be had (the package lists of another Debian
# release do not name it, or there is no network), it says so and succeeds:
# the signing tests then run with the installed osslsigncode alone.
set -uo pipefail
folder=$1
package=osslsigncode=2.5-4
program=$folder/usr/bin/osslsigncode

if [[ -x $program ]] && "$program" --version >/dev/null 2>&1; then
    version=$("$program" --version 2>&1 | head -n 1)
    echo "${version%%,*} is in $folder"
    exit 0
fi
rm -rf "$folder"
if ! apt-cache show "$package" >/dev/null 2>&1; then
    echo "NOTE the package lists of this machine do not name $package (it is Debian 12's):" \
        "the signing tests run with the installed osslsigncode alone"
    exit 0
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# apt's download user must be able to write the folder it downloads into.
chmod 755 "$work"
if ! (cd "$work" && timeout 120 apt-get download -q -o Acquire::Retries=0 "$package") >"$work/log" 2>&1; then
    echo "NOTE $package cannot be fetched (offline?): the signing tests run with the installed osslsigncode alone"
    sed 's/^/  /' "$work/log"
    exit 0
fi
deb=("$work"/osslsigncode_*.deb)
dpkg-deb -x "${deb[0]}" "$folder" || { echo "FAIL cannot unpack ${deb[0]}"; exit 1; }
if ! "$program" --version >/dev/null 2>&1; then
    echo "NOTE the unpacked $package does not run here (its libraries?): the signing tests run with the installed" \
        "osslsigncode alone"
    "$program" --version 2>&1 | sed 's/^/  /'
    rm -rf "$folder"
    exit 0
fi
version=$("$program" --version 2>&1 | head -n 1)
echo "fetched ${version%%,*} into $folder"

#!/bin/bash
# Signs a copy of the release with a throwaway self-signed certificate, as a
# publisher's build does with a real one, and checks that
# - the signature verifies with osslsigncode, that certificate as the trusted
#   root, and does not verify with another; it is SHA-256 and names the
#   product and the URL;
# - the zip and SHA256SUMS hold the signed exe;
# - the signed exe with its signature removed is the unsigned reproducible
#   exe, byte for byte;
# - a wrong password signs nothing, and the password shows in no output.
#
#   check-signing.sh <build tree> <package folder> <exe, relative to the build tree> <epoch> <python>
#
# <python> is the build's interpreter, the one with pefile.
set -uo pipefail
build=$1 folder=$2 exe=$3 epoch=$4 python=$5
# The product name that the exe's version resource carries, and the signature too.
name="KIRVA マウスポインタ切り替えツール"
repo=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "FAIL $*"; exit 1; }
[[ -f $build/$exe && -d $build/$folder ]] || fail "no $exe or $folder in $build: build the release outputs first"
cmp -s "$build/$exe" "$build/$folder/KIRVA_pointer.exe" ||
    fail "the build's own release is signed already: this check starts from an unsigned one"

work=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
umask 077

# A throwaway certificate for code signing, and another that did not sign.
password=$(openssl rand -hex 16)
printf '%s\n' "$password" >"$work/password"
for who in signer stranger; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KIRVA_pointer test $who" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
        -keyout "$work/$who.key" -out "$work/$who.pem" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
done
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
    -passout "file:$work/password" >/dev/null 2>&1 || fail "openssl cannot make the PKCS#12 file"

cp -r "$build/$folder" "$work/$folder" || fail "cannot copy $folder"
target=$work/$folder/KIRVA_pointer.exe
sign() { "$python" "$repo/tools/package/sign_release.py" --exe "$target" --pkcs12 "$work/signer.p12" \
    --url https://example.invalid/kirva "$@" 2>&1; }

output=$(KIRVA_SIGN_PASSWORD="wrong $password" sign) && fail "a wrong password signed the exe"
[[ $output != *"$password"* ]] || fail "the signer printed the password"
cmp -s "$target" "$build/$exe" || fail "a failed signing changed the exe"
[[ ! -e $target.signed ]] || fail "a failed signing left $target.signed behind"

output=$(KIRVA_SIGN_PASSWORD_FILE="$work/password" sign) || fail "signing failed: $output"
[[ $output != *"$password"* ]] || fail "the signer printed the password"
echo "$output"

verified=$(osslsigncode verify -CAfile "$work/signer.pem" -in "$target" 2>&1) ||
    fail "the signature does not verify: $verified"
grep -q "Signature verification: ok" <<<"$verified" || fail "no verified signature: $verified"
grep -q "Message digest algorithm *: SHA256" <<<"$verified" || fail "not signed with SHA-256: $verified"
grep -qF "Text description: $name" <<<"$verified" || fail "the signature does not name the product $name"
grep -qF "URL description: https://example.invalid/kirva" <<<"$verified" || fail "the signature does not carry the URL"
echo "verified with the signer's certificate as the root"
osslsigncode verify -CAfile "$work/stranger.pem" -in "$target" >/dev/null 2>&1 &&
    fail "the signature verifies with a certificate that did not sign it"

"$python" "$repo/tools/package/pack_release.py" --folder "$work/$folder" --zip "$work/release.zip" \
    --sums "$work/SHA256SUMS" --epoch "$epoch" --exe KIRVA_pointer.exe || fail "packing failed"
unzip -p "$work/release.zip" "$folder/KIRVA_pointer.exe" | cmp -s - "$target" || fail "the zip does not hold the signed exe"
(cd "$work" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not name the signed zip and exe"
echo "the zip and SHA256SUMS hold the signed exe"

osslsigncode remove-signature -in "$target" -out "$work/unsigned.exe" >/dev/null 2>&1 ||
    fail "osslsigncode cannot remove the signature"
if ! cmp -s "$work/unsigned.exe" "$build/$exe"; then
    echo "FAIL the signed exe without its signature differs from the unsigned one (offset, octal values):"
    cmp -l "$work/unsigned.exe" "$build/$exe" | head -n 20
    exit 1
fi
echo "the signed exe without its signature is the unsigned exe, byte for byte ($(stat -c %s "$build/$exe") bytes)"

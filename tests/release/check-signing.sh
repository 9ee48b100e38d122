#!/bin/bash
# Signs a copy of the release as a publisher's build does, with throwaway
# keys, once with each osslsigncode at hand (this machine's, and Debian 12's
# 2.5 when release.osslsigncode_2.5 could fetch it), and checks that
# - with a key in a PKCS#12 file, or with a key made inside a SoftHSM2 token
#   (nothing exports it) used through PKCS#11, the signature verifies, a
#   throwaway CA as the trusted root, and not with another root; it is
#   SHA-256, carries the URL, and the program name as ASCII, as parsing the
#   signature shows;
# - every signature carries a time stamp from a local RFC 3161 server, which
#   verifies with that server's certificate; signing without a time-stamp
#   server fails, unless the caller says that the signature is a test;
# - the zip and SHA256SUMS hold the signed exe;
# - the signed exe with its signature removed is the unsigned reproducible
#   exe, byte for byte;
# - a wrong password or PIN signs nothing, and the secret shows in no output,
#   on no command line and in no environment of osslsigncode (a stand-in
#   records both before it runs the real one), and in no file of the build
#   tree or of this check's folder; osslsigncode reads it from a pipe.
#
#   check-signing.sh <pkcs12|pkcs11> <build tree> <package folder> <exe, relative to the build tree> <epoch>
#                    <python> <folder of osslsigncode 2.5>
set -uo pipefail
kind=$1 build=$2 folder=$3 exe=$4 epoch=$5 python=$6 old_osslsigncode=$7/usr/bin/osslsigncode
repo=$(cd "$(dirname "$0")/../.." && pwd)
url=https://example.invalid/kirva

fail() { echo "FAIL [$kind${version:+, $version}] $*"; exit 1; }
[[ $kind == pkcs12 || $kind == pkcs11 ]] || fail "unknown key kind $kind"
[[ -f $build/$exe && -d $build/$folder ]] || fail "no $exe or $folder in $build: build the release outputs first"
cmp -s "$build/$exe" "$build/$folder/KIRVA_pointer.exe" ||
    fail "the build's own release is signed already: this check starts from an unsigned one"

work=$(mktemp -d) || fail "no temporary folder"
responder=""
trap '[[ -n $responder ]] && kill "$responder" 2>/dev/null; rm -rf "$work"' EXIT
umask 077

# A throwaway CA that issues the signing certificate, and another that did not.
for who in ca stranger; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KIRVA_pointer test $who" \
        -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign" \
        -keyout "$work/$who.key" -out "$work/$who.pem" >/dev/null 2>&1 || fail "openssl cannot make the $who"
done
printf 'extendedKeyUsage=codeSigning\nkeyUsage=critical,digitalSignature\n' >"$work/signer.ext"
# issue <public key PEM>: the CA's certificate for that key, in signer.pem.
issue() {
    openssl req -new -newkey rsa:2048 -nodes -keyout "$work/request.key" -subj "/CN=KIRVA_pointer test signer" \
        -out "$work/request.csr" >/dev/null 2>&1 &&
        openssl x509 -req -in "$work/request.csr" -force_pubkey "$1" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
            -CAcreateserial -days 2 -extfile "$work/signer.ext" -out "$work/signer.pem" >/dev/null 2>&1
}

secret=$(openssl rand -hex 16)
printf '%s\n' "$secret" >"$work/secret"
if [[ $kind == pkcs12 ]]; then
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/signer.key" >/dev/null 2>&1 &&
        openssl pkey -in "$work/signer.key" -pubout -out "$work/signer.pub" && issue "$work/signer.pub" &&
        openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
            -passout "file:$work/secret" >/dev/null 2>&1 || fail "openssl cannot make the PKCS#12 file"
    rm -f "$work/signer.key"
    key=(--pkcs12 "$work/signer.p12")
    secret_file=KIRVA_SIGN_PASSWORD_FILE secret_value=KIRVA_SIGN_PASSWORD
else
    module=""
    for candidate in /usr/lib/softhsm/libsofthsm2.so /usr/lib/*/softhsm/libsofthsm2.so; do
        [[ -f $candidate ]] && module=$candidate && break
    done
    [[ -n $module ]] || fail "no SoftHSM2 module (scripts/install-deps.sh installs softhsm2)"
    export SOFTHSM2_CONF=$work/softhsm2.conf
    mkdir "$work/tokens"
    printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' "$work/tokens" \
        >"$SOFTHSM2_CONF"
    # The PIN stands on these two command lines, which make the throwaway
    # token; the signing that is checked gets it from a pipe.
    softhsm2-util --init-token --free --label kirva-test --so-pin "$(openssl rand -hex 8)" --pin "$secret" \
        >/dev/null || fail "softhsm2-util cannot make a token"
    pkcs11-tool --module "$module" --token-label kirva-test --login --pin "$secret" --keypairgen \
        --key-type rsa:2048 --id 01 --label signer >/dev/null 2>&1 || fail "pkcs11-tool cannot make a key in the token"
    pkcs11-tool --module "$module" --token-label kirva-test --read-object --type pubkey --id 01 \
        --output-file "$work/signer.pub.der" >/dev/null 2>&1 &&
        openssl pkey -pubin -inform DER -in "$work/signer.pub.der" -out "$work/signer.pub" &&
        issue "$work/signer.pub" || fail "cannot make a certificate for the key in the token"
    key=(--pkcs11-module "$module" --pkcs11-key "pkcs11:token=kirva-test;object=signer;type=private"
         --pkcs11-cert "$work/signer.pem")
    secret_file=KIRVA_SIGN_PIN_FILE secret_value=KIRVA_SIGN_PIN
fi

# The time-stamp server, with a throwaway TSA certificate of its own.
mkdir "$work/tsa" && echo 01 >"$work/tsa/serial"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KIRVA_pointer test TSA" \
    -addext "extendedKeyUsage=critical,timeStamping" -addext "keyUsage=critical,digitalSignature" \
    -keyout "$work/tsa/tsa.key" -out "$work/tsa/tsa.pem" >/dev/null 2>&1 || fail "openssl cannot make the TSA certificate"
cat >"$work/tsa/ts.cnf" <<EOF
[tsa]
default_tsa = test_tsa
[test_tsa]
serial = $work/tsa/serial
signer_cert = $work/tsa/tsa.pem
signer_key = $work/tsa/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
EOF
"$python" "$repo/tests/release/timestamp_responder.py" --config "$work/tsa/ts.cnf" --port-file "$work/tsa/port" \
    2>"$work/tsa/log" &
responder=$!
for _ in $(seq 100); do [[ -s $work/tsa/port ]] && break; sleep 0.1; done
[[ -s $work/tsa/port ]] || fail "the time-stamp server did not start: $(cat "$work/tsa/log")"
timestamp_url=http://127.0.0.1:$(cat "$work/tsa/port")

# The osslsigncode programs to sign with: this machine's, and Debian 12's 2.5.
programs=(osslsigncode)
installed=$(osslsigncode --version 2>&1 | head -n 1)
if [[ -x $old_osslsigncode ]]; then
    old=$("$old_osslsigncode" --version 2>&1 | head -n 1)
    if [[ $old == "$installed" ]]; then
        echo "this machine's osslsigncode is Debian 12's: ${installed%%,*}"
    else
        programs+=("$old_osslsigncode")
    fi
else
    echo "NOTE osslsigncode 2.5 was not fetched (release.osslsigncode_2.5 says why): signing with" \
        "this machine's ${installed%%,*} alone"
fi

cp -r "$build/$folder" "$work/$folder" || fail "cannot copy $folder"
target=$work/$folder/KIRVA_pointer.exe
# sign <osslsigncode stand-in> <more arguments>: the signer's output.
sign() {
    local program=$1
    shift
    "$python" "$repo/tools/package/sign_release.py" --exe "$target" --name KIRVA_pointer "${key[@]}" --url "$url" \
        --osslsigncode "$program" "$@" 2>&1
}
# Every secret-free spot the secret might reach: fails naming it.
no_leak() {
    local where=$1 text=$2
    [[ $text != *"$secret"* ]] || fail "the secret shows in $where"
}

for program in "${programs[@]}"; do
    version=$("$program" --version 2>&1 | head -n 1)
    version=${version%%,*}
    echo "== $kind with $version"
    # A stand-in that records its command line, its environment and its open
    # files, as the signer starts it, and then runs the real osslsigncode.
    seen=$work/seen
    rm -rf "$seen" && mkdir "$seen"
    cat >"$work/osslsigncode" <<EOF
#!/bin/bash
n=\$(ls "$seen" | wc -l)
cat /proc/\$\$/cmdline >"$seen/\$n.cmdline"
cat /proc/\$\$/environ >"$seen/\$n.environ"
ls -l /proc/\$\$/fd/ >"$seen/\$n.fd"
exec "$(command -v "$program")" "\$@"
EOF
    chmod 700 "$work/osslsigncode"

    output=$(export "$secret_file=$work/secret"; sign "$work/osslsigncode") && fail "signed without a time stamp: $output"
    grep -qF "no time-stamp server" <<<"$output" || fail "no clear message without a time-stamp server: $output"
    no_leak "the signer's output" "$output"

    output=$(export "$secret_value=wrong $secret"; sign "$work/osslsigncode" --timestamp-url "$timestamp_url") &&
        fail "a wrong password or PIN signed the exe"
    no_leak "the signer's output" "$output"
    cmp -s "$target" "$build/$exe" || fail "a failed signing changed the exe"
    [[ ! -e $target.signed ]] || fail "a failed signing left $target.signed behind"

    output=$(export "$secret_value=$secret"; sign "$work/osslsigncode" --timestamp-url "$timestamp_url") ||
        fail "signing failed: $output"
    no_leak "the signer's output" "$output"
    echo "$output"

    # What osslsigncode was given: the secret in none of it, a pipe to read.
    recorded=("$seen"/*.cmdline)
    [[ ${#recorded[@]} -ge 2 ]] || fail "the stand-in recorded ${#recorded[@]} runs of osslsigncode, not two"
    for run in "${recorded[@]}"; do
        base=${run%.cmdline}
        command_line=$(tr '\0' ' ' <"$run")
        no_leak "osslsigncode's command line: ${command_line//"$secret"/<the secret>}" "$command_line"
        no_leak "osslsigncode's environment" "$(tr '\0' '\n' <"$base.environ")"
        ! grep -qa '^KIRVA_SIGN_' <(tr '\0' '\n' <"$base.environ") || fail "osslsigncode inherits KIRVA_SIGN_ variables"
        [[ $command_line =~ -readpass\ /dev/fd/([0-9]+) ]] || fail "osslsigncode reads no /dev/fd/N: $command_line"
        grep -q " ${BASH_REMATCH[1]} -> pipe:" "$base.fd" || fail "osslsigncode's fd ${BASH_REMATCH[1]} is no pipe"
    done
    echo "osslsigncode read the secret from a pipe; it was on no command line and in no environment"

    verified=$(osslsigncode verify -CAfile "$work/ca.pem" -TSA-CAfile "$work/tsa/tsa.pem" -in "$target" 2>&1) ||
        fail "the signature does not verify: $verified"
    grep -q "^Signature verification: ok" <<<"$verified" || fail "no verified signature: $verified"
    grep -q "^Timestamp Server Signature verification: ok" <<<"$verified" || fail "no verified time stamp: $verified"
    grep -q "Message digest algorithm *: SHA256" <<<"$verified" || fail "not signed with SHA-256: $verified"
    grep -qF "URL description: $url" <<<"$verified" || fail "the signature does not carry the URL"
    osslsigncode verify -CAfile "$work/stranger.pem" -TSA-CAfile "$work/tsa/tsa.pem" -in "$target" >/dev/null 2>&1 &&
        fail "the signature verifies with a root that did not issue the certificate"
    name=$("$python" "$repo/tests/release/signature_program_name.py" "$target") || fail "no program name: $name"
    [[ $name == "ascii KIRVA_pointer" ]] || fail "the signature's program name is '$name', not ASCII KIRVA_pointer"
    echo "verified, time stamp too, with the throwaway CA and TSA; the program name is ASCII KIRVA_pointer"

    "$python" "$repo/tools/package/pack_release.py" --folder "$work/$folder" --zip "$work/release.zip" \
        --sums "$work/SHA256SUMS" --epoch "$epoch" --exe KIRVA_pointer.exe || fail "packing failed"
    unzip -p "$work/release.zip" "$folder/KIRVA_pointer.exe" | cmp -s - "$target" || fail "the zip does not hold the signed exe"
    (cd "$work" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not name the signed zip and exe"

    "$program" remove-signature -in "$target" -out "$work/unsigned.exe" >/dev/null 2>&1 ||
        fail "osslsigncode cannot remove the signature"
    if ! cmp -s "$work/unsigned.exe" "$build/$exe"; then
        echo "the signed exe without its signature differs from the unsigned one (offset, octal values):"
        cmp -l "$work/unsigned.exe" "$build/$exe" | head -n 20
        fail "the round trip does not give back the unsigned exe"
    fi
    echo "the signed exe without its signature is the unsigned exe, byte for byte ($(stat -c %s "$build/$exe") bytes)"
    cp "$build/$exe" "$target" && rm -f "$work/unsigned.exe" "$work/release.zip" "$work/SHA256SUMS"
done
version=""

# No file of the build tree or of this check holds the secret, but the one
# it was written to here.
leaks=$(grep -rlaF --exclude=secret -- "$secret" "$build" "$work" 2>/dev/null)
[[ -z $leaks ]] || fail "the secret is written in: $leaks"
echo "the secret is in no file of $build or of the check's folder"

# Refused before osslsigncode runs: a program name that Windows would show
# as mojibake, and a PIN in a pkcs11: URI, which would stand on its command line.
runs=$(ls "$seen" | wc -l)
output=$(export "$secret_file=$work/secret"; sign "$work/osslsigncode" --name "KIRVA マウスポインタ切り替えツール" \
    --timestamp-url "$timestamp_url") && fail "signed with a program name that is not ASCII"
grep -qF "is not printable ASCII" <<<"$output" || fail "no clear message for a program name that is not ASCII: $output"
if [[ $kind == pkcs11 ]]; then
    output=$(sign "$work/osslsigncode" --pkcs11-key "pkcs11:token=kirva-test;object=signer;type=private;pin-value=$secret" \
        --timestamp-url "$timestamp_url") && fail "signed with a PIN in the key's URI"
    grep -qF "holds pin-value" <<<"$output" || fail "no clear message for a PIN in the key's URI: $output"
    no_leak "the signer's output" "$output"
fi
[[ $(ls "$seen" | wc -l) == "$runs" ]] || fail "osslsigncode ran for a signing that was refused"
cmp -s "$target" "$build/$exe" || fail "a refused signing changed the exe"

# The test signature, said in so many words, goes without a time stamp.
output=$(export "$secret_file=$work/secret"; sign osslsigncode --test-signature-without-timestamp) ||
    fail "a test signature without a time stamp failed: $output"
osslsigncode verify -CAfile "$work/ca.pem" -in "$target" >/dev/null 2>&1 || fail "the test signature does not verify"
echo "a test signature, said to be one, goes without a time stamp"
echo "PASS $kind: signed, stamped and verified with ${#programs[@]} osslsigncode version(s)"

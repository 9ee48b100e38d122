#!/usr/bin/env python3
"""Signs the release exe with a code-signing certificate, when one is given;
does nothing otherwise, so that an unsigned release stays the same, byte for
byte, on every machine.

usage: sign_release.py --exe KIRVA_pointer.exe --name KIRVA_pointer
                       [--pkcs12 FILE | --pkcs11-module MODULE --pkcs11-key URI --pkcs11-cert FILE_OR_URI
                        [--pkcs11-engine ENGINE]]
                       [--url URL] (--timestamp-url URL | --test-signature-without-timestamp)
                       [--osslsigncode PROGRAM]

Without --pkcs12 or --pkcs11-module nothing is signed. The build passes the
values of these environment variables, read when it is configured:

  KIRVA_SIGN_PKCS12          --pkcs12: a PKCS#12 file (.p12, .pfx) with the
                             certificate and its private key
  KIRVA_SIGN_PKCS11_MODULE   --pkcs11-module: the PKCS#11 module of the token,
                             the HSM or the cloud signing service (a .so)
  KIRVA_SIGN_PKCS11_KEY      --pkcs11-key: the private key's pkcs11: URI
  KIRVA_SIGN_PKCS11_CERT     --pkcs11-cert: the certificate, as a file (PEM or
                             DER, with the CA's intermediate certificates
                             after it) or as the pkcs11: URI of the one in the
                             token
  KIRVA_SIGN_PKCS11_ENGINE   --pkcs11-engine: the OpenSSL engine that drives
                             the module, where the default one is not wanted;
                             osslsigncode 2.5 cannot load an engine by path
  KIRVA_SIGN_URL             --url: the publisher's URL, shown with the
                             program name in the signature
  KIRVA_SIGN_TIMESTAMP_URL   --timestamp-url: an RFC 3161 time-stamp server.
                             Required: a signature without a time stamp stops
                             verifying when the certificate expires, and
                             Windows then treats the exe as unsigned
  KIRVA_SIGN_TEST_SIGNATURE_WITHOUT_TIMESTAMP
                             "yes": --test-signature-without-timestamp, for a
                             signature that is a test and is never published

The secret is read here, from the environment of the build alone, and goes to
osslsigncode through an inherited pipe that it opens as /dev/fd/N: it never
appears on a command line, in osslsigncode's environment, in a file or in what
is printed.

  KIRVA_SIGN_PASSWORD_FILE   the PKCS#12 file's password: a file that holds
  KIRVA_SIGN_PASSWORD        it, or the password itself
  KIRVA_SIGN_PIN_FILE        the PIN of the token: a file that holds it, or
  KIRVA_SIGN_PIN             the PIN itself

The exe is signed in place with osslsigncode 2.5 or later: SHA-256, the
program name, the URL and the time stamp.
"""

import argparse
import os
import subprocess
import sys

# osslsigncode reads at most 4095 bytes of a password; no PIN or password is
# near this long.
MAX_SECRET = 1024
# osslsigncode stores the program name as an ASCII string, which Windows shows
# in its UAC prompt and its file properties: any other byte would come out as
# mojibake there.
PRINTABLE_ASCII = {chr(code) for code in range(0x20, 0x7F)}


def secret(file_variable, value_variable, what):
    """The password or PIN as bytes, from the file named or the variable."""
    named = os.environ.get(file_variable)
    if named:
        try:
            with open(named, "rb") as file:
                value = file.read(MAX_SECRET + 2).rstrip(b"\r\n")
        except OSError as error:
            raise SystemExit(f"{file_variable}: cannot read the {what} file: {error.strerror}") from None
    elif value_variable in os.environ:
        value = os.environ[value_variable].encode("utf-8")
    else:
        raise SystemExit(f"a signing key is given, but neither {file_variable} nor {value_variable}")
    if len(value) > MAX_SECRET:
        raise SystemExit(f"the {what} is longer than {MAX_SECRET} bytes")
    if b"\0" in value or b"\n" in value or b"\r" in value:
        raise SystemExit(f"the {what} holds a line break or a NUL byte, which osslsigncode cannot read")
    return value


def key_arguments(arguments):
    """osslsigncode's arguments for the key, and the secret that unlocks it."""
    if arguments.pkcs12 and arguments.pkcs11_module:
        raise SystemExit("KIRVA_SIGN_PKCS12 and KIRVA_SIGN_PKCS11_MODULE both name a key: give one of them")
    if arguments.pkcs12:
        if not os.path.isfile(arguments.pkcs12):
            raise SystemExit(f"KIRVA_SIGN_PKCS12: no such file: {arguments.pkcs12}")
        password = secret("KIRVA_SIGN_PASSWORD_FILE", "KIRVA_SIGN_PASSWORD", "password")
        return ["-pkcs12", arguments.pkcs12], password, f"the certificate in {arguments.pkcs12}"

    if not os.path.isfile(arguments.pkcs11_module):
        raise SystemExit(f"KIRVA_SIGN_PKCS11_MODULE: no such file: {arguments.pkcs11_module}")
    key, cert = arguments.pkcs11_key, arguments.pkcs11_cert
    if not key.startswith("pkcs11:"):
        raise SystemExit("KIRVA_SIGN_PKCS11_KEY must be the key's pkcs11: URI")
    # A PIN in the URI would stand on osslsigncode's command line.
    if "pin-value=" in key or "pin-value=" in cert:
        raise SystemExit("a pkcs11: URI holds pin-value: give the PIN through KIRVA_SIGN_PIN_FILE or KIRVA_SIGN_PIN")
    command = ["-pkcs11module", arguments.pkcs11_module]
    if arguments.pkcs11_engine:
        command = ["-pkcs11engine", arguments.pkcs11_engine] + command
    if cert.startswith("pkcs11:"):
        command += ["-pkcs11cert", cert]
    elif cert and os.path.isfile(cert):
        command += ["-certs", cert]
    else:
        raise SystemExit(f"KIRVA_SIGN_PKCS11_CERT must be a certificate file or a pkcs11: URI, not {cert!r}")
    pin = secret("KIRVA_SIGN_PIN_FILE", "KIRVA_SIGN_PIN", "PIN")
    return command + ["-key", key], pin, f"the key {key}"


def child_environment():
    """The build's environment without anything that names the secret."""
    return {name: value for name, value in os.environ.items() if not name.startswith("KIRVA_SIGN_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--name", default="", help="the program name in the signature, in ASCII")
    parser.add_argument("--pkcs12", default="", help="the certificate; none: nothing is signed")
    parser.add_argument("--pkcs11-module", default="", help="the token's module; none: nothing is signed")
    parser.add_argument("--pkcs11-key", default="")
    parser.add_argument("--pkcs11-cert", default="")
    parser.add_argument("--pkcs11-engine", default="")
    parser.add_argument("--url", default="")
    parser.add_argument("--timestamp-url", default="")
    parser.add_argument("--test-signature-without-timestamp", action="store_true",
                        help="sign without a time stamp: for a test signature that is never published")
    parser.add_argument("--osslsigncode", default="osslsigncode")
    arguments = parser.parse_args()

    if not arguments.pkcs12 and not arguments.pkcs11_module:
        return 0
    if not arguments.name or not set(arguments.name) <= PRINTABLE_ASCII:
        raise SystemExit(f"the program name {arguments.name!r} is not printable ASCII, "
                         "which is all that Windows shows of a signature's program name")
    if not arguments.timestamp_url and not arguments.test_signature_without_timestamp:
        raise SystemExit("no time-stamp server: set KIRVA_SIGN_TIMESTAMP_URL to the RFC 3161 server of the "
                         "certificate's CA. Without a time stamp the signature stops verifying when the "
                         "certificate expires. Only a test signature that is never published goes without one "
                         "(KIRVA_SIGN_TEST_SIGNATURE_WITHOUT_TIMESTAMP=yes).")
    key, secret_bytes, what = key_arguments(arguments)

    signed = arguments.exe + ".signed"
    reader, writer = os.pipe()
    try:
        # The whole secret fits in the pipe's buffer, so it is written before
        # osslsigncode starts, and the write end is closed: it reads to the end.
        os.write(writer, secret_bytes)
        os.close(writer)
        writer = -1
        command = [arguments.osslsigncode, "sign", *key, "-readpass", f"/dev/fd/{reader}",
                   "-h", "sha256", "-n", arguments.name]
        if arguments.url:
            command += ["-i", arguments.url]
        if arguments.timestamp_url:
            command += ["-ts", arguments.timestamp_url]
        command += ["-in", arguments.exe, "-out", signed]
        try:
            result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, pass_fds=(reader,), env=child_environment(),
                                    check=False)
        except FileNotFoundError:
            raise SystemExit(f"{arguments.osslsigncode} is not installed (scripts/install-deps.sh installs it)")
    finally:
        os.close(reader)
        if writer >= 0:
            os.close(writer)
    # osslsigncode names neither the password nor the PIN in what it prints.
    output = result.stdout.decode("utf-8", "replace").strip()
    if result.returncode != 0:
        if os.path.exists(signed):
            os.remove(signed)
        raise SystemExit(f"signing {arguments.exe} failed:\n{output}")
    os.replace(signed, arguments.exe)
    if arguments.timestamp_url:
        print(f"signed {arguments.exe} with {what}, time-stamped by {arguments.timestamp_url}")
    else:
        print(f"signed {arguments.exe} with {what}: a test signature without a time stamp")
    return 0


if __name__ == "__main__":
    sys.exit(main())

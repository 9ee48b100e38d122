#!/usr/bin/env python3
"""Signs the release exe with a code-signing certificate, when one is given;
does nothing otherwise, so that an unsigned release stays the same, byte for
byte, on every machine.

usage: sign_release.py --exe KIRVA_pointer.exe [--pkcs12 FILE [--url URL] [--timestamp-url URL]]

Without --pkcs12 nothing is signed. The build passes the values of these
environment variables, read when it is configured:

  KIRVA_SIGN_PKCS12         --pkcs12: the PKCS#12 file (.p12, .pfx) with the
                            certificate and its private key
  KIRVA_SIGN_URL            --url: the publisher's URL, shown with the
                            product name in the signature
  KIRVA_SIGN_TIMESTAMP_URL  --timestamp-url: an RFC 3161 time-stamp server,
                            so that the signature stays valid after the
                            certificate expires

The password is read here, from the environment of the build alone:

  KIRVA_SIGN_PASSWORD_FILE  a file that holds the password, or
  KIRVA_SIGN_PASSWORD       the password itself

The exe is signed in place with osslsigncode: SHA-256, the product name of
its own version resource, and the URL. The password goes to osslsigncode through a pipe: it is never
written to a file, put on a command line or printed.
"""

import argparse
import os
import subprocess
import sys


def password():
    """The password as bytes, from the file named or the variable."""
    named = os.environ.get("KIRVA_SIGN_PASSWORD_FILE")
    if named:
        try:
            with open(named, "rb") as file:
                return file.read().rstrip(b"\r\n")
        except OSError as error:
            raise SystemExit(f"KIRVA_SIGN_PASSWORD_FILE: cannot read the password file: {error.strerror}")
    if "KIRVA_SIGN_PASSWORD" in os.environ:
        return os.environ["KIRVA_SIGN_PASSWORD"].encode("utf-8")
    raise SystemExit("a certificate is given, but neither KIRVA_SIGN_PASSWORD_FILE nor KIRVA_SIGN_PASSWORD")


def product_name(exe):
    """ProductName of the exe's version resource."""
    import pefile  # only a signing build needs it

    image = pefile.PE(exe)
    for info in getattr(image, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            name = table.entries.get(b"ProductName")
            if name:
                return name.decode("utf-8")
    raise SystemExit(f"{exe} has no ProductName in its version resource")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--pkcs12", default="", help="the certificate; none: nothing is signed")
    parser.add_argument("--url", default="")
    parser.add_argument("--timestamp-url", default="")
    arguments = parser.parse_args()

    pkcs12 = arguments.pkcs12
    if not pkcs12:
        return 0
    if not os.path.isfile(pkcs12):
        raise SystemExit(f"KIRVA_SIGN_PKCS12: no such file: {pkcs12}")
    secret = password()
    name = product_name(arguments.exe)

    signed = arguments.exe + ".signed"
    command = ["osslsigncode", "sign", "-pkcs12", pkcs12, "-readpass", "-", "-h", "sha256", "-n", name]
    if arguments.url:
        command += ["-i", arguments.url]
    if arguments.timestamp_url:
        command += ["-ts", arguments.timestamp_url]
    command += ["-in", arguments.exe, "-out", signed]
    try:
        result = subprocess.run(command, input=secret, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    except FileNotFoundError:
        raise SystemExit("osslsigncode is not installed (scripts/install-deps.sh installs it)")
    # osslsigncode names neither the password nor the key in what it prints.
    output = result.stdout.decode("utf-8", "replace").strip()
    if result.returncode != 0:
        if os.path.exists(signed):
            os.remove(signed)
        raise SystemExit(f"signing {arguments.exe} failed:\n{output}")
    os.replace(signed, arguments.exe)
    print(f"signed {arguments.exe} with the certificate in {pkcs12}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

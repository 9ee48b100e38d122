#!/usr/bin/env bash
# Installs, on a Debian machine, every package that building and testing the
# tool needs, and generates the Japanese locale that Wine takes its ANSI code
# page from. Does nothing when everything is already there.
set -euo pipefail

# The clang packages are the distribution's defaults as one set: libclang-rt-dev
# is the sanitizer and libFuzzer runtime of the default clang, whatever its
# version.
packages=(
  git cmake make g++ pkg-config clang clang-format clang-tidy libclang-rt-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libinih-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth locales fonts-ipafont-gothic fonts-wine
  icoutils imagemagick zip unzip python3 python3-pefile zlib1g-dev libpng-dev libxml2-dev librsvg2-bin
  osslsigncode openssl
  # Signing through PKCS#11, tested with a key made inside a SoftHSM2 token
  # (pkcs11-tool of opensc makes it; osslsigncode reaches the module through
  # the OpenSSL engine of libengine-pkcs11-openssl).
  softhsm2 opensc libengine-pkcs11-openssl
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_if_needed apt-get update -q
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "Generating the ja_JP.UTF-8 locale"
  sudo_if_needed sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | sudo_if_needed tee -a /etc/locale.gen >/dev/null
  sudo_if_needed locale-gen >/dev/null
fi

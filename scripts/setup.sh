#!/usr/bin/env bash
# Installs the Debian packages Puzzlewick builds, tests and fuzzes with (clang-14 and libFuzzer
# for scripts/fuzz.sh, llvm-14 for the symbolizer that names functions in its reports).
# Does nothing when they are all present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev
  libcpp-httplib-dev libssl-dev libsodium-dev openssl
  libsecret-1-dev gnome-keyring dbus dbus-x11
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang-14 llvm-14 libclang-rt-14-dev libfuzzer-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

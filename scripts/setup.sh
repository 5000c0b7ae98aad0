#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, and
# fetches the JsonCpp source package that the build compiles itself.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
THIRD="$ROOT/build-deps"

PACKAGES=(g++ cmake make dpkg-dev libeigen3-dev libspectra-dev pybind11-dev
  libsuitesparse-dev libmuparser-dev libssl-dev python3-dev python3-pytest python3-numpy
  libgtest-dev python3-scipy python3-vtk9 python3-meshio gmsh python3-gmsh)
# The fuzz targets (make fuzz) need clang and its libFuzzer runtime.
if [ "${VELOSTRA_FUZZ:-0}" = 1 ]; then PACKAGES+=(clang libclang-rt-14-dev); fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# A deb-src entry copied from the machine's own apt sources, so that the
# JsonCpp source package can be fetched from wherever this machine gets its
# binaries.
SRC_LIST=/etc/apt/sources.list.d/velostra-deb-src.sources
need_update=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp="$(mktemp)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$tmp"
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' > "$tmp"
    SRC_LIST=/etc/apt/sources.list.d/velostra-deb-src.list
  fi
  $SUDO cp "$tmp" "$SRC_LIST"
  rm -f "$tmp"
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! ls -d "$THIRD"/libjsoncpp-1.9.5*/src/lib_json >/dev/null 2>&1; then
  mkdir -p "$THIRD"
  (cd "$THIRD" && apt-get source -qq libjsoncpp >/dev/null 2>&1) || {
    $SUDO apt-get update -qq
    (cd "$THIRD" && apt-get source -qq libjsoncpp)
  }
fi
echo "setup: dependencies present"

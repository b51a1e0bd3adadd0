#!/usr/bin/env bash
# Installs what Tavrin needs from Debian's packages (only when something is
# missing), then configures and builds into build/: the targets named as
# arguments (with what they need), or everything when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libarchive-dev nlohmann-json3-dev libsimdjson-dev libiso9660-dev libcdio-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev)
# What a user needs at run time: the emulator, the archive tools, the fonts
# that draw the symbols of the labels (the emoji, and the full-width plus of
# Add Zip, which only a CJK font has) and SDL 2, loaded to read a pad.
RUNTIME_PACKAGES=(dosbox p7zip-full unrar-free fonts-noto-color-emoji fonts-wqy-microhei libsdl2-2.0-0)
# What the tests and benchmarks use besides: ISO images, bsdtar, zip, a display
# and keys typed into it, and what the DOSBox Staging build the tests unpack
# from ../shared/emulators needs to run (Mesa draws its OpenGL under Xvfb;
# it does not start without FluidSynth, which wants a General MIDI SoundFont);
# and for the Debian package, what makes it (dpkg-dev's dpkg-shlibdeps, which
# CPack reaches through `file`) and what checks it (lintian, and the checkers
# of its desktop entry and AppStream file); Python runs the detection measure
# on real games.
TEST_PACKAGES=(genisoimage libarchive-tools zip xvfb xauth xdotool
  libopusfile0 libspeexdsp1 libpng16-16 libasound2 libgl1 libgl1-mesa-dri libfluidsynth3 timgm6mb-soundfont
  dpkg-dev file lintian desktop-file-utils appstream python3)
# The fuzz targets of the readers (build-fuzz/, scripts/fuzz.sh): clang with
# its libFuzzer and sanitizer runtimes, and Python for their seed corpora.
FUZZ_PACKAGES=(clang libclang-rt-14-dev python3)

missing=()
for pkg in "${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if ((${#missing[@]})); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# scripts/test_sanitized.sh builds a folder of its own and wants only the packages.
if [[ ${TAVRIN_PACKAGES_ONLY:-0} == 1 ]]; then
  exit 0
fi
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build ${1:+--target "$@"}

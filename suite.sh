#!/usr/bin/env bash
# Entry script of the suite.
#   ./suite.sh test   build with AddressSanitizer and UndefinedBehaviorSanitizer,
#                     run every test; build a release (optimised, as users
#                     build it, benchmarks included) and run every test again;
#                     then build and run the threaded tests under
#                     ThreadSanitizer
#   ./suite.sh run    build a release and start Sonvert
#   ./suite.sh bench  build a release and run the benchmarks
# Missing Debian packages are installed first (as root).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

packages=(cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libtiff-dev libgeotiff-dev libsqlite3-dev zlib1g-dev
  libproj-dev fonts-dejavu-core locales
  proj-bin gdal-bin geotiff-bin libtiff-tools python3)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
  fi
  # A locale with a decimal comma, so that the tests can prove that numbers
  # never depend on the locale.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
}

export CCACHE_DIR=${CCACHE_DIR:-/var/cache/krv-ccache}
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
mkdir -p "$CCACHE_DIR" 2>/dev/null || export CCACHE_DIR=$HOME/.cache/krv-ccache
jobs=$(nproc)

configure() {  # dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

case "${1:-}" in
  test)
    install_packages
    configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZER=asan
    cmake --build build/asan -j "$jobs"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    status=0
    (cd build/asan && ctest --output-on-failure -j "$jobs") || status=1
    # Optimisation brings warnings and undefined bytes to light that the
    # debug build does not show.
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs"
    (cd build/release && ctest --output-on-failure -j "$jobs") || status=1
    configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZER=tsan -DKRV_BENCHMARKS=OFF
    cmake --build build/tsan -j "$jobs" --target tsan_tests
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
    (cd build/tsan && ctest --output-on-failure -j "$jobs" -L tsan) || status=1
    exit $status
    ;;
  run)
    install_packages
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs" --target Sonvert
    shift
    exec build/release/bin/Sonvert "$@"
    ;;
  bench)
    install_packages
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs"
    for b in build/release/bin/*_bench; do
      [ -x "$b" ] && "$b"
    done
    ;;
  *)
    echo "usage: $0 test | run | bench" >&2
    exit 2
    ;;
esac

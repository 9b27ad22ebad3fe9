#!/usr/bin/env bash
# Entry script of the suite.
#   ./suite.sh test   build with AddressSanitizer and UndefinedBehaviorSanitizer,
#                     run every test; build a release (optimised, as users
#                     build it, benchmarks included) and run every test again;
#                     then build and run the threaded tests under
#                     ThreadSanitizer
#   ./suite.sh run    build a release and start Sonvert
#   ./suite.sh bench  build a release and run the benchmarks
#   ./suite.sh fuzz [target|all] [seconds]
#                     build the fuzz targets with clang and run one or all of
#                     them on their corpus, then for `seconds` each (60)
# Missing Debian packages are installed first (as root).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

packages=(cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libtiff-dev libgeotiff-dev libsqlite3-dev zlib1g-dev
  libproj-dev fonts-dejavu-core locales
  proj-bin gdal-bin libgdal-dev geotiff-bin libtiff-tools sqlite3 python3 clang libclang-rt-14-dev)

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

# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and their seeds, then runs the targets named
# (all when none is): each first on its committed regression inputs and
# seeds, then for `seconds` on a growing corpus in build/fuzz/corpus.
# Inputs that fail are kept in build/fuzz/artifacts/<target>/. No file a
# target writes may grow past 1 GiB (ulimit -f, in KiB): a write far past
# the end of a file that a hostile header asks for fails the run as a crash
# (the targets turn the signal into an abort, so the input is kept), even
# where the file system would keep the file sparse.
fuzz_run() {  # seconds, targets...
  local seconds=$1
  shift
  CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZER=fuzz -DKRV_BENCHMARKS=OFF
  cmake --build build/fuzz -j "$jobs" --target fuzz_targets
  rm -rf build/fuzz/seeds
  build/fuzz/bin/fuzz_seeds build/fuzz/seeds
  local targets=("$@")
  if ((${#targets[@]} == 0)); then
    for b in build/fuzz/bin/fuzz_*; do
      [ "$b" = build/fuzz/bin/fuzz_seeds ] || targets+=("${b#build/fuzz/bin/fuzz_}")
    done
  fi
  mkdir -p build/fuzz/logs
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c '
    ulimit -f 1048576
    t={}; bin=build/fuzz/bin/fuzz_$t; log=build/fuzz/logs/$t.log
    [ -x "$bin" ] || { echo "fuzz $t: no such target"; exit 1; }
    mkdir -p build/fuzz/corpus/$t build/fuzz/artifacts/$t
    inputs=(); for d in fuzz/corpus/$t build/fuzz/seeds/$t; do [ -d $d ] && inputs+=($d); done
    opts=(-rss_limit_mb=2048 -timeout=25 -artifact_prefix=build/fuzz/artifacts/$t/)
    if "$bin" "${opts[@]}" -runs=0 "${inputs[@]}" >"$log" 2>&1 &&
       "$bin" "${opts[@]}" -max_total_time='"$seconds"' -print_final_stats=1 \
         build/fuzz/corpus/$t "${inputs[@]}" >>"$log" 2>&1; then
      echo "fuzz $t: ok, $(grep -o "stat::number_of_executed_units: *[0-9]*" "$log" | grep -o "[0-9]*$") runs"
    else
      echo "fuzz $t: FAILED (see $log)"; grep -m1 -A3 "ERROR:\|runtime error\|Timeout\|out-of-memory" "$log"; exit 1
    fi'
}

case "${1:-}" in
  test)
    install_packages
    # Every tool and locale a test needs is installed above: a test that
    # would skip for want of one fails instead.
    export KRV_REQUIRE_MACHINE=1
    configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZER=asan -DKRV_BENCHMARKS=OFF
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
    # ThreadSanitizer builds with clang, whose runtime is the reference one
    # and which compiles these tests in a third of the time.
    CC=clang CXX=clang++ configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZER=tsan -DKRV_BENCHMARKS=OFF
    cmake --build build/tsan -j "$jobs" --target tsan_tests
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
    (cd build/tsan && ctest --output-on-failure -j "$jobs" -L tsan) || status=1
    fuzz_run 10 || status=1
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
  fuzz)
    install_packages
    target=${2:-all}
    [ "$target" = all ] && target=
    fuzz_run "${3:-60}" ${target:+"$target"}
    ;;
  *)
    echo "usage: $0 test | run | bench | fuzz [target|all] [seconds]" >&2
    exit 2
    ;;
esac

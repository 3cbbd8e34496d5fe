#!/usr/bin/env bash
# Set-up, build, run and test on Debian 12, as root (or with sudo available).
#   bash scripts/dev.sh run        install what is missing, build the program (Release), start it
#   bash scripts/dev.sh test       the same set-up, build everything, then the whole test suite
#   bash scripts/dev.sh test-asan  the test suite in a Debug build (asserts on) with AddressSanitizer + UBSan
#   bash scripts/dev.sh format     fails when a C++ file differs from what .clang-format asks
# Every step is idempotent: packages already present are not reinstalled and
# the build is incremental. With CI=true a compiler warning fails the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"
# qt6-tools-dev and qt6-l10n-tools: lupdate/lrelease for the translations; qt6-translations-l10n:
# Qt's own German texts; appstream and desktop-file-utils: the install test's checkers;
# parallel: the command line's test of a list split across hosts.
PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
          libicu-dev zlib1g-dev libbrotli-dev libzstd-dev libcpp-httplib-dev libcurl4-openssl-dev
          fonts-dejavu-core xvfb xauth
          appstream desktop-file-utils clang-format parallel)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure() { # build-dir, extra cmake args...
    local dir="$1"; shift
    local strict=()
    [ "${CI:-}" = "true" ] && strict=(-DZANTHE_WERROR=ON)
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "${strict[@]}" "$@" >/dev/null
}

build() { # build-dir, extra cmake args...
    configure "$@"
    cmake --build "$1" -j "$JOBS"
}

run_tests() { # build-dir
    local dir="$1"
    export QT_QPA_PLATFORM=offscreen
    # Each test process keeps its files in folders of its own
    # (tests/common/TestMain.cpp), so they run side by side.
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
}

# Sourced (scripts/fuzz.sh): only the helpers above.
[ "${BASH_SOURCE[0]}" != "$0" ] && return 0

case "${1:-}" in
run)
    install_missing
    # Only the program and what it links: the tests wait for "test".
    configure "$ROOT/build"
    cmake --build "$ROOT/build" -j "$JOBS" --target keyword-zanthe
    exec "$ROOT/build/src/keyword-zanthe"
    ;;
test)
    install_missing
    build "$ROOT/build"
    run_tests "$ROOT/build"
    ;;
format)
    install_missing
    cd "$ROOT"
    find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run -Werror
    ;;
test-asan)
    install_missing
    # Debug, so that the Q_ASSERTs run under the sanitizers too.
    build "$ROOT/build-asan" -DZANTHE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    run_tests "$ROOT/build-asan"
    ;;
*)
    sed -n '2,8p' "$0"
    exit 2
    ;;
esac

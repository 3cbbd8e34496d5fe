#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/, clang with ASan + UBSan) into
# build-fuzz and runs each one, starting from its seed corpus.
#   bash scripts/fuzz.sh              every target for 30 s
#   bash scripts/fuzz.sh 600          every target for 600 s
#   bash scripts/fuzz.sh 600 skin     one target (name without "fuzz_") for 600 s
# Fails on the first target that crashes or breaks a check; the input that
# did it is left in build-fuzz/findings/<target>/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-30}"
ONLY="${2:-}"

# shellcheck source=dev.sh
source "$ROOT/scripts/dev.sh"
PACKAGES+=(clang libclang-rt-14-dev) # libclang-rt-14-dev holds libFuzzer
install_missing

BUILD="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZANTHE_FUZZ=ON -DZANTHE_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target zanthe_fuzz

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

ran=0
for seeds in "$ROOT"/tests/fuzz/corpus/*/; do
    name="$(basename "$seeds")"
    [ -n "$ONLY" ] && [ "$name" != "$ONLY" ] && continue
    target="$BUILD/tests/fuzz/fuzz_$name"
    # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
    work="$BUILD/corpus/$name"
    findings="$BUILD/findings/$name"
    mkdir -p "$work" "$findings"
    echo "== fuzz_$name: ${SECONDS_EACH} s"
    "$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$work" "$seeds" 2>"$BUILD/fuzz_$name.log" ||
        { tail -n 60 "$BUILD/fuzz_$name.log"; echo "fuzz_$name failed; input in $findings/"; exit 1; }
    grep -E "^(stat::number_of_executed_units|#[0-9]+ +DONE)" "$BUILD/fuzz_$name.log" | tail -n 2
    ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
    echo "no fuzz target named '$ONLY' (see tests/fuzz/corpus/)"
    exit 2
fi

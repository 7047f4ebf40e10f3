#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build of their own, replays the committed
# corpus, then fuzzes each target for a bounded time. New inputs go to a scratch folder, so
# the committed corpus changes only when someone adds to it on purpose.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-fuzz
seconds=${ORVEL_FUZZ_SECONDS:-30}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEL_FUZZ=ON -DORVEL_BUILD_UI=OFF -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCH=OFF
cmake --build "$build" -j2

for target in base_text type_record journal; do
    fuzzer="$build/fuzz/fuzz_$target"
    corpus="fuzz/corpus/$target"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    echo "== replay $target"
    "$fuzzer" -runs=0 -artifact_prefix="$build/" "$corpus"
    echo "== fuzz $target for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$build/" \
        -print_final_stats=1 "$scratch" "$corpus"
    rm -rf "$scratch"
done

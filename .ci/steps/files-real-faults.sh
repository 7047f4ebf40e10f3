#!/usr/bin/env bash
# The data-file tests that need root (a full tmpfs, an immutable file, another user). They
# also run inside `make test`, where they skip without root; here a missing precondition is
# a failure. Runs on the build that `make test` left.
set -euo pipefail
cd "$(dirname "$0")/../.."

ORVEL_REQUIRE_ROOT_TESTS=1 build/tests/files/files_tests --gtest_filter='TRealFaults.*'

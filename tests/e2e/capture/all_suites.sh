#!/usr/bin/env bash
# Runs the capture round trip over every machine the end-to-end suites run
# on: the suites write their topologies, then each is captured, emulated
# again and compared (tests/e2e/capture/capture_test.cpp).
# Usage: tests/e2e/capture/all_suites.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
dir=$(mktemp -d /tmp/quillarc-suite-topologies-XXXXXX)
trap 'rm -rf "$dir"' EXIT
for suite in "$build"/e2e_*_tests; do
  [[ $suite == */e2e_capture_tests ]] && continue
  QUILLARC_E2E_TOPOLOGY_DIR=$dir "$suite" >/dev/null || true
done
echo "all_suites: $(ls "$dir" | wc -l) machines"
QUILLARC_CAPTURE_TOPOLOGIES=$dir "$build/e2e_capture_tests" --gtest_filter='Suites/*' --gtest_brief=1

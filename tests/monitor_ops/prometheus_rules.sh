#!/usr/bin/env bash
# prometheus_rules.sh DIR: the alert rules in DIR load in Prometheus and their
# unit test (each alert fired from input series) passes.
set -uo pipefail
dir=$1
command -v promtool >/dev/null || { echo "SKIP: promtool is not installed"; exit 77; }
promtool check rules "$dir/quillarc.rules.yml" || exit 1
promtool test rules "$dir/quillarc.rules.test.yml" || exit 1

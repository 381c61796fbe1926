#!/usr/bin/env bash
# Runs a command on a private Xvfb server of its own, which ends with it:
#   under_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
# shellcheck source=scripts/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/servers.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work" || { echo "under_xvfb.sh: Xvfb did not start" >&2; exit 1; }
status=0
"$@" || status=$?
exit "$status"

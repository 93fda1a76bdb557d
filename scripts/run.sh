#!/usr/bin/env bash
# Sets everything up, builds and starts Kelvo C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/install_desktop.sh
exec build/kelvoc "$@"

#!/usr/bin/env bash
# Makes the file manager open .kec documents (and offer .xyz files) with this
# build of Kelvo C: a desktop entry and a MIME type for the current user only.
set -euo pipefail
cd "$(dirname "$0")/.."
data="${XDG_DATA_HOME:-$HOME/.local/share}"
program="$(pwd)/build/kelvoc"
mkdir -p "$data/applications" "$data/mime/packages"
install -m 644 desktop/kelvoc-mime.xml "$data/mime/packages/kelvoc.xml"
# The entry starts this build; the path is quoted for the desktop's Exec rules.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g')
sed -e "s|^Exec=kelvoc |Exec=\"${quoted//|/\\|}\" |" desktop/kelvoc.desktop >"$data/applications/kelvoc.desktop.tmp"
mv "$data/applications/kelvoc.desktop.tmp" "$data/applications/kelvoc.desktop"
if command -v update-mime-database >/dev/null; then update-mime-database "$data/mime" >/dev/null 2>&1 || true; fi
if command -v update-desktop-database >/dev/null; then update-desktop-database "$data/applications" >/dev/null 2>&1 || true; fi

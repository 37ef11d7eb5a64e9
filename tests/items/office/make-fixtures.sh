#!/bin/sh
# Makes the .xls and .xlsx files beside each .fods here (or beside each .fods
# named) as LibreOffice Calc saves them. Only needed when a .fods changes or
# is added; the tests read the outputs.
# Needs: apt-get install --no-install-recommends libreoffice-calc
set -eu
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
[ $# -gt 0 ] || set -- "$here"/*.fods
for src in "$@"; do
    for format in xls xlsx; do
        soffice -env:UserInstallation="file://$profile" --headless --convert-to "$format" --outdir "$here" "$src" >/dev/null
    done
done
soffice --version

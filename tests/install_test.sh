#!/bin/sh
# Installs the build into a fresh prefix and checks what a desktop needs.
set -eu
build=$1
config=${2:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" ${config:+--config "$config"} >/dev/null
for file in \
  bin/kodrel bin/kodrel-gen \
  share/applications/org.kodrel.Kodrel.desktop \
  share/metainfo/org.kodrel.Kodrel.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.kodrel.Kodrel.svg
do
  [ -e "$prefix/$file" ] || { echo "missing: $file"; exit 1; }
done
for size in 128 96 72 64 48 32; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/org.kodrel.Kodrel.png"
  [ -e "$icon" ] || { echo "missing: $icon"; exit 1; }
done
"$(dirname "$0")/runpath_test.sh" "$prefix/bin/kodrel" "$prefix/bin/kodrel-gen"
desktop-file-validate "$prefix/share/applications/org.kodrel.Kodrel.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.kodrel.Kodrel.metainfo.xml"
# The installed command-line generator runs.
"$prefix/bin/kodrel-gen" --size 3 --type integer --fill random | head -1 | grep -q '^uses crt;'
echo "install: ok"

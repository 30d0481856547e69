#!/bin/sh
# Puts "Tarvel Launcher" into the desktop's menu for this user, pointing at the folder that
# holds this script (the Tarvel folder).
set -eu
folder=$(cd "$(dirname "$0")" && pwd)
case "$folder" in
    *'"'* | *'\'* | *'`'* | *'$'* | *'%'*)
        echo "The folder name $folder holds characters a desktop entry cannot carry; move the folder." >&2
        exit 1
        ;;
esac
target="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$target"
sed "s|@TARVEL_DIR@|$folder|g" "$folder/tarvel-launcher.desktop.in" >"$target/tarvel-launcher.desktop"
echo "Desktop entry written: $target/tarvel-launcher.desktop"

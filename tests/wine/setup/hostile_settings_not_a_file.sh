#!/usr/bin/env bash
# Tool folders whose settings file is no file to read: a FIFO, a symbolic
# link to nowhere and one to itself. Wine cannot make these; the case lays
# out the rest of each folder. A marker file tells the case that this ran.
#
#   hostile_settings_not_a_file.sh <the prefix's drive_c>
set -eu
drive_c=$1
for dir in fifo dangling loop; do
    mkdir -p "$drive_c/kirva/$dir/data"
    echo "laid out by the set-up script" >"$drive_c/kirva/$dir/data/setup.txt"
done
mkfifo "$drive_c/kirva/fifo/data/KIRVA_pointer.ini"
ln -s "$drive_c/kirva/dangling/data/nowhere.ini" "$drive_c/kirva/dangling/data/KIRVA_pointer.ini"
ln -s KIRVA_pointer.ini "$drive_c/kirva/loop/data/KIRVA_pointer.ini"

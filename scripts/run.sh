#!/usr/bin/env bash
# Installs what is needed, builds and starts the program. The program runs in
# a folder of its own, build/program/, apart from every build folder: it
# empties its sub-folder update at start-up and at exit, and writes temp,
# xltx and AutoBackup there. A program built anew replaces the one there. On
# the first run it puts the demo database and a cfg.ini pointing at it into
# the program folder; a cfg.ini or database already there (the user's own) is
# never replaced.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
# Configured once: from then on the build configures again by itself when a
# CMakeLists.txt changed, and a start of an unchanged tree stays quick.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$(nproc)" --target tembra up tembra_demo_database

program_folder=build/program
mkdir -p "$program_folder"
for built in build/app/tembra build/updater/up; do
  placed="$program_folder/$(basename "$built")"
  if [ ! -e "$placed" ] || [ "$built" -nt "$placed" ]; then
    # Beside it first, then renamed: the program there may be running.
    cp "$built" "$placed.new"
    mv -f "$placed.new" "$placed"
  fi
done
if [ ! -e "$program_folder/demo.mdb" ]; then
  cp build/demo/demo.mdb "$program_folder/demo.mdb"
fi
build/demo/tembra_demo_db settings "$program_folder/cfg.ini" "$program_folder/demo.mdb"
exec "$program_folder/tembra" "$@"

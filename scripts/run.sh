#!/usr/bin/env bash
# Installs what is needed, builds and starts the program on the demo.
#   scripts/run.sh [PROGRAM ARGUMENTS]
#       the demo on SQLite, in the program folder build/program/
#   scripts/run.sh --postgres
#       the demo on a PostgreSQL server of its own (build/pg-demo/, started
#       for the run and stopped when the program ends), in build/program-pg/
#   scripts/run.sh --postgres HOST PORT USER [PASSWORD]
#       the demo in the database tembra_demo of that server (made and loaded
#       when missing), in build/program-pg/
# The program runs in a folder of its own, apart from every build folder: it
# empties its sub-folder update at start-up and at exit, and writes temp,
# xltx and AutoBackup there. A program built anew replaces the one there. On
# the first run it puts the demo database and a cfg.ini pointing at it into
# the program folder; a cfg.ini or database already there (the user's own) is
# never replaced. On PostgreSQL, cfg.ini is pointed at the server at every
# run, its other settings kept.
set -euo pipefail
cd "$(dirname "$0")/.."

postgres=
server=()
if [ "${1:-}" = --postgres ]; then
  postgres=1
  shift
  server=("$@")
  set --
  if [ ${#server[@]} -ne 0 ] && [ ${#server[@]} -ne 3 ] && [ ${#server[@]} -ne 4 ]; then
    echo "usage: $0 --postgres [HOST PORT USER [PASSWORD]]" >&2
    exit 2
  fi
fi

scripts/setup-debian.sh
# Configured once: from then on the build configures again by itself when a
# CMakeLists.txt changed, and a start of an unchanged tree stays quick.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$(nproc)" --target tembra up tembra_demo_database

program_folder=build/program${postgres:+-pg}
mkdir -p "$program_folder"
for built in build/app/tembra build/updater/up; do
  placed="$program_folder/$(basename "$built")"
  if [ ! -e "$placed" ] || [ "$built" -nt "$placed" ]; then
    # Beside it first, then renamed: the program there may be running.
    cp "$built" "$placed.new"
    mv -f "$placed.new" "$placed"
  fi
done

if [ -z "$postgres" ]; then
  if [ ! -e "$program_folder/demo.mdb" ]; then
    cp build/demo/demo.mdb "$program_folder/demo.mdb"
  fi
  build/demo/tembra_demo_db settings "$program_folder/cfg.ini" "$program_folder/demo.mdb"
  exec "$program_folder/tembra" "$@"
fi

if [ ${#server[@]} -eq 0 ]; then
  pg_folder="$PWD/build/pg-demo"
  # A server left running by a run that was cut off is stopped first.
  scripts/pg-test-server.sh stop "$pg_folder"
  eval "$(scripts/pg-test-server.sh start "$pg_folder")"
  trap 'scripts/pg-test-server.sh stop "$pg_folder"' EXIT
  server=("$TEMBRA_TEST_PG_HOST" "$TEMBRA_TEST_PG_PORT" "$TEMBRA_TEST_PG_USER")
fi
build/demo/tembra_demo_db postgres "$program_folder/cfg.ini" "${server[0]}" "${server[1]}" tembra_demo \
  "${server[2]}" ${server[3]+"${server[3]}"}
"$program_folder/tembra"

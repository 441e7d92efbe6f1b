#!/usr/bin/env bash
# Starts the program through scripts/run.sh on a display of its own, closes
# its login window once the program has settled, and fails when building
# again has anything to do: the program works in a folder that no build step
# owns, so nothing it does at start-up or at exit touches what the build
# made. Says how long scripts/run.sh took to the login window.
set -euo pipefail
cd "$(dirname "$0")/../.."

log=$(mktemp /tmp/tembra-run.XXXXXX)
trap 'rm -f "$log"' EXIT
# What was built before is the measure.
cmake --build build >/dev/null

# On the display: the login window, found by its title, within 120 s (a
# first run copies the program into its folder), then Escape on it.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$log" <<'DISPLAY_RUN'
set -euo pipefail
log=$1
start=$(date +%s%N)
scripts/run.sh >"$log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 1200); do
  window=$(xdotool search --onlyvisible --name '^Tembra软件$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "no login window came up; scripts/run.sh said:" >&2
  cat "$log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
fi
echo "scripts/run.sh to the login window: $(( ($(date +%s%N) - start) / 1000000 )) ms"
# The start-up worker runs once the window is painted: let it do its work
# in the program folder before the window closes.
sleep 5
xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end after its login window was closed" >&2
  kill "$pid"
  exit 1
fi
DISPLAY_RUN

# Ninja checks the folders of the globbed sources each time; beyond that it
# must find nothing to do.
work=$(cmake --build build 2>&1)
if ! grep -q "^ninja: no work to do" <<<"$work"; then
  echo "running the program changed the build; building again did:" >&2
  echo "$work" >&2
  exit 1
fi
echo "the build is as it was"

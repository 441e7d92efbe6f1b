#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libqt6sql6-sqlite libgl-dev libxcb1-dev
  libpugixml-dev unixodbc unixodbc-dev odbc-postgresql tdsodbc libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  postgresql
  fonts-wqy-zenhei
  xvfb xdotool libx11-dev x11-utils openbox
  zbar-tools poppler-utils libqrencode-dev
  libzip-dev python3-openpyxl
  qt6-translations-l10n xdg-utils imagemagick xclip
  dash bash
  git python3 perl sqlite3
)

# One question to dpkg for all of them: scripts/run.sh asks it at every start.
declare -A state
while read -r name status; do
  state[$name]=$status
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ "${state[$p]:-}" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

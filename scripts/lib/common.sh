# Shared paths and helpers of the project scripts. Sourced, never run.
VELMOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VELMOR_LOCAL="$VELMOR_ROOT/.local"

# Debian packages the build, the tests and the programs need.
VELMOR_PACKAGES=(
  cmake ninja-build g++ pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libqt6sql6-odbc libqt6sql6-sqlite qt6-translations-l10n
  mariadb-server mariadb-client libmariadb-dev
  unixodbc unixodbc-dev odbc-mariadb
  libxlsxwriter-dev libminizip-dev libfreetype-dev fonts-dejavu-core libudev-dev libsodium-dev libfprint-2-dev libglib2.0-dev
  dbview sqlite3 poppler-utils unzip
)

velmor_install_packages() {
  local missing=()
  local p
  for p in "${VELMOR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# velmor_build DIR BUILD_TYPE [extra cmake args...]
velmor_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$VELMOR_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

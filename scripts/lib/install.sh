# Prepares the installation folder the programs run in: the built programs and libraries,
# velmor.ini (random secrets, written once), a database and user on the local server and
# a connection file for them. Sourced after common.sh and mariadb.sh.

velmor_prepare_install() {
  local build=$1 dest=$2
  # Whatever the caller's umask, nothing the set-up makes is writable by other users (who
  # could otherwise plant links and FIFOs under the names the programs write), and the
  # files it makes are readable by their owner only unless a program of another user needs
  # them. The umask is the caller's again on return.
  local umask_before
  umask_before=$(umask)
  umask 077
  mkdir -p "$dest"
  if [ -n "$(find "$dest" -maxdepth 0 -perm /022)" ]; then
    echo "The installation folder $dest was writable by other users of this computer; now only its owner can write in it" >&2
  fi
  chmod 0755 "$dest"
  # Programs, libraries and data files the build produced, refreshed on every run.
  local f
  # The build folder's own secrets and the catalogues sealed with them stay there: every
  # installation has its own velmor.ini, and its catalogues are sealed with its keys.
  for f in "$build"/bin/*; do
    case "$(basename "$f")" in
      *_tests|*_bench|bench_*|fuzz_*|velmor.ini|velmor.re4|velmor.re5|catalogue) continue ;;
    esac
    cp -a "$f" "$dest/" 2>/dev/null || true
  done
  "$build/bin/velmorsetup" init-settings "$dest"
  "$build/bin/velmor_catalogue" install "$build/bin" "$dest"

  # The local database and its user; the password is made once and kept under .local/.
  local pwfile="$VELMOR_LOCAL/velmor-db-password"
  if [ ! -s "$pwfile" ]; then
    # tr ends on a broken pipe once head has its characters.
    (LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 14 >"$pwfile") || true
    chmod 600 "$pwfile"
  fi
  local pw
  pw=$(cat "$pwfile")
  velmor_db_root <<SQL
CREATE DATABASE IF NOT EXISTS velmor CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'velmor'@'127.0.0.1' IDENTIFIED BY '$pw';
ALTER USER 'velmor'@'127.0.0.1' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON velmor.* TO 'velmor'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  VELMOR_SETUP_PASSWORD="$pw" "$build/bin/velmorsetup" write-connection "$dest" velmor 127.0.0.1 "$VELMOR_DB_PORT" velmor
  mkdir -p "$dest/reportes"
  chmod 0700 "$dest/reportes"
  # What was copied keeps the modes the build left (an open umask there too): only the
  # owner writes anything here.
  chmod -R go-w "$dest"
  umask "$umask_before"
  echo "Installation folder: $dest"
}

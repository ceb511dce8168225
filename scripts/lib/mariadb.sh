# The private MariaDB server of the scripts: own data folder under .local/, loopback only,
# fixed port. Sourced after common.sh.
VELMOR_DB_PORT=${VELMOR_DB_PORT:-33306}
VELMOR_DB_DIR="$VELMOR_LOCAL/mariadb"
VELMOR_DB_SOCKET="$VELMOR_DB_DIR/mariadb.sock"

velmor_db_alive() {
  mariadb-admin --protocol=tcp -h 127.0.0.1 -P "$VELMOR_DB_PORT" \
    -u velmor_test -pvelmor_test ping >/dev/null 2>&1
}

velmor_db_root() {
  mariadb --socket="$VELMOR_DB_SOCKET" -u "$(id -un)" "$@"
}

velmor_start_mariadb() {
  if velmor_db_alive; then
    echo "MariaDB already running on 127.0.0.1:$VELMOR_DB_PORT"
  else
    mkdir -p "$VELMOR_DB_DIR"
    local fresh=0
    if [ ! -d "$VELMOR_DB_DIR/data/mysql" ]; then
      fresh=1
      mariadb-install-db --no-defaults --datadir="$VELMOR_DB_DIR/data" \
        --auth-root-authentication-method=socket --user="$(id -un)" >"$VELMOR_DB_DIR/install.log" 2>&1 \
        || { cat "$VELMOR_DB_DIR/install.log"; return 1; }
    fi
    # Temporary tables in a folder of its own: a server that starts removes those in its
    # folder, and the default, /tmp, is also that of the servers the tests start.
    mkdir -p "$VELMOR_DB_DIR/tmp"
    # Started detached, in a session of its own under a parent that ends at once: the
    # server is no child of this shell, whose place scripts/run gives to the main program
    # (exec), so a server that stops is never left as a zombie under that program.
    (setsid mariadbd --no-defaults --user="$(id -un)" --datadir="$VELMOR_DB_DIR/data" --tmpdir="$VELMOR_DB_DIR/tmp" \
      --socket="$VELMOR_DB_SOCKET" --bind-address=127.0.0.1 --port="$VELMOR_DB_PORT" \
      --pid-file="$VELMOR_DB_DIR/mariadb.pid" --log-error="$VELMOR_DB_DIR/error.log" \
      --lower-case-table-names=1 --innodb-buffer-pool-size=256M --max-connections=500 \
      --skip-log-bin </dev/null >/dev/null 2>&1 &)
    local i
    for i in $(seq 1 60); do
      velmor_db_root -e 'SELECT 1' >/dev/null 2>&1 && break
      sleep 0.5
    done
    velmor_db_root -e 'SELECT 1' >/dev/null 2>&1 || { tail -20 "$VELMOR_DB_DIR/error.log"; return 1; }
    velmor_db_root <<'SQL'
CREATE USER IF NOT EXISTS 'velmor_test'@'127.0.0.1' IDENTIFIED BY 'velmor_test';
CREATE USER IF NOT EXISTS 'velmor_test'@'localhost' IDENTIFIED BY 'velmor_test';
GRANT ALL PRIVILEGES ON *.* TO 'velmor_test'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'velmor_test'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
    echo "MariaDB started on 127.0.0.1:$VELMOR_DB_PORT (data in $VELMOR_DB_DIR)"
  fi
  export VELMOR_DB_HOST=127.0.0.1
  export VELMOR_DB_PORT
  export VELMOR_DB_USER=velmor_test
  export VELMOR_DB_PASSWORD=velmor_test
}

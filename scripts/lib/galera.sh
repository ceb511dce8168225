# A 3-node MariaDB Galera cluster on loopback for the cluster suite. Sourced after
# common.sh and mariadb.sh; also run through scripts/cluster.
#
# Every port lies below the kernel's ephemeral range (32768 on), so that no client
# socket of the machine can hold one of them. The nodes do not copy their data to each
# other at start: the first node is made once and stopped, and each other node starts from
# a copy of its stopped data folder, so that all three begin at the same cluster position.
# A node that was killed catches up from the others when it starts again; the transfer's
# rsync daemon cannot write a folder owned by root, so under root the nodes run as the
# user "nobody" and their folders belong to it.
VELMOR_CLUSTER_DIR="$VELMOR_LOCAL/galera"
VELMOR_CLUSTER_NODES=3
# The bases may be set from the environment (two clusters on one machine need their own).
VELMOR_CLUSTER_SQL_BASE=${VELMOR_CLUSTER_SQL_BASE:-23300}     # node n: SQL on base+n
VELMOR_CLUSTER_GCOMM_BASE=${VELMOR_CLUSTER_GCOMM_BASE:-24560} # node n: group communication on base+n
VELMOR_CLUSTER_IST_BASE=${VELMOR_CLUSTER_IST_BASE:-24570}     # node n: incremental state transfer on base+n
VELMOR_CLUSTER_SST_BASE=${VELMOR_CLUSTER_SST_BASE:-24580}     # node n: full state transfer on base+n (never used at start)
VELMOR_GALERA_LIBRARY=${VELMOR_GALERA_LIBRARY:-/usr/lib/galera/libgalera_smm.so}
if [ "$(id -u)" -eq 0 ]; then VELMOR_CLUSTER_USER=${VELMOR_CLUSTER_USER:-nobody}; else VELMOR_CLUSTER_USER=$(id -un); fi

velmor_cluster_port() { echo $((VELMOR_CLUSTER_SQL_BASE + $1)); }
velmor_cluster_data() { echo "$VELMOR_CLUSTER_DIR/node$1/data"; }
velmor_cluster_socket() { echo "$VELMOR_CLUSTER_DIR/node$1/mariadb.sock"; }
velmor_cluster_pidfile() { echo "$VELMOR_CLUSTER_DIR/node$1/mariadb.pid"; }

velmor_cluster_addresses() {
  local n list=""
  for n in $(seq 1 "$VELMOR_CLUSTER_NODES"); do
    list+="${list:+,}127.0.0.1:$((VELMOR_CLUSTER_GCOMM_BASE + n))"
  done
  echo "$list"
}

# The node's folder belongs to the user it runs as.
velmor_cluster_own() {
  [ "$VELMOR_CLUSTER_USER" = "$(id -un)" ] || chown -R "$VELMOR_CLUSTER_USER" "$VELMOR_CLUSTER_DIR/node$1"
}

velmor_cluster_root() { # NODE [mariadb args...]
  local n=$1
  shift
  mariadb --socket="$(velmor_cluster_socket "$n")" -u "$(id -un)" "$@"
}

velmor_cluster_alive() { velmor_cluster_root "$1" -N -e 'SELECT 1' >/dev/null 2>&1; }

# The node's own view: "Synced" once it is a full member of the cluster.
velmor_cluster_state() {
  velmor_cluster_root "$1" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2
}

# velmor_cluster_launch NODE [--wsrep-new-cluster]: starts one node in the background.
velmor_cluster_launch() {
  local n=$1
  shift
  local dir="$VELMOR_CLUSTER_DIR/node$n"
  # Temporary tables in a folder of the node's own (a server that starts removes those in
  # its folder), not in /tmp with the other servers'.
  mkdir -p "$dir/tmp"
  [ "$VELMOR_CLUSTER_USER" = "$(id -un)" ] || chown "$VELMOR_CLUSTER_USER" "$dir/tmp"
  mariadbd --no-defaults --user="$VELMOR_CLUSTER_USER" --datadir="$(velmor_cluster_data "$n")" \
    --tmpdir="$dir/tmp" \
    --socket="$(velmor_cluster_socket "$n")" --bind-address=127.0.0.1 --port="$(velmor_cluster_port "$n")" \
    --pid-file="$(velmor_cluster_pidfile "$n")" --log-error="$dir/error.log" \
    --lower-case-table-names=1 --innodb-buffer-pool-size=128M --max-connections=300 \
    --skip-log-bin --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
    --wsrep-on=ON --wsrep-provider="$VELMOR_GALERA_LIBRARY" --wsrep-cluster-name=velmor_test \
    --wsrep-cluster-address="gcomm://$(velmor_cluster_addresses)" \
    --wsrep-node-name="node$n" --wsrep-node-address="127.0.0.1:$((VELMOR_CLUSTER_GCOMM_BASE + n))" \
    --wsrep-node-incoming-address="127.0.0.1:$(velmor_cluster_port "$n")" \
    --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$((VELMOR_CLUSTER_SST_BASE + n))" \
    --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$((VELMOR_CLUSTER_GCOMM_BASE + n));ist.recv_addr=127.0.0.1:$((VELMOR_CLUSTER_IST_BASE + n));gcache.size=256M;evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S;evs.install_timeout=PT5S" \
    "$@" >/dev/null 2>&1 &
}

# velmor_cluster_wait NODE STATE SECONDS
velmor_cluster_wait() {
  local n=$1 want=$2 i
  for i in $(seq 1 $(($3 * 2))); do
    [ "$(velmor_cluster_state "$n")" = "$want" ] && return 0
    sleep 0.5
  done
  echo "node$n is not $want; the end of its log:" >&2
  tail -30 "$VELMOR_CLUSTER_DIR/node$n/error.log" >&2
  return 1
}

velmor_cluster_pid() {
  local f
  f=$(velmor_cluster_pidfile "$1")
  [ -s "$f" ] && cat "$f"
}

# Stops one node and waits until it has gone.
velmor_cluster_stop_node() {
  local n=$1 pid i
  pid=$(velmor_cluster_pid "$n") || return 0
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null || true
}

# Ends one node at once, as a crash would.
velmor_cluster_kill_node() {
  local pid
  pid=$(velmor_cluster_pid "$1") || return 0
  kill -9 "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  rm -f "$(velmor_cluster_pidfile "$1")"
}

# Stops a node's process where it stands (SIGSTOP), as a machine that stalls: its
# connections stay open and answer nothing, and the others go on without it.
velmor_cluster_freeze_node() {
  local pid
  pid=$(velmor_cluster_pid "$1") || return 1
  kill -STOP "$pid"
}

# Lets a frozen node go on (SIGCONT); it returns once the node has caught up with the others.
velmor_cluster_thaw_node() {
  local pid
  pid=$(velmor_cluster_pid "$1") || return 1
  kill -CONT "$pid"
  velmor_cluster_wait "$1" Synced 120
}

# Starts a node that stopped or was killed while the others run; it returns once the node
# has caught up with them.
velmor_cluster_rejoin_node() {
  velmor_cluster_alive "$1" && return 0
  velmor_cluster_launch "$1"
  velmor_cluster_wait "$1" Synced 120
}

# Makes the first node's data once: a cluster of one, the test user, a clean stop.
velmor_cluster_seed() {
  local data
  data=$(velmor_cluster_data 1)
  [ -s "$data/grastate.dat" ] && return 0
  rm -rf "$VELMOR_CLUSTER_DIR"
  mkdir -p "$VELMOR_CLUSTER_DIR/node1"
  mariadb-install-db --no-defaults --datadir="$data" --auth-root-authentication-method=socket \
    --user="$VELMOR_CLUSTER_USER" >"$VELMOR_CLUSTER_DIR/node1/install.log" 2>&1 \
    || { cat "$VELMOR_CLUSTER_DIR/node1/install.log"; return 1; }
  velmor_cluster_own 1
  velmor_cluster_launch 1 --wsrep-new-cluster
  velmor_cluster_wait 1 Synced 60 || return 1
  velmor_cluster_root 1 <<'SQL'
CREATE USER IF NOT EXISTS 'velmor_test'@'127.0.0.1' IDENTIFIED BY 'velmor_test';
CREATE USER IF NOT EXISTS 'velmor_test'@'localhost' IDENTIFIED BY 'velmor_test';
GRANT ALL PRIVILEGES ON *.* TO 'velmor_test'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'velmor_test'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  velmor_cluster_stop_node 1
}

velmor_start_cluster() {
  # Not in the package list: only this option needs them (mariadb-server brings galera-4).
  [ -e "$VELMOR_GALERA_LIBRARY" ] && command -v rsync >/dev/null || {
    echo "Installing galera-4 and rsync for the cluster suite"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends galera-4 rsync
  }
  local n pid
  # A node a stopped test left frozen answers nothing: it goes on first.
  for n in $(seq 1 "$VELMOR_CLUSTER_NODES"); do
    pid=$(velmor_cluster_pid "$n") && kill -CONT "$pid" 2>/dev/null || true
  done
  if velmor_cluster_alive 1; then
    for n in $(seq 2 "$VELMOR_CLUSTER_NODES"); do velmor_cluster_rejoin_node "$n" || return 1; done
  else
    velmor_stop_cluster
    velmor_cluster_seed || return 1
    # Every other node starts from the stopped first node's data, at its position.
    for n in $(seq 2 "$VELMOR_CLUSTER_NODES"); do
      rm -rf "$VELMOR_CLUSTER_DIR/node$n"
      mkdir -p "$VELMOR_CLUSTER_DIR/node$n"
      cp -a "$(velmor_cluster_data 1)" "$(velmor_cluster_data "$n")"
      rm -f "$(velmor_cluster_data "$n")"/*.pid
      velmor_cluster_own "$n"
    done
    sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 1/' "$(velmor_cluster_data 1)/grastate.dat"
    velmor_cluster_launch 1 --wsrep-new-cluster
    velmor_cluster_wait 1 Synced 60 || return 1
    for n in $(seq 2 "$VELMOR_CLUSTER_NODES"); do
      velmor_cluster_launch "$n"
      velmor_cluster_wait "$n" Synced 60 || return 1
    done
  fi
  local size
  size=$(velmor_cluster_root 1 -N -e "SHOW STATUS LIKE 'wsrep_cluster_size'" | cut -f2)
  [ "$size" = "$VELMOR_CLUSTER_NODES" ] || { echo "cluster of $size nodes" >&2; return 1; }
  echo "Galera cluster of $size nodes on 127.0.0.1 ports $(velmor_cluster_port 1)-$(velmor_cluster_port "$VELMOR_CLUSTER_NODES")"
}

# Stops every node; the last one keeps the right to start the cluster again.
velmor_stop_cluster() {
  local n
  for n in $(seq "$VELMOR_CLUSTER_NODES" -1 1); do velmor_cluster_stop_node "$n"; done
  # The copies start from the first node's data at the next start.
  for n in $(seq 2 "$VELMOR_CLUSTER_NODES"); do rm -rf "$VELMOR_CLUSTER_DIR/node$n"; done
}

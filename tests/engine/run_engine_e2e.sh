#!/bin/bash
# The built launcher starts a real OpenArena dedicated server, and the server is asked over UDP
# what it is playing.
#
#   run_engine_e2e.sh <kroveth program> <q3_status program>
#
# Each run has a sandbox of its own: the launcher's settings folder (KrovethPerm.ini with the
# game folder, the engine's home folder and the game program; Kroveth.ini with a stored server
# set-up) and, as the game program, a small wrapper around Debian's openarena-server. The
# wrapper records how the launcher started it, writes its process id, and runs the server on
# 127.0.0.1 only, on a free port, with every master server emptied, its console reading a FIFO.
# The launcher is started with "/go" and closes once the server is started; the server is asked
# "getstatus" and its answer compared with the set-up, then it is stopped by its process id.
#
# Two layouts of the game folder are tried:
#   installed  the OpenArena data as Debian installs it (/usr/share/games/openarena), read-only
#              to the player: the scripts go into the engine's home folder (the HomePath option)
#   writable   a game folder of the player's own whose baseoa holds links to the same data: the
#              scripts go into its baseoa, as on Windows
# Run as root, the launcher and so the server run as the user "nobody", to whom the installed
# data is read-only as it is to a player.
#
# Settings from the environment: KROVETH_E2E_LAYOUTS ("installed writable"),
# KROVETH_E2E_DATA (/usr/share/games/openarena), KROVETH_E2E_SERVER (/usr/games/openarena-server),
# KROVETH_E2E_KEEP=1 keeps every sandbox (a failed run's is always kept),
# KROVETH_E2E_WAIT_FOR_LIMIT=1 also waits for a cycle map's one-minute time limit to end it.

set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <kroveth program> <q3_status program>" >&2
    exit 2
fi
LAUNCHER=$(realpath "$1")
STATUS_TOOL=$(realpath "$2")
DATA=${KROVETH_E2E_DATA:-/usr/share/games/openarena}
SERVER=${KROVETH_E2E_SERVER:-/usr/games/openarena-server}
GAME_MODULE=${KROVETH_E2E_GAME_MODULE:-/usr/lib/openarena-server/baseoa/qagamex86_64.so}
LAYOUTS=${KROVETH_E2E_LAYOUTS:-installed writable}
KEEP=${KROVETH_E2E_KEEP:-0}
WAIT_FOR_LIMIT=${KROVETH_E2E_WAIT_FOR_LIMIT:-0}

# Every wait is bounded, in seconds.
LAUNCH_WAIT=30    # the launcher builds the command line, starts the server and closes
PID_WAIT=10       # the wrapper has written the server's process id
STATUS_WAIT=20    # the server answers its first getstatus
MAP_WAIT=20       # the server has moved to the next map
CONSOLE_WAIT=10   # the server has answered a console command in its log
STOP_WAIT=5       # the server has gone after SIGTERM (then SIGKILL, and as long again)
LIMIT_WAIT=110    # a one-minute time limit and the intermission after it

# The maps of the set-ups; all three are in OpenArena's pak1-maps.pk3.
SCRIPT_MAP=oa_dm1
CYCLE_MAP_0=oa_dm2
CYCLE_MAP_1=oa_dm3

results=()        # "PASS|FAIL<TAB>run: what", in order
runs=()           # one line per run: its name and its counts
failed=0
failed_before_run=0
run_name="set-up"
sandbox=""        # the current run's folder
engine_pid=""     # the current run's server, once known
console_fd=""     # the harness's own end of the server's console FIFO
waiting_for=""    # a program of the harness's own being waited for

log() { printf '%s\n' "$*"; }
pass() { results+=("PASS	$run_name: $1"); log "  PASS  $1"; }
fail() {
    results+=("FAIL	$run_name: $1"); failed=$((failed + 1))
    log "  FAIL  $1"
    [ $# -gt 1 ] && printf '%s\n' "${@:2}" | sed 's/^/        /'
    return 0
}
# check <what> <command...>: PASS when the command succeeds.
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
# expect <what> <actual> <expected>
expect() {
    if [ "$2" = "$3" ]; then pass "$1 = \"$3\""; else fail "$1 = \"$3\"" "got \"$2\""; fi
}

now() { date +%s; }
# in_background <output file> <command...>: runs the command and waits for it in a way that a
# signal to the harness interrupts (bash runs a trap only between foreground commands).
in_background() {
    local output=$1; shift
    "$@" < /dev/null > "$output" 2>&1 &
    waiting_for=$!
    local code=0
    wait "$waiting_for" || code=$?
    waiting_for=""
    return "$code"
}

# wait_until <seconds> <command...>: polls the command five times a second.
wait_until() {
    local end=$(($(now) + $1)); shift
    until "$@"; do
        [ "$(now)" -ge "$end" ] && return 1
        sleep 0.2
    done
}

# --- the user the launcher runs as --------------------------------------------------------------

run_as=()
if [ "$(id -u)" -eq 0 ]; then
    nobody_uid=$(id -u nobody 2>/dev/null)
    nobody_gid=$(getent group nogroup | cut -d: -f3)
    [ -n "$nobody_gid" ] || nobody_gid=$(id -g nobody 2>/dev/null)
    if [ -z "$nobody_uid" ] || [ -z "$nobody_gid" ] ||
       ! setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups true 2>/dev/null; then
        echo "Run as root, the test needs the user nobody and setpriv to run the launcher as a player." >&2
        exit 2
    fi
    run_as=(setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups)
fi

# --- one run ------------------------------------------------------------------------------------

engine_alive() {
    [ -n "$engine_pid" ] && [ -r "/proc/$engine_pid/stat" ] || return 1
    local state
    state=$(sed 's/^.*) //' "/proc/$engine_pid/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# The process is still the server this run started: its command line names the wrapper's
# engine or the sandbox (a process id can be reused once the server is gone).
engine_is_ours() {
    local command
    command=$(tr '\0' ' ' < "/proc/$engine_pid/cmdline" 2>/dev/null)
    case "$command" in
        *ioq3ded*|*openarena-server*|*"$sandbox"*) return 0 ;;
        *) return 1 ;;
    esac
}

engine_gone() { ! engine_alive; }

stop_engine() {
    [ -n "$engine_pid" ] || return 0
    if engine_alive && engine_is_ours; then
        kill -TERM "$engine_pid" 2>/dev/null
        if ! wait_until "$STOP_WAIT" engine_gone; then
            log "  the server $engine_pid did not stop on SIGTERM; sending SIGKILL"
            kill -KILL "$engine_pid" 2>/dev/null
            wait_until "$STOP_WAIT" engine_gone
        fi
    fi
    if engine_alive && engine_is_ours; then
        fail "the server (process $engine_pid) was stopped"
    else
        pass "the server (process $engine_pid) was stopped"
    fi
    engine_pid=""
}

close_console() {
    if [ -n "$console_fd" ]; then
        exec {console_fd}>&-
        console_fd=""
    fi
}

finish_run() {
    stop_engine
    close_console
    if [ -n "$sandbox" ]; then
        if [ "$failed_before_run" -ne "$failed" ] || [ "$KEEP" = 1 ]; then
            log "  sandbox kept: $sandbox"
        else
            rm -rf "$sandbox"
        fi
        sandbox=""
    fi
}

on_exit() {
    local code=$?
    [ -n "$waiting_for" ] && kill "$waiting_for" 2>/dev/null
    finish_run
    exit "$code"
}
trap on_exit EXIT
trap 'echo "interrupted"; exit 130' INT TERM

# crlf_file <path> <lines...>: an INI file as the launcher writes them.
crlf_file() {
    local path=$1; shift
    mkdir -p "$(dirname "$path")"
    printf '%s\r\n' "$@" > "$path"
}

# start_sandbox <layout>: the folders, the wrapper and KrovethPerm.ini of a run.
start_sandbox() {
    local layout=$1
    sandbox=$(mktemp -d "${TMPDIR:-/tmp}/kroveth-engine.XXXXXX")
    chmod 755 "$sandbox"
    mkdir -p "$sandbox"/{config/Kroveth,data,cache,user,runtime}
    chmod 700 "$sandbox/runtime"
    home="$sandbox/home"       # the engine's home folder; the launcher must create it
    port=$("$STATUS_TOOL" free-port) || { fail "a free UDP port on 127.0.0.1"; return 1; }
    mkfifo "$sandbox/console"

    local basepath_setting=""
    case "$layout" in
        installed)
            game="$DATA"
            ;;
        writable)
            # The engine's game module lives with the server program, not with the data.
            game="$sandbox/game"
            mkdir -p "$game/baseoa"
            local pak
            for pak in "$DATA"/baseoa/*.pk3; do ln -s "$pak" "$game/baseoa/"; done
            ln -s "$GAME_MODULE" "$game/baseoa/"
            basepath_setting="+set fs_basepath '$game'"
            ;;
    esac

    # The settings the wrapper puts after the launcher's arguments win over them: the server
    # listens on the loopback address alone, announces itself to no master server, and reads
    # and writes its files in the sandbox's home folder.
    cat > "$sandbox/engine-wrapper" <<EOF
#!/bin/sh
# The game program of an engine test run: records how the launcher started it, then becomes
# the dedicated server (exec keeps the process id it wrote).
echo \$\$ > '$sandbox/engine.pid'
{ pwd; for argument in "\$@"; do printf '%s\n' "\$argument"; done; } > '$sandbox/engine.args'
exec '$SERVER' "\$@" \\
    +set dedicated 1 +set net_enabled 1 +set net_ip 127.0.0.1 +set net_port $port \\
    +set fs_homepath '$home' $basepath_setting \\
    +set sv_master1 "" +set sv_master2 "" +set sv_master3 "" +set sv_master4 "" +set sv_master5 "" \\
    0<>'$sandbox/console' >'$sandbox/engine.log' 2>&1
EOF
    chmod 755 "$sandbox/engine-wrapper"

    crlf_file "$sandbox/config/Kroveth/KrovethPerm.ini" \
        "[Options]" "Q3Path=$game" "GameExe=$sandbox/engine-wrapper" "HomePath=$home" \
        "RegFileType .kvp=0" "RegFileType .bsp=0"

    # The launcher's own program must be reachable by the user it runs as.
    launcher="$LAUNCHER"
    if [ ${#run_as[@]} -gt 0 ] && ! "${run_as[@]}" test -x "$launcher"; then
        mkdir -p "$sandbox/bin"
        cp "$LAUNCHER" "$sandbox/bin/kroveth"
        launcher="$sandbox/bin/kroveth"
    fi
}

# The set-up a run stores, as section lines of Kroveth.ini.
write_setup() { crlf_file "$sandbox/config/Kroveth/Kroveth.ini" "$@"; }

# launch: the launcher with "/go", offscreen, as a player; then the server's process id.
launch() {
    if [ ${#run_as[@]} -gt 0 ]; then
        chown -R "$nobody_uid:$nobody_gid" "$sandbox"
    fi
    local code=0
    in_background "$sandbox/launcher.log" \
        timeout -k 5 "$LAUNCH_WAIT" "${run_as[@]}" env -i -C "$sandbox" \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 HOME="$sandbox/user" \
            QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$sandbox/config" \
            XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache" \
            XDG_RUNTIME_DIR="$sandbox/runtime" \
            "$launcher" /go || code=$?
    if [ "$code" -eq 0 ]; then
        pass "the launcher started the game with /go and closed (exit 0)"
    elif [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
        fail "the launcher started the game with /go and closed" \
            "still open after ${LAUNCH_WAIT} s (a question on screen?); its output:" \
            "$(tail -n 20 "$sandbox/launcher.log")"
    else
        fail "the launcher started the game with /go and closed" "exit code $code; its output:" \
            "$(tail -n 20 "$sandbox/launcher.log")"
    fi
    if ! wait_until "$PID_WAIT" test -s "$sandbox/engine.pid"; then
        fail "the launcher started the game program (the wrapper)" "no $sandbox/engine.pid"
        return 1
    fi
    engine_pid=$(cat "$sandbox/engine.pid")
    exec {console_fd}<>"$sandbox/console"
    pass "the launcher started the game program (the server is process $engine_pid)"
}

# The arguments the launcher gave the game program, on one line, and its working folder.
engine_arguments() { tail -n +2 "$sandbox/engine.args" | tr '\n' ' ' | sed 's/ $//'; }
engine_folder() { head -n 1 "$sandbox/engine.args"; }

# has_words <text> <words>: the words stand in the text in this order, side by side.
has_words() { case " $1 " in *" $2 "*) return 0 ;; *) return 1 ;; esac; }

# The server's status, as "key<TAB>value" lines.
status=""
query() {
    local code=0
    in_background "$sandbox/status.txt" "$STATUS_TOOL" query "$port" "${1:-2}" || code=$?
    status=$(cat "$sandbox/status.txt")
    return "$code"
}
value() { printf '%s\n' "$status" | awk -F'\t' -v key="$1" '$1 == key { print substr($0, length(key) + 2); exit }'; }
on_map() { query 2 && [ "$(value mapname)" = "$1" ]; }

# console <command>: a line for the server's console.
console() { printf '%s\n' "$1" >&"$console_fd"; }
# The value the console printed for a cvar after "<name>" was typed (colour codes removed).
console_value() {
    grep -a "^\"$1\" is:\"" "$sandbox/engine.log" | tail -n 1 | sed 's/^"[^"]*" is:"//; s/\^7".*//; s/".*//'
}
console_answered() { grep -a -q "^\"$1\" is:\"" "$sandbox/engine.log"; }

# Where the scripts go: the engine's home folder when the install cannot be written, else the
# game folder's base folder.
script_folder() {
    case "$1" in
        installed) printf '%s\n' "$home/baseoa" ;;
        writable) printf '%s\n' "$game/baseoa" ;;
    esac
}
other_folder() {
    case "$1" in
        installed) printf '%s\n' "$DATA/baseoa" ;;
        writable) printf '%s\n' "$home/baseoa" ;;
    esac
}

# The server listens where the wrapper told it to, and on nothing else.
check_network() {
    if grep -a -q "^Opening IP socket: 127.0.0.1:$port\$" "$sandbox/engine.log"; then
        pass "the server listens on 127.0.0.1:$port"
    else
        fail "the server listens on 127.0.0.1:$port" "$(grep -a 'Opening IP' "$sandbox/engine.log")"
    fi
    check "the server opened no IPv6 socket" \
        eval '! grep -a -q "^Opening IP6 socket" "$sandbox/engine.log"'
    local n bad=""
    for n in 1 2 3 4 5; do console "sv_master$n"; done
    wait_until "$CONSOLE_WAIT" console_answered sv_master5
    for n in 1 2 3 4 5; do
        [ -z "$(console_value "sv_master$n")" ] || bad="$bad sv_master$n=$(console_value "sv_master$n")"
    done
    if [ -z "$bad" ] && console_answered sv_master5; then
        pass "every master server is empty (sv_master1..5)"
    else
        fail "every master server is empty (sv_master1..5)" "${bad:-the console did not answer}"
    fi
}

# check_script <layout> <file name>: written where the engine reads it, nowhere else.
check_script() {
    local folder other
    folder=$(script_folder "$1"); other=$(other_folder "$1")
    check "$2 was written into $folder" test -f "$folder/$2"
    check "no $2 in $other" test ! -e "$other/$2"
    check "the server ran $2" grep -a -q "^execing $2\$" "$sandbox/engine.log"
}

# --- the runs -----------------------------------------------------------------------------------

# A dedicated Team Deathmatch server on one map: the server script's settings take effect.
run_server_script() {
    local layout=$1
    start_sandbox "$layout" || return
    write_setup "[Settings]" "Map=$SCRIPT_MAP" "Close On Launch=1" "Save On Exit=0" "Cycle=0" \
        "[General]" "HostName=Kroveth End To End" "ServerMode=0" "Dedicated=1" "GameType=3" \
        "FragLimit=17" "TimeLimit=23" "MaxClients=6" "PureServer=1" "PublicServer=0" \
        "Bot Enable=0" "Cheats=0"
    launch || return
    check "the game ran in the game folder ($game)" test "$(engine_folder)" = "$game"
    local arguments
    arguments=$(engine_arguments)
    check "the command line runs the server script and the map ($arguments)" \
        eval 'has_words "$arguments" "+exec kro_bmap.cfg" && has_words "$arguments" "+map $SCRIPT_MAP"'
    if ! query "$STATUS_WAIT"; then
        fail "the server answers getstatus on 127.0.0.1:$port within ${STATUS_WAIT} s" \
            "$(tail -n 20 "$sandbox/engine.log")"
        return
    fi
    pass "the server answers getstatus on 127.0.0.1:$port"
    check_script "$layout" kro_bmap.cfg
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth End To End"
    expect "mapname" "$(value mapname)" "$SCRIPT_MAP"
    expect "g_gametype" "$(value g_gametype)" 3
    expect "fraglimit" "$(value fraglimit)" 17
    expect "timelimit" "$(value timelimit)" 23
    expect "sv_maxclients" "$(value sv_maxclients)" 6
    check_network
}

# A map cycle of two maps: the first is played with its own limits; at the end of a level the
# server runs "vstr nextmap", as the game does when a limit is hit, and moves to the next map
# with its limits, and from the last back to the first.
run_map_cycle() {
    local layout=$1
    start_sandbox "$layout" || return
    local first_time=9
    [ "$WAIT_FOR_LIMIT" = 1 ] && first_time=1
    write_setup "[Settings]" "Map=$SCRIPT_MAP" "Close On Launch=1" "Save On Exit=0" "Cycle=1" \
        "[General]" "HostName=Kroveth Map Cycle" "ServerMode=0" "Dedicated=1" "GameType=0" \
        "FragLimit=12" "TimeLimit=14" "MaxClients=8" "PublicServer=0" "Bot Enable=0" "Cheats=0" \
        "[MapCycle]" "MAP0NAME=$CYCLE_MAP_0" "MAP0TIME=$first_time" "MAP0FRAG=7" \
        "MAP1NAME=$CYCLE_MAP_1" "MAP1TIME=-1" "MAP1FRAG=-1" "MapCycleCount=2"
    launch || return
    local arguments
    arguments=$(engine_arguments)
    check "the command line runs the cycle script instead of a map ($arguments)" \
        eval 'has_words "$arguments" "+exec kro_mapcycle.cfg" && ! has_words "$arguments" "+map $SCRIPT_MAP"'
    if ! query "$STATUS_WAIT"; then
        fail "the server answers getstatus on 127.0.0.1:$port within ${STATUS_WAIT} s" \
            "$(tail -n 20 "$sandbox/engine.log")"
        return
    fi
    pass "the server answers getstatus on 127.0.0.1:$port"
    check_script "$layout" kro_mapcycle.cfg
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Map Cycle"
    expect "g_gametype" "$(value g_gametype)" 0
    expect "mapname (the cycle's first map)" "$(value mapname)" "$CYCLE_MAP_0"
    expect "fraglimit (the first map's)" "$(value fraglimit)" 7
    expect "timelimit (the first map's)" "$(value timelimit)" "$first_time"
    console nextmap
    wait_until "$CONSOLE_WAIT" console_answered nextmap
    expect "nextmap, at the console" "$(console_value nextmap)" "vstr map_1"

    if [ "$WAIT_FOR_LIMIT" = 1 ]; then
        if wait_until "$LIMIT_WAIT" on_map "$CYCLE_MAP_1"; then
            pass "the first map's time limit ended it and the server moved to $CYCLE_MAP_1"
        else
            fail "the first map's time limit ended it and the server moved to $CYCLE_MAP_1" \
                "mapname is \"$(value mapname)\" after ${LIMIT_WAIT} s"
        fi
    else
        console "vstr nextmap"
        if wait_until "$MAP_WAIT" on_map "$CYCLE_MAP_1"; then
            pass "after \"vstr nextmap\" the server moved to $CYCLE_MAP_1"
        else
            fail "after \"vstr nextmap\" the server moved to $CYCLE_MAP_1" \
                "mapname is \"$(value mapname)\" after ${MAP_WAIT} s"
        fi
    fi
    expect "fraglimit (the tab's, for an entry of -1)" "$(value fraglimit)" 12
    expect "timelimit (the tab's, for an entry of -1)" "$(value timelimit)" 14
    console "vstr nextmap"
    if wait_until "$MAP_WAIT" on_map "$CYCLE_MAP_0"; then
        pass "after the last map the server went back to $CYCLE_MAP_0"
    else
        fail "after the last map the server went back to $CYCLE_MAP_0" \
            "mapname is \"$(value mapname)\" after ${MAP_WAIT} s"
    fi
    expect "fraglimit (the first map's again)" "$(value fraglimit)" 7
    check_network
}

# --- the whole test -----------------------------------------------------------------------------

started=$(now)
missing=""
for path in "$LAUNCHER" "$STATUS_TOOL" "$SERVER"; do
    [ -x "$path" ] || missing="$missing $path"
done
[ -d "$DATA/baseoa" ] || missing="$missing $DATA/baseoa"
[ -f "$GAME_MODULE" ] || missing="$missing $GAME_MODULE"
if [ -n "$missing" ]; then
    echo "Missing:$missing (make e2e installs ioquake3-server, openarena-server and openarena-data)" >&2
    exit 2
fi

echo "Engine test: $SERVER (Debian's OpenArena server on ioquake3's ioq3ded) with the data in $DATA"
[ ${#run_as[@]} -gt 0 ] && echo "The launcher and the server run as the user nobody."
for layout in $LAYOUTS; do
    for scenario in server_script map_cycle; do
        run_name="$layout/${scenario//_/ }"
        failed_before_run=$failed
        echo
        echo "== $run_name"
        checks_before_run=${#results[@]}
        "run_$scenario" "$layout"
        finish_run
        run_checks=$((${#results[@]} - checks_before_run))
        run_failed=$((failed - failed_before_run))
        if [ "$run_failed" -eq 0 ]; then
            runs+=("PASS	$run_name: $run_checks checks")
        else
            runs+=("FAIL	$run_name: $run_failed of $run_checks checks failed")
        fi
    done
done

echo
echo "== Summary ($(( $(now) - started )) s)"
for summary in "${runs[@]}"; do printf '%s\n' "$summary"; done
passed=0
for result in "${results[@]}"; do
    case "$result" in
        PASS*) passed=$((passed + 1)) ;;
        *) printf '%s\n' "$result" ;;
    esac
done
echo "engine e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

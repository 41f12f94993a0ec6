#!/bin/bash
# The built launcher starts a real OpenArena server, and the server is asked over UDP and at its
# console what it is playing.
#
#   run_engine_e2e.sh <kroveth program> <q3_status program>
#
# Each run has a sandbox of its own: the launcher's settings folder (KrovethPerm.ini with the
# game folder, the engine's home folder and the game program; Kroveth.ini with a stored set-up),
# and in its bin folder the game's programs as the launcher sees them:
#   openarena-server  a small wrapper around Debian's openarena-server: it records that it was
#                     started and how, writes its process id, and runs the server on 127.0.0.1
#                     only, with every master server emptied, its home folder in the sandbox and
#                     its console reading a FIFO. Everything else (dedicated mode, port, base
#                     folder, mod, map) must come from the launcher; without the set-up's port on
#                     its command line it starts no server at all.
#   openarena         a stand-in for the game's client: it records that it was started and fails.
#                     It is the GameExe option of a dedicated set-up, so the launcher must start
#                     the server program that goes with it.
# The launcher is started with "/go" and closes once the game is started; the server is asked
# "getstatus" and cvars at its console, and the answers compared with the set-up; then it is
# stopped by its process id.
#
# Two layouts of the game folder are tried:
#   installed  the OpenArena data as Debian installs it (/usr/share/games/openarena), read-only
#              to the player: the scripts go into the engine's home folder (the HomePath option)
#   writable   a game folder of the player's own whose baseoa holds links to the same data and
#              to the server's native game module: the scripts go into its baseoa, as on Windows
# Run as root, the launcher and so the server run as the user "nobody", to whom the installed
# data is read-only as it is to a player.
#
# Settings from the environment: KROVETH_E2E_LAYOUTS ("installed writable"),
# KROVETH_E2E_CASES (every case, by the names the output shows, with "_" for blanks),
# KROVETH_E2E_DATA (/usr/share/games/openarena), KROVETH_E2E_SERVER (/usr/games/openarena-server),
# KROVETH_E2E_KEEP=1 keeps every sandbox (a failed run's is always kept),
# KROVETH_E2E_WAIT_FOR_LIMIT=1 also waits for a cycle map's one-minute time limit to end it,
# KROVETH_E2E_FAKE_SERVERS (the release tree's kroveth_fake_servers, found from the launcher's
# path) and KROVETH_E2E_BROWSER (find_servers_e2e beside q3_status) for the server browser's case.
#
# The server browser's case ("find servers") starts two servers itself, a fake master listing
# them and the main window with --servers over the real UDP finder; the only master the options
# name is the fake one, and the game's own is switched off (BrowserGameMaster=0).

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
# Where Debian's wrapper points the engine: its own folder, which mirrors the data's and holds
# the native game module.
PACKAGED_BASEPATH=$(dirname "$(dirname "$GAME_MODULE")")
LAYOUTS=${KROVETH_E2E_LAYOUTS:-installed writable}
ALL_CASES="server_script map_cycle port dedicated server_program public private password mod
    capture_the_flag cheats bots extra_arguments map_with_extension single_player
    program_outside_the_game_folder old_script_in_a_mod_archive find_servers"
CASES=${KROVETH_E2E_CASES:-$ALL_CASES}
KEEP=${KROVETH_E2E_KEEP:-0}
WAIT_FOR_LIMIT=${KROVETH_E2E_WAIT_FOR_LIMIT:-0}
FAKE_SERVERS=${KROVETH_E2E_FAKE_SERVERS:-$(dirname "$(dirname "$(dirname "$LAUNCHER")")")/tools/fake_servers/kroveth_fake_servers}
BROWSER_TOOL=${KROVETH_E2E_BROWSER:-$(dirname "$STATUS_TOOL")/find_servers_e2e}

# Every wait is bounded, in seconds.
LAUNCH_WAIT=30    # the launcher builds the command line, starts the server and closes
PID_WAIT=10       # the wrapper has written the server's process id
STATUS_WAIT=20    # the server answers its first getstatus (or loads its map)
MAP_WAIT=20       # the server has moved to the next map
CONSOLE_WAIT=10   # the server has answered a console command in its log
STOP_WAIT=5       # a process has gone after SIGTERM (then SIGKILL, and as long again)
LIMIT_WAIT=110    # a one-minute time limit and the intermission after it
HEARTBEAT_WAIT=10 # a public server's first heartbeat has reached the fake master
QUIET_WAIT=5      # how long a private server is given to send a heartbeat it must not send
BOT_WAIT=25       # the game adds a bot for bot_minplayers (it looks every ten seconds)
MASTER_SECONDS=120 # the fake master's own end, should the harness not stop it first
BROWSER_WAIT=60   # the browser's window: its round, the checks, Join and the exit

# The maps of the set-ups; all are in OpenArena's pak1-maps.pk3.
SCRIPT_MAP=oa_dm1
CYCLE_MAP_0=oa_dm2
CYCLE_MAP_1=oa_dm3
CTF_MAP=oa_ctf2
MOD=kromod

results=()        # "PASS|FAIL<TAB>run: what", in order
runs=()           # one line per run: its name and its counts
failed=0
failed_before_run=0
run_name="set-up"
sandbox=""        # the current run's folder
engine_pid=""     # the current run's server, once known
console_fd=""     # the harness's own end of the server's console FIFO
master_pid=""     # the current run's fake master server, while it runs
master_port=""
waiting_for=""    # a program of the harness's own being waited for
browser_pids=()   # the servers the server browser's case started itself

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

# process_alive <pid>: the process runs (a zombie has ended).
process_alive() {
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] || return 1
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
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

engine_alive() { process_alive "$engine_pid"; }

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

# start_master: a fake master server of the run's own on 127.0.0.1, listening before the
# launch (a server sends its first heartbeat as soon as its map is loaded, the next minutes
# later).
start_master() {
    master_port=$("$STATUS_TOOL" free-port) || { fail "a free UDP port on 127.0.0.1 for the fake master"; return 1; }
    "$STATUS_TOOL" master "$master_port" "$MASTER_SECONDS" < /dev/null > "$sandbox/master.log" 2>&1 &
    master_pid=$!
}

master_gone() { ! process_alive "$master_pid"; }

stop_master() {
    [ -n "$master_pid" ] || return 0
    if process_alive "$master_pid"; then
        kill -TERM "$master_pid" 2>/dev/null
        if ! wait_until "$STOP_WAIT" master_gone; then
            kill -KILL "$master_pid" 2>/dev/null
            wait_until "$STOP_WAIT" master_gone
        fi
    fi
    # Reaped, now that it has ended.
    master_gone && wait "$master_pid" 2>/dev/null
    master_pid=""
}

heartbeats() { grep -a '^heartbeat ' "$sandbox/master.log" 2>/dev/null; }
heartbeat_came() { [ -n "$(heartbeats)" ]; }

close_console() {
    if [ -n "$console_fd" ]; then
        exec {console_fd}>&-
        console_fd=""
    fi
}

# The servers of the browser's case, each checked to be ours as stop_engine checks its own.
stop_browser_servers() {
    local pid
    for pid in "${browser_pids[@]}"; do
        engine_pid=$pid
        stop_engine
    done
    browser_pids=()
}

finish_run() {
    stop_browser_servers
    stop_engine
    stop_master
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

# write_wrapper <path>: a server program of the run. The settings it puts after the launcher's
# arguments win over them: the server listens on the loopback address alone, announces itself
# to no master server (a public set-up's script names the fake master later), and reads and
# writes its files in the sandbox's home folder. It starts no server unless the launcher gave
# it the set-up's port, so that no run falls back to the game's usual port.
write_wrapper() {
    mkdir -p "$(dirname "$1")"
    cat > "$1" <<EOF
#!/bin/sh
# A game program of an engine test run: records that it was started and how, then becomes the
# server (exec keeps the process id it wrote).
echo "\$0" > '$sandbox/engine.program'
{ pwd; for argument in "\$@"; do printf '%s\n' "\$argument"; done; } > '$sandbox/engine.args'
previous=""
for argument in "\$@"; do
    [ "\$previous" = net_port ] && [ "\$argument" = $port ] && port_given=1
    previous=\$argument
done
if [ -z "\${port_given:-}" ]; then
    echo "no +set net_port $port among the arguments" > '$sandbox/engine.refused'
    exit 1
fi
echo \$\$ > '$sandbox/engine.pid'
exec '$SERVER' "\$@" \\
    +set net_enabled 1 +set net_ip 127.0.0.1 +set fs_homepath '$home' \\
    +set sv_master1 "" +set sv_master2 "" +set sv_master3 "" +set sv_master4 "" +set sv_master5 "" \\
    0<>'$sandbox/console' >'$sandbox/engine.log' 2>&1
EOF
    chmod 755 "$1"
}

# start_sandbox <layout>: the folders, the game's programs and KrovethPerm.ini of a run.
start_sandbox() {
    local layout=$1
    sandbox=$(mktemp -d "${TMPDIR:-/tmp}/kroveth-engine.XXXXXX")
    chmod 755 "$sandbox"
    mkdir -p "$sandbox"/{config/Kroveth,data,cache,user,runtime,bin}
    chmod 700 "$sandbox/runtime"
    home="$sandbox/home"       # the engine's home folder; the launcher must create it
    port=$("$STATUS_TOOL" free-port) || { fail "a free UDP port on 127.0.0.1"; return 1; }
    mkfifo "$sandbox/console"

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
            ;;
    esac

    server_program="$sandbox/bin/openarena-server"
    client_program="$sandbox/bin/openarena"
    write_wrapper "$server_program"
    cat > "$client_program" <<EOF
#!/bin/sh
# The game's client as the launcher sees it: records that it was started, and with what.
{ for argument in "\$@"; do printf '%s\n' "\$argument"; done; } > '$sandbox/client-started'
exit 1
EOF
    chmod 755 "$client_program"
    write_options

    # The launcher's own program must be reachable by the user it runs as.
    launcher="$LAUNCHER"
    if [ ${#run_as[@]} -gt 0 ] && ! "${run_as[@]}" test -x "$launcher"; then
        cp "$LAUNCHER" "$sandbox/bin/kroveth"
        launcher="$sandbox/bin/kroveth"
    fi
}

# write_options [Key=value...]: KrovethPerm.ini with the game folder, the client stand-in as
# GameExe and the home folder, and the given options (a GameExe given replaces the client).
write_options() {
    local game_exe="GameExe=$client_program" option others=()
    for option in "$@"; do
        case "$option" in
            GameExe=*) game_exe=$option ;;
            *) others+=("$option") ;;
        esac
    done
    crlf_file "$sandbox/config/Kroveth/KrovethPerm.ini" \
        "[Options]" "Q3Path=$game" "$game_exe" "HomePath=$home" "${others[@]}" \
        "RegFileType .kvp=0" "RegFileType .bsp=0"
}

# The set-up a run stores, as section lines of Kroveth.ini. Every set-up has the run's port
# ticked: the server must never take the game's usual one.
write_setup() {
    local line lines=()
    for line in "$@"; do
        lines+=("$line")
        [ "$line" = "[General]" ] && lines+=("UsePort=1" "Port=$port")
    done
    crlf_file "$sandbox/config/Kroveth/Kroveth.ini" "${lines[@]}"
}

# with_key <array name> <Key=value>: the array's line of that key replaced, or the line added.
with_key() {
    local -n key_lines=$1
    local key=${2%%=*} i
    for i in "${!key_lines[@]}"; do
        if [ "${key_lines[i]%%=*}" = "$key" ]; then
            key_lines[i]=$2
            return
        fi
    done
    key_lines+=("$2")
}

# write_server_setup [Key=value...]: a dedicated, private Free For All server on $SCRIPT_MAP
# with the given settings changed or added (each goes into its own section).
write_server_setup() {
    local settings=("Map=$SCRIPT_MAP" "Close On Launch=1" "Save On Exit=0" "Cycle=0")
    local general=("HostName=Kroveth End To End" "ServerMode=0" "Dedicated=1" "GameType=0"
        "FragLimit=17" "TimeLimit=23" "MaxClients=6" "PureServer=1" "PublicServer=0"
        "Bot Enable=0" "Cheats=0")
    local change
    for change in "$@"; do
        case "${change%%=*}" in
            Map|AddCom|Mod|Cycle|"Close On Launch"|"Save On Exit") with_key settings "$change" ;;
            *) with_key general "$change" ;;
        esac
    done
    write_setup "[Settings]" "${settings[@]}" "[General]" "${general[@]}"
}

game_started() { test -s "$sandbox/engine.pid" || test -e "$sandbox/engine.refused" || test -e "$sandbox/client-started"; }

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
            XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache" XDG_STATE_HOME="$sandbox/state" \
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
    # A launcher that did not close by itself has started its game already, or never will.
    local pid_wait=$PID_WAIT
    [ "$code" -eq 0 ] || pid_wait=2
    wait_until "$pid_wait" game_started
    if [ -e "$sandbox/client-started" ] && [ ! -s "$sandbox/engine.pid" ]; then
        fail "the launcher started a server program" "it started the client $client_program with:" \
            "$(tr '\n' ' ' < "$sandbox/client-started")"
        return 1
    fi
    if [ -e "$sandbox/engine.refused" ]; then
        fail "the launcher gave the server the set-up's port" "$(cat "$sandbox/engine.refused"); the arguments:" \
            "$(engine_arguments)"
        return 1
    fi
    if ! [ -s "$sandbox/engine.pid" ]; then
        fail "the launcher started the game program (the wrapper)" "no $sandbox/engine.pid"
        return 1
    fi
    engine_pid=$(cat "$sandbox/engine.pid")
    exec {console_fd}<>"$sandbox/console"
    pass "the launcher started the game program (the server is process $engine_pid)"
}

# The arguments the launcher gave the game program, on one line, and its working folder.
engine_arguments() { tail -n +2 "$sandbox/engine.args" 2>/dev/null | tr '\n' ' ' | sed 's/ $//'; }
engine_folder() { head -n 1 "$sandbox/engine.args"; }
# The program the launcher started, as it named it.
engine_program() { cat "$sandbox/engine.program" 2>/dev/null; }

# has_words <text> <words>: the words stand in the text in this order, side by side.
has_words() { case " $1 " in *" $2 "*) return 0 ;; *) return 1 ;; esac; }
# stands_before <text> <words> <other words>: both stand in the text, the first ones earlier.
stands_before() {
    has_words "$1" "$2" && has_words "$1" "$3" || return 1
    local before_first=" $1 " before_second=" $1 "
    before_first=${before_first%%" $2 "*}
    before_second=${before_second%%" $3 "*}
    [ ${#before_first} -lt ${#before_second} ]
}
# The command that starts the map, as the arguments hold it.
map_part() {
    printf '%s\n' "$1" | grep -o -E '\+(map|devmap|spmap|spdevmap) [^ ]+' | head -n 1
}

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
has_player() { query 2 && [ -n "$(value player)" ]; }

# server_answers: the server's first status, within its wait.
server_answers() {
    if ! query "$STATUS_WAIT"; then
        fail "the server answers getstatus on 127.0.0.1:$port within ${STATUS_WAIT} s" \
            "$(tail -n 20 "$sandbox/engine.log")"
        return 1
    fi
    pass "the server answers getstatus on 127.0.0.1:$port"
}

# console <command>: a line for the server's console.
console() { printf '%s\n' "$1" >&"$console_fd"; }
# The value the console printed for a cvar after "<name>" was typed (colour codes removed): the
# engine prints "name" is:"value^7" default:"...^7", or "name" is:"value^7", the default.
console_value() {
    grep -a "^\"$1\" is:\"" "$sandbox/engine.log" | tail -n 1 | sed 's/^"[^"]*" is:"//; s/\^7".*//; s/".*//'
}
console_answers() { grep -a -c "^\"$1\" is:\"" "$sandbox/engine.log"; }
more_answers() { [ "$(console_answers "$1")" -gt "$2" ]; }
# cvar <name>: the cvar's value, asked at the console now; "(no answer)" when none came.
cvar() {
    local before
    before=$(console_answers "$1")
    console "$1"
    if wait_until "$CONSOLE_WAIT" more_answers "$1" "$before"; then
        console_value "$1"
    else
        echo "(no answer)"
    fi
}
# where_found <file>: where the engine reads the file from, by its "which" command: a folder
# ("found at") or an archive ("found in").
which_answers() { grep -a -c -E "^File (\"$1\" found |not found: \"$1\")" "$sandbox/engine.log"; }
more_which_answers() { [ "$(which_answers "$1")" -gt "$2" ]; }
where_found() {
    local before
    before=$(which_answers "$1")
    console "which $1"
    if wait_until "$CONSOLE_WAIT" more_which_answers "$1" "$before"; then
        grep -a -E "^File (\"$1\" found |not found: \"$1\")" "$sandbox/engine.log" | tail -n 1 |
            sed -E 's/^File "[^"]*" found (at|in) "(.*)"$/\1 \2/'
    else
        echo "(no answer)"
    fi
}

# Where the scripts go: the engine's home folder when the install cannot be written, else the
# game folder; in the base folder, or the mod's folder when one is given.
script_folder() {
    local folder=${2:-baseoa}
    case "$1" in
        installed) printf '%s\n' "$home/$folder" ;;
        writable) printf '%s\n' "$game/$folder" ;;
    esac
}
other_folder() {
    local folder=${2:-baseoa}
    case "$1" in
        installed) printf '%s\n' "$DATA/$folder" ;;
        writable) printf '%s\n' "$home/$folder" ;;
    esac
}

# check_network [sv_masterN=value...]: the server listens where the launcher told it to, and
# on nothing else; its master servers are the given ones and otherwise empty.
check_network() {
    if grep -a -q "^Opening IP socket: 127.0.0.1:$port\$" "$sandbox/engine.log"; then
        pass "the server listens on 127.0.0.1:$port"
    else
        fail "the server listens on 127.0.0.1:$port" "$(grep -a 'Opening IP' "$sandbox/engine.log")"
    fi
    check "the server opened no IPv6 socket" \
        eval '! grep -a -q "^Opening IP6 socket" "$sandbox/engine.log"'
    local n expected wanted bad="" what="every master server is empty (sv_master1..5)"
    [ $# -gt 0 ] && what="the master servers are $* and no others"
    for n in 1 2 3 4 5; do
        expected=""
        for wanted in "$@"; do
            [ "${wanted%%=*}" = "sv_master$n" ] && expected=${wanted#*=}
        done
        local actual
        actual=$(cvar "sv_master$n")
        [ "$actual" = "$expected" ] || bad="$bad sv_master$n=\"$actual\""
    done
    if [ -z "$bad" ]; then pass "$what"; else fail "$what" "got$bad"; fi
}

# check_script <layout> <file name> [mod]: written where the engine reads it, nowhere else.
check_script() {
    local folder other
    folder=$(script_folder "$1" "${3:-}"); other=$(other_folder "$1" "${3:-}")
    check "$2 was written into $folder" test -f "$folder/$2"
    check "no $2 in $other" test ! -e "$other/$2"
    check "the server ran $2" grep -a -q "^execing $2\$" "$sandbox/engine.log"
}

# check_started <program>: the launcher started this program, and not the client.
check_started() {
    expect "the program started" "$(realpath -m "$(engine_program)")" "$(realpath -m "$1")"
    check "the client ($client_program) was not started" test ! -e "$sandbox/client-started"
}

# --- the cases ----------------------------------------------------------------------------------

# A dedicated Team Deathmatch server on one map: the server script's settings take effect.
run_server_script() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "GameType=3"
    launch || return
    check "the game ran in the game folder ($game)" test "$(engine_folder)" = "$game"
    local arguments
    arguments=$(engine_arguments)
    check "the command line runs the server script and the map ($arguments)" \
        eval 'has_words "$arguments" "+exec kro_bmap.cfg" && has_words "$arguments" "+map $SCRIPT_MAP"'
    server_answers || return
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
    server_answers || return
    check_script "$layout" kro_mapcycle.cfg
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Map Cycle"
    expect "g_gametype" "$(value g_gametype)" 0
    expect "mapname (the cycle's first map)" "$(value mapname)" "$CYCLE_MAP_0"
    expect "fraglimit (the first map's)" "$(value fraglimit)" 7
    expect "timelimit (the first map's)" "$(value timelimit)" "$first_time"
    expect "nextmap, at the console" "$(cvar nextmap)" "vstr map_1"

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

# The ticked port: the launcher sets it before the map starts, and the server listens there.
run_port() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Port"
    launch || return
    local arguments map
    arguments=$(engine_arguments); map=$(map_part "$arguments")
    check "+set net_port $port stands before the map part (${map:-none}) in: $arguments" \
        stands_before "$arguments" "+set net_port $port" "${map:-+map}"
    server_answers || return
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Port"
    check_network
}

# A dedicated server with the client as GameExe: the launcher starts the server program next to
# it, in dedicated mode.
run_dedicated() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Dedicated"
    launch || return
    check_started "$server_program"
    local arguments
    arguments=$(engine_arguments)
    check "the command line has +set dedicated 1 ($arguments)" has_words "$arguments" "+set dedicated 1"
    server_answers || return
    expect "dedicated, at the console" "$(cvar dedicated)" 1
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Dedicated"
    check_network
}

# The ServerExe option names the server program to start. In the installed layout it has the
# file name of Debian's wrapper (in another folder), which finds the game module itself.
run_server_program() {
    local layout=$1
    start_sandbox "$layout" || return
    local chosen="$sandbox/bin/kro-server"
    [ "$layout" = installed ] && chosen="$sandbox/server/openarena-server"
    write_wrapper "$chosen"
    write_options "ServerExe=$chosen"
    write_server_setup "HostName=Kroveth Server Program"
    launch || return
    check_started "$chosen"
    server_answers || return
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Server Program"
    check_network
}

# A public dedicated server announces itself to the MasterServer option's master, here the
# run's fake master.
run_public() {
    local layout=$1
    start_sandbox "$layout" || return
    start_master || return
    write_options "MasterServer=127.0.0.1:$master_port"
    write_server_setup "HostName=Kroveth Public" "PublicServer=1"
    launch || return
    check_started "$server_program"
    local arguments
    arguments=$(engine_arguments)
    check "the command line has +set dedicated 2 ($arguments)" has_words "$arguments" "+set dedicated 2"
    server_answers || return
    if wait_until "$HEARTBEAT_WAIT" heartbeat_came; then
        pass "the fake master on 127.0.0.1:$master_port received \"$(heartbeats | head -n 1)\""
    else
        fail "the fake master on 127.0.0.1:$master_port received a heartbeat within ${HEARTBEAT_WAIT} s" \
            "it received: $(tr '\n' '|' < "$sandbox/master.log" | grep . || echo nothing)" \
            "the server's log about masters: $(grep -a -i -E 'heartbeat|master|resolv' "$sandbox/engine.log" | tr '\n' '|')"
    fi
    expect "dedicated, at the console" "$(cvar dedicated)" 2
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Public"
    check_network "sv_master2=127.0.0.1:$master_port"
}

# A private dedicated server does not announce itself, though a master server is set.
run_private() {
    local layout=$1
    start_sandbox "$layout" || return
    start_master || return
    write_options "MasterServer=127.0.0.1:$master_port"
    write_server_setup "HostName=Kroveth Private" "PublicServer=0"
    launch || return
    server_answers || return
    in_background /dev/null sleep "$QUIET_WAIT"
    if heartbeat_came; then
        fail "no heartbeat reached the fake master on 127.0.0.1:$master_port within ${QUIET_WAIT} s" \
            "it received: $(heartbeats | head -n 1)"
    else
        pass "no heartbeat reached the fake master on 127.0.0.1:$master_port within ${QUIET_WAIT} s"
    fi
    expect "dedicated, at the console" "$(cvar dedicated)" 1
    check_network
}

# A password makes the server ask its players for one.
run_password() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Password" "UsePassword=1" "Password=kro-secret"
    launch || return
    server_answers || return
    expect "g_needpass" "$(value g_needpass)" 1
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Password"
    check_network
}

# A mod: the game plays it, and the server script goes into the mod's folder, which is in the
# game folder when that can be written, else in the home folder.
run_mod() {
    local layout=$1
    start_sandbox "$layout" || return
    local mod_folder
    mod_folder=$(script_folder "$layout" "$MOD")
    mkdir -p "$mod_folder"
    write_server_setup "HostName=Kroveth Mod" "Mod=$MOD"
    launch || return
    local arguments
    arguments=$(engine_arguments)
    check "the command line has +set fs_game $MOD ($arguments)" has_words "$arguments" "+set fs_game $MOD"
    server_answers || return
    expect "fs_game, at the console" "$(cvar fs_game)" "$MOD"
    check_script "$layout" kro_bmap.cfg "$MOD"
    check "no kro_bmap.cfg in $(script_folder "$layout")" test ! -e "$(script_folder "$layout")/kro_bmap.cfg"
    expect "where the server finds kro_bmap.cfg (its which command)" "$(where_found kro_bmap.cfg)" "at $mod_folder"
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Mod"
    check_network
}

# Capture the Flag with a capture limit, on a map made for it.
run_capture_the_flag() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth CTF" "Map=$CTF_MAP" "GameType=4" "CaptureLimit=5"
    launch || return
    server_answers || return
    expect "g_gametype" "$(value g_gametype)" 4
    expect "capturelimit" "$(value capturelimit)" 5
    expect "mapname" "$(value mapname)" "$CTF_MAP"
    check_network
}

# Cheats: the map is started with devmap, and the server allows cheats.
run_cheats() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Cheats" "Cheats=1"
    launch || return
    local arguments
    arguments=$(engine_arguments)
    check "the command line has +devmap $SCRIPT_MAP ($arguments)" has_words "$arguments" "+devmap $SCRIPT_MAP"
    server_answers || return
    expect "sv_cheats, at the console" "$(cvar sv_cheats)" 1
    expect "mapname" "$(value mapname)" "$SCRIPT_MAP"
    check_network
}

# Bots: enabled on the tab, and with a minimum player count from the extra arguments the game
# adds one.
run_bots() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Bots" "Bot Enable=1" "AddCom=+set bot_minplayers 2"
    launch || return
    server_answers || return
    expect "bot_enable, at the console" "$(cvar bot_enable)" 1
    expect "bot_minplayers" "$(value bot_minplayers)" 2
    if wait_until "$BOT_WAIT" has_player; then
        pass "a bot joined ($(value player))"
    else
        fail "a bot joined within ${BOT_WAIT} s" "no player in the status"
    fi
    check_network
}

# The extra arguments set cvars the tab sets too: the extra arguments' values win, and the
# server script leaves those cvars out but keeps its other lines.
run_extra_arguments() {
    local layout=$1
    start_sandbox "$layout" || return
    local extra="+set timelimit 30 +set fraglimit 40"
    write_server_setup "HostName=Kroveth Extra Arguments" "TimeLimit=15" "FragLimit=25" "AddCom=$extra"
    launch || return
    local arguments map
    arguments=$(engine_arguments); map=$(map_part "$arguments")
    check "the extra arguments come after the map part (${map:-none}) in: $arguments" \
        stands_before "$arguments" "${map:-+map}" "$extra"
    server_answers || return
    expect "timelimit (the extra arguments')" "$(value timelimit)" 30
    expect "fraglimit (the extra arguments')" "$(value fraglimit)" 40
    local script
    script="$(script_folder "$layout")/kro_bmap.cfg"
    check "kro_bmap.cfg has no timelimit or fraglimit line" \
        eval '[ -f "$script" ] && ! grep -q -E "^set (timelimit|fraglimit) " "$script"'
    check "kro_bmap.cfg keeps its host name, game type and client count" \
        eval 'grep -q "^set sv_hostname \"Kroveth Extra Arguments\"" "$script" &&
              grep -q "^set g_gametype 0" "$script" && grep -q "^set sv_maxclients 6" "$script"'
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Extra Arguments"
    expect "sv_maxclients" "$(value sv_maxclients)" 6
    check_network
}

# A map typed with its file's extension is the same map.
run_map_with_extension() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Map Extension" "Map=$SCRIPT_MAP.bsp"
    launch || return
    local arguments
    arguments=$(engine_arguments)
    check "the command line has +map $SCRIPT_MAP, without .bsp ($arguments)" \
        eval 'has_words "$arguments" "+map $SCRIPT_MAP" && ! has_words "$arguments" "+map $SCRIPT_MAP.bsp"'
    server_answers || return
    expect "mapname" "$(value mapname)" "$SCRIPT_MAP"
    check_network
}

map_loaded() { grep -a -q "^Server: $1\$" "$sandbox/engine.log"; }

# Single Player as a listen server: the launcher starts GameExe (here the server program: the
# dedicated engine runs it without a client) with spmap. A Single Player server answers no
# getstatus, so the console is asked.
run_single_player() {
    local layout=$1
    start_sandbox "$layout" || return
    write_options "GameExe=$server_program"
    write_server_setup "HostName=Kroveth Single Player" "Dedicated=0" "GameType=2"
    launch || return
    local arguments
    arguments=$(engine_arguments)
    check "the command line has +spmap $SCRIPT_MAP ($arguments)" has_words "$arguments" "+spmap $SCRIPT_MAP"
    if ! wait_until "$STATUS_WAIT" map_loaded "$SCRIPT_MAP"; then
        fail "the server loaded $SCRIPT_MAP within ${STATUS_WAIT} s" "$(tail -n 20 "$sandbox/engine.log")"
        return
    fi
    pass "the server loaded $SCRIPT_MAP"
    expect "g_gametype, at the console" "$(cvar g_gametype)" 2
    expect "mapname, at the console" "$(cvar mapname)" "$SCRIPT_MAP"
    check_network
}

# The program started lies outside the game folder: the launcher tells the engine where the
# game is, except to Debian's OpenArena wrapper on Debian's OpenArena data (its own base folder
# mirrors the data and holds the game module).
run_program_outside_the_game_folder() {
    local layout=$1
    start_sandbox "$layout" || return
    write_server_setup "HostName=Kroveth Outside"
    launch || return
    local arguments
    arguments=$(engine_arguments)
    if [ "$layout" = writable ]; then
        check "the command line starts with +set fs_basepath $game ($arguments)" \
            eval '[ "$(sed -n 2,4p "$sandbox/engine.args" | tr "\n" " ")" = "+set fs_basepath $game " ]'
    else
        check "the command line has no fs_basepath ($arguments)" eval '! has_words "$arguments" fs_basepath'
    fi
    server_answers || return
    local expected_base=$game
    [ "$layout" = installed ] && expected_base=$PACKAGED_BASEPATH
    expect "fs_basepath, at the console" "$(cvar fs_basepath)" "$expected_base"
    expect "sv_hostname" "$(value sv_hostname)" "Kroveth Outside"
    check_network
}

# A mod's archive holds an old server script. The loose one the launcher writes into the mod's
# folder wins over it (the engine reads a folder before its archives), so the launcher does not
# ask about it.
run_old_script_in_a_mod_archive() {
    local layout=$1
    start_sandbox "$layout" || return
    local mod_folder="$game/$MOD" source="$sandbox/old-script"
    mkdir -p "$mod_folder" "$source"
    printf 'set sv_hostname "Old Script"\r\n' > "$source/kro_bmap.cfg"
    touch -d '2020-01-01 12:00' "$source/kro_bmap.cfg"
    (cd "$source" && zip -q -X "$mod_folder/zz-old.pk3" kro_bmap.cfg) ||
        { fail "the archive $mod_folder/zz-old.pk3 was made"; return; }
    touch -d '2020-01-01 12:00' "$mod_folder/zz-old.pk3"
    write_server_setup "HostName=Kroveth New Script" "Mod=$MOD"
    launch || return
    server_answers || return
    check "the server read the archive (its log names $mod_folder/zz-old.pk3)" \
        grep -a -q -F "$mod_folder/zz-old.pk3 (1 files)" "$sandbox/engine.log"
    expect "where the server finds kro_bmap.cfg (its which command)" "$(where_found kro_bmap.cfg)" "at $mod_folder"
    expect "sv_hostname (the new script's)" "$(value sv_hostname)" "Kroveth New Script"
    check_network
}

# --- the server browser -------------------------------------------------------------------------

# start_browser_server <port> <host name> <map>: a dedicated server of the case's own on
# 127.0.0.1 only, announcing itself to no master, its home folder in the sandbox.
start_browser_server() {
    local server_home="$sandbox/home-$1"
    mkdir -p "$server_home"
    [ ${#run_as[@]} -gt 0 ] && chown -R "$nobody_uid:$nobody_gid" "$server_home"
    "${run_as[@]}" "$SERVER" +set dedicated 1 +set net_enabled 1 +set net_ip 127.0.0.1 \
        +set net_port "$1" +set fs_homepath "$server_home" +set sv_hostname "$2" \
        +set sv_master1 "" +set sv_master2 "" +set sv_master3 "" +set sv_master4 "" +set sv_master5 "" \
        +map "$3" < /dev/null > "$sandbox/server-$1.log" 2>&1 &
    browser_pids+=($!)
}

master_ready() { grep -q '^ready$' "$sandbox/fake-master.log" 2>/dev/null; }

# Two real servers listed by a fake OpenArena master are found, queried and joined through the
# main window's Find Servers with the real UDP finder (find_servers_e2e, offscreen); the
# browser asks no other master.
run_find_servers() {
    local layout=$1
    start_sandbox "$layout" || return
    local tool
    for tool in "$FAKE_SERVERS" "$BROWSER_TOOL"; do
        [ -x "$tool" ] || { fail "$tool is built"; return; }
    done
    local port2
    port2=$("$STATUS_TOOL" free-port) || { fail "a second free UDP port on 127.0.0.1"; return; }
    [ "$port2" != "$port" ] || port2=$((port + 1))
    local names=("^1Kroveth ^7Browser One" "^4Kroveth ^7Browser Two") maps=(oa_dm1 oa_dm2)
    local ports=("$port" "$port2") i
    for i in 0 1; do
        start_browser_server "${ports[i]}" "${names[i]}" "${maps[i]}"
    done
    # What each server reports: the browser must show the same.
    local expected=()
    for i in 0 1; do
        local code=0
        in_background "$sandbox/status-${ports[i]}.txt" "$STATUS_TOOL" query "${ports[i]}" "$STATUS_WAIT" || code=$?
        status=$(cat "$sandbox/status-${ports[i]}.txt")
        if [ "$code" -ne 0 ]; then
            fail "the server on 127.0.0.1:${ports[i]} answers getstatus within ${STATUS_WAIT} s" \
                "$(tail -n 20 "$sandbox/server-${ports[i]}.log")"
            return
        fi
        pass "the server on 127.0.0.1:${ports[i]} answers getstatus (\"$(value sv_hostname)\" on $(value mapname))"
        expected+=("127.0.0.1:${ports[i]}" "$(value sv_hostname)" "$(value mapname)")
    done

    master_port=$("$STATUS_TOOL" free-port) || { fail "a free UDP port on 127.0.0.1 for the fake master"; return; }
    "$FAKE_SERVERS" --master-port "$master_port" --bind 127.0.0.1 --protocol 71 \
        --list "127.0.0.1:$port" --list "127.0.0.1:$port2" --seconds "$MASTER_SECONDS" \
        < /dev/null > "$sandbox/fake-master.log" 2>&1 &
    master_pid=$!
    if ! wait_until "$PID_WAIT" master_ready; then
        fail "the fake master on 127.0.0.1:$master_port is ready" "$(cat "$sandbox/fake-master.log")"
        return
    fi
    pass "the fake master on 127.0.0.1:$master_port lists 127.0.0.1:$port and 127.0.0.1:$port2"

    write_options "BrowserMasters=127.0.0.1:$master_port" "BrowserGameMaster=0"
    write_server_setup "HostName=Kroveth Browser Set-up"
    local browser="$BROWSER_TOOL"
    if [ ${#run_as[@]} -gt 0 ]; then
        chown -R "$nobody_uid:$nobody_gid" "$sandbox"
        if ! "${run_as[@]}" test -x "$browser"; then
            cp "$BROWSER_TOOL" "$sandbox/bin/find_servers_e2e"
            browser="$sandbox/bin/find_servers_e2e"
        fi
    fi
    local code=0
    in_background "$sandbox/browser.log" \
        timeout -k 5 "$BROWSER_WAIT" "${run_as[@]}" env -i -C "$sandbox" \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 HOME="$sandbox/user" \
            QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$sandbox/config" \
            XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache" XDG_STATE_HOME="$sandbox/state" \
            XDG_RUNTIME_DIR="$sandbox/runtime" \
            "$browser" "127.0.0.1:$master_port" "${expected[@]}" || code=$?
    # Its checks, one PASS or FAIL line each (a FAIL's detail lines indented below it).
    local line what="" detail=()
    flush_browser_check() {
        [ -n "$what" ] || return 0
        if [ "${what%% *}" = PASS ]; then pass "browser: ${what#PASS }"; else fail "browser: ${what#FAIL }" "${detail[@]}"; fi
        what=""; detail=()
    }
    while IFS= read -r line; do
        case "$line" in
            PASS\ *|FAIL\ *) flush_browser_check; what=$line ;;
            "        "*) detail+=("${line#        }") ;;
        esac
    done < "$sandbox/browser.log"
    flush_browser_check
    if [ "$code" -eq 0 ]; then
        pass "find_servers_e2e ended with every check passed (exit 0)"
    else
        fail "find_servers_e2e ended with every check passed" "exit code $code; its output:" \
            "$(grep -v -E '^(PASS|FAIL) ' "$sandbox/browser.log" | tail -n 20)"
    fi
}

# case_layouts <case>: the layouts a case runs in, of those asked for.
case_layouts() {
    local layout
    for layout in $LAYOUTS; do
        case "$1:$layout" in
            # A mod's archive of the player's own needs a game folder the player can write.
            old_script_in_a_mod_archive:installed) ;;
            # The browser's case does not depend on the game folder's layout: once is enough.
            find_servers:writable) if [ " $LAYOUTS " = " writable " ]; then printf '%s\n' "$layout"; fi ;;
            *) printf '%s\n' "$layout" ;;
        esac
    done
}

# --- the whole test -----------------------------------------------------------------------------

started=$(now)
missing=""
for path in "$LAUNCHER" "$STATUS_TOOL" "$SERVER"; do
    [ -x "$path" ] || missing="$missing $path"
done
[ -d "$DATA/baseoa" ] || missing="$missing $DATA/baseoa"
[ -f "$GAME_MODULE" ] || missing="$missing $GAME_MODULE"
command -v zip > /dev/null || missing="$missing zip"
if [ -n "$missing" ]; then
    echo "Missing:$missing (make e2e installs ioquake3-server, openarena-server, openarena-data and zip)" >&2
    exit 2
fi
for scenario in $CASES; do
    case " $(echo $ALL_CASES) " in
        *" $scenario "*) ;;
        *) echo "Unknown case \"$scenario\"; the cases: $(echo $ALL_CASES)" >&2; exit 2 ;;
    esac
done

echo "Engine test: $SERVER (Debian's OpenArena server on ioquake3's ioq3ded) with the data in $DATA"
[ ${#run_as[@]} -gt 0 ] && echo "The launcher and the server run as the user nobody."
for layout in $LAYOUTS; do
    for scenario in $CASES; do
        case_layouts "$scenario" | grep -q -x "$layout" || continue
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

#!/usr/bin/env bash
# Settings the engine cannot use never stop it: a table size it cannot
# allocate (0, negative, beyond int, more memory than the process may have)
# is refused with one line and the default table is used; a FIFO or a folder
# named as the settings file, in any folder of the lookup, is passed over
# with one line and the lookup goes on. Each time the engine answers "uci".
# Through the real executable; a hung start-up (the open of a FIFO waits for
# a writer for ever) is caught by a time limit.
#
# usage: settings_unusable.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: settings_unusable.sh BUILD_DIR}" && pwd)
engine=$build/sorrelgrange
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The start-up lines from "found"/"No ..." to the table's size, "uciok" and
# the exit status, of the engine started in folder $1 with the user's folder
# $2 and the data folder $3.
start() {  # start WORKING USER DATA [ulimit -v KB]
    (cd "$1" && { [ -z "${4:-}" ] || ulimit -v "$4"; } &&
     printf 'uci\nquit\n' | XDG_CONFIG_HOME="$2" SORRELGRANGE_DATA_DIR="$3" timeout 60 "$engine")
    local status=$?
    echo "status $status"
}
# Only the lines that tell the lookup and the table: the rest is the
# banner, the book and the option lines, checked elsewhere.
lookup_lines() { grep -E '(regular file|found|cannot be allocated|^Transposition table memory allocat|^Table size|^uciok$|^status )'; }

# ---- 1. Table sizes that cannot be allocated -------------------------------
mkdir -p "$work/none" "$work/table"
limit=""
if grep -qE '__(asan|tsan|msan)_init' "$engine"; then
    # The sanitizers reserve terabytes of address space at start-up.
    echo "note: a sanitizer build, so no address space limit: the 60000 MB case is left out"
else
    limit=1000000
fi
for size in 0 -5 2147483647 99999999999 60000; do
    [ "$size" = 60000 ] && [ -z "$limit" ] && continue
    printf 'The size:\n#TRANSPOSITION_TABLE_MEMORY_MB %s\n' "$size" >"$work/table/sorrelgrange_5_00.ini"
    expected="sorrelgrange_5_00.ini found. Loading engine attributes.
TRANSPOSITION_TABLE_MEMORY_MB $size cannot be allocated - using the default 4 MB.
Transposition table memory allocated.
Table size: 125000	Table memory footprint: 4 MB
uciok
status 0"
    actual=$(start "$work/table" "$work/none" "" "$([ "$size" = 60000 ] && echo "$limit")" | lookup_lines)
    [ "$actual" = "$expected" ] || { fail "table size $size:"; diff <(echo "$expected") <(echo "$actual"); }
done
# A size that fits is taken, whatever the limit.
printf '#TRANSPOSITION_TABLE_MEMORY_MB 8\n' >"$work/table/sorrelgrange_5_00.ini"
start "$work/table" "$work/none" "" "$limit" | grep -qx 'Table size: 250000	Table memory footprint: 8 MB' ||
    fail "a table size of 8 MB was not taken"

# ---- 2. A FIFO or a folder named as the settings file ----------------------
# Three folders asked in turn: the working one, the user's, the data folder
# (which holds a settings file of 16 MB).
settings=sorrelgrange_5_00.ini
mkdir -p "$work/data"
printf '#TRANSPOSITION_TABLE_MEMORY_MB 16\n' >"$work/data/$settings"
# put FOLDER KIND: a settings file of 8 MB, a FIFO, a folder or nothing there.
put() {
    rm -rf "$1" && mkdir -p "$1"
    case $2 in
        file) printf '#TRANSPOSITION_TABLE_MEMORY_MB 8\n' >"$1/$settings" ;;
        fifo) mkfifo "$1/$settings" ;;
        folder) mkdir "$1/$settings" ;;
    esac
}
# Each case: what stands in the working and the user's folder, and the table
# size of the settings file that must be read after the lines passing over.
while read -r working user mb; do
    put "$work/run" "$working"
    put "$work/user/sorrelgrange" "$user"
    expected=""
    [ "$working" != none ] && expected+="$settings is not a regular file - passed over."$'\n'
    [ "$user" != file ] && expected+="$work/user/sorrelgrange/$settings is not a regular file - passed over."$'\n'
    expected+="$settings found. Loading engine attributes.
Transposition table memory allocated.
Table size: $((mb * 1000000 / 32))	Table memory footprint: $mb MB
uciok
status 0"
    actual=$(start "$work/run" "$work/user" "$work/data" | lookup_lines)
    [ "$actual" = "$expected" ] || { fail "working folder: $working, user's folder: $user:"; diff <(echo "$expected") <(echo "$actual"); }
done <<'CASES'
fifo file 8
folder file 8
fifo fifo 16
folder folder 16
none fifo 16
CASES

[ "$failed" = 0 ] && echo "settings_unusable: refused table sizes and passed-over settings files left the engine answering"
exit "$failed"

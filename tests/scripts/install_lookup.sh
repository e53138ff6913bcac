#!/usr/bin/env bash
# Where an installed engine finds its settings file and book when a GUI
# starts it in a folder of its own choosing. `cmake --install` into a
# temporary prefix, then the engine is started from an empty folder with an
# empty HOME, and with settings files in the user's folder and the working
# folder: each case names the folder whose settings and book must be read,
# shown by the table size and the book's name and size at start-up.
# Also: the build folder's own engine finds build/data/, a link on the PATH
# leads to the installation, and a settings file that names a missing book
# gives the missing-book line and an engine that still plays under xboard.
set -euo pipefail
build=$(cd "${1:?usage: install_lookup.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_lookup: $*" >&2; exit 1; }

[[ -s "$build/data/iccf10k.srg" ]] || fail "no default book in $build/data (apt-get install pgn-extract)"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install failed"
engine=$work/prefix/bin/sorrelgrange
data=$work/prefix/share/sorrelgrange
for f in "$engine" "$data/sorrelgrange_5_00.ini" "$data/iccf10k.srg" "$work/prefix/share/man/man6/sorrelgrange.6.gz" \
         "$work/prefix/share/games/plugins/xboard/sorrelgrange.eng" "$work/prefix/share/games/plugins/logos/sorrelgrange.png"; do
  [[ -e $f ]] || fail "not installed: ${f#$work/}"
done
printf 'plugin spec 0.0\n%s\nchess\n' "$engine" | cmp - "$work/prefix/share/games/plugins/xboard/sorrelgrange.eng" ||
  fail "the plugin file does not name the installed engine"
default_records=$(( ($(stat -c %s "$data/iccf10k.srg") - 23) / 16 ))

# A small book of its own for each folder, so that the start-up shows whose
# book was read by its size.
mkdir -p "$work/pgn"
printf '[Event "a"]\n\n1. e4 e5 2. Nf3 *\n' >"$work/pgn/three.pgn"
printf '[Event "b"]\n\n1. d4 d5 *\n' >"$work/pgn/two.pgn"
(cd "$work/pgn" && printf 'makebookpgn\nthree.pgn\nthree.srg\n20\nmakebookpgn\ntwo.pgn\ntwo.srg\n20\nexit\n' |
   "$engine" >compile.log)
[[ $(grep -c '^Finished!' "$work/pgn/compile.log") -eq 2 ]] || fail "the small books were not compiled"

# run LABEL DIR [VAR=VALUE ...]: the engine's start-up lines, from DIR, with
# only HOME and the variables given (the test run's own are not passed on).
run() {
  local dir=$1
  shift
  (cd "$dir" && echo exit | env -i PATH="$PATH" HOME="$work/home" "$@" "$engine" | sed -n '/INI\|ini /,/^Opening\|^Book file\|^Cannot/p')
}
expect() {  # LABEL TABLE_MB BOOK_NAME BOOK_SIZE ACTUAL
  local want
  want=$(printf '%s\n' "sorrelgrange_5_00.ini found. Loading engine attributes." "Transposition table memory allocated." \
    "Table size: $(( $2 * 1000000 / 32 ))	Table memory footprint: $2 MB" "Openning book memory allocated." \
    "Book size: $4	Book memory footprint: $(awk -v n="$4" 'BEGIN { printf "%.2f", n * 16 / 1000000 }') MB" \
    "Opening book $3 loaded!")
  [[ "$5" == "$want" ]] || { printf 'expected:\n%s\ngot:\n%s\n' "$want" "$5" >&2; fail "$1"; }
  echo "ok: $1"
}

mkdir -p "$work/home" "$work/empty"
expect "installed settings and book, from an empty folder" 32 iccf10k.srg "$default_records" "$(run "$work/empty")"

out=$(cd "$work/empty" && printf 'sd 1\non\nexit\n' | env -i HOME="$work/home" "$engine")
grep -qE '(^|> )Choosing move [0-9]+ from [0-9]+ possible moves in book\.$' <<<"$out" || fail "no book move from an empty folder"
echo "ok: ... and plays its first move from the book"

mkdir -p "$work/linkbin"
ln -s "$engine" "$work/linkbin/sorrelgrange"
out=$(cd "$work/empty" && echo exit | env -i PATH="$work/linkbin:/usr/bin:/bin" HOME="$work/home" sorrelgrange)
grep -qx "Opening book iccf10k.srg loaded!" <<<"$out" || fail "the engine started through a link on the PATH lost its book"
echo "ok: a link on the PATH leads to the installation"

# UCI's BookFile looks a bare name up the same way (GUIs send the default
# back from folders of their own).
out=$(cd "$work/empty" && printf 'uci\nsetoption name BookFile value iccf10k.srg\nposition startpos\ngo depth 1\n' |
  env -i HOME="$work/home" timeout 60 "$engine")
grep -q 'cannot be opened' <<<"$out" && fail "BookFile iccf10k.srg from an empty folder: $out"
grep -qE '^info string book move [0-9]+ of [0-9]+ for this position$' <<<"$out" || fail "BookFile: no book move: $out"
echo "ok: UCI's BookFile finds a bare name in the installation"

# A folder of the settings file's name in the user's folder is no settings file.
mkdir -p "$work/home/.config/sorrelgrange/sorrelgrange_5_00.ini"
out=$(run "$work/empty")
passed="$work/home/.config/sorrelgrange/sorrelgrange_5_00.ini is not a regular file - passed over."
[[ "$(head -1 <<<"$out")" == "$passed" ]] || fail "no line for the folder passed over: $out"
expect "a folder named as the settings file is passed over, with a line" 32 iccf10k.srg "$default_records" "$(tail -n +2 <<<"$out")"
rmdir "$work/home/.config/sorrelgrange/sorrelgrange_5_00.ini"

# The user's folder wins over the installation's.
user=$work/home/.config/sorrelgrange
mkdir -p "$user"
printf '#TRANSPOSITION_TABLE_MEMORY_MB 8\n#OPENING_BOOK_FILENAME user.srg\n' >"$user/sorrelgrange_5_00.ini"
cp "$work/pgn/three.srg" "$user/user.srg"
expect "~/.config/sorrelgrange before the installation" 8 user.srg 3 "$(run "$work/empty")"
# ... and $XDG_CONFIG_HOME replaces ~/.config; a relative one is ignored.
mkdir -p "$work/xdg/sorrelgrange"
printf '#TRANSPOSITION_TABLE_MEMORY_MB 2\n#OPENING_BOOK_FILENAME xdg.srg\n' >"$work/xdg/sorrelgrange/sorrelgrange_5_00.ini"
cp "$work/pgn/two.srg" "$work/xdg/sorrelgrange/xdg.srg"
expect "\$XDG_CONFIG_HOME/sorrelgrange before ~/.config" 2 xdg.srg 2 "$(run "$work/empty" XDG_CONFIG_HOME="$work/xdg")"
expect "a relative \$XDG_CONFIG_HOME is not used" 8 user.srg 3 "$(run "$work" XDG_CONFIG_HOME=xdg)"

# A bare book name that is not beside the settings file: the working
# folder, then the user's folder, then the installation's.
printf '#TRANSPOSITION_TABLE_MEMORY_MB 8\n#OPENING_BOOK_FILENAME iccf10k.srg\n' >"$user/sorrelgrange_5_00.ini"
expect "the book named by the user's settings, from the installation" 8 iccf10k.srg "$default_records" "$(run "$work/empty")"
mkdir -p "$work/has_book"
cp "$work/pgn/two.srg" "$work/has_book/iccf10k.srg"
expect "... from the working folder before the installation" 8 iccf10k.srg 2 "$(run "$work/has_book")"

# The working folder wins over both, for the settings and for the book.
mkdir -p "$work/run"
printf '#TRANSPOSITION_TABLE_MEMORY_MB 16\n#OPENING_BOOK_FILENAME user.srg\n' >"$work/run/sorrelgrange_5_00.ini"
cp "$work/pgn/two.srg" "$work/run/user.srg"
expect "the working folder before the user's and the installation's" 16 user.srg 2 "$(run "$work/run")"
rm "$work/run/user.srg"
expect "... its book name found in the user's folder when not beside it" 16 user.srg 3 "$(run "$work/run")"

# $SORRELGRANGE_DATA_DIR replaces the installation's folder; empty: none.
rm -rf "$user"
mkdir -p "$work/alt"
cp "$work/pgn/three.srg" "$work/alt/alt.srg"
printf '#OPENING_BOOK_FILENAME alt.srg\n' >"$work/alt/sorrelgrange_5_00.ini"
expect "\$SORRELGRANGE_DATA_DIR names the data folder" 4 alt.srg 3 "$(run "$work/empty" SORRELGRANGE_DATA_DIR="$work/alt")"
out=$(cd "$work/empty" && echo exit | env -i HOME="$work/home" SORRELGRANGE_DATA_DIR= "$engine")
grep -qx "No sorrelgrange_5_00.ini file found - setting INI keys to default values." <<<"$out" &&
  grep -qx "Book file iccf10k.srg is missing: playing without a book." <<<"$out" ||
  fail "an empty \$SORRELGRANGE_DATA_DIR still found a data folder: $out"
echo "ok: an empty \$SORRELGRANGE_DATA_DIR: no data folder"

# The build folder's engine finds build/data/ from anywhere.
out=$(cd "$work/empty" && echo exit | env -i HOME="$work/home" "$build/sorrelgrange")
grep -qx "sorrelgrange_5_00.ini found. Loading engine attributes." <<<"$out" &&
  grep -qx "Opening book iccf10k.srg loaded!" <<<"$out" || fail "build/sorrelgrange did not find build/data: $out"
echo "ok: the build folder's engine finds build/data"

# A settings file that names a book found nowhere: the missing-book line,
# nothing that xboard takes for a failed start, and the engine plays.
mkdir -p "$work/nobook"
printf '#OPENING_BOOK_FILENAME gone.srg\n' >"$work/nobook/sorrelgrange_5_00.ini"
out=$(cd "$work/nobook" && printf 'xboard\nprotover 2\nnew\nsd 2\ngo\n' |
  env -i HOME="$work/home" timeout 60 "$engine")
grep -qx "Book file gone.srg is missing: playing without a book." <<<"$out" || fail "no missing-book line: $out"
if grep -E 'not found|No such file|Permission denied|can.t alloc' <<<"$out"; then fail "a line that xboard takes for a failed start"; fi
grep -q '^feature .*done=1' <<<"$out" || fail "no feature line after protover 2: $out"
grep -qE '^move [a-h][1-8][a-h][1-8]$' <<<"$out" || fail "no move played without the book: $out"
echo "ok: a missing book: the engine says so and plays under xboard"

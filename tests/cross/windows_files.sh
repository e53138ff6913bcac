#!/usr/bin/env bash
# What is Windows' own in the Windows build, run under wine: file names with
# backslashes and drive letters at the console's prompts and in the settings
# file, the book compiler's refusals (a folder, the same file under another
# spelling) with the texts of the Linux build, books byte-identical to
# those the same input gives with forward slashes, the settings folder
# %APPDATA%\sorrelgrange, the installation's data folder found from the
# executable's own path, CRLF input through a pipe as GUIs send it, a
# gzip-compressed collection (zlib; the other compressions are refused with
# their line, libarchive having no Windows build here) and a polyglot book
# read in place.
#
# usage: windows_files.sh BUILD_DIR/emulated   (the launchers of a Windows build)
set -u
emulated=$(cd "${1:?usage: windows_files.sh BUILD_DIR/emulated}" && pwd)
build=$(cd "$emulated/.." && pwd)
run="$build/target-run"
exe="$build/sorrelgrange.exe"
[ -x "$run" ] && [ -f "$exe" ] || { echo "not a Windows build: $build"; exit 1; }
work=$(mktemp -d)
appdata_ini=""
cleanup() {
    [ -n "$appdata_ini" ] && rm -f "$appdata_ini"
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The engine at the console, fed the lines given, in folder $work/$1.
console() {  # console FOLDER LINES...
    local folder=$1
    shift
    printf '%s\n' "$@" | (cd "$work/$folder" && "$run" "$exe")
}
# The Windows name of a folder of this machine (wine's drive Z: is /).
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$work/here/sub" "$work/here/books"
eco=/usr/share/pgn-extract/eco.pgn
[ -f "$eco" ] || { echo "missing $eco (apt-get install pgn-extract)"; exit 1; }
cp "$eco" "$work/here/sub/games.pgn"
printf 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\r\n' >"$work/here/sub/after_e4.fen"

# ---- 1. Book compiler: the same book whatever the spelling of its names ----
console here makebookpgn sub/games.pgn plain.srg 12 exit >"$work/plain.log"
grep -q '^Finished!$' "$work/plain.log" || fail "compile with forward slashes: $(tail -3 "$work/plain.log")"
absolute=$(windows_name "$work/here")
console here makebookpgn 'sub\games.pgn' 'books\backslash.srg' 12 \
             makebookpgn "$absolute\\sub\\games.pgn" "$absolute\\books\\drive.srg" 12 exit >"$work/names.log"
[ "$(grep -c '^Finished!$' "$work/names.log")" = 2 ] || fail "compiles with backslashes and a drive: $(grep -E 'Cannot|same' "$work/names.log")"
for book in books/backslash.srg books/drive.srg; do
    cmp -s "$work/here/plain.srg" "$work/here/$book" || fail "$book differs from the book of sub/games.pgn"
done
ls "$work/here/books" | grep -q 'tmp-' && fail "a temporary file was left in books/"

# ---- 2. Refusals: the texts of the Linux build ------------------------------
console here makebookpgn sub x.srg 5 \
             makebookpgn 'sub\games.pgn' sub 5 \
             makebookpgn 'sub\games.pgn' 'sub\..\sub\GAMES.PGN' 5 \
             makebookpgn 'sub\games.pgn' "$absolute\\sub\\games.pgn" 5 exit >"$work/refusals.log"
expected="Extract to ply: Cannot read sub: Is a directory.
Extract to ply: Cannot write sub: Is a directory. The book was not written.
Extract to ply: sub\\games.pgn and sub\\..\\sub\\GAMES.PGN are the same file: nothing written.
Extract to ply: sub\\games.pgn and $absolute\\sub\\games.pgn are the same file: nothing written."
actual=$(grep -E 'Cannot|same file' "$work/refusals.log")
[ "$actual" = "$expected" ] || { fail "refusals:"; diff <(echo "$expected") <(echo "$actual"); }
cmp -s "$eco" "$work/here/sub/games.pgn" || fail "a refused compile changed its input"
[ -e "$work/here/x.srg" ] && fail "a refused compile wrote x.srg"

# ---- 3. FEN files named with backslashes and a drive ------------------------
console here load 'sub\after_e4.fen' zobrist load "$absolute\\sub\\after_e4.fen" zobrist exit >"$work/load.log"
keys=$(grep -c '^Zobrist key: ' "$work/load.log")
[ "$keys" = 2 ] || fail "load: $keys keys printed"
[ "$(grep '^Zobrist key: ' "$work/load.log" | sort -u | wc -l)" = 1 ] || fail "load: the two names gave other positions"
grep -q 'File Error' "$work/load.log" && fail "load: a file was not read"

# ---- 4. The settings file names its book with backslashes or a drive -------
for name in 'books\backslash.srg' "$absolute\\books\\drive.srg"; do
    printf '#OPENING_BOOK_FILENAME %s\r\n' "$name" >"$work/here/sorrelgrange_5_00.ini"
    out=$(console here exit)
    grep -qxF "Opening book $name loaded!" <<<"$out" || fail "book named $name in the settings file: $(grep -i book <<<"$out" | tail -1)"
done
rm "$work/here/sorrelgrange_5_00.ini"

# ---- 5. The user's settings folder: %APPDATA%\sorrelgrange ------------------
appdata=$("$run" cmd /c 'echo %APPDATA%' | tr -d '\r')
appdata_dir=$(WINEPREFIX="${SORRELGRANGE_WINEPREFIX:-$build/wineprefix}" winepath -u "$appdata" 2>/dev/null)
if [ -z "$appdata_dir" ]; then
    fail "no %APPDATA% folder under wine ($appdata)"
else
    mkdir -p "$appdata_dir/sorrelgrange" "$work/empty"
    appdata_ini="$appdata_dir/sorrelgrange/sorrelgrange_5_00.ini"
    printf '#TRANSPOSITION_TABLE_MEMORY_MB 8\r\n#OPENING_BOOK_FILENAME user.srg\r\n' >"$appdata_ini"
    cp "$work/here/plain.srg" "$appdata_dir/sorrelgrange/user.srg"
    out=$(console empty exit)
    grep -qx 'sorrelgrange_5_00.ini found. Loading engine attributes.' <<<"$out" || fail "%APPDATA%: settings not found"
    grep -q 'Table memory footprint: 8 MB' <<<"$out" || fail "%APPDATA%: table size not read"
    grep -qx 'Opening book user.srg loaded!' <<<"$out" || fail "%APPDATA%: the book beside it not loaded"
    rm -f "$appdata_ini" "$appdata_dir/sorrelgrange/user.srg"
    appdata_ini=""
fi

# ---- 6. The installation's data folder, from the executable's path --------
# data\ beside the executable (the release archive), share\sorrelgrange
# beside bin\ (an install into a prefix); from any working folder.
mkdir -p "$work/zip/data" "$work/prefix/bin" "$work/prefix/share/sorrelgrange" "$work/elsewhere"
for place in zip/data prefix/share/sorrelgrange; do
    printf '#TRANSPOSITION_TABLE_MEMORY_MB 16\r\n' >"$work/$place/sorrelgrange_5_00.ini"
    cp "$work/here/plain.srg" "$work/$place/iccf10k.srg"
done
cp "$exe" "$work/zip/sorrelgrange.exe"
cp "$exe" "$work/prefix/bin/sorrelgrange.exe"
for installed in zip/sorrelgrange.exe prefix/bin/sorrelgrange.exe; do
    out=$(cd "$work/elsewhere" && printf 'exit\n' | env -u SORRELGRANGE_DATA_DIR "$run" "$work/$installed")
    grep -q 'Table memory footprint: 16 MB' <<<"$out" || fail "$installed: settings of its data folder not read"
    grep -qx 'Opening book iccf10k.srg loaded!' <<<"$out" || fail "$installed: book of its data folder not loaded"
done

# ---- 7. CRLF input through a pipe, as Windows GUIs send it -----------------
out=$(printf 'uci\r\nisready\r\nposition startpos moves e2e4\r\ngo depth 3\r\n' | (cd "$work/empty" && "$run" "$exe") | tr -d '\n' | od -c | grep -c '\\r')
[ "$out" = 0 ] || fail "a \\r in the UCI output"
out=$(printf 'uci\r\nisready\r\nposition startpos moves e2e4\r\ngo depth 3\r\n' | (cd "$work/empty" && "$run" "$exe"))
grep -qx 'readyok' <<<"$out" || fail "CRLF UCI: no readyok"
grep -q '^bestmove [a-h][1-8][a-h][1-8]' <<<"$out" || fail "CRLF UCI: no bestmove"

# ---- 8. Compressed collections: gzip through zlib, the rest refused -------
gzip -c "$work/here/sub/games.pgn" >"$work/here/sub/games.pgn.gz"
xz -c "$work/here/sub/games.pgn" >"$work/here/sub/games.pgn.xz"
console here makebookpgn 'sub\games.pgn.gz' gz.srg 12 makebookpgn 'sub\games.pgn.xz' xz.srg 12 exit >"$work/compressed.log"
cmp -s "$work/here/plain.srg" "$work/here/gz.srg" || fail "the book of games.pgn.gz differs from that of games.pgn"
grep -qF 'Cannot read sub\games.pgn.xz: it is xz-compressed, and this build reads only uncompressed PGN (it was built without libarchive).' \
    "$work/compressed.log" || fail "xz input: $(grep -E 'Cannot|Success' "$work/compressed.log" | tail -1)"
[ -e "$work/here/xz.srg" ] && fail "a refused xz input wrote a book"

# ---- 9. A polyglot book, read in place (reads at offsets) -----------------
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
if [ -x "$polyglot" ]; then
    (cd "$work/here" && "$polyglot" make-book -pgn sub/games.pgn -bin eco.bin -max-ply 8 >/dev/null 2>&1)
    # The initial position's entries, found by a plain scan of the file.
    expected=$(python3 - "$work/here/eco.bin" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
print(sum(1 for i in range(0, len(data), 16) if struct.unpack(">Q", data[i:i + 8])[0] == 0x463B96181691FC9C))
PY
)
    out=$(cd "$work/here" && "$run" "$build/sorrelgrange-book.exe" probe 'eco.bin' 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1')
    grep -qx "eco.bin: polyglot book, $expected moves for this position" <<<"$out" ||
        fail "polyglot probe: $(head -1 <<<"$out"), expected $expected moves"
    out=$(printf 'uci\r\nsetoption name BookFile value eco.bin\r\nposition startpos\r\ngo depth 2\r\nquit\r\n' |
          (cd "$work/here" && "$run" "$exe"))
    grep -q "^info string book move [0-9]* of $expected for this position" <<<"$out" ||
        fail "polyglot book under UCI: $(grep -E 'info string|bestmove' <<<"$out" | head -3)"
else
    fail "no polyglot (apt-get install polyglot) for the polyglot book"
fi

[ "$failed" = 0 ] && echo "Windows file names, refusals, folders and CRLF input: all as expected"
exit "$failed"

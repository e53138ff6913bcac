#!/usr/bin/env bash
# The Windows build under folders whose names lie outside the system's code
# page (wine's is 1252, as on a Western European Windows): Polish, Cyrillic,
# Chinese and emoji names, as a user's own folder often is. For each, the
# engine and its tools copied there as the release archive unpacks them:
#   1. started from another folder (where a folder named as the settings
#      file is passed over), it finds its settings file and book from its
#      own path;
#   2. at the prompt it compiles a book from a collection in that folder
#      into a book of such a name, byte-identical to the book of the same
#      games under plain names, and loads a position file from there;
#   3. a settings file names that book, and UCI's BookFile gives its full
#      path: both load it and play from it;
#   4. the book tool reads it back, named on its command line;
#   5. %APPDATA% itself under such a name holds the user's settings file.
#
# usage: windows_paths.sh BUILD_DIR/emulated   (the launchers of a Windows build)
set -u
emulated=$(cd "${1:?usage: windows_paths.sh BUILD_DIR/emulated}" && pwd)
build=$(cd "$emulated/.." && pwd)
run="$build/target-run"
exe="$build/sorrelgrange.exe"
[ -x "$run" ] && [ -f "$exe" ] || { echo "not a Windows build: $build"; exit 1; }
[ -s "$build/data/iccf10k.srg" ] || { echo "no default book in $build/data (apt-get install pgn-extract)"; exit 1; }
# wine reads the Unix side's file names in the locale's character set.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# The Windows name of a folder of this machine (wine's drive Z: is /).
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

settings_file=$(cd "$(dirname "$0")/../../data" && pwd)/sorrelgrange_5_00.ini
eco=/usr/share/pgn-extract/eco.pgn
[ -f "$eco" ] || { echo "missing $eco (apt-get install pgn-extract)"; exit 1; }
# The reference: the book of the same games under plain names.
mkdir -p "$work/plain"
cp "$eco" "$work/plain/games.pgn"
printf 'makebookpgn\ngames.pgn\nplain.srg\n12\nexit\n' | (cd "$work/plain" && "$run" "$exe") >"$work/plain/log"
[ -s "$work/plain/plain.srg" ] || { cat "$work/plain/log"; echo "FAIL: no reference book"; exit 1; }
reference_stats=$(cd "$work/plain" && "$run" "$build/sorrelgrange-book.exe" stats 'plain.srg' 2>&1 | tail -n +2)
start='rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
reference_probe=$(cd "$work/plain" && "$run" "$build/sorrelgrange-book.exe" probe 'plain.srg' "$start" 2>&1 | tail -n +2)

# (no blanks: the prompts take a name as one word; the settings file's
# book name, the rest of its line, gets one with a blank in step 3)
for name in 'Łukasz-Żółć' 'Шахматы' '象棋' '♞Schach😀'; do
    top="$work/$name"
    win=$(windows_name "$top")
    # ---- 1. The engine unpacked there, started from elsewhere -------------
    mkdir -p "$top/engine/data" "$top/elsewhere" "$top/partie" "$top/appdata/sorrelgrange"
    cp "$exe" "$build/sorrelgrange-book.exe" "$top/engine/"
    cp "$build/data/iccf10k.srg" "$settings_file" "$top/engine/data/"
    # (a folder named as the settings file in the working folder is passed over)
    mkdir "$top/elsewhere/sorrelgrange_5_00.ini"
    out=$(cd "$top/elsewhere" && printf 'uci\r\nposition startpos\r\ngo depth 2\r\nquit\r\n' |
          env -u SORRELGRANGE_DATA_DIR "$run" "$top/engine/sorrelgrange.exe")
    rmdir "$top/elsewhere/sorrelgrange_5_00.ini"
    grep -qx 'sorrelgrange_5_00.ini is not a regular file - passed over.' <<<"$out" || fail "$name: no line for the folder passed over"
    grep -qx 'sorrelgrange_5_00.ini found. Loading engine attributes.' <<<"$out" || fail "$name: the engine found no settings file"
    grep -qx 'Opening book iccf10k.srg loaded!' <<<"$out" || fail "$name: the engine loaded no book: $(grep -i book <<<"$out" | tail -1)"
    grep -q '^info string book move ' <<<"$out" || fail "$name: no book move"

    # ---- 2. A book compiled at the prompt, a position file loaded ----------
    cp "$eco" "$top/partie/$name.pgn"
    printf 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\r\n' >"$top/partie/$name.fen"
    book="$win\\partie\\$name.srg"
    out=$(cd "$top/elsewhere" && printf 'makebookpgn\r\n%s\r\n%s\r\n12\r\nload %s\r\nzobrist\r\nexit\r\n' \
              "$win\\partie\\$name.pgn" "$book" "$win\\partie\\$name.fen" | "$run" "$exe")
    grep -q '^Finished!' <<<"$out" || fail "$name: the compile did not finish: $(grep -E 'Cannot|Error' <<<"$out" | head -2)"
    cmp -s "$work/plain/plain.srg" "$top/partie/$name.srg" || fail "$name: the compiled book differs from the plain names' book"
    ls "$top/partie" | grep -q 'tmp-' && fail "$name: a temporary file was left"
    grep -q '^Zobrist key: ' <<<"$out" && ! grep -q 'File Error' <<<"$out" || fail "$name: the position file was not loaded"

    # ---- 3. That book named in the settings file and by UCI's BookFile ----
    printf 'The book:\r\n#OPENING_BOOK_FILENAME partie\\%s.srg\r\n' "$name" >"$top/sorrelgrange_5_00.ini"
    out=$(cd "$top" && printf 'uci\r\nposition startpos\r\ngo depth 2\r\nquit\r\n' | "$run" "$exe")
    grep -qxF "Opening book partie\\$name.srg loaded!" <<<"$out" ||
        fail "$name: the settings file's book: $(grep -i book <<<"$out" | head -1)"
    grep -q '^info string book move ' <<<"$out" || fail "$name: no book move from the settings file's book"
    cp "$top/partie/$name.srg" "$top/partie/$name 2.srg"
    printf '#OPENING_BOOK_FILENAME %s\\partie\\%s 2.srg\r\n' "$win" "$name" >"$top/sorrelgrange_5_00.ini"
    out=$(cd "$top" && printf 'exit\r\n' | "$run" "$exe")
    grep -qxF "Opening book $win\\partie\\$name 2.srg loaded!" <<<"$out" ||
        fail "$name: the settings file's book with a blank: $(grep -i book <<<"$out" | head -1)"
    out=$(cd "$top/elsewhere" && printf 'uci\r\nsetoption name BookFile value %s\r\nposition startpos\r\ngo depth 2\r\nquit\r\n' \
              "$book" | "$run" "$exe")
    grep -q '^info string book move ' <<<"$out" || fail "$name: BookFile: $(grep '^info string' <<<"$out" | head -1)"

    # ---- 4. The book tool reads it back ------------------------------------
    stats=$("$run" "$top/engine/sorrelgrange-book.exe" stats "$book" 2>&1)
    [ "$(head -1 <<<"$stats")" = "$book: .srg book" ] && [ "$(tail -n +2 <<<"$stats")" = "$reference_stats" ] ||
        fail "$name: sorrelgrange-book stats: $stats"
    probe=$(cd "$top/partie" && "$run" "$top/engine/sorrelgrange-book.exe" probe "$name.srg" "$start" 2>&1)
    [ "$(tail -n +2 <<<"$probe")" = "$reference_probe" ] || fail "$name: sorrelgrange-book probe: $(head -2 <<<"$probe")"

    # ---- 5. %APPDATA% under such a name -------------------------------------
    # (wine sets APPDATA for every program it starts; cmd sets it anew)
    printf '#TRANSPOSITION_TABLE_MEMORY_MB 8\r\n#OPENING_BOOK_FILENAME user.srg\r\n' \
        >"$top/appdata/sorrelgrange/sorrelgrange_5_00.ini"
    cp "$work/plain/plain.srg" "$top/appdata/sorrelgrange/user.srg"
    out=$(cd "$top/elsewhere" && printf 'exit\r\n' |
          "$run" cmd /c "set APPDATA=$win\\appdata&& $(windows_name "$build")\\sorrelgrange.exe")
    grep -q 'Table memory footprint: 8 MB' <<<"$out" || fail "$name: %APPDATA%'s settings file not read"
    grep -qx 'Opening book user.srg loaded!' <<<"$out" || fail "$name: %APPDATA%'s book not loaded"
done

[ "$failed" = 0 ] && echo "windows_paths: books found, compiled and read back under Polish, Cyrillic, Chinese and emoji folder names"
exit "$failed"

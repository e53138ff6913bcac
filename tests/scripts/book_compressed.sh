#!/usr/bin/env bash
# Compressed collections through "makebookpgn", with the real engine:
# - pgn-extract's eco.pgn (twice, a little over the read window) as .gz,
#   .bz2, .xz, .zst and inside a .zip, from the file and from a pipe, gives
#   the book of the plain file byte for byte, also at a second ply limit;
#   so do a .gz of two members (two .gz files joined), a compressed file
#   under a plain name, and a zip of two .pgn files beside a text file
#   (the book of the two files joined, the text file not read);
# - a damaged archive of each kind (a flipped byte, a cut file, garbage
#   behind the signature) is reported with one line in one form for every
#   kind ("its xz data is damaged or cut short. The book was not written."),
#   before any game is counted, and the "Error in compilation!" verdict; the
#   existing book stays byte for byte, with no temporary file left;
# - a zip without a .pgn file makes no book, as an empty collection.
# A build without libarchive must instead refuse every compressed file with
# its line and keep the book.
#
# usage: book_compressed.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: book_compressed.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }
for tool in gzip bzip2 xz zstd zip; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh --tests installs it)"; exit 1; }
done
eco=/usr/share/pgn-extract/eco.pgn
[ -f "$eco" ] || eco=$(dpkg -L pgn-extract | grep '/eco\.pgn$' | head -n 1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# compile INPUT OUTPUT PLY: the engine's lines after the ply prompt, up to
# the verdict, into result.txt (time figures blanked)
compile() {
    printf 'makebookpgn\n%s\n%s\n%s\nexit\n' "$1" "$2" "$3" | "$engine" >session.log 2>&1 ||
        fail "makebookpgn $1: the engine ended with status $?"
    sed -n '/^Extract to ply: /,/^\(Finished!\|Error in compilation!\)$/p' session.log |
        sed -e 's/^Extract to ply: //' -e 's/in [0-9.e+-]* seconds/in T seconds/' -e '/^$/d' >result.txt
}

cat "$eco" "$eco" >games.pgn
gzip -9 -c games.pgn >games.pgn.gz
bzip2 -c games.pgn >games.pgn.bz2
xz -c games.pgn >games.pgn.xz
zstd -q -c games.pgn >games.pgn.zst
zip -q games.zip games.pgn
cp games.pgn.zst disguised.pgn
gzip -c "$eco" >half.gz
cat half.gz half.gz >members.pgn.gz
# two collections and a note in one archive: the book of the two joined
head -n 3000 "$eco" >first.pgn
tail -n +3001 "$eco" >second.PGN
echo '[Event "not a game"] 1. e4 e5 *' >notes.txt
zip -q two.zip first.pgn notes.txt second.PGN
cat first.pgn second.PGN >two.pgn

if grep -q 'built without libarchive' <(compile games.pgn.xz none.srg 20; cat result.txt); then
    # 0. A build that reads plain PGN only
    echo "this build reads no compressed collections: checking its refusals"
    echo kept >old.srg
    for input in games.pgn.bz2 games.pgn.xz games.pgn.zst games.zip; do
        compile "$input" old.srg 20
        grep -q "^Cannot read $input: it is [a-z0-9]*-compressed, and this build reads only uncompressed PGN" result.txt ||
            fail "$input: no refusal"
        [ "$(cat old.srg)" = kept ] || fail "$input: the old book changed"
    done
    exit "$failed"
fi

# 1. Every kind gives the plain file's book
for ply in 20 3; do
    compile games.pgn plain.srg "$ply"
    grep -qx 'Successfully parsed 4028 games in T seconds.' result.txt || fail "plain file to ply $ply: not 4028 games"
    for input in games.pgn.gz games.pgn.bz2 games.pgn.xz games.pgn.zst games.zip disguised.pgn; do
        compile "$input" packed.srg "$ply"
        tail -n 1 result.txt | grep -qx 'Finished!' || { fail "$input to ply $ply: the compile failed"; cat result.txt; }
        cmp -s packed.srg plain.srg || fail "$input to ply $ply: not the plain file's book"
        printf 'makebookpgn\n/dev/fd/5\npiped.srg\n%s\nexit\n' "$ply" | "$engine" 5< <(cat "$input") >piped.log
        cmp -s piped.srg plain.srg || fail "$input from a pipe to ply $ply: not the plain file's book"
    done
    compile members.pgn.gz packed.srg "$ply"
    cmp -s packed.srg plain.srg || fail "a .gz of two members to ply $ply: not the plain file's book"
done
compile two.pgn joined.srg 20
compile two.zip packed.srg 20
cmp -s packed.srg joined.srg || fail "a zip of two collections and a note: not the book of the two collections"
grep -qx 'Games parsed: 2014' result.txt && ! grep -q 'Games parsed: 2015' result.txt ||
    fail "a zip of two collections and a note: not 2014 games"

# 2. Damaged archives: a line naming the file, the verdict, the old book kept
python3 - <<'EOF'
import pathlib
def damaged(source, target, edit):
    data = bytearray(pathlib.Path(source).read_bytes())
    pathlib.Path(target).write_bytes(edit(data))
def flip(at):
    def edit(d):
        d[at] ^= 0x01
        return d
    return edit
for kind in ["pgn.gz", "pgn.bz2", "pgn.xz", "pgn.zst", "zip"]:
    source = "games." + kind
    size = pathlib.Path(source).stat().st_size
    damaged(source, "flipped." + kind, flip(size // 2))
    damaged(source, "cut." + kind, lambda d: d[: len(d) * 2 // 3])
    damaged(source, "garbage." + kind, lambda d: d[:6] + b"\x55" * 4000)
EOF
cp plain.srg old.srg
# One line in one form for every kind, before any game is counted (the
# collection is smaller than the window that is decoded ahead)
for input in flipped.* cut.* garbage.*; do
    compile "$input" old.srg 20
    case $input in *.gz) kind=gzip ;; *.bz2) kind=bzip2 ;; *.xz) kind=xz ;; *.zst) kind=zstd ;; *) kind=zip ;; esac
    printf '%s\n' "Cannot read $input: its $kind data is damaged or cut short. The book was not written." \
        "Error in compilation!" | diff -u - result.txt || fail "$input: not the one line that says why"
    grep -q '^Successfully parsed' result.txt && fail "$input: reported as compiled"
    cmp -s old.srg plain.srg || fail "$input: the old book changed"
done
[ "$(ls | grep -c tmp-)" = 0 ] || fail "damaged archives: a temporary file was left"

# 3. A zip with no .pgn file holds no games
zip -q notes.zip notes.txt
compile notes.zip old.srg 20
printf '%s\n' "No games found in notes.zip: the book was not written." "Error in compilation!" | diff -u - result.txt ||
    fail "a zip without a .pgn file"
cmp -s old.srg plain.srg || fail "a zip without a .pgn file: the old book changed"

[ "$failed" = 0 ] && echo "compressed collections: every case as expected"
exit "$failed"

#!/usr/bin/env bash
# Books compiled from large inputs made of pgn-extract's eco.pgn stay the
# books that the stdio reader with its seeking look-ahead wrote: their
# lengths and SHA-256 sums were recorded from it. The inputs are larger than
# the reader's buffer, in several layouts (as shipped, CR LF line ends, every
# blank doubled, one single line), so the look-ahead meets buffer ends.
#
# usage: book_identity.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: book_identity.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

eco=/usr/share/pgn-extract/eco.pgn
if [ ! -f "$eco" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q pgn-extract >/dev/null 2>&1 || { apt-get update -q >/dev/null 2>&1 && apt-get install -y -q pgn-extract >/dev/null; }
    eco=$(dpkg -L pgn-extract | grep '/eco\.pgn$' | head -n 1)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for i in 1 2 3 4 5; do cat "$eco"; done >plain.pgn
for i in 1 2 3 4 5; do sed 's/$/\r/' "$eco"; done >crlf.pgn
for i in 1 2 3 4; do sed 's/ /  /g' "$eco"; done >blanks.pgn
for i in 1 2 3 4 5; do tr '\n' ' ' <"$eco"; done >oneline.pgn

failed=0
check() {  # pgn, ply, games, expected length, expected sha256
    printf 'makebookpgn\n%s\nbook.srg\n%s\nexit\n' "$1" "$2" | "$engine" >compile.log
    grep -q '^Finished!$' compile.log || { echo "$1 to ply $2: the compile did not finish"; failed=1; return; }
    grep -q "^Successfully parsed $3 games in " compile.log || { echo "$1 to ply $2: not $3 games"; failed=1; }
    local length sum
    length=$(stat -c %s book.srg)
    sum=$(sha256sum book.srg | cut -d' ' -f1)
    if [ "$length $sum" != "$4 $5" ]; then
        echo "$1 to ply $2: book of $length bytes, sha256 $sum; expected $4 bytes, $5"
        failed=1
    fi
}

check plain.pgn 20 10070 1640583 e5f2c725d8b4556247f7fc88f203ab886c7713231b89a965c0c68619f63e8297
check plain.pgn 800 10070 1655783 b8026d7e0367506939a0d15c567f99f1625ecfaf2e4dc405681ebcf503342487
check crlf.pgn 20 10070 1640583 e5f2c725d8b4556247f7fc88f203ab886c7713231b89a965c0c68619f63e8297
check crlf.pgn 3 10070 624663 4f4b0526d3a9da4ada95dad5ce75febb13da5359b672685b423bc2dc430073c9
check blanks.pgn 20 8056 1312471 cda22bc81ac908a80ea351a648c1904003abfac3946b8a91dc2f350b9cb9507a
check oneline.pgn 20 10070 1640583 e5f2c725d8b4556247f7fc88f203ab886c7713231b89a965c0c68619f63e8297
check oneline.pgn 800 10070 1655783 b8026d7e0367506939a0d15c567f99f1625ecfaf2e4dc405681ebcf503342487
[ "$failed" = 0 ] && echo "book identity: every book as recorded"
exit "$failed"

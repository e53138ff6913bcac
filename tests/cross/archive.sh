#!/usr/bin/env bash
# The release archive of a cross build, as cpack makes it: the Windows .zip
# or the ARM64 .tar.gz unpacks into one folder holding the engine and its
# tools,
# data/ with the settings file and the default book, the platform's notes
# as README.txt (paths, GUIs and line ends of that platform), the manual
# (the man page, for Windows as text in MANUAL.txt) and docs/ (for Windows
# docs\NAME.txt); the programs need nothing beside them (static:
# on Windows only system DLLs, shell32 among them for the command line in
# UTF-16; on ARM64 no shared library at all); and the engine unpacked
# there, started from another folder, reads that settings file and book and
# plays.
#
# usage: archive.sh BUILD_DIR/emulated   (the launchers of a cross build)
set -u
emulated=$(cd "${1:?usage: archive.sh BUILD_DIR/emulated}" && pwd)
build=$(cd "$emulated/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
docs=$(cd "$(dirname "$0")/../.." && ls docs/*.md)
if [ -f "$build/sorrelgrange.exe" ]; then
    name=sorrelgrange-$version-windows-x86_64 suffix=.exe archive=zip
    files="MANUAL.txt README.txt data/iccf10k.srg data/sorrelgrange_5_00.ini sorrelgrange-bench.exe sorrelgrange-book.exe sorrelgrange-perft.exe sorrelgrange.exe"
    files+=" $(sed 's/\.md$/.txt/' <<<"$docs" | tr '\n' ' ')"
else
    name=sorrelgrange-$version-linux-aarch64 suffix="" archive=tar.gz
    files="README.txt data/iccf10k.srg data/sorrelgrange_5_00.ini sorrelgrange-bench sorrelgrange-book sorrelgrange-perft sorrelgrange.6 sorrelgrange"
    files+=" $(tr '\n' ' ' <<<"$docs")"
fi

(cd "$build" && cpack -G "$([ "$archive" = zip ] && echo ZIP || echo TGZ)" -B "$work/out") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
package="$work/out/$name.$archive"
[ -f "$package" ] || { ls "$work/out"; echo "FAIL: no $name.$archive"; exit 1; }
mkdir "$work/unpacked"
if [ "$archive" = zip ]; then
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$package" "$work/unpacked"
else
    tar -xzf "$package" -C "$work/unpacked"
fi
listed=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
expected=$(for f in $files; do echo "$name/$f"; done | sort | tr '\n' ' ')
[ "$listed" = "$expected" ] || fail "archive contents: $listed, expected $expected"
top="$work/unpacked/$name"
cmp -s "$top/data/iccf10k.srg" "$build/data/iccf10k.srg" || fail "the archive's book is not the build's"

# ---- The notes and the settings file speak of the platform's own paths ----
source_data=$(cd "$(dirname "$0")/../../data" && pwd)
# crlf FILE: the text of FILE with Windows line ends.
crlf() { sed 's/$/\r/' "$1"; }
# says FILE TEXT...: FILE holds each TEXT; lacks FILE TEXT...: none of them.
says() { local f=$1; shift; for t in "$@"; do grep -qF -- "$t" "$top/$f" || fail "$f does not say $t"; done; }
lacks() { local f=$1; shift; for t in "$@"; do grep -qF -- "$t" "$top/$f" && fail "$f says $t"; done; }
# lines FILE crlf|lf: every line of FILE ends so.
lines() {
    local ends
    ends=$(grep -c $'\r$' "$top/$1")
    if [ "$2" = crlf ]; then [ "$ends" = "$(wc -l <"$top/$1")" ] || fail "$1: $ends of $(wc -l <"$top/$1") lines end in CRLF"
    else [ "$ends" = 0 ] || fail "$1: $ends lines end in CRLF"; fi
}
if [ "$archive" = zip ]; then
    cmp -s "$top/README.txt" <(crlf "$source_data/windows-readme.txt") || fail "README.txt is not data/windows-readme.txt"
    groff -man -Tascii -P-c -P-b -P-u "$source_data/sorrelgrange.6" >"$work/manual.txt"
    cmp -s "$top/MANUAL.txt" <(crlf "$work/manual.txt") || fail "MANUAL.txt is not the man page"
    grep -q 'CONSOLE COMMANDS' "$top/MANUAL.txt" || fail "MANUAL.txt has no CONSOLE COMMANDS"
    for doc in $docs; do
        cmp -s "$top/${doc%.md}.txt" <(crlf "$source_data/../$doc") || fail "${doc%.md}.txt is not $doc"
        lines "${doc%.md}.txt" crlf
    done
    cmp -s "$top/data/sorrelgrange_5_00.ini" <(crlf "$source_data/windows-settings.ini") ||
        fail "the settings file is not data/windows-settings.ini"
    for f in README.txt MANUAL.txt data/sorrelgrange_5_00.ini; do lines "$f" crlf; done
    says README.txt sorrelgrange.exe 'data\sorrelgrange_5_00.ini' '%APPDATA%\sorrelgrange' Arena 'Cute Chess' BanksiaGUI UCI
    lacks README.txt '~/.config' 'apt ' 'bash' '/usr/' 'sudo'
    says data/sorrelgrange_5_00.ini '%APPDATA%\sorrelgrange' 'data\ beside sorrelgrange.exe'
    lacks data/sorrelgrange_5_00.ini '~/.config' 'XDG_CONFIG_HOME'
    # the same settings as every other platform's file, only the comments differ
    [ "$(grep '#' "$top/data/sorrelgrange_5_00.ini" | tr -d '\r')" = "$(grep '#' "$source_data/sorrelgrange_5_00.ini")" ] ||
        fail "the Windows settings file sets other values than data/sorrelgrange_5_00.ini"
else
    cmp -s "$top/README.txt" "$source_data/linux-aarch64-readme.txt" || fail "README.txt is not data/linux-aarch64-readme.txt"
    for doc in $docs; do cmp -s "$top/$doc" "$source_data/../$doc" || fail "$doc differs from the source's"; done
    cmp -s "$top/data/sorrelgrange_5_00.ini" "$source_data/sorrelgrange_5_00.ini" || fail "the settings file differs"
    for f in README.txt data/sorrelgrange_5_00.ini; do lines "$f" lf; done
    says README.txt aarch64 '~/.config/sorrelgrange' XDG_CONFIG_HOME /usr/games/sorrelgrange /usr/share/games/sorrelgrange \
        'data/ beside' arm64.deb
    lacks README.txt '%APPDATA%' '.exe' 'C:\' 'amd64'
    says data/sorrelgrange_5_00.ini '~/.config/sorrelgrange'
fi

for program in sorrelgrange sorrelgrange-perft sorrelgrange-bench sorrelgrange-book; do
    binary="$top/$program$suffix"
    if [ "$archive" = zip ]; then
        dlls=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
        for dll in $dlls; do
            case $dll in kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ws2_32.dll | shell32.dll) ;;
                *) fail "$program$suffix needs $dll" ;; esac
        done
    else
        readelf -d "$binary" 2>/dev/null | grep -q NEEDED && fail "$program needs shared libraries"
        readelf -l "$binary" | grep -q 'INTERP' && fail "$program needs a dynamic loader"
    fi
done

mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" && printf 'uci\nposition startpos moves e2e4\ngo depth 4\nisready\nquit\n' |
      env -u SORRELGRANGE_DATA_DIR "$build/target-run" "$top/sorrelgrange$suffix")
grep -qx 'sorrelgrange_5_00.ini found. Loading engine attributes.' <<<"$out" || fail "the unpacked engine found no settings file"
grep -qx 'Opening book iccf10k.srg loaded!' <<<"$out" || fail "the unpacked engine loaded no book"
grep -q '^bestmove [a-h][1-8][a-h][1-8]' <<<"$out" || fail "the unpacked engine gave no move"
version_line=$("$build/target-run" "$top/sorrelgrange$suffix" --version | head -n 1)
[ "$version_line" = "Sorrelgrange $version QX" ] || fail "--version: $version_line"

[ "$failed" = 0 ] && echo "$name.$archive: contents, static programs, settings and book from its own folder"
exit "$failed"

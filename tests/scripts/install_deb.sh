#!/usr/bin/env bash
# The Debian package, as a user gets it: `cpack -G DEB` builds
# sorrelgrange_<version>_<arch>.deb from the build folder; its control
# fields and file list are checked with dpkg-deb, its man page rendered
# without warnings, and, unpacked with dpkg -x into a temporary root, the
# engine there started from an empty folder with an empty HOME must load its
# default book. Installed and purged with dpkg in a private database and
# root, it must leave nothing behind. Last, xboard plays a short match with
# -fcp naming the unpacked engine and no -fd (xboard starts it in a folder of
# its own) against fairymax, and the engine must play with its book.
#
# For the ARM64 cross build (BUILD_DIR/emulated, its launchers) the .deb is
# the arm64 one: the same checks, its programs linked dynamically against
# no library but those its Depends names, in versions no newer than named;
# the unpacked engine runs under qemu-aarch64 with the cross libraries as its
# root; dpkg installs it in its private root across the architecture; no
# match under xboard (the sessions' games stand for it).
set -euo pipefail
build=$(cd "${1:?usage: install_deb.sh BUILD_DIR}" && pwd)
runner=()
if [[ $(basename "$build") == emulated ]]; then
  build=$(cd "$build/.." && pwd)
  runner=(env QEMU_LD_PREFIX=/usr/aarch64-linux-gnu "$build/target-run")
fi
work=$(mktemp -d /tmp/install_deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
die() { echo "install_deb: $*" >&2; exit 1; }
source "$(dirname "$0")/../e2e/packages.sh"
need_commands install_deb dpkg-deb=dpkg dpkg-shlibdeps=dpkg-dev groff=groff-base lintian=lintian \
  xboard=xboard fairymax=fairymax xvfb-run=xvfb xauth=xauth
[[ -s "$build/data/iccf10k.srg" ]] || die "no default book in $build/data (apt-get install pgn-extract)"

# ---- the package ---------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; die "cpack failed"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[[ -n $arch ]] || arch=$(dpkg --print-architecture)
deb=$work/pkg/sorrelgrange_${version}_${arch}.deb
[[ -f $deb ]] || { ls "$work/pkg"; die "no $(basename "$deb")"; }
echo "ok: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
for pair in "Package=sorrelgrange" "Version=$version" "Architecture=$arch" "Section=games" "Priority=optional" \
            "Maintainer=Sorrelgrange developers <sorrelgrange@example.org>" \
            "Description=chess engine for the terminal, xboard and UCI interfaces"; do
  # sed reads the whole field: head would close the pipe after the first
  # line, and a multi-line field's writer then dies of SIGPIPE, which
  # pipefail turns into a silent exit of the test.
  got=$(field "${pair%%=*}" | sed -n 1p)
  [[ "$got" == "${pair#*=}" ]] || die "control field ${pair%%=*} is \"$got\", expected \"${pair#*=}\""
done
# Depends comes from the libraries the programs link.
depends=$(field Depends)
for lib in libc6 libstdc++6; do
  sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | grep -qxF "$lib" || die "Depends \"$depends\" lacks $lib"
done
echo "ok: control fields (Depends: $depends)"
if ((${#runner[@]})); then
  # A cross build's Depends is written by hand (no dpkg-shlibdeps for
  # another architecture): each program's libraries must be in it, and the
  # glibc and libstdc++ symbol versions they need no newer than it says.
  mkdir "$work/x" && dpkg -x "$deb" "$work/x"
  libc=$(sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p' <<<"$depends")
  for program in "$work"/x/usr/games/*; do
    needs=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [[ -n $needs ]] || die "$(basename "$program") is not linked dynamically"
    for lib in $needs; do
      case $lib in
        libc.so.6|libm.so.6) package=libc6 ;;
        libstdc++.so.6) package=libstdc++6 ;;
        libgcc_s.so.1) package=libgcc-s1 ;;
        *) die "$(basename "$program") needs $lib, which Depends does not name" ;;
      esac
      sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | grep -qxF "$package" ||
        die "$(basename "$program") needs $lib, but Depends \"$depends\" lacks $package"
    done
    newest=$(readelf -V -W "$program" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' | sort -V | tail -1)
    [[ $(printf '%s\n' "$newest" "$libc" | sort -V | tail -1) == "$libc" ]] ||
      die "$(basename "$program") needs GLIBC_$newest, Depends says libc6 (>= $libc)"
  done
  echo "ok: linked dynamically, against what Depends names (glibc up to $libc)"
fi

dpkg-deb -c "$deb" | awk '{ p = $6; sub(/^\.\//, "/", p); if ($7 == "->") p = p " -> " $8; print substr($1, 1, 1) " " p }' \
  >"$work/contents"
cat >"$work/expected" <<'EOF'
d /usr/
d /usr/games/
- /usr/games/sorrelgrange
- /usr/games/sorrelgrange-bench
- /usr/games/sorrelgrange-book
- /usr/games/sorrelgrange-perft
d /usr/share/
d /usr/share/doc/
d /usr/share/doc/sorrelgrange/
- /usr/share/doc/sorrelgrange/changelog.gz
- /usr/share/doc/sorrelgrange/copyright
d /usr/share/games/
d /usr/share/games/plugins/
d /usr/share/games/plugins/logos/
- /usr/share/games/plugins/logos/sorrelgrange.png
d /usr/share/games/plugins/xboard/
- /usr/share/games/plugins/xboard/sorrelgrange.eng
d /usr/share/games/sorrelgrange/
- /usr/share/games/sorrelgrange/iccf10k.srg
- /usr/share/games/sorrelgrange/sorrelgrange_5_00.ini
d /usr/share/lintian/
d /usr/share/lintian/overrides/
- /usr/share/lintian/overrides/sorrelgrange
d /usr/share/man/
d /usr/share/man/man6/
l /usr/share/man/man6/sorrelgrange-bench.6.gz -> sorrelgrange.6.gz
l /usr/share/man/man6/sorrelgrange-book.6.gz -> sorrelgrange.6.gz
l /usr/share/man/man6/sorrelgrange-perft.6.gz -> sorrelgrange.6.gz
- /usr/share/man/man6/sorrelgrange.6.gz
EOF
sort "$work/contents" -k2 | diff -u <(sort -k2 "$work/expected") - || die "the package's file list differs"
echo "ok: file list"

# Debian's checks: no error and no warning (what is left is informational:
# the hardening flags of Debian's own builds, the .comment section).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; die "lintian reports errors or warnings"; }
echo "ok: lintian: no error, no warning"

# ---- unpacked ------------------------------------------------------------------
root=$work/root
dpkg -x "$deb" "$root"
printf 'plugin spec 0.0\n/usr/games/sorrelgrange\nchess\n' | cmp - "$root/usr/share/games/plugins/xboard/sorrelgrange.eng" ||
  die "the plugin file is not \"plugin spec 0.0\", /usr/games/sorrelgrange, \"chess\""
# The man page renders without a warning.
warnings=$(zcat "$root/usr/share/man/man6/sorrelgrange.6.gz" | groff -ww -man -Tutf8 -z 2>&1)
[[ -z $warnings ]] || die "groff warns about the man page: $warnings"
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/sorrelgrange.6.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || die "man warns about the man page: $warnings"
fi
echo "ok: man page renders without warnings"

mkdir -p "$work/home" "$work/empty"
records=$(( ($(stat -c %s "$root/usr/share/games/sorrelgrange/iccf10k.srg") - 23) / 16 ))
out=$(cd "$work/empty" && printf 'sd 1\non\nexit\n' | env -i HOME="$work/home" "${runner[@]}" "$root/usr/games/sorrelgrange")
for line in "sorrelgrange_5_00.ini found. Loading engine attributes." "Table size: 1000000	Table memory footprint: 32 MB" \
            "Book size: $records	Book memory footprint: $(awk -v n="$records" 'BEGIN { printf "%.2f", n * 16 / 1000000 }') MB" \
            "Opening book iccf10k.srg loaded!"; do
  grep -qxF "$line" <<<"$out" || { echo "$out"; die "the unpacked engine did not print: $line"; }
done
grep -qE '(^|> )Choosing move [0-9]+ from [0-9]+ possible moves in book\.$' <<<"$out" || die "no book move"
echo "ok: the unpacked engine, from an empty folder, reads its settings and its book of $records records"

# ---- installed and purged ----------------------------------------------------------
# dpkg with a database and a root of its own (the machine's are not touched:
# the maintainer script works in $DPKG_ROOT); the libraries the package
# depends on are not in that database.
mkdir -p "$work/admin/updates" "$work/admin/info" "$work/instroot"
: >"$work/admin/status"
forces=--force-script-chrootless
((${#runner[@]} == 0)) || forces+=,architecture
[[ $(id -u) -eq 0 ]] || forces+=,not-root
dpkg_private() { dpkg --admindir="$work/admin" --instdir="$work/instroot" --log=/dev/null "$forces" "$@"; }
dpkg_private --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; die "dpkg -i failed"; }
[[ -x "$work/instroot/usr/games/sorrelgrange" ]] || die "dpkg -i installed no /usr/games/sorrelgrange"
# The plugin file is dated from the installation (xboard takes only plugin
# files newer than its saved settings for new engines).
eng=$work/instroot/usr/share/games/plugins/xboard/sorrelgrange.eng
[[ $(stat -c %Y "$eng") -ge $(stat -c %Y "$deb") ]] || die "the plugin file keeps its build time after installation"
dpkg_private --purge sorrelgrange >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; die "dpkg --purge failed"; }
left=$(cd "$work/instroot" && find . -mindepth 1)
[[ -z $left ]] || die "purging the package left: $left"
echo "ok: installed and purged, nothing left behind"

if ((${#runner[@]})); then
  echo "install_deb: the $arch package passed (no match under xboard for a cross build)"
  exit 0
fi

# ---- under xboard, without a working folder --------------------------------------------
# fairymax freezes on "computer" after "force": the empty second computer
# string. The engine gets no -fd and none of the test run's variables that
# point its lookup elsewhere.
mkdir -p "$work/xboard" "$work/fairymax"
(
  cd "$work/xboard" || exit 1
  env -u XDG_CONFIG_HOME -u SORRELGRANGE_DATA_DIR HOME="$work/home" timeout -k 5 150 \
    xvfb-run -a -s "-screen 0 800x600x24" xboard \
    -noGUI -xexit -saveSettingsOnExit false -soundProgram "" \
    -fcp "$root/usr/games/sorrelgrange" \
    -scp fairymax -sd "$work/fairymax" -secondComputerString '' \
    -mg 1 -tc 0:06 -inc 0.1 -autoflag -xponder \
    -adjudicateDrawMoves 40 -adjudicateLossThreshold -600 -checkMates true -testClaims true -materialDraws true \
    -trivialDraws true -sgf "$work/games.pgn" -debug -nameOfDebugFile "$work/xboard.debug" -engineDebugOutput 1
) >"$work/xboard.log" 2>&1 || { cat "$work/xboard.log"; die "xboard ended with status $?"; }
[[ -r "$work/games.pgn" ]] || die "xboard wrote no PGN file"
grep -E '^\[(White|Black|Result) ' "$work/games.pgn" | paste - - - | sed 's/^/  /'
grep -qE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$work/games.pgn" || die "the game has no result"
if bad=$(grep -oiE '\{[^}]*(illegal|invalid|on time|flag|forfeit|false|error|crash|disconnect|abort|exit)[^}]*\}' "$work/games.pgn"); then
  die "abnormal game end: $bad"
fi
grep -qE '<first *: *Opening book iccf10k\.srg loaded!' "$work/xboard.debug" || die "the engine under xboard had no book"
grep -qE '<first *: *Choosing move [0-9]+ from [0-9]+ possible moves in book\.' "$work/xboard.debug" ||
  die "the engine under xboard played no book move"
grep -qE '<first *: *move [a-h][1-8][a-h][1-8]' "$work/xboard.debug" || die "the engine under xboard played no move"
echo "ok: a game under xboard with -fcp $root/usr/games/sorrelgrange and no -fd, with the book"

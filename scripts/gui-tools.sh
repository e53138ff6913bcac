# Sourced by the scripts that drive a desktop GUI under Xvfb (pychess-game,
# chessx-analysis, scid-analysis): need_gui_tools installs with apt-get the
# Debian packages behind the commands a script needs, when a command is
# missing (also looked for in /usr/games, where Debian puts the GUIs), and
# write_engine_wrapper keeps the dialogue of the engine under the GUI.
#
#   need_gui_tools COMMAND:PACKAGE ...

need_gui_tools() {
  local need=() tool
  for tool in "$@"; do
    command -v "${tool%%:*}" >/dev/null || [[ -x /usr/games/${tool%%:*} ]] || need+=("${tool##*:}")
  done
  ((${#need[@]})) || return 0
  echo "installing ${need[*]}"
  local SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null ||
    { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null; }
}

# Writes OUT/engine.sh, the engine behind a wrapper that keeps its dialogue
# in OUT/engine.in and OUT/engine.out, each line stamped with the
# microseconds of the clock (bash's own, no process per line), and the time
# of its start in OUT/engine.start. With a third argument, that line is sent
# to the engine just before the GUI's first "ucinewgame" (for a setting the
# GUI keeps in a form of its own).
#
#   write_engine_wrapper OUT ENGINE [LINE]
write_engine_wrapper() {
  local out=$1 engine=$2 line=${3:-}
  cat >"$out/engine.sh" <<WRAP
#!/usr/bin/env bash
stamp() { while IFS= read -r l; do printf '%s %s\n' "\${EPOCHREALTIME/./}" "\$l"; done; }
filter() { while IFS= read -r l; do
  [[ -n "$line" && "\$l" == ucinewgame* ]] && echo "$line"
  echo "\$l"
done; }
echo "\${EPOCHREALTIME/./}" >"$out/engine.start"
"$engine" < <(filter | tee >(stamp >"$out/engine.in")) > >(tee >(stamp >"$out/engine.out"))
WRAP
  chmod +x "$out/engine.sh"
}

# Sourced by the scripts that drive a desktop GUI under Xvfb (pychess-game,
# chessx-analysis, scid-analysis): installs with apt-get the Debian packages
# behind the commands a script needs, when a command is missing (also looked
# for in /usr/games, where Debian puts the GUIs).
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

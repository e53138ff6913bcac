# Sourced by the end-to-end scripts: installs with apt-get the Debian
# packages behind the commands a script needs, when a command is missing,
# and fails (through the script's own die) when one is still missing after.
#
#   need_commands NAME COMMAND=PACKAGE ...
#   (NAME is the script's name for the "installing" line)

need_commands() {
  local name=$1 pair
  shift
  export PATH="$PATH:/usr/games"
  local missing=()
  for pair in "$@"; do
    command -v "${pair%%=*}" >/dev/null || missing+=("${pair#*=}")
  done
  [[ ${#missing[@]} -gt 0 ]] || return 0
  echo "$name: installing ${missing[*]}"
  command -v apt-get >/dev/null || die "apt-get not available, cannot install ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; then
    apt-get update -qq >/dev/null 2>&1 || die "apt-get update failed"
    apt-get install -y -qq "${missing[@]}" >/dev/null || die "apt-get install ${missing[*]} failed"
  fi
  for pair in "$@"; do
    command -v "${pair%%=*}" >/dev/null || die "${pair%%=*} still missing after installing"
  done
}

# Sourced by the script tests that run Node.js programs: installs Node.js and
# npm from Debian when they are missing, and the npm packages of a folder
# from its lock file when one of the named packages is not there yet.
#
#   source node_packages.sh
#   node_packages FOLDER PACKAGE...

apt_install() {
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "$@" >/dev/null 2>&1 || { apt-get update -q >/dev/null 2>&1 && apt-get install -y -q "$@" >/dev/null; }
}

node_packages() {
    local folder=$1 package missing=0
    shift
    command -v node >/dev/null || apt_install nodejs
    command -v npm >/dev/null || apt_install npm
    # One install at a time: several script tests share a folder.
    (
        flock 9
        for package in "$@"; do
            [ -f "$folder/node_modules/$package/package.json" ] || missing=1
        done
        if [ "$missing" = 1 ]; then
            (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
        fi
    ) 9>"$folder/.install.lock"
}

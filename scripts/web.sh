#!/usr/bin/env bash
# Builds the page that plays the engine in a browser (web/, with the
# WebAssembly engine of build-wasm/) into build-wasm/page, and serves that
# folder on 127.0.0.1: the port and the URL are printed, and the server runs
# until interrupted. The page needs no special header (no cross-origin
# isolation): any static file host serves the folder as it is.
#
#   bash scripts/web.sh [--build-only] [--port N]     (default: a free port)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=1
port=0
while (($#)); do
  case $1 in
    --build-only) serve=0 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) echo "usage: web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
bash "$root/scripts/setup.sh" --web
build=$root/build-wasm
page=$build/page
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target sorrelgrange-web
# The page's npm packages from the lock file, when they are not there yet
# or the lock file changed since.
if [[ ! -f "$root/web/node_modules/.package-lock.json" || "$root/web/package-lock.json" -nt "$root/web/node_modules/.package-lock.json" ]]; then
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
node "$root/web/build.mjs" "$build" "$page"
((serve)) || exit 0
exec python3 - "$page" "$port" <<'PY'
import functools, http.server, sys
folder, port = sys.argv[1], int(sys.argv[2])
class Files(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}
    def log_message(self, *args):
        pass
handler = functools.partial(Files, directory=folder)
class Quiet(http.server.ThreadingHTTPServer):
    daemon_threads = True
server = Quiet(("127.0.0.1", port), handler)
port = server.server_address[1]
print(f"Serving {folder} on 127.0.0.1 port {port}: http://127.0.0.1:{port}/", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY

// Builds the page into a folder that any static file host serves as it is:
//   node build.mjs ENGINE_DIR OUT_DIR
// ENGINE_DIR holds the WebAssembly build's sorrelgrange-web.js and .wasm (the
// engine with its settings file and book linked in). The levels are the
// calibrated ratings of the engine's own table (search/strength.h), read
// here so that the page and the engine share one table.
import * as esbuild from 'esbuild'
import fs from 'node:fs'
import path from 'node:path'
import {fileURLToPath} from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const [engineDir, outDir] = process.argv.slice(2)
if (!engineDir || !outDir) {
  console.error('usage: node build.mjs ENGINE_DIR OUT_DIR')
  process.exit(2)
}

function ratingTable() {
  const header = fs.readFileSync(path.join(here, '..', 'search', 'strength.h'), 'utf8')
  const body = header.slice(header.indexOf('RATING_TABLE{{'))
  const table = body.slice(0, body.indexOf('}};'))
  const full = Number(/SKILL_LEVEL_MAX = (\d+)/.exec(header)[1]) * Number(/LEVEL_STEP = (\d+)/.exec(header)[1])
  const rows = [...table.matchAll(/\{(\w+), (\d+)\}/g)].map(([, level, rating]) =>
    [level === 'FULL_LEVEL' ? full : Number(level), Number(rating)])
  if (rows.length < 2) throw new Error('no rating table in search/strength.h')
  return rows
}

fs.rmSync(outDir, {recursive: true, force: true})
fs.mkdirSync(outDir, {recursive: true})
await esbuild.build({
  entryPoints: [path.join(here, 'src', 'main.js')],
  bundle: true,
  format: 'esm',
  minify: true,
  target: 'es2020',
  outfile: path.join(outDir, 'app.js'),
  define: {RATING_TABLE: JSON.stringify(ratingTable())},
  logLevel: 'warning',
})
const copy = (from, to) => {
  fs.mkdirSync(path.dirname(path.join(outDir, to)), {recursive: true})
  fs.copyFileSync(from, path.join(outDir, to))
}
copy(path.join(here, 'index.html'), 'index.html')
copy(path.join(here, 'style.css'), 'style.css')
const board = path.join(here, 'node_modules', 'cm-chessboard')
for (const asset of ['chessboard.css', 'pieces/standard.svg', 'extensions/markers/markers.css',
                     'extensions/markers/markers.svg', 'extensions/promotion-dialog/promotion-dialog.css'])
  copy(path.join(board, 'assets', asset), path.join('assets', asset))
copy(path.join(board, 'LICENSE'), 'licenses/cm-chessboard-LICENSE.txt')
copy(path.join(here, 'node_modules', 'chess.js', 'LICENSE'), 'licenses/chess.js-LICENSE.txt')
for (const file of ['sorrelgrange-web.js', 'sorrelgrange-web.wasm'])
  copy(path.join(engineDir, file), file)
console.log(`page built in ${outDir}`)

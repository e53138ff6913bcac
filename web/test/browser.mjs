// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core (no browser of its own), against the page as
// scripts/web.sh builds and serves it, without any cross-origin isolation
// header. Every move of the person is a click or a drag on the board; the
// test keeps its own game (chess.js) and checks every engine move against it.
//
//   node web/test/browser.mjs [ARTEFACT_DIR]
// CHROMIUM names the browser (default: chromium on the PATH). WEB_ZIP names
// a release zip (scripts/release.sh web): unpacked and served by a plain
// static server, its page must start its engine and answer a move too. A screenshot
// of a game in progress is written to ARTEFACT_DIR (default build-wasm/
// browser-artefacts).
import {spawn, execFileSync} from 'node:child_process'
import fs from 'node:fs'
import http from 'node:http'
import path from 'node:path'
import {fileURLToPath} from 'node:url'
import {chromium} from 'playwright-core'
import {Chess} from 'chess.js'

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..')
const artefacts = path.resolve(process.argv[2] || path.join(root, 'build-wasm', 'browser-artefacts'))
fs.mkdirSync(artefacts, {recursive: true})
const WAIT_MS = 30000
let failures = 0
const fail = (text) => { console.log(`FAIL: ${text}`); ++failures }
const check = (ok, text) => { if (!ok) fail(text) }

// ---- The server: scripts/web.sh on a port of its choosing

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('bash', [path.join(root, 'scripts', 'web.sh')], {stdio: ['ignore', 'pipe', 'inherit']})
    let text = ''
    server.stdout.on('data', (chunk) => {
      text += chunk
      const found = /port (\d+): (http:\S+)/.exec(text)
      if (found) resolve({server, url: found[2]})
    })
    server.on('exit', (code) => reject(new Error(`web.sh ended (status ${code}) before serving:\n${text}`)))
  })
}

function headersOf(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      response.resume()
      resolve(response.headers)
    }).on('error', reject)
  })
}

// A plain static server of `folder` (no header beyond the content type).
function staticServer(folder) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
                 '.wasm': 'application/wasm', '.txt': 'text/plain'}
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname)
      const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name)
      fs.readFile(file, (error, bytes) => {
        if (error || !file.startsWith(folder)) {
          response.writeHead(404)
          response.end()
          return
        }
        response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'})
        response.end(bytes)
      })
    })
    server.listen(0, '127.0.0.1', () => resolve(server))
  })
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {encoding: 'utf8'}).trim()
}

// ---- The page

const {server, url} = await startServer()
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  // Chromium will not start as root with its sandbox; users are not root.
  chromiumSandbox: !(process.getuid && process.getuid() === 0),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
})
const consoleErrors = []

async function openPage(query = '?animate=0', viewport = {width: 1100, height: 900}, base = url) {
  const page = await browser.newPage({viewport})
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()) })
  page.on('pageerror', (e) => consoleErrors.push(`page error: ${e.message}`))
  await page.goto(base + query)
  await page.waitForFunction(() => document.body.dataset.engine === 'ready', null, {timeout: WAIT_MS})
  return page
}

// The plies of the page's move list, in order.
async function listedMoves(page) {
  const items = await page.locator('#moves li').allTextContents()
  return items.flatMap((t) => t.split(/\s+/).filter((w) => w && w !== '…'))
}

async function squareCentre(page, square) {
  const rect = page.locator(`rect[data-square="${square}"]`)
  let box = null
  for (let tries = 0; box === null && tries < 100; ++tries) {
    await rect.waitFor()
    box = await rect.boundingBox()  // null while the board is redrawn
  }
  return {x: box.x + box.width / 2, y: box.y + box.height / 2}
}

async function clickMove(page, from, to) {
  for (const square of [from, to]) {
    const p = await squareCentre(page, square)
    await page.mouse.click(p.x, p.y)
  }
}

async function dragMove(page, from, to) {
  const a = await squareCentre(page, from)
  const b = await squareCentre(page, to)
  await page.mouse.move(a.x, a.y)
  await page.mouse.down()
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, {steps: 4})
  await page.mouse.move(b.x, b.y, {steps: 4})
  await page.mouse.up()
}

async function choose(page, selector, value) {
  await page.selectOption(selector, value)
}

// Sets up a position through the FEN field; waits until the board shows it.
async function setUpFen(page, fen) {
  await page.fill('#fen', fen)
  await page.click('#fen-form button')
  await page.waitForFunction((f) => {
    const pieces = [...document.querySelectorAll('g[data-square][data-piece]')]
    const c = window.sorrelgrange.game.chess
    return c.fen() === f && pieces.length === f.split(' ')[0].replace(/[^a-zA-Z]/g, '').length
  }, fen, {timeout: WAIT_MS})
}

// Waits until the move list holds `count` plies, or the game has ended.
async function waitForPlies(page, count) {
  await page.waitForFunction((n) => {
    const plies = [...document.querySelectorAll('#moves li')]
      .flatMap((li) => li.textContent.split(/\s+/).filter((w) => w && w !== '…'))
    return plies.length >= n || document.getElementById('result').textContent !== ''
  }, count, {timeout: WAIT_MS})
}

const VALUE = {p: 1, n: 3, b: 3, r: 5, q: 9, k: 0}
// A player that mates when it can, else takes the most it can, else plays
// one of its moves picked by a fixed sequence.
function pickMove(chess, turn) {
  const moves = chess.moves({verbose: true})
  for (const m of moves) {
    const c = new Chess(chess.fen())
    c.move(m)
    if (c.isCheckmate()) return m
  }
  const captures = moves.filter((m) => m.captured).sort((a, b) => VALUE[b.captured] - VALUE[a.captured])
  if (captures.length) return captures[0]
  return moves[(turn * 7919) % moves.length]
}

// A whole game as White through the board against the level chosen: every
// engine move checked against the rules, the move list and the PGN equal
// to the moves played, the result shown.
async function playGame(page, level, screenshotAt = -1) {
  await choose(page, '#level', level)
  await choose(page, '#time', 'move:100')
  await page.click('#new-white')
  const chess = new Chess()
  for (let turn = 0; !chess.isGameOver() && turn < 200; ++turn) {
    const move = pickMove(chess, turn)
    if (turn % 3 === 0) await dragMove(page, move.from, move.to)
    else await clickMove(page, move.from, move.to)
    if (move.promotion) {
      await page.click('.promotion-dialog-button-group[data-piece="wq"]')
      move.promotion = 'q'
    }
    chess.move({from: move.from, to: move.to, promotion: move.promotion})
    if (chess.isGameOver()) break
    await waitForPlies(page, chess.history().length + 1)
    const listed = await listedMoves(page)
    if (listed.length <= chess.history().length) break
    const reply = listed[chess.history().length]
    try {
      chess.move(reply)
    } catch {
      fail(`${level}: the engine's move ${reply} is not legal after ${chess.history().join(' ')}`)
      return
    }
    if (turn === screenshotAt) {
      await page.screenshot({path: path.join(artefacts, 'mid-game.png')})
    }
  }
  check(chess.isGameOver(), `${level}: no end after 200 moves`)
  await page.waitForFunction(() => document.getElementById('result').textContent !== '', null, {timeout: WAIT_MS})
  const listed = await listedMoves(page)
  check(listed.join(' ') === chess.history().join(' '),
        `${level}: the move list ${listed.join(' ')} is not the game ${chess.history().join(' ')}`)
  const pgn = await page.inputValue('#pgn')
  const replay = new Chess()
  replay.loadPgn(pgn)
  check(replay.history().join(' ') === chess.history().join(' '), `${level}: the PGN's moves are not the game's:\n${pgn}`)
  const result = chess.isCheckmate() ? (chess.turn() === 'w' ? '0-1' : '1-0') : '1/2-1/2'
  check(replay.getHeaders().Result === result, `${level}: PGN result ${replay.getHeaders().Result}, expected ${result}`)
  check(/^\d{4}\.\d\d\.\d\d$/.test(replay.getHeaders().Date || ''), `${level}: PGN without a date`)
  check((replay.getHeaders().Level || '').length > 0, `${level}: PGN without the level`)
  const shown = await page.textContent('#result')
  check(shown.startsWith(result), `${level}: result shown "${shown}", expected ${result}`)
  console.log(`game at ${level}: ${chess.history().length} plies, ${shown}`)
}

try {
  // The page needs no isolation: none is sent, none is in force.
  const headers = await headersOf(url)
  check(!headers['cross-origin-opener-policy'] && !headers['cross-origin-embedder-policy'],
        `isolation headers sent: ${JSON.stringify(headers)}`)

  const page = await openPage('?seed=1&animate=0')
  check(await page.evaluate(() => window.crossOriginIsolated === false), 'the page is cross-origin isolated')
  const name = await page.textContent('#engine-name')
  check(/^Engine: Sorrelgrange \d/.test(name), `engine name shown as "${name}"`)
  check(await page.evaluate(() => window.sorrelgrange.engine.options['UCI_Elo'] !== undefined), 'no uciok with options')

  // An illegal drag is refused: the piece goes back, nothing is played.
  await dragMove(page, 'e2', 'e5')
  await page.waitForTimeout(300)
  check((await listedMoves(page)).length === 0, 'an illegal drag was played')
  check(await page.locator('g[data-square="e2"][data-piece="wp"]').count() === 1, 'the pawn did not go back to e2')

  // A move typed on the keyboard.
  await page.fill('#move-input', 'e4')
  await page.press('#move-input', 'Enter')
  await waitForPlies(page, 2)
  check((await listedMoves(page))[0] === 'e4', 'the typed move e4 was not played')

  // Whole games: a low level, then full strength (a screenshot midway).
  const lowest = await page.evaluate(() => document.querySelector('#level option').value)
  await playGame(page, lowest)
  await playGame(page, 'full', 6)

  // The level sent to the engine, and weaker play at level 0: the first
  // engine move in middlegame positions (out of the book), at full strength
  // and at the lowest rating, on a fixed seed.
  const positions = [
    'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9',
    'r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/R2Q1RK1 w - - 0 11',
    'r1b2rk1/pp1nqppp/2pbpn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B2RK1 w - - 0 9',
  ]
  async function firstReply(level, fen) {
    await choose(page, '#level', level)
    await choose(page, '#time', 'move:500')
    await setUpFen(page, fen)
    // White to move: the person takes White; the engine replies to a3.
    await clickMove(page, 'a2', 'a3')
    await waitForPlies(page, 2)
    return (await listedMoves(page))[1]
  }
  const strong = []
  const weak = []
  for (const fen of positions) strong.push(await firstReply('full', fen))
  for (const fen of positions) weak.push(await firstReply(lowest, fen))
  check(strong.join() !== weak.join(), `the lowest level played as full strength: ${weak.join()}`)
  const sent = await page.evaluate(() => window.sorrelgrange.engine.sent.join('\n'))
  check(sent.includes('setoption name UCI_LimitStrength value true') &&
        sent.includes(`setoption name UCI_Elo value ${lowest}`), 'the level was not sent as UCI_Elo')
  console.log(`level: full strength ${strong.join(' ')}, rating ${lowest} ${weak.join(' ')}`)

  // A FEN refused, then one set up; a castle and a promotion through the page.
  await choose(page, '#level', 'full')
  await choose(page, '#time', 'move:100')
  await page.fill('#fen', 'not a position')
  await page.click('#fen-form button')
  check((await page.textContent('#fen-error')).length > 0, 'an unreadable FEN was not refused')
  await setUpFen(page, '4k3/P7/8/8/8/8/8/4K2R w K - 0 1')
  check((await page.textContent('#fen-error')) === '', 'a FEN was refused')
  await dragMove(page, 'e1', 'g1')
  await waitForPlies(page, 2)
  await clickMove(page, 'a7', 'a8')
  await page.click('.promotion-dialog-button-group[data-piece="wn"]')
  await waitForPlies(page, 3)
  const setUp = await listedMoves(page)
  check(setUp[0] === 'O-O', `the castle was listed as ${setUp[0]}`)
  check(/^a8=N/.test(setUp[2] || ''), `the promotion was listed as ${setUp[2]}`)
  check(await page.locator('g[data-square="a8"][data-piece="wn"]').count() === 1, 'no knight on a8')
  const setUpPgn = await page.inputValue('#pgn')
  check(setUpPgn.includes('[FEN "4k3/P7/8/8/8/8/8/4K2R w K - 0 1"]') && setUpPgn.includes('[SetUp "1"]'),
        `the PGN has no set-up tags:\n${setUpPgn}`)

  // Stop and new game in the middle of a search (out of the book): the page
  // answers and the next search starts at once.
  const thinking = () => page.waitForFunction(() => document.getElementById('status').textContent.includes('thinking'))
  await choose(page, '#time', 'move:10000')
  await setUpFen(page, positions[0])
  await clickMove(page, 'a2', 'a3')
  await thinking()
  await page.click('#new-white')
  check((await listedMoves(page)).length === 0, 'the new game kept moves')
  await choose(page, '#time', 'move:100')
  await clickMove(page, 'e2', 'e4')
  await waitForPlies(page, 2)
  check((await listedMoves(page)).length === 2, 'no reply after a new game in the middle of a search')
  await choose(page, '#time', 'move:10000')
  await setUpFen(page, positions[1])
  await clickMove(page, 'a2', 'a3')
  await thinking()
  await page.click('#stop')
  await waitForPlies(page, 2)
  check((await listedMoves(page)).length === 2, 'Move now brought no move')

  // A clock with an increment: both clocks shown, the engine told them.
  await choose(page, '#level', 'skill:3')
  await choose(page, '#time', 'clock:60000:1000')
  await page.click('#new-white')
  await clickMove(page, 'e2', 'e4')
  await waitForPlies(page, 2)
  const clocks = await page.locator('.clock').allTextContents()
  check(clocks.some((t) => /^White \d:\d\d$/.test(t)) && clocks.some((t) => /^Black \d:\d\d$/.test(t)),
        `clocks shown as ${JSON.stringify(clocks)}`)
  const told = await page.evaluate(() => window.sorrelgrange.engine.sent.join('\n'))
  check(/go wtime \d+ btime \d+ winc 1000 binc 1000/.test(told), 'the engine was not given the clocks')
  check(told.includes('setoption name Skill Level value 3'), 'the skill level was not sent')
  await choose(page, '#level', 'full')
  await choose(page, '#time', 'move:100')

  // Analysis: three lines, kept up to date as moves are made, and a new
  // game in the middle of it.
  await page.click('#new-white')
  await page.check('#analysis')
  await page.waitForFunction(() => document.querySelectorAll('#analysis-lines li').length === 3, null, {timeout: WAIT_MS})
  await clickMove(page, 'e2', 'e4')
  await page.waitForFunction(() => [...document.querySelectorAll('#analysis-lines li')]
    .every((li) => li.textContent.includes('…')) && document.querySelectorAll('#analysis-lines li').length === 3,
  null, {timeout: WAIT_MS})
  await page.click('#new-black')
  await page.waitForFunction(() => document.querySelectorAll('#analysis-lines li').length === 3 &&
    [...document.querySelectorAll('#analysis-lines li')].every((li) => /\b1\.\S/.test(li.textContent)),
  null, {timeout: WAIT_MS})
  check((await listedMoves(page)).length === 0, 'analysis: the new game kept moves')
  await page.uncheck('#analysis')
  // The engine (White now) plays its move at once.
  await waitForPlies(page, 1)
  check((await listedMoves(page)).length >= 1, 'after the analysis the engine did not move')

  // A phone's width: the board fits across the screen.
  const phone = await openPage('', {width: 390, height: 800})
  const box = await phone.locator('#board').boundingBox()
  check(box.width <= 390 && box.width > 300, `board ${box.width} px wide on a 390 px screen`)
  await phone.screenshot({path: path.join(artefacts, 'phone.png')})
  await phone.close()

  // The release zip, unpacked and served by a plain static server.
  if (process.env.WEB_ZIP) {
    const unpacked = fs.mkdtempSync(path.join(artefacts, 'zip-'))
    execFileSync('python3', ['-m', 'zipfile', '-e', process.env.WEB_ZIP, unpacked])
    const folder = path.join(unpacked, fs.readdirSync(unpacked)[0])
    for (const f of ['index.html', 'sorrelgrange-web.wasm', 'licenses/cm-chessboard-LICENSE.txt', 'README.txt'])
      check(fs.existsSync(path.join(folder, f)), `the zip has no ${f}`)
    const plain = await staticServer(folder)
    const zipped = await openPage('?animate=0', undefined, `http://127.0.0.1:${plain.address().port}/`)
    await clickMove(zipped, 'd2', 'd4')
    await waitForPlies(zipped, 2)
    check((await listedMoves(zipped)).length === 2, 'the page of the zip did not answer a move')
    await zipped.close()
    plain.close()
    fs.rmSync(unpacked, {recursive: true, force: true})
    console.log(`the zip ${path.basename(process.env.WEB_ZIP)} served by a plain static server: plays`)
  }

  check(consoleErrors.length === 0, `console errors: ${consoleErrors.join(' | ')}`)
} catch (error) {
  fail(error.stack || String(error))
  for (const [i, p] of browser.contexts().flatMap((c) => c.pages()).entries()) {
    await p.screenshot({path: path.join(artefacts, `failure-${i}.png`)}).catch(() => {})
    console.log(`page ${i}: status "${await p.textContent('#status').catch(() => '')}", moves ` +
                `${(await listedMoves(p).catch(() => [])).join(' ')}`)
  }
} finally {
  await browser.close()
  server.kill()
}
if (failures) {
  console.log(`${failures} browser checks failed`)
  process.exit(1)
}
console.log(`browser suite passed (screenshots in ${artefacts})`)

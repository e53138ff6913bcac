// The page: a game against the engine (or an analysis of the board) with
// the rules of chess.js, the board of cm-chessboard and the engine in a
// Web Worker (engine.js). The levels are the engine's calibrated ratings
// (RATING_TABLE, read from the engine's sources at build time).
import {Chess, validateFen, DEFAULT_POSITION} from 'chess.js'
import {Chessboard, COLOR, INPUT_EVENT_TYPE} from 'cm-chessboard/src/Chessboard.js'
import {Markers, MARKER_TYPE} from 'cm-chessboard/src/extensions/markers/Markers.js'
import {PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js'
import {Accessibility} from 'cm-chessboard/src/extensions/accessibility/Accessibility.js'
import {Engine} from './engine.js'

/* global RATING_TABLE */
const $ = (id) => document.getElementById(id)

// ?seed=N fixes the seed of the weakened levels' choices, ?animate=0 moves
// the pieces without animation (for tests).
const query = new URLSearchParams(location.search)
const seed = query.get('seed')
const engine = new Engine('sorrelgrange-web.js' + (seed !== null ? `?seed=${encodeURIComponent(seed)}` : ''))
const board = new Chessboard($('board'), {
  position: DEFAULT_POSITION,
  assetsUrl: 'assets/',
  style: {pieces: {file: 'pieces/standard.svg'}, animationDuration: query.get('animate') === '0' ? 0 : 150},
  extensions: [
    {class: Markers},
    {class: PromotionDialog},
    {class: Accessibility, props: {keyboardMoveInput: true, boardAsTable: false, piecesAsList: false,
                                   movePieceForm: false, language: 'en'}},
  ],
})

const game = {
  chess: new Chess(),
  startFen: DEFAULT_POSITION,
  player: 'w',          // the side the person plays
  over: '',             // the result text once the game has ended
  thinking: false,      // the engine searches its move
  clock: null,          // {w, b, increment, running: 'w'|'b'|null, since}
  level: 'full',
}

// ---- Levels and time

function fillLevels() {
  const select = $('level')
  const full = RATING_TABLE[RATING_TABLE.length - 1]
  const ratings = document.createElement('optgroup')
  ratings.label = `Rating (${RATING_TABLE[0][1]} to ${full[1]})`
  for (const [level, rating] of RATING_TABLE.slice(0, -1))
    ratings.append(new Option(`Rating ${rating} (skill level ${level / 100})`, String(rating)))
  ratings.append(new Option(`Full strength (rating ${full[1]})`, 'full', true, true))
  const skills = document.createElement('optgroup')
  skills.label = 'Skill level'
  for (let level = 0; level < full[0] / 100; ++level) skills.append(new Option(`Skill level ${level}`, `skill:${level}`))
  select.append(ratings, skills)
}

// The strength options for the engine's own moves.
function applyLevel() {
  const value = $('level').value
  if (value === 'full') {
    engine.setOption('UCI_LimitStrength', 'false')
    engine.setOption('Skill Level', String(engine.range('Skill Level').max || 20))
  } else if (value.startsWith('skill:')) {
    engine.setOption('UCI_LimitStrength', 'false')
    engine.setOption('Skill Level', value.slice(6))
  } else {
    engine.setOption('UCI_LimitStrength', 'true')
    engine.setOption('UCI_Elo', value)
  }
}

function fullStrength() {
  engine.setOption('UCI_LimitStrength', 'false')
  engine.setOption('Skill Level', String(engine.range('Skill Level').max || 20))
}

function timeSetting() {
  const [kind, a, b] = $('time').value.split(':')
  return kind === 'move' ? {moveMs: Number(a)} : {clockMs: Number(a), incrementMs: Number(b)}
}

function startClock() {
  const t = timeSetting()
  game.clock = t.clockMs ? {w: t.clockMs, b: t.clockMs, increment: t.incrementMs, running: null, since: 0} : null
}

// The side to move's clock runs from now; the side that moved gets its increment.
function switchClock(moved) {
  const c = game.clock
  if (!c) return
  const now = performance.now()
  if (c.running) c[c.running] -= now - c.since
  if (moved) c[moved] += c.increment
  c.running = game.over ? null : game.chess.turn()
  c.since = now
}

function clockText(ms) {
  const s = Math.max(0, Math.ceil(ms / 1000))
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`
}

function showClocks() {
  const c = game.clock
  $('clock-top').hidden = $('clock-bottom').hidden = !c
  if (!c) return
  const now = performance.now()
  const left = (side) => c[side] - (c.running === side ? now - c.since : 0)
  const bottom = board.getOrientation() === COLOR.white ? 'w' : 'b'
  const top = bottom === 'w' ? 'b' : 'w'
  for (const [id, side] of [['clock-top', top], ['clock-bottom', bottom]]) {
    $(id).textContent = `${side === 'w' ? 'White' : 'Black'} ${clockText(left(side))}`
    $(id).classList.toggle('running', c.running === side)
  }
  if (c.running && left(c.running) <= 0 && !game.over) {
    const loser = c.running
    finish(loser === 'w' ? '0-1' : '1-0', `${loser === 'w' ? 'White' : 'Black'} lost on time`)
  }
}
setInterval(showClocks, 200)

// ---- Moves and the position

// The engine's "position" command for the game so far.
function positionCommand(chess = game.chess) {
  const moves = chess.history({verbose: true}).map((m) => m.from + m.to + (m.promotion || ''))
  const start = game.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${game.startFen}`
  return `position ${start}${moves.length ? ' moves ' + moves.join(' ') : ''}`
}

// A line of coordinate moves as SAN from the position `fen`.
function lineInSan(fen, uciMoves) {
  const c = new Chess(fen)
  const out = []
  for (const m of uciMoves) {
    const number = c.moveNumber()
    let move
    try {
      move = c.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]})
    } catch {
      break
    }
    if (move.color === 'w') out.push(`${number}.${move.san}`)
    else out.push(out.length ? move.san : `${number}…${move.san}`)
  }
  return out.join(' ')
}

function scoreText(score, whiteToMove) {
  if (!score) return ''
  const sign = whiteToMove ? 1 : -1
  if (score.mate !== undefined) {
    const m = score.mate * sign
    return m > 0 ? `#${m}` : `#-${-m}`
  }
  const pawns = (score.cp * sign) / 100
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2)
}

function playMove(move) {
  let made
  try {
    made = game.chess.move(move)
  } catch {
    return null
  }
  board.setPosition(game.chess.fen(), true)
  switchClock(made.color)
  checkEnd()
  render()
  return made
}

function checkEnd() {
  const c = game.chess
  if (c.isCheckmate()) finish(c.turn() === 'w' ? '0-1' : '1-0', 'checkmate')
  else if (c.isStalemate()) finish('1/2-1/2', 'stalemate')
  else if (c.isThreefoldRepetition()) finish('1/2-1/2', 'threefold repetition')
  else if (c.isInsufficientMaterial()) finish('1/2-1/2', 'insufficient material')
  else if (c.isDrawByFiftyMoves()) finish('1/2-1/2', 'fifty-move rule')
}

function finish(result, why) {
  game.over = `${result} (${why})`
  game.result = result
  engine.stop()
  game.thinking = false
  if (game.clock) game.clock.running = null
  render()
}

// ---- The engine's move, hints, analysis

function goCommand() {
  const t = timeSetting()
  if (t.moveMs) return `go movetime ${t.moveMs}`
  const c = game.clock
  const now = performance.now()
  const left = (side) => Math.max(1, Math.round(c[side] - (c.running === side ? now - c.since : 0)))
  return `go wtime ${left('w')} btime ${left('b')} winc ${c.increment} binc ${c.increment}`
}

function showThinking(info, fen) {
  if (info.depth === undefined || !info.pv) return
  const whiteToMove = fen.split(' ')[1] === 'w'
  $('thinking').textContent = info.depth === 0 ? `Book move ${lineInSan(fen, info.pv)}`
    : `Depth ${info.depth}  ${scoreText(info.score, whiteToMove)}  ${lineInSan(fen, info.pv)}`
}

function engineMove() {
  if (game.over || analysing() || game.chess.turn() === game.player) return
  game.thinking = true
  render()
  applyLevel()
  const fen = game.chess.fen()
  engine.search(positionCommand(), goCommand(), (info) => showThinking(info, fen), (best) => {
    game.thinking = false
    if (best && best !== '0000' && !game.over) {
      playMove({from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4]})
    }
    render()
  })
}

function hint() {
  if (game.over || game.thinking || analysing() || game.chess.turn() !== game.player) return
  fullStrength()
  const fen = game.chess.fen()
  $('status').textContent = 'Looking for a hint…'
  engine.search(positionCommand(), 'go movetime 1000', null, (best) => {
    const san = lineInSan(fen, [best])
    board.removeMarkers(MARKER_TYPE.square)
    board.addMarker(MARKER_TYPE.square, best.slice(0, 2))
    board.addMarker(MARKER_TYPE.square, best.slice(2, 4))
    render()
    $('status').textContent = `Hint: ${san}`
  })
}

const analysis = {lines: []}
function analysing() { return $('analysis').checked }

function analyse() {
  if (!analysing()) return
  analysis.lines = []
  renderAnalysis()
  if (game.chess.isGameOver()) {
    engine.stop()
    return
  }
  fullStrength()
  engine.setOption('MultiPV', '3')
  const fen = game.chess.fen()
  engine.search(positionCommand(), 'go infinite', (info) => {
    if (!info.pv || info.depth === undefined) return
    analysis.lines[(info.multipv || 1) - 1] = {info, fen}
    renderAnalysis()
  }, null)
}

function renderAnalysis() {
  const list = $('analysis-lines')
  list.hidden = !analysing()
  list.replaceChildren(...analysis.lines.filter(Boolean).map(({info, fen}) => {
    const item = document.createElement('li')
    item.textContent = `${scoreText(info.score, fen.split(' ')[1] === 'w')}  (depth ${info.depth})  ${lineInSan(fen, info.pv)}`
    return item
  }))
}

function setAnalysis(on) {
  $('analysis').checked = on
  if (on) {
    game.thinking = false
    if (game.clock) game.clock.running = null
    analyse()
  } else {
    engine.stop()
    engine.setOption('MultiPV', '1')
    analysis.lines = []
    renderAnalysis()
    engineMove()
  }
  render()
}

// ---- The person's moves

function inputAllowed() {
  return !game.over && !game.thinking && (analysing() || game.chess.turn() === game.player)
}

function afterPersonMove() {
  board.removeMarkers(MARKER_TYPE.square)
  if (analysing()) analyse()
  else engineMove()
}

function boardInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (!inputAllowed()) return false
      const moves = game.chess.moves({square: event.squareFrom, verbose: true})
      board.addLegalMovesMarkers(moves)
      return moves.length > 0
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      const moves = game.chess.moves({square: event.squareFrom, verbose: true}).filter((m) => m.to === event.squareTo)
      if (moves.length === 0) return false
      if (moves[0].promotion) {
        board.showPromotionDialog(event.squareTo, moves[0].color, (result) => {
          if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            playMove({from: event.squareFrom, to: event.squareTo, promotion: result.piece.charAt(1)})
            afterPersonMove()
          } else {
            board.setPosition(game.chess.fen(), true)
          }
        })
        return true
      }
      // After the board has finished the move it was given (the rook of a
      // castle, the pawn taken en passant follow from the position).
      setTimeout(() => {
        if (playMove({from: event.squareFrom, to: event.squareTo})) afterPersonMove()
      })
      return true
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
    case INPUT_EVENT_TYPE.moveInputFinished:
      board.removeLegalMovesMarkers()
      return true
  }
  return true
}

$('move-form').addEventListener('submit', (e) => {
  e.preventDefault()
  const text = $('move-input').value.trim()
  if (!inputAllowed() || !text) return
  const coordinate = /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(text)
  const move = coordinate ? {from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4]} : text
  if (playMove(move)) {
    $('move-input').value = ''
    afterPersonMove()
  } else {
    $('status').textContent = `"${text}" is not a legal move here`
  }
})

// ---- Games

function newGame(player, fen = DEFAULT_POSITION) {
  engine.newGame()
  game.chess = new Chess(fen)
  game.startFen = fen
  game.player = player
  game.over = ''
  game.result = '*'
  game.thinking = false
  game.date = new Date()
  game.levelText = $('level').selectedOptions[0].textContent
  startClock()
  board.removeMarkers()
  board.setPosition(fen, false)
  const orientation = player === 'w' ? COLOR.white : COLOR.black
  if (board.getOrientation() !== orientation) board.setOrientation(orientation)
  $('thinking').textContent = ''
  switchClock(null)
  checkEnd()
  render()
  if (analysing()) analyse()
  else engineMove()
}

function takeBack() {
  if (analysing()) {
    engine.stop()
    game.chess.undo()
  } else {
    engine.stop()
    game.thinking = false
    // Back to the person's move before: the engine's reply and the move.
    if (game.chess.turn() !== game.player) game.chess.undo()
    else if (game.chess.history().length >= 2) {
      game.chess.undo()
      game.chess.undo()
    }
  }
  game.over = ''
  game.result = '*'
  board.removeMarkers()
  board.setPosition(game.chess.fen(), true)
  if (game.clock) switchClock(null)
  render()
  if (analysing()) analyse()
  else engineMove()
}

// ---- PGN

function pgnText() {
  const c = game.chess
  const date = game.date || new Date()
  const two = (n) => String(n).padStart(2, '0')
  const level = game.levelText || 'full strength'
  const engineName = `${engine.name || 'Sorrelgrange'} (${level})`
  c.setHeader('Event', analysing() ? 'Analysis' : 'Game against the engine')
  c.setHeader('Site', 'Sorrelgrange in a browser')
  c.setHeader('Date', `${date.getFullYear()}.${two(date.getMonth() + 1)}.${two(date.getDate())}`)
  c.setHeader('White', game.player === 'w' ? 'Player' : engineName)
  c.setHeader('Black', game.player === 'b' ? 'Player' : engineName)
  c.setHeader('Result', game.result || '*')
  c.setHeader('Level', level)
  if (game.clock) {
    c.setHeader('TimeControl', `${timeClockSeconds()}+${game.clock.increment / 1000}`)
    c.removeHeader('MoveTime')
  } else {
    c.setHeader('MoveTime', `${timeSetting().moveMs / 1000} s`)
    c.removeHeader('TimeControl')
  }
  return c.pgn()
}

function timeClockSeconds() { return timeSetting().clockMs / 1000 }

function download(name, text) {
  const a = document.createElement('a')
  a.href = URL.createObjectURL(new Blob([text], {type: 'application/x-chess-pgn'}))
  a.download = name
  document.body.appendChild(a)
  a.click()
  a.remove()
}

// ---- What the page shows

function render() {
  const c = game.chess
  const list = $('moves')
  const history = c.history()
  const firstBlack = game.startFen.split(' ')[1] === 'b'
  const items = []
  let number = Number(game.startFen.split(' ')[5] || 1)
  for (let i = 0; i < history.length; ++i) {
    const blackMove = firstBlack ? i % 2 === 0 : i % 2 === 1
    if (!blackMove || i === 0) {
      const li = document.createElement('li')
      li.value = number
      li.textContent = blackMove ? `… ${history[i]}` : history[i]
      items.push(li)
    } else {
      items[items.length - 1].textContent += ` ${history[i]}`
    }
    if (blackMove) ++number
  }
  list.replaceChildren(...items)
  list.scrollTop = list.scrollHeight
  $('result').textContent = game.over
  const side = c.turn() === 'w' ? 'White' : 'Black'
  let status
  if (game.over) status = 'Game over'
  else if (analysing()) status = `Analysis: ${side} to move`
  else if (game.thinking) status = 'The engine is thinking…'
  else status = `Your move (${side})`
  $('status').textContent = status
  $('pgn').value = pgnText()
  $('fen').placeholder = c.fen()
  $('stop').disabled = !game.thinking
  $('hint').disabled = !inputAllowed() || analysing()
  if (board.isMoveInputEnabled()) board.disableMoveInput()
  if (inputAllowed()) board.enableMoveInput(boardInput, analysing() ? undefined : game.player === 'w' ? COLOR.white : COLOR.black)
  showClocks()
}

// ---- Controls

$('new-white').addEventListener('click', () => newGame('w'))
$('new-black').addEventListener('click', () => newGame('b'))
$('flip').addEventListener('click', () => {
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white).then(showClocks)
})
$('takeback').addEventListener('click', takeBack)
$('hint').addEventListener('click', hint)
$('stop').addEventListener('click', () => { if (game.thinking) engine.send('stop') })
$('analysis').addEventListener('change', (e) => setAnalysis(e.target.checked))
$('level').addEventListener('change', () => { game.levelText = $('level').selectedOptions[0].textContent; render() })
$('time').addEventListener('change', () => { startClock(); switchClock(null); render() })
$('fen-form').addEventListener('submit', (e) => {
  e.preventDefault()
  const fen = $('fen').value.trim()
  const check = validateFen(fen)
  if (!check.ok) {
    $('fen-error').textContent = `Not a position: ${check.error}`
    return
  }
  $('fen-error').textContent = ''
  newGame(fen.split(' ')[1] === 'b' ? 'b' : 'w', fen)
})
$('copy-pgn').addEventListener('click', async () => {
  const text = pgnText()
  try {
    await navigator.clipboard.writeText(text)
  } catch {
    $('pgn').select()
    document.execCommand('copy')
  }
  $('status').textContent = 'PGN copied'
})
$('download-pgn').addEventListener('click', () => download('sorrelgrange-game.pgn', pgnText()))
document.addEventListener('keydown', (e) => {
  if (e.target.closest && e.target.closest('input, textarea, select')) return
  if (e.key === 'f') $('flip').click()
  else if (e.key === 'h') $('hint').click()
  else if (e.key === 'u') $('takeback').click()
  else if (e.key === 'm') $('move-input').focus()
})

// ---- Start

fillLevels()
engine.onLine = (line) => { if (line.startsWith('worker error')) console.error(line) }
engine.started.then(() => {
  $('engine-name').textContent = `Engine: ${engine.name}`
  document.body.dataset.engine = 'ready'
  newGame('w')
})
render()
// For the page's tests and for the curious: the game and the engine.
window.sorrelgrange = {game, engine, board}

// The engine in its Web Worker, spoken to in UCI. One search at a time: a
// new one (or stop()) ends the one running, and only the last search's
// bestmove reaches its caller; a stale bestmove is dropped.

const SENT_KEPT = 1000

export class Engine {
  constructor(url) {
    this.worker = new Worker(url)
    this.name = ''
    this.options = {}      // name -> the words after "type" of its "option" line
    this.searches = []     // the callbacks of each "go" not answered yet, oldest first
    this.sent = []         // the lines sent, the latest SENT_KEPT of them
    this.onLine = null     // every line, for the page's log
    this.readyWaiters = []
    this.started = new Promise((resolve) => { this.resolveStarted = resolve })
    this.worker.onmessage = (e) => this.receive(e.data)
    this.worker.onerror = (e) => { if (this.onLine) this.onLine('worker error: ' + e.message) }
    this.send('uci')
  }

  receive(data) {
    if (typeof data !== 'string') {
      if (data && data.stderr && this.onLine) this.onLine(data.stderr.trimEnd())
      return
    }
    const line = data
    if (this.onLine) this.onLine(line)
    const words = line.split(' ')
    if (words[0] === 'id' && words[1] === 'name') {
      this.name = words.slice(2).join(' ')
    } else if (words[0] === 'option' && words[1] === 'name') {
      const type = words.indexOf('type')
      this.options[words.slice(2, type).join(' ')] = words.slice(type + 1).join(' ')
    } else if (line === 'uciok') {
      this.resolveStarted()
    } else if (line === 'readyok') {
      const waiter = this.readyWaiters.shift()
      if (waiter) waiter()
    } else if (words[0] === 'info' && this.searches.length > 0) {
      // (the thinking of the oldest search not answered yet: a stopped
      // search goes on printing until its bestmove)
      const search = this.searches[0]
      if (!search.stale && search.onInfo) search.onInfo(parseInfo(words))
    } else if (words[0] === 'bestmove') {
      const search = this.searches.shift()
      if (search && !search.stale && search.onBest) search.onBest(words[1], words[3])
    }
  }

  send(line) {
    this.sent.push(line)
    if (this.sent.length > SENT_KEPT) this.sent.splice(0, this.sent.length - SENT_KEPT)
    this.worker.postMessage(line)
  }

  // The spin range of an option ("min" and "max" of its line).
  range(name) {
    const words = (this.options[name] || '').split(' ')
    const at = (w) => Number(words[words.indexOf(w) + 1])
    return {min: at('min'), max: at('max'), default: at('default')}
  }

  setOption(name, value) { this.send(`setoption name ${name} value ${value}`) }

  isReady() {
    return new Promise((resolve) => {
      this.readyWaiters.push(resolve)
      this.send('isready')
    })
  }

  get searching() { return this.searches.some((s) => !s.stale) }

  // Ends the running search; its bestmove is dropped.
  stop() {
    if (!this.searching) return
    for (const s of this.searches) s.stale = true
    this.send('stop')
  }

  // Starts a search of `position` (a "position ..." command) with `go`
  // ("go ..."); onInfo gets each thinking line, onBest the move.
  search(position, go, onInfo, onBest) {
    this.stop()
    this.send(position)
    this.searches.push({onInfo, onBest, stale: false})
    this.send(go)
  }

  newGame() {
    this.stop()
    this.send('ucinewgame')
  }
}

// The fields of an "info" line: depth, multipv, score {cp} or {mate}, pv.
function parseInfo(words) {
  const info = {}
  for (let i = 1; i < words.length; ++i) {
    const w = words[i]
    if (w === 'depth' || w === 'multipv' || w === 'nodes' || w === 'nps' || w === 'time' || w === 'seldepth') {
      info[w] = Number(words[++i])
    } else if (w === 'score') {
      const kind = words[++i]
      info.score = {[kind]: Number(words[++i])}
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1)
      break
    } else if (w === 'string') {
      info.string = words.slice(i + 1).join(' ')
      break
    } else if (w === 'currmove') {
      info.currmove = words[++i]
    }
  }
  return info
}

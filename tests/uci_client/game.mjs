// A game of the engine against itself through node-uci, the UCI client
// library of the npm registry, with chess.js as the referee: two engine
// processes, one per colour, each told the game so far with "position
// startpos moves ..." and asked with "go movetime N" (or a clock), as a GUI
// does. Every bestmove, its ponder move and every PV of the thinking must be
// legal where they stand. At the end one analysis ("go infinite", then
// "stop") and "quit"; both processes must end with status 0.
//
// usage: node game.mjs ENGINE RUN_DIR [MAX_PLIES] [MOVETIME_MS]
//   RUN_DIR is the engine's working folder (settings file and book).
import { Chess } from "chess.js";
import { Engine } from "node-uci";

const [enginePath, runDir, maxPliesText = "60", movetimeText = "40"] = process.argv.slice(2);
const maxPlies = Number.parseInt(maxPliesText, 10);
const movetime = Number.parseInt(movetimeText, 10);
process.chdir(runDir); // node-uci starts the engine in the current folder

const failures = [];
const fail = (message) => {
    failures.push(message);
    console.log(`FAIL: ${message}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The moves of a line, played on a copy of the game; the first illegal one
// is reported.
function checkLine(game, moves, what) {
    const copy = new Chess(game.fen());
    for (const m of moves) {
        try {
            copy.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
        } catch {
            fail(`${what}: ${m} is illegal in ${copy.fen()} (line ${moves.join(" ")})`);
            return false;
        }
    }
    return true;
}

async function start(name) {
    const engine = new Engine(enginePath);
    await engine.init();
    const exit = new Promise((resolve) => engine.proc.on("exit", (code, signal) => resolve({ code, signal })));
    if (engine.id.name !== "Sorrelgrange 5.05 QX") fail(`${name}: id name ${JSON.stringify(engine.id.name)}`);
    if (engine.id.author !== "Sorrelgrange developers") fail(`${name}: id author ${JSON.stringify(engine.id.author)}`);
    for (const option of ["Hash", "OwnBook", "BookFile", "Clear Hash", "Move Overhead"])
        if (!engine.options.has(option)) fail(`${name}: no option ${option}`);
    await engine.setoption("Hash", "8");
    await engine.setoption("Move Overhead", "10");
    await engine.ucinewgame();
    await engine.isready();
    return { engine, exit, name };
}

const players = [await start("white"), await start("black")];
const game = new Chess();
const played = [];
let clocks = { w: 2000, b: 2000 };

while (!game.isGameOver() && played.length < maxPlies) {
    const player = players[played.length % 2];
    await player.engine.position("startpos", played);
    // Alternate the two ways GUIs ask: a fixed time, and the clocks.
    const asked =
        played.length % 4 < 2
            ? { movetime }
            : { wtime: clocks.w, btime: clocks.b, winc: 100, binc: 100, movestogo: 30 };
    const started = Date.now();
    const result = await player.engine.go(asked);
    const spent = Date.now() - started;
    const side = game.turn();
    if (asked.wtime !== undefined) clocks[side] = Math.max(clocks[side] - spent, 100) + 100;

    for (const info of result.info)
        if (info.pv) checkLine(game, info.pv.split(" "), `${player.name} ply ${played.length} pv`);
    const best = result.bestmove;
    if (!best || best === "0000" || best === "(none)") {
        fail(`${player.name}: no move (${best}) in ${game.fen()}, which has legal moves`);
        break;
    }
    if (!checkLine(game, [best], `${player.name} bestmove`)) break;
    if (result.ponder) checkLine(game, [best, result.ponder], `${player.name} ponder`);
    game.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
    played.push(best);
}

const ending = game.isCheckmate()
    ? "checkmate"
    : game.isStalemate()
      ? "stalemate"
      : game.isThreefoldRepetition()
        ? "threefold repetition"
        : game.isInsufficientMaterial()
          ? "insufficient material"
          : game.isDraw()
            ? "fifty-move rule"
            : `${maxPlies} plies played`;
console.log(`game: ${played.length} plies, ${ending}`);
console.log(`moves: ${played.join(" ")}`);

// An analysis of the final position (while the game goes on): "go infinite"
// answers only after "stop".
if (!game.isGameOver()) {
    const analyst = players[played.length % 2];
    await analyst.engine.position("startpos", played);
    const lines = [];
    let early = null;
    const emitter = analyst.engine.goInfinite({});
    emitter.on("data", (d) => (d.bestmove ? (early = d.bestmove) : lines.push(d)));
    await sleep(300);
    if (early) fail(`go infinite answered ${early} before stop`);
    const stopped = Date.now();
    const result = await analyst.engine.stop();
    console.log(`analysis: ${lines.length} info lines, bestmove ${result.bestmove} ${Date.now() - stopped} ms after stop`);
    checkLine(game, [result.bestmove], "analysis bestmove");
    for (const info of lines) if (info.pv) checkLine(game, info.pv.split(" "), "analysis pv");
}

for (const player of players) {
    await player.engine.quit();
    const { code, signal } = await player.exit;
    if (code !== 0) fail(`${player.name}: exit status ${code} signal ${signal}`);
}

if (failures.length > 0) {
    console.log(`uci client game: ${failures.length} failures`);
    process.exit(1);
}
console.log("uci client game: every move legal, both engines ended normally");

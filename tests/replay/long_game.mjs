// Writes, one per line, the coordinate moves of a legal game of N half-moves
// that none of the engine's game-end rules ends early: no mate or stalemate,
// the fifty-move clock reset in time, and the engine's repetition count
// (balance points over the reversible moves) never exactly 3.
//
// usage: node long_game.mjs [N]   (default 801)
// tests/sessions/xboard/game_too_long.in plays the first 800 of these moves
// under "force" and then meets the end of the undo stack's room.
import { Chess } from "chess.js";

const target = Number.parseInt(process.argv[2] ?? "801", 10);
let seed = 20261222;
const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296);
const square = (s) => (s.charCodeAt(0) - 97) + 8 * (s.charCodeAt(1) - 49);

const game = new Chess();
const history = [];   // {from, to} of every move
let fifty = 0;
const clocks = [];

function repetitions(fiftyNow) {
    if (fiftyNow < 4) return 0;
    const counts = new Array(64).fill(0);
    let c = 0, result = 0;
    for (let i = history.length - 1; i >= history.length - 1 - fiftyNow && i >= 0; --i) {
        c += ++counts[history[i].from] !== 0 ? 1 : -1;
        c += --counts[history[i].to] !== 0 ? 1 : -1;
        if (c === 0) ++result;
    }
    return result;
}

while (history.length < target) {
    const moves = game.moves({ verbose: true });
    const irreversible = (m) => m.piece === "p" || m.captured;
    const ok = [];
    for (const m of moves) {
        game.move(m);
        const over = game.isCheckmate() || game.isStalemate();
        game.undo();
        if (over) continue;
        const f = irreversible(m) ? 0 : fifty + 1;
        if (f >= 100) continue;
        history.push({ from: square(m.from), to: square(m.to) });
        const r = repetitions(f);
        history.pop();
        if (r === 3) continue;
        ok.push(m);
    }
    if (ok.length === 0) throw new Error(`stuck at ply ${history.length}`);
    // Spend pawn moves and captures only when the clock asks for them.
    const quiet = ok.filter((m) => !irreversible(m));
    const pool = fifty < 70 && quiet.length > 0 ? quiet : ok.filter(irreversible).length ? ok.filter(irreversible) : ok;
    const m = pool[Math.floor(random() * pool.length)];
    game.move(m);
    fifty = irreversible(m) ? 0 : fifty + 1;
    history.push({ from: square(m.from), to: square(m.to) });
    console.log(m.from + m.to + (m.promotion ?? ""));
}

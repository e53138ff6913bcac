// Writes the same games in the dialects that collections come in, for the
// book compiler's tests (tests/scripts/book_dialects.sh):
//   plain.pgn      tags and bare movetext, as a database exports it;
//   online.pgn     an online database's export: a clock comment after every
//                  move, some evaluations, "12... Nf6" after each comment;
//   annotated.pgn  a commented game collection: NAGs, "!" and "?" suffixes
//                  (also glued to the move), nested variations (after
//                  White's and Black's moves), comments before the first
//                  move, ";" comments, "%" lines, comments holding "[", ")"
//                  and full stops;
//   crlf.pgn       CR LF line ends, a UTF-8 byte order mark, the movetext of
//                  a game on one line, tabs between moves, escaped quotes
//                  and brackets in tag values, form feeds between games;
//   setup.pgn      the tails of some games from their FEN, and games of
//                  other variants (skipped by the compiler).
// The games are drawn from a fixed seed: the same files every time.
// usage: node generate.mjs [FOLDER] (default: this script's folder);
// chess.js from tests/uci_client (npm ci there).
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "../uci_client/package.json"));
const { Chess } = require("chess.js");
const folder = process.argv[2] ?? here;

let seed = 20270103;
function random() {  // xorshift32
    seed ^= seed << 13; seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5; seed >>>= 0;
    return seed / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];

// Openings played often enough that a polyglot book keeps their moves.
const OPENINGS = [
    ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"], ["e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"],
    ["e4", "c5", "Nf3", "d6", "d4", "cxd4"], ["e4", "e6", "d4", "d5", "Nc3", "Bb4"],
    ["d4", "d5", "c4", "e6", "Nc3", "Nf6"], ["d4", "Nf6", "c4", "g6", "Nc3", "Bg7"],
    ["c4", "e5", "Nc3", "Nf6", "g3", "d5"], ["Nf3", "d5", "g3", "Nf6", "Bg2", "c6"],
    ["e4", "d5", "exd5", "Qxd5", "Nc3", "Qa5"], ["d4", "f5", "g3", "Nf6", "Bg2", "e6"],
];

// A game: moves in SAN (with chess.js's check marks), and its result.
function play() {
    const chess = new Chess();
    const opening = pick(OPENINGS).slice(0, 2 + Math.floor(random() * 5));
    const length = 20 + Math.floor(random() * 70);
    const moves = [];
    for (let ply = 0; ply < length && !chess.isGameOver(); ply++) {
        let move = ply < opening.length ? opening[ply] : null;
        if (move === null) {
            const legal = chess.moves({ verbose: true });
            // Captures and checks now and then, as in real games
            const sharp = legal.filter((m) => m.captured || m.san.includes("+"));
            move = (sharp.length > 0 && random() < 0.35 ? pick(sharp) : pick(legal)).san;
        }
        moves.push(chess.move(move).san);
    }
    let result = pick(["1-0", "0-1", "1/2-1/2", "1-0", "0-1", "*"]);
    if (chess.isCheckmate()) result = chess.turn() === "w" ? "0-1" : "1-0";
    else if (chess.isDraw()) result = "1/2-1/2";
    return { moves, result };
}

const games = [];
for (let i = 0; i < 60; i++) games.push(play());
// Two games of a single move, a game with no move at all
games.push({ moves: ["e4"], result: "1-0" }, { moves: ["d4"], result: "*" }, { moves: [], result: "1/2-1/2" });

const players = ["Carlsen, M", "Polgar, J", "Tal, M", "Nakamura, H", "Ju, W", "Anand, V"];
function tags(i, game, extra = []) {
    return [
        ["Event", `Club championship ${1 + (i % 4)}`], ["Site", "Reykjavik ISL"], ["Date", `2026.0${1 + (i % 9)}.1${i % 10}`],
        ["Round", `${i + 1}`], ["White", players[i % 6]], ["Black", players[(i + 1) % 6]], ["Result", game.result],
        ...extra,
    ];
}
const tagText = (pairs, eol = "\n") =>
    pairs.map(([name, value]) => `[${name} "${value.replace(/\\/g, "\\\\").replace(/"/g, '\\"')}"]`).join(eol) + eol;

// Movetext from tokens, wrapped at 79 columns (or not at all).
function wrap(tokens, width = 79, eol = "\n") {
    const lines = [];
    let line = "";
    for (const t of tokens) {
        if (line.length > 0 && line.length + 1 + t.length > width) {
            lines.push(line);
            line = t;
        } else {
            line = line.length > 0 ? `${line} ${t}` : t;
        }
    }
    if (line.length > 0) lines.push(line);
    return lines.join(eol) + eol;
}

function plainTokens(moves, result, firstPly = 0) {
    const tokens = [];
    moves.forEach((m, k) => {
        const ply = firstPly + k;
        if (ply % 2 === 0) tokens.push(`${ply / 2 + 1}.`);
        else if (k === 0) tokens.push(`${(ply + 1) / 2}...`);
        tokens.push(m);
    });
    tokens.push(result);
    return tokens;
}

// ---- plain ----
let plain = "";
games.forEach((g, i) => { plain += tagText(tags(i, g)) + "\n" + wrap(plainTokens(g.moves, g.result)) + "\n"; });
writeFileSync(join(folder, "plain.pgn"), plain);

// ---- online database ----
let online = "";
games.forEach((g, i) => {
    const extra = [["UTCDate", "2026.01.01"], ["WhiteElo", "1500"], ["BlackElo", "1490"], ["Variant", "Standard"],
        ["TimeControl", "180+0"], ["Termination", "Normal"]];
    const tokens = [];
    let clock = [180, 180];
    g.moves.forEach((m, ply) => {
        tokens.push(ply % 2 === 0 ? `${ply / 2 + 1}.` : `${(ply + 1) / 2}...`);
        tokens.push(m);
        clock[ply % 2] -= Math.floor(random() * 6);
        const c = clock[ply % 2];
        const eval_ = random() < 0.3 ? `[%eval ${(random() * 2 - 1).toFixed(2)}] ` : "";
        tokens.push(`{ ${eval_}[%clk 0:0${Math.floor(c / 60)}:${String(c % 60).padStart(2, "0")}] }`);
    });
    tokens.push(g.result);
    online += tagText(tags(i, g, extra)) + "\n" + tokens.join(" ") + "\n\n\n";
});
writeFileSync(join(folder, "online.pgn"), online);

// ---- annotated ----
// A variation of one to three moves in place of the move at `ply`.
function variation(moves, ply, depth) {
    const chess = new Chess();
    for (let k = 0; k < ply; k++) chess.move(moves[k]);
    const others = chess.moves().filter((m) => m !== moves[ply]);
    if (others.length === 0) return null;
    const line = [];
    for (let k = 0; k < 1 + Math.floor(random() * 3) && !chess.isGameOver(); k++) {
        const m = k === 0 ? pick(others) : pick(chess.moves());
        line.push(chess.move(m).san);
    }
    const tokens = plainTokens(line, "", ply).slice(0, -1);
    if (depth < 2 && line.length > 1 && random() < 0.5) {  // in place of the line's last move
        const inner = variation([...moves.slice(0, ply), ...line], ply + line.length - 1, depth + 1);
        if (inner !== null) tokens.push(inner);
    }
    return `(${tokens.join(" ")})`;
}
const NAGS = ["$1", "$2", "$6", "$10", "$14", "$16", "$18", "$132", "$255"];
const SUFFIXES = ["!", "?", "!!", "??", "!?", "?!"];
const COMMENTS = ["{A sharp line. See [Kasparov 1999], (5.Nc3) and so on.}", "{White is better; Black (down a pawn) holds}",
    "{ 1-0 was the result of the game in the main line }", "{Here 12. Qh5 [%csl Gd4] was seen.}", "{*}"];
let annotated = "% Commented games, as a book's accompanying file has them\n\n";
games.forEach((g, i) => {
    const tokens = [];
    if (i % 3 === 0) tokens.push("{The game was played in round 3. Notes by the editors.}");
    if (i % 5 === 1) tokens.push("{An opening; (1. d4 d5) would transpose.}");
    g.moves.forEach((m, ply) => {
        if (ply % 2 === 0) tokens.push(`${ply / 2 + 1}.`);
        let word = m;
        if (random() < 0.08) word += pick(SUFFIXES);  // glued to the move
        tokens.push(word);
        if (random() < 0.06) tokens.push(pick(SUFFIXES));
        if (random() < 0.1) tokens.push(pick(NAGS));
        let interrupted = false;
        if (random() < 0.1) { tokens.push(pick(COMMENTS)); interrupted = true; }
        if (random() < 0.12) {  // another move in place of this one
            const v = variation(g.moves, ply, 0);
            if (v !== null) { tokens.push(v); interrupted = true; }
        }
        if (ply % 2 === 0 && interrupted && ply + 1 < g.moves.length) tokens.push(`${ply / 2 + 1}...`);
    });
    tokens.push(g.result);
    let text = wrap(tokens);
    if (i % 4 === 2) {  // a ";" comment at a line end, a "%" line between lines
        const lines = text.split("\n");
        lines[0] += " ; Notes: [see above] {not a comment}";
        if (lines.length > 2) lines.splice(1, 0, "%escaped line with 1. e4 and [brackets]");
        text = lines.join("\n");
    }
    annotated += tagText(tags(i, g, [["Annotator", "The editors"]])) + "\n" + text + "\n";
});
writeFileSync(join(folder, "annotated.pgn"), annotated);

// ---- CR LF, byte order mark, long lines, tabs, odd tag values ----
let crlf = "\uFEFF";
games.forEach((g, i) => {
    const odd = [["Event", i % 2 === 0 ? 'The "Open" \\ blitz ]' : "Blitz [round ]] 2"], ["Annotator", 'He said "[x]"']];
    const pairs = tags(i, g).map(([n, v]) => [n, n === "Event" ? odd[0][1] : v]);
    const tokens = plainTokens(g.moves, g.result);
    let text;
    if (i % 3 === 0) text = tokens.join(" ") + "\r\n";                    // the whole game on one line
    else if (i % 3 === 1) text = tokens.join("\t") + "\r\n";              // tabs between moves
    else text = wrap(tokens, 79, "\r\n");
    crlf += tagText([...pairs, odd[1]], "\r\n") + "\r\n" + text + "\r\n" + (i % 7 === 6 ? "\f\r\n" : "");
});
writeFileSync(join(folder, "crlf.pgn"), crlf);

// ---- set-up positions and other variants ----
// The tail of a game from its FEN after `from` plies: its records are those
// of the whole game from that ply on (a position's key is the position's).
let setup = "";
let tails = 0;
games.forEach((g, i) => {
    if (i % 4 !== 0 || g.moves.length < 12) return;
    const chess = new Chess();
    let from = 6 + (i % 5);
    // A FEN names no en-passant square that no pawn can take, while a
    // game's key after a double push holds it: start after another move.
    const history = [];
    for (let k = 0; k < g.moves.length; k++) history.push(chess.move(g.moves[k]));
    while (from < g.moves.length && history[from - 1].flags.includes("b")) from++;
    const start = new Chess();
    for (let k = 0; k < from; k++) start.move(g.moves[k]);
    setup += tagText([...tags(i, g), ["SetUp", "1"], ["FEN", start.fen()]]) + "\n" +
        wrap(plainTokens(g.moves.slice(from), g.result, from)) + "\n";
    tails++;
});
setup += tagText([["Event", "Fischer random"], ["Variant", "Chess960"], ["SetUp", "1"],
    ["FEN", "bnrkqrnb/pppppppp/8/8/8/8/PPPPPPPP/BNRKQRNB w KQkq - 0 1"], ["Result", "1-0"]]) + "\n1. e4 e5 2. Nf3 1-0\n\n";
setup += tagText([["Event", "Crazyhouse"], ["Variant", "crazyhouse"], ["Result", "0-1"]]) + "\n1. e4 d5 2. exd5 Qxd5 0-1\n\n";
setup += tagText([["Event", "A board no game can reach"], ["SetUp", "1"], ["FEN", "8/8/8/8/8/8/8/8 w - - 0 1"],
    ["Result", "*"]]) + "\n1. e4 *\n\n";
writeFileSync(join(folder, "setup.pgn"), setup);
console.log(`${games.length} games in each dialect; setup.pgn: ${tails} tails, 2 variants, 1 board that cannot be set up`);

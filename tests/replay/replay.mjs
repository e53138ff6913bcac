// Checks an opening book that the engine compiled from a PGN collection by
// replaying every game independently with chess.js and computing the book
// records from scratch: the Zobrist keys from the GNU rand() sequence for
// seed 12345, the move words from chess.js's move details.
//
// usage: node replay.mjs PGN BOOK MAX_PLY COMPILE_LOG [PLAY_LOG]
//   COMPILE_LOG  what the engine printed while compiling ("makebookpgn")
//   PLAY_LOG     what it printed after "sd 1" "on" with BOOK as its book
//
// The compiler's reading of a game, which the expected records follow:
// - every game is replayed from the initial position;
// - it takes the moves at plies 0 .. MAX_PLY, so at most MAX_PLY + 1 records;
// - a result, "*", a comment or the next tag section after a move ends the game;
// - its notation translation is geometric: a piece move is read as the move of
//   the first piece on a1..h8 of that kind that meets the written
//   disambiguation and can reach the destination; when several do, the first
//   of them whose move is legal (the others may be pinned), or the first one
//   when none is. When that is not the piece that moves, the lookup finds no
//   legal move and the game ends there without a record.
import { readFileSync } from "node:fs";
import { Chess } from "chess.js";

const [pgnName, bookName, maxPlyText, compileLogName, playLogName] = process.argv.slice(2);
const maxPly = Number.parseInt(maxPlyText, 10);
const failures = [];
function fail(message) {
    failures.push(message);
    if (failures.length >= 20) finish();
}
function finish() {
    if (failures.length > 0) {
        for (const f of failures) console.log(`FAIL: ${f}`);
        console.log("replay: FAILED");
        process.exit(1);
    }
    console.log("replay: all records match");
    process.exit(0);
}

// ---- The GNU C library's rand() (TYPE_3 additive feedback generator) ----
function gnuRandom(seed) {
    const r = new Int32Array(34);
    r[0] = seed | 0;
    for (let i = 1; i < 31; i++) {
        // 16807 * r[i-1] mod (2^31 - 1), Schrage's method as the library does it
        const hi = Math.trunc(r[i - 1] / 127773);
        const lo = r[i - 1] % 127773;
        let word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        r[i] = word;
    }
    for (let i = 31; i < 34; i++) r[i] = r[i - 31];
    const ring = Array.from(r, (v) => v >>> 0);
    let n = 34;
    const step = () => {
        const v = (ring[(n - 31) % 34] + ring[(n - 3) % 34]) >>> 0;
        ring[n % 34] = v;
        n++;
        return v >>> 1;
    };
    for (let i = 34; i < 344; i++) step();
    return step;
}

// ---- Zobrist keys ----
const MASK64 = (1n << 64n) - 1n;
const rand = gnuRandom(12345);
const first5 = [];
function nextKey() {
    const v = [rand(), rand(), rand(), rand(), rand()].map(BigInt);
    if (first5.length === 0) first5.push(...v);
    return (v[0] ^ (v[1] << 15n) ^ (v[2] << 30n) ^ (v[3] << 45n) ^ (v[4] << 60n)) & MASK64;
}
const KINDS = { p: 1, n: 2, b: 3, r: 4, q: 5, k: 6 };
const pieceKeys = []; // [kind - 1][color][square]
for (let kind = 0; kind < 6; kind++) {
    pieceKeys.push([]);
    for (let color = 0; color < 2; color++) {
        pieceKeys[kind].push([]);
        for (let sq = 0; sq < 64; sq++) pieceKeys[kind][color].push(nextKey());
    }
}
const epKeys = Array.from({ length: 65 }, nextKey);
const castleKeys = Array.from({ length: 16 }, nextKey);
const sideKey = nextKey();

const expect = (what, actual, expected) => {
    if (actual !== expected) fail(`${what}: got ${actual}, expected ${expected}`);
};
expect("first rand() results", first5.join(" "), "383100999 858300821 357768173 455528251 133005921");
expect("white pawn a1 key", pieceKeys[0][0][0], 14750343688133486663n);
expect("side key", sideKey, 1711357158566751167n);

const squareIndex = (name) => name.charCodeAt(0) - 97 + 8 * (name.charCodeAt(1) - 49);
const squareName = (sq) => String.fromCharCode(97 + (sq % 8)) + String.fromCharCode(49 + Math.floor(sq / 8));

// castle rights: white king side 1, queen side 2, black king side 4, queen side 8
const KEEP = new Array(64).fill(15);
KEEP[0] = 13; KEEP[4] = 12; KEEP[7] = 14; KEEP[56] = 7; KEEP[60] = 3; KEEP[63] = 11;

function positionKey(chess, castle, ep) {
    let key = 0n;
    for (const row of chess.board()) {
        for (const cell of row) {
            if (!cell) continue;
            key ^= pieceKeys[KINDS[cell.type] - 1][cell.color === "w" ? 0 : 1][squareIndex(cell.square)];
        }
    }
    key ^= castleKeys[castle] ^ epKeys[ep];
    if (chess.turn() === "b") key ^= sideKey;
    return key;
}

{
    const start = new Chess();
    expect("initial position key", positionKey(start, 15, 64), 87943689328544900n);
    start.move("e4");
    expect("key after 1. e4", positionKey(start, 15, squareIndex("e3")), 3426749080710797859n);
}

// ---- Move words: from, to, promotion kind, flags; four zero bytes ----
const MOVE_CAPTURE = 1, MOVE_CASTLE = 2, MOVE_EN_PASSANT = 4, MOVE_DOUBLE_PUSH = 8, MOVE_PAWN = 16,
    MOVE_PROMOTION = 32;
function moveWord(m) {
    let flags = 0;
    if (m.captured) flags |= MOVE_CAPTURE;
    if (m.flags.includes("k") || m.flags.includes("q")) flags |= MOVE_CASTLE;
    if (m.flags.includes("e")) flags |= MOVE_EN_PASSANT;
    if (m.flags.includes("b")) flags |= MOVE_DOUBLE_PUSH;
    if (m.piece === "p") flags |= MOVE_PAWN;
    const promotion = m.promotion ? KINDS[m.promotion] : 0;
    if (m.promotion) flags |= MOVE_PROMOTION;
    return BigInt(squareIndex(m.from)) | (BigInt(squareIndex(m.to)) << 8n) | (BigInt(promotion) << 16n) |
        (BigInt(flags) << 24n);
}

// ---- Which piece the geometric translation names ----
const RAYS = {
    n: [[1, 2], [2, 1], [2, -1], [1, -2], [-1, -2], [-2, -1], [-2, 1], [-1, 2]],
    k: [[0, 1], [1, 1], [1, 0], [1, -1], [0, -1], [-1, -1], [-1, 0], [-1, 1]],
    b: [[1, 1], [1, -1], [-1, -1], [-1, 1]],
    r: [[0, 1], [1, 0], [0, -1], [-1, 0]],
};
RAYS.q = [...RAYS.r, ...RAYS.b];
const SLIDES = { b: true, r: true, q: true };

function reaches(chess, fromSq, toSq, type, color) {
    const target = chess.get(squareName(toSq));
    if (target && target.color === color) return false;
    const f0 = fromSq % 8, r0 = Math.floor(fromSq / 8);
    for (const [df, dr] of RAYS[type]) {
        for (let k = 1; k <= (SLIDES[type] ? 7 : 1); k++) {
            const f = f0 + k * df, r = r0 + k * dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) break;
            const sq = r * 8 + f;
            if (sq === toSq) return true;
            if (chess.get(squareName(sq))) break;
        }
    }
    return false;
}

// The origin the translation takes for a piece move written `san`.
function translatedOrigin(chess, san, m) {
    const body = san.replace(/[+#].*$/, "");
    const dest = squareIndex(m.to);
    const prefix = body.includes("x") ? body.slice(0, body.indexOf("x")) : body.slice(0, -2);
    let wantFile = -1, wantRank = -1;
    if (prefix.length >= 2 && /[a-zA-Z]/.test(prefix[1])) wantFile = prefix.charCodeAt(1) - 97;
    if (prefix.length >= 3 && /[0-9]/.test(prefix[2])) wantRank = prefix.charCodeAt(2) - 49;
    else if (prefix.length >= 2 && /[0-9]/.test(prefix[1])) wantRank = prefix.charCodeAt(1) - 49;
    const candidates = [];
    for (let sq = 0; sq < 64; sq++) {
        const cell = chess.get(squareName(sq));
        if (!cell || cell.color !== chess.turn() || cell.type !== m.piece) continue;
        if (wantFile !== -1 && sq % 8 !== wantFile) continue;
        if (wantRank !== -1 && Math.floor(sq / 8) !== wantRank) continue;
        if (reaches(chess, sq, dest, m.piece, cell.color)) candidates.push(squareName(sq));
    }
    if (candidates.length < 2) return candidates.length ? candidates[0] : null;
    const legalFrom = new Set(chess.moves({ verbose: true }).filter((x) => x.to === m.to).map((x) => x.from));
    return candidates.find((from) => legalFrom.has(from)) ?? candidates[0];
}

// ---- The games of the collection ----
// A game is a tag section (lines beginning with "[") and the movetext after
// it, up to the next tag section. Text before the first tag section is not
// part of any game.
function readGames(text) {
    const lines = text.split(/\r?\n/);
    const games = [];
    let current = null;
    let inTags = false;
    for (const line of lines) {
        if (line.startsWith("[")) {
            if (!inTags) {
                current = { tags: [], movetext: "" };
                games.push(current);
                inTags = true;
            }
            current.tags.push(line);
        } else {
            inTags = false;
            if (current) current.movetext += line + "\n";
        }
    }
    return games;
}

// The move words the compiler takes from one movetext, in order, up to the
// first word after which the game ends.
function gameMoves(movetext, where) {
    if (/[();$\[\]]/.test(movetext)) {
        fail(`${where}: variations, NAGs or brackets in the movetext are not handled by this replay`);
        return [];
    }
    const moves = [];
    const tokens = movetext.match(/\{[^}]*\}|[^\s{}]+/g) || [];
    for (const token of tokens) {
        if (token.startsWith("{")) {                                     // a comment ends the game
            if (moves.length === 0) fail(`${where}: a comment before the first move is not handled by this replay`);
            break;
        }
        if (/^(1-0|0-1|1\/2-1\/2|\*)$/.test(token)) break;               // a result ends it
        const word = token.replace(/^[0-9]+\.+/, "");
        if (word === "") continue;                                       // a move number
        if (/^[0-9]+$/.test(word)) fail(`${where}: move number without a dot: ${token}`);
        if (!/^([a-hKQRBNx1-8=]+|O-O|O-O-O)[+#]?$/.test(word)) fail(`${where}: unexpected move word ${word}`);
        moves.push(word);
    }
    return moves;
}

const games = readGames(readFileSync(pgnName, "latin1"));
const expected = []; // {key, move, game, ply, san}
let gamesCutByTranslation = 0;
games.forEach((game, g) => {
    const where = `game ${g + 1} (${game.tags.join(" ")})`;
    const sans = gameMoves(game.movetext, where);
    const chess = new Chess();
    let castle = 15, ep = 64;
    for (let ply = 0; ply < sans.length && ply <= maxPly; ply++) {
        const san = sans[ply];
        const key = positionKey(chess, castle, ep);
        let m;
        try {
            m = chess.move(san);
        } catch (e) {
            fail(`${where}: chess.js refuses ${san} at ply ${ply}: ${e.message}`);
            return;
        }
        if (m.piece !== "p" && !m.flags.includes("k") && !m.flags.includes("q")) {
            chess.undo();
            if (translatedOrigin(chess, san, m) !== m.from) {
                gamesCutByTranslation++;
                if (process.env.REPLAY_VERBOSE) console.log(`${where}: ply ${ply} ${san} is read as a move from ${translatedOrigin(chess, san, m)}`);
                return; // the compiler names another piece, its move is refused: the game ends
            }
            chess.move(san);
        }
        expected.push({ key, move: moveWord(m), game: g + 1, ply, san });
        castle &= KEEP[squareIndex(m.from)] & KEEP[squareIndex(m.to)];
        ep = m.flags.includes("b") ? squareIndex(m.to) + (m.color === "w" ? -8 : 8) : 64;
    }
});

// ---- The book the engine wrote ----
const book = readFileSync(bookName);
expect("book header", book.subarray(0, 23).toString("latin1"), "[Book IO Version: 3.00]");
if ((book.length - 23) % 16 !== 0) fail(`book length ${book.length} is not 23 + 16n`);
const records = [];
for (let at = 23; at + 16 <= book.length; at += 16)
    records.push({ key: book.readBigUInt64LE(at), move: book.readBigUInt64LE(at + 8) });
expect("record count", records.length, expected.length);
for (let i = 0; i < Math.min(records.length, expected.length); i++) {
    const e = expected[i], r = records[i];
    if (r.key !== e.key || r.move !== e.move) {
        fail(`record ${i} (game ${e.game}, ply ${e.ply}, ${e.san}): got key ${r.key} move 0x${r.move.toString(16)}, ` +
            `expected key ${e.key} move 0x${e.move.toString(16)}`);
        break;
    }
}

// ---- What the compile printed ----
const log = readFileSync(compileLogName, "latin1");
const parsed = [...log.matchAll(/Games parsed: ([0-9]+)\n/g)].map((x) => Number(x[1]));
expect("games parsed lines", parsed.join(",") === games.map((_, i) => i + 1).join(","), true);
if (!new RegExp(`Successfully parsed ${games.length} games in [0-9.e+-]+ seconds\\.\\nBook IO Version: 3\\.00\\n\\n`).test(log))
    fail("compile summary line missing");
if (/ERROR!!!|Piece not found/.test(log)) fail("the compile printed a translation error");

// ---- Playing from the book ----
if (playLogName) {
    const play = readFileSync(playLogName, "latin1");
    const initial = expected.filter((e) => e.ply === 0);
    const choice = play.match(/Choosing move ([0-9]+) from ([0-9]+) possible moves in book\.\n/);
    const played = play.match(/Computer's move: ([a-h][1-8][a-h][1-8][nbrq]?)\n/);
    if (!choice) fail("no book choice printed after \"on\"");
    else {
        expect("book records of the initial position", Number(choice[2]), initial.length);
        const r = Number(choice[1]);
        if (r < 1 || r > initial.length) fail(`book choice ${r} out of range`);
        else if (!played) fail("no computer's move printed");
        else {
            const w = initial[r - 1].move;
            const text = squareName(Number(w & 0xffn)) + squareName(Number((w >> 8n) & 0xffn));
            expect("computer's book move", played[1], text);
        }
    }
}

console.log(`${games.length} games, ${expected.length} records checked` +
    (gamesCutByTranslation ? `, ${gamesCutByTranslation} games ended by a pinned-piece translation` : ""));
finish();

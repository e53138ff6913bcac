// Follows the game that a chess GUI describes in the CECP (xboard protocol)
// commands it sent to an engine, and checks the moves that the engine
// printed in reply against it with chess.js.
//
// usage: node cecp_game.mjs GUI_INPUT ENGINE_OUTPUT
//
// The game as the GUI means it: "new" starts from the initial position;
// "edit" ... "." sets up the board that the placements describe, the side to
// move unchanged (a GUI that wants Black to move plays a move such as a2a3
// first), castle rights where king and rook stand on their squares, no
// en-passant square; "setboard FEN" sets up the FEN; "white" and "black" set
// the side to move; a coordinate move (e2e4, e7e8q) is made. The input must
// end with the engine to move ("go" or the GUI's last move): every "move"
// line of the engine's output must come after the last line of the input,
// so the checker expects exactly one, legal in the final position. It
// prints that position and the move, and exits 1 on failure.
import { readFileSync } from "node:fs";
import { Chess } from "chess.js";

const [inputName, outputName] = process.argv.slice(2);
const fail = (message) => {
    console.log(`FAIL: ${message}`);
    process.exit(1);
};

const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
let game = new Chess(START);

function emptyBoard() {
    return Array.from({ length: 8 }, () => new Array(8).fill(null));  // [rank][file], rank 0 = first rank
}
function boardOf(chess) {
    const b = emptyBoard();
    for (const row of chess.board())
        for (const cell of row)
            if (cell) b[cell.square.charCodeAt(1) - 49][cell.square.charCodeAt(0) - 97] = cell;
    return b;
}
function fenOf(b, side) {
    const ranks = [];
    for (let r = 7; r >= 0; --r) {
        let text = "", gap = 0;
        for (let f = 0; f < 8; ++f) {
            const cell = b[r][f];
            if (!cell) { ++gap; continue; }
            if (gap) text += gap;
            gap = 0;
            text += cell.color === "w" ? cell.type.toUpperCase() : cell.type;
        }
        ranks.push(gap ? text + gap : text);
    }
    const at = (sq, color, type) => {
        const cell = b[sq.charCodeAt(1) - 49][sq.charCodeAt(0) - 97];
        return cell && cell.color === color && cell.type === type;
    };
    let castle = "";
    if (at("e1", "w", "k") && at("h1", "w", "r")) castle += "K";
    if (at("e1", "w", "k") && at("a1", "w", "r")) castle += "Q";
    if (at("e8", "b", "k") && at("h8", "b", "r")) castle += "k";
    if (at("e8", "b", "k") && at("a8", "b", "r")) castle += "q";
    return `${ranks.join("/")} ${side} ${castle || "-"} - 0 1`;
}
function setUp(fen) {
    try {
        game = new Chess(fen);
        return true;
    } catch {
        return false;  // the engine refuses it too and keeps its position
    }
}

const lines = readFileSync(inputName, "latin1").split("\n");
let editing = null;  // {board, color} while in edit mode
for (const raw of lines) {
    const line = raw.trim();
    const word = line.split(/\s+/)[0];
    if (!word) continue;
    if (editing) {
        if (word === ".") {
            setUp(fenOf(editing.board, game.turn()));
            editing = null;
        } else if (word === "c") {
            editing.color = editing.color === "w" ? "b" : "w";
        } else if (word === "#") {
            editing.board = emptyBoard();
        } else if (/^[PNBRQKx][a-h][1-8]$/.test(word)) {
            const f = word.charCodeAt(1) - 97, r = word.charCodeAt(2) - 49;
            editing.board[r][f] = word[0] === "x" ? null : { type: word[0].toLowerCase(), color: editing.color };
        }
        continue;
    }
    if (word === "new") {
        game = new Chess(START);
    } else if (word === "edit") {
        editing = { board: boardOf(game), color: "w" };
    } else if (word === "setboard") {
        setUp(line.slice("setboard".length).trim());
    } else if (word === "white" || word === "black") {
        const fields = game.fen().split(" ");
        fields[1] = word[0];
        fields[3] = "-";
        setUp(fields.join(" "));
    } else if (/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(word)) {
        try {
            game.move({ from: word.slice(0, 2), to: word.slice(2, 4), promotion: word[4] });
        } catch {
            fail(`the GUI's move ${word} is illegal in ${game.fen()}`);
        }
    }
}

const moves = readFileSync(outputName, "latin1").split("\n").filter((l) => /^move /.test(l)).map((l) => l.slice(5).trim());
console.log(`position: ${game.fen()}`);
console.log(`engine moves: ${moves.join(" ") || "none"}`);
if (moves.length !== 1) fail(`expected exactly one engine move, got ${moves.length}`);
const m = moves[0];
try {
    game.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
} catch {
    fail(`the engine's move ${m} is illegal in the game`);
}
console.log("cecp_game: the engine's move is legal in the game");

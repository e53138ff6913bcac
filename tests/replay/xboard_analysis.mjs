// Drives the engine's xboard analysis mode in real time and checks what it
// prints with chess.js: every thinking line's PV must be legal in the
// position analysed at that moment; a position change (a move, "undo", "new",
// "setboard", leaving edit mode) must restart the search at depth 1 on the
// new position; "exit" must end the thinking lines; "quit" during analysis
// must end the process promptly with status 0 and the exit lines.
//
// usage: node xboard_analysis.mjs ENGINE [WORKDIR]
//
// An unknown word (sync1, sync2, ...) serves as a marker: the engine answers
// it with an error line only once the search in progress has been stopped
// and joined, so the lines before that answer belong to the position before
// it. Prints the time each stop took (sending a marker to its answer).
import { spawn } from "node:child_process";
import { Chess } from "chess.js";

const [enginePath, workDir] = process.argv.slice(2);
const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const THINKING = /^(\d+) (-?\d+) (-?\d+) (\d+)((?: [a-h][1-8][a-h][1-8][nbrq]?)*)$/;
const TIMEOUT_MS = 20000;  // per wait; an instrumented build is slow

const engine = spawn(enginePath, [], { cwd: workDir ?? process.cwd(), stdio: ["pipe", "pipe", "inherit"] });
const lines = [];
let partial = "";
let waiter = null;
let exited = null;
engine.stdout.on("data", (chunk) => {
    partial += chunk.toString("latin1");
    let nl;
    while ((nl = partial.indexOf("\n")) >= 0) {
        lines.push({ text: partial.slice(0, nl), at: Date.now() });
        partial = partial.slice(nl + 1);
    }
    if (waiter) waiter();
});
engine.on("exit", (code) => {
    exited = { code, at: Date.now() };
    if (waiter) waiter();
});

function fail(message) {
    console.log(`FAIL: ${message}`);
    console.log("---- last engine lines");
    for (const l of lines.slice(-15)) console.log(`  ${l.text}`);
    engine.kill("SIGKILL");
    process.exit(1);
}
const send = (text) => engine.stdin.write(text + "\n");
// Resolves with the index of the first line from `from` on that satisfies test.
function waitFor(from, test, what) {
    return new Promise((resolve) => {
        const timer = setTimeout(() => fail(`timed out waiting for ${what}`), TIMEOUT_MS);
        const check = () => {
            for (let i = from; i < lines.length; ++i)
                if (test(lines[i].text)) {
                    clearTimeout(timer);
                    waiter = null;
                    resolve(i);
                    return;
                }
            if (exited && what !== "exit") fail(`the engine ended (status ${exited.code}) while waiting for ${what}`);
        };
        waiter = check;
        check();
    });
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Lines [read, upTo) are thinking lines of searches in progress: the first
// search was on `before`; every restart at depth 1 after it is a search on
// `after` (the position the commands set up). Other lines, given in `words`,
// are the engine's answers to the commands, in order.
let read = 0;          // lines checked so far
let current = START;   // the position the engine analyses now
let deepest = 0;
function checkLines(upTo, before, after, words = []) {
    let fen = before, last = 0, word = 0;
    for (; read < upTo; ++read) {
        const text = lines[read].text;
        const m = THINKING.exec(text);
        if (!m) {
            if (word < words.length && text === words[word]) {
                ++word;
                continue;
            }
            fail(`unexpected line while analysing ${fen}: ${text}`);
        }
        const depth = Number(m[1]);
        if (depth === 1 && last > 0) fen = after;
        else if (depth !== last + 1) fail(`depth ${depth} after depth ${last} in ${fen}`);
        last = depth;
        const game = new Chess(fen);
        for (const mv of m[5].trim().split(" ").filter(Boolean)) {
            try {
                game.move({ from: mv.slice(0, 2), to: mv.slice(2, 4), promotion: mv[4] });
            } catch {
                fail(`PV "${m[5].trim()}" is illegal in ${fen} (line ${text})`);
            }
        }
        deepest = Math.max(deepest, depth);
    }
    if (word < words.length) fail(`missing answer "${words[word]}"`);
}

let marker = 0;
const stops = [];
// Lets the analysis reach `depth`, then sends the commands (which set up
// newFen, or leave the position as it is when newFen is null) and a marker,
// and checks everything printed up to the marker's answer.
async function step(depth, commands, newFen, answers = []) {
    await waitFor(read, (t) => {
        const m = THINKING.exec(t);
        return m && Number(m[1]) >= depth;
    }, `depth ${depth} in ${current}`);
    const name = `sync${++marker}`;
    const sentAt = Date.now();
    for (const c of commands) send(c);
    send(name);
    const answer = await waitFor(read, (t) => t === `Error (unknown command): ${name}`, `the answer to ${name}`);
    stops.push(lines[answer].at - sentAt);
    const after = newFen ?? current;
    checkLines(answer, current, after, answers);
    read = answer + 1;
    current = after;
}

send("xboard");
send("protover 2");
await waitFor(0, (t) => t === "feature done=1", "the feature list");
send("new");
send("post");
send("analyze");
read = (await waitFor(0, (t) => t.startsWith("tellics say"), "the reply to new")) + 1;

const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
const ENDGAME = "8/5k2/8/8/8/2K5/4R3/8 w - - 0 1";
const EDITED = "4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1";
await step(5, ["e2e4"], AFTER_E4);
await step(5, ["e7e5"], AFTER_E4_E5);
await step(5, ["undo"], AFTER_E4);
await step(4, ["."], null);                                           // "." changes nothing
await step(4, ["new"], START, ["tellics say Thanks for playing me!"]);
await step(4, [`setboard 8/8/8/8/8/8/8/8 w - - 0 1`], null, ["tellusererror Illegal position"]);
await step(4, [`setboard ${ENDGAME}`], ENDGAME);
await step(6, ["edit", "#", "Ke1", "Qd2", "c", "Ke8", "."], EDITED);
await step(6, ["exit"], null);                                         // the marker is then an unknown word
await sleep(1000);
if (lines.length !== read) fail(`lines after "exit": ${lines.slice(read).map((l) => l.text).join(" | ")}`);

// Analysis again, then quit while it searches.
send("analyze");
await waitFor(read, (t) => THINKING.test(t), "thinking after analyze");
await sleep(300);
const quitAt = Date.now();
send("quit");
await waitFor(read, () => exited !== null, "exit");
const tail = lines.slice(-2).map((l) => l.text);
checkLines(lines.length - 2, current, current);
if (tail[0] !== "Book memory freed." || tail[1] !== "Transposition table memory freed.")
    fail(`the process did not end with the exit lines: ${tail.join(" | ")}`);
if (exited.code !== 0) fail(`exit status ${exited.code}`);
console.log(`deepest iteration seen: ${deepest}`);
console.log(`stop to answer, ms: ${stops.join(" ")}; quit to exit: ${exited.at - quitAt} ms`);
console.log("xboard_analysis: analysis follows the position, stops on exit and quit");
process.exit(0);

#!/usr/bin/env node
// Runs a program of the WebAssembly build under Node.js as a page runs the
// engine: in a worker (a worker thread here), its standard streams carried
// by messages (frontends/web_worker.js). Standard input goes to the worker
// as it comes, and what the worker writes comes out on standard output and
// error; the exit status is the program's.
//
//   node frontends/web_runner.js build-wasm/sorrelgrange.js [arguments...]
'use strict';
const path = require('path');
const {Worker} = require('worker_threads');

if (process.argv.length < 3) {
  process.stderr.write('usage: web_runner.js PROGRAM.js [ARGUMENTS...]\n');
  process.exit(2);
}
const program = path.resolve(process.argv[2]);
const worker = new Worker(program, {argv: process.argv.slice(3), stdin: false, stdout: false, stderr: false});

// A reader that has gone (a closed pipe) ends the run quietly.
process.stdout.on('error', () => process.exit(exitStatus !== null ? exitStatus : 0));

let exitStatus = null;
worker.on('message', (message) => {
  if (typeof message === 'string') {
    process.stdout.write(message + '\n');
  } else if (message.partial !== undefined) {
    process.stdout.write(message.partial);
  } else if (message.stderr !== undefined) {
    process.stderr.write(message.stderr);
  } else if (message.exit !== undefined) {
    exitStatus = message.exit;
  }
});
worker.on('error', (error) => {
  process.stderr.write(`web_runner: ${error && error.stack ? error.stack : error}\n`);
  exitStatus = 1;
});
worker.on('exit', (code) => {
  process.stdin.destroy();
  process.exitCode = exitStatus !== null ? exitStatus : code;
});

process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => worker.postMessage({input: chunk}));
process.stdin.on('end', () => worker.postMessage({eof: true}));
process.stdin.on('error', () => worker.postMessage({eof: true}));

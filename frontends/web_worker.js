// The WebAssembly engine's standard streams as messages (linked in front of
// the generated loader with --pre-js). The same file runs
//   - in a browser's Web Worker: the page posts the engine's input lines as
//     strings and receives each line the engine writes as a string;
//   - in a Node.js worker thread started by frontends/web_runner.js, which
//     passes its standard input as {input} chunks and {eof}, and writes what
//     it receives to its standard output (the tests run every program so);
//   - as a plain Node.js program (node sorrelgrange.js), on the process's
//     own standard streams.
// Messages from the engine: a string is a whole line (its "\n" left off);
// {partial: text} is the start of a line written before the engine waits
// for input (a prompt); {stderr: text} is standard error; {exit: status}
// comes last, when the program has ended. Under Node.js the host's folders
// are the program's own (mounted as they are, the working folder the same),
// and so is its environment; in a browser the files are those linked in,
// and {file: name, bytes} from the page adds one (a book for BookFile).
var SorrelgrangeIO = (function () {
  var nodeJs = typeof process === 'object' && typeof process.versions === 'object' &&
               typeof process.versions.node === 'string';
  var browserWorker = !nodeJs && typeof importScripts === 'function';
  var port = null;  // a Node.js worker thread's channel to its runner
  if (nodeJs) port = require('worker_threads').parentPort;

  function post(message) {
    if (browserWorker) {
      self.postMessage(message);
    } else if (port !== null) {
      port.postMessage(message);
    } else if (typeof message === 'string') {
      require('fs').writeSync(1, message + '\n');
    } else if (message.partial !== undefined) {
      require('fs').writeSync(1, message.partial);
    } else if (message.stderr !== undefined) {
      require('fs').writeSync(2, message.stderr);
    }
  }

  // ---- Input: whole lines only reach the engine (a read never finds half
  // a line), and the end of input once everything before it is read.
  var pending = '';   // received, not yet a whole line
  var lines = [];     // bytes of whole lines, ready
  var readable = 0;   // bytes in `lines` not read yet
  var ended = false;
  var waiter = null;  // resolves the engine's wait for input

  function utf8(text) {
    return Array.from(new TextEncoder().encode(text));
  }
  function wake() {
    if (waiter !== null && (readable > 0 || ended)) {
      var w = waiter;
      waiter = null;
      w();
    }
  }
  function receive(text) {
    pending += text;
    var end = pending.lastIndexOf('\n');
    if (end >= 0) {
      var bytes = utf8(pending.slice(0, end + 1));
      pending = pending.slice(end + 1);
      lines.push(bytes);
      readable += bytes.length;
    }
    wake();
  }
  function endInput() {
    if (pending !== '') {
      var bytes = utf8(pending);
      pending = '';
      lines.push(bytes);
      readable += bytes.length;
    }
    ended = true;
    wake();
  }
  function onMessage(data) {
    if (typeof data === 'string') {
      receive(data.endsWith('\n') ? data : data + '\n');
    } else if (data && data.input !== undefined) {
      receive(data.input);
    } else if (data && data.eof) {
      endInput();
    } else if (data && data.file !== undefined) {
      // A file for the engine to open (a book for the BookFile option).
      FS.writeFile(data.file, new Uint8Array(data.bytes));
    }
  }
  if (browserWorker) {
    self.onmessage = function (e) { onMessage(e.data); };
  } else if (port !== null) {
    port.on('message', onMessage);
  } else if (nodeJs) {
    process.stdin.setEncoding('utf8');
    process.stdin.on('data', receive);
    process.stdin.on('end', endInput);
  }

  // One byte for the C library's read, null when none is there (an end of
  // input only once `ended`: the engine waits for a line before it reads).
  function readByte() {
    while (lines.length > 0 && lines[0].length === 0) lines.shift();
    if (lines.length === 0) return null;
    --readable;
    return lines[0].shift();
  }

  // ---- Output, byte by byte from the C library, posted line by line.
  function Stream(name) {
    this.bytes = [];
    this.name = name;
  }
  Stream.prototype.text = function () {
    var text = new TextDecoder().decode(new Uint8Array(this.bytes));
    this.bytes = [];
    return text;
  };
  Stream.prototype.put = function (byte) {
    if (byte === null || byte === undefined) return;
    if (this.name === 'stdout' && byte === 10) {
      post(this.text());
      return;
    }
    this.bytes.push(byte);
    if (this.name === 'stderr' && byte === 10) post({stderr: this.text()});
  };
  Stream.prototype.flush = function () {
    if (this.bytes.length === 0) return;
    if (this.name === 'stdout') post({partial: this.text()});
    else post({stderr: this.text()});
  };
  var stdout = new Stream('stdout');
  var stderr = new Stream('stderr');

  // A turn of the event loop, for messages that have come in meanwhile.
  function yieldToEvents() {
    return new Promise(function (resolve) {
      if (nodeJs) {
        setImmediate(resolve);
      } else {
        var channel = new MessageChannel();
        channel.port1.onmessage = function () { channel.port1.close(); resolve(); };
        channel.port2.postMessage(0);
      }
    });
  }

  return {
    nodeJs: nodeJs,
    post: post,
    readByte: readByte,
    stdout: stdout,
    stderr: stderr,
    // True when a whole line, or the end of input, is there to be read.
    ready: function () { return readable > 0 || ended; },
    // Resolves when it is; what the engine has written so far is posted first.
    next: function () {
      stdout.flush();
      stderr.flush();
      if (readable > 0 || ended) return Promise.resolve();
      return new Promise(function (resolve) { waiter = resolve; });
    },
    yieldToEvents: yieldToEvents,
    // The file-creation mask: the process's under Node.js.
    umask: function () { return nodeJs ? process.umask() : 18; },
    // A line read goes back in front of the input.
    putBack: function (line) {
      var bytes = utf8(line);
      lines.unshift(bytes);
      readable += bytes.length;
    },
    // The program's own path under Node.js (its data/ folder is found beside it).
    // A build with its data linked in has it in /engine/data.
    programPath: function () {
      if (FS.analyzePath('/engine/data').exists) return '/engine/sorrelgrange';
      return nodeJs && typeof __filename === 'string' ? __filename : '';
    },
  };
})();

Module['stdin'] = SorrelgrangeIO.readByte;
Module['stdout'] = function (byte) { SorrelgrangeIO.stdout.put(byte); };
Module['stderr'] = function (byte) { SorrelgrangeIO.stderr.put(byte); };
Module['print'] = function (text) { SorrelgrangeIO.post(text); };
Module['printErr'] = function (text) { SorrelgrangeIO.post({stderr: text + '\n'}); };
Module['quit'] = function (status, toThrow) {
  // main() returns to the event loop while the engine waits for a message:
  // that is no end.
  if (keepRuntimeAlive()) throw toThrow;
  SorrelgrangeIO.stdout.flush();
  SorrelgrangeIO.stderr.flush();
  SorrelgrangeIO.post({exit: status});
  if (SorrelgrangeIO.nodeJs) process.exit(status);
  throw toThrow;
};
if (typeof importScripts === 'function' && typeof self === 'object' && self.location) {
  // A page may fix the seed of the weakened levels' choices, as the
  // environment does elsewhere: sorrelgrange-web.js?seed=N.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var seed = new URLSearchParams(self.location.search).get('seed');
    if (seed !== null && typeof ENV !== 'undefined') ENV['SORRELGRANGE_STRENGTH_SEED'] = seed;
  });
}
if (SorrelgrangeIO.nodeJs) {
  // The binary read from the file beside the loader (the loader's own fetch
  // takes no file path), the host's folders mounted, its environment and
  // working folder taken over.
  Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var fs = require('fs');
    // A FIFO or a device of the host shows as what it is (emscripten's
    // NODEFS knows folders, files and links only), not to be opened; and
    // /dev/zero is there as on the host.
    var createNode = NODEFS.createNode;
    NODEFS.createNode = function (parent, name, mode, dev) {
      if (!FS.isFIFO(mode) && !FS.isChrdev(mode) && !FS.isBlkdev(mode)) return createNode(parent, name, mode, dev);
      var node = FS.createNode(parent, name, mode);
      node.node_ops = NODEFS.node_ops;
      node.stream_ops = {open: function () { throw new FS.ErrnoError(ERRNO_CODES.ENXIO); }};
      return node;
    };
    try { FS.createDevice('/dev', 'zero', function () { return 0; }, function () {}); } catch (e) {}
    fs.readdirSync('/').forEach(function (name) {
      var host = '/' + name;
      if (name === 'dev' || name === 'proc') return;
      try {
        if (!fs.statSync(host).isDirectory()) return;
      } catch (e) {
        return;
      }
      try { FS.mkdir(host); } catch (e) {}
      try { FS.mount(NODEFS, {root: host}, host); } catch (e) {}
    });
    FS.chdir(process.cwd());
    if (typeof ENV !== 'undefined') for (var key in process.env) ENV[key] = process.env[key];
  });
}

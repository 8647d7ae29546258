// Runs the web build's program in node on a whole input at once, as a batch
// from a file: no window, no echo; answers its exit status and the bytes it
// wrote, write by write.  The program is compiled once, as the page does.
// A tap, if given, is handed each read's bytes (tap.read) and each write's
// (tap.wrote) in the order they come.  A run that aborts rejects, with the
// error.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { runInThisContext } from 'node:vm';

const compiled = {}, loaders = {};
process.setMaxListeners(0);  // each instance adds its own handlers

// A run's end must never end this process: what comes after it (a test's
// other cases) would go unrun, and the process end as if all had passed.
let running = 0;
process.on('exit', () => {
  if (running > 0) {
    console.error('batch.mjs: the process ended during a run of the program');
    process.exitCode = 1;
  }
});

// The loader, a classic script where the site's package.json makes every
// .js file an ES module (which require() refuses): run as require() runs
// a CommonJS file, in a function given module, exports, require and its
// place.
function loader(site) {
  const file = resolve(site, 'biascalc.js'), module = { exports: {} };
  const wrapped = `(function (module, exports, require, __filename, __dirname) {${readFileSync(file, 'utf8')}\n})`;
  runInThisContext(wrapped, { filename: file })(module, module.exports, createRequire(file), file, dirname(file));
  return module.exports;
}

export async function runBatch(site, input, tap = null) {
  const createBiascalc = loaders[site] = loaders[site] || loader(site);
  const out = [];  // copies of what each write gave
  let pos = 0, ended, failed;
  const done = new Promise((resolve, reject) => { ended = resolve; failed = reject; });
  const conio = {
    take(dst) {
      const n = Math.min(dst.length, input.length - pos);
      dst.set(input.subarray(pos, pos + n));
      pos += n;
      tap?.read(dst.subarray(0, n));
      return n;
    },
    wait: () => Promise.resolve(),
    write(bytes) {
      out.push(bytes.slice());
      tap?.wrote(bytes);
    },
    wouldWait: () => pos >= input.length,
  };
  compiled[site] = compiled[site] || WebAssembly.compile(readFileSync(site + '/biascalc.wasm'));
  const module = await compiled[site];
  const instantiateWasm = (imports, done) => {
    WebAssembly.instantiate(module, imports).then(i => done(i, module), failed);
    return {};
  };
  // exit() ends the run by throwing its ExitStatus, as on the page; any
  // other error is a failure.  In node the loader would end the process
  // there, unless it has a quit of ours (Emscripten 3.1.6) or is in an
  // async call (3.1.69, which takes none, and throws it).
  const quit = (status, toThrow) => { throw toThrow; };
  running++;
  try {
    const m = await createBiascalc({ conio, instantiateWasm, quit });
    m.ccall('main', 'number', [], [], { async: true }).then(status => m._exit(status))
      .catch(e => e?.name === 'ExitStatus' ? ended(e.status) : failed(e));
    const status = await done;
    return { status, out };
  } finally {
    running--;
  }
}

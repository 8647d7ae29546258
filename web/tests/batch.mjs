// Runs the web build's program in node on a whole input at once, as a batch
// from a file: no window, no echo; answers its exit status and the bytes it
// wrote, write by write.  The program is compiled once, as the page does.
// A tap, if given, is handed each read's bytes (tap.read) and each write's
// (tap.wrote) in the order they come.  A run that aborts rejects, with the
// error.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const compiled = {};
process.setMaxListeners(0);  // each instance adds its own handlers

export async function runBatch(site, input, tap = null) {
  const createBiascalc = createRequire(import.meta.url)(site + '/biascalc.js');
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
  // The loader ends a run through quit: after exit() with an ExitStatus,
  // else with the error.
  const quit = (status, why) => why?.name === 'ExitStatus' || failed(why);
  const m = await createBiascalc({ conio, instantiateWasm, onExit: ended, quit });
  m.ccall('main', 'number', [], [], { async: true }).then(status => m._exit(status)).catch(failed);
  const status = await done;
  return { status, out };
}

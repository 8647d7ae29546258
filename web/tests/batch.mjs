// Runs the web build's program in node on a whole input at once, as a batch
// from a file: no window, no echo; answers the bytes it wrote.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

export async function runBatch(site, input) {
  const createBiascalc = createRequire(import.meta.url)(site + '/biascalc.js');
  const out = [];
  let pos = 0, ended;
  const done = new Promise(resolve => { ended = resolve; });
  const conio = {
    take(dst) {
      const n = Math.min(dst.length, input.length - pos);
      dst.set(input.subarray(pos, pos + n));
      pos += n;
      return n;
    },
    wait: () => Promise.resolve(),
    write(bytes) { out.push(Buffer.from(bytes)); },
    wouldWait: () => pos >= input.length,
  };
  const wasmBinary = readFileSync(site + '/biascalc.wasm');
  const m = await createBiascalc({ conio, wasmBinary, onExit: ended, quit: () => {} });
  m.ccall('main', 'number', [], [], { async: true }).then(status => m._exit(status)).catch(() => {});
  const status = await done;
  return { status, out: Buffer.concat(out) };
}

// The design section's glue to its solver, biasdesign.wasm (design.cpp):
// the program's own dialogue and solver, and what design.cpp says about a
// stage, over text handed to it.
//
// Promises:
//  - Solver.load(source) instantiates biasdesign.wasm (its bytes or a
//    Response).
//  - solver.row(cells) runs the six cells as a cycle typed at the prompts,
//    one cell each, and answers { values } (cycle.js), with fine (the
//    currents Ic and Ib to three figures or more), sens ({ S, S10, G, G10 })
//    and notes ([kind, short, Japanese, English]), alone when a note stands
//    alone; or, where the program would refuse the row, { refused, why }
//    (the cell's index, and why in Japanese; -1 for a row that is not six
//    cells).
//  - solver.worst(lines) and solver.target(lines) hand design_worst and
//    design_target their lines and answer their output's lines, each split
//    at its tabs (null for a line that is not a number).
import { CycleReader, scan } from './cycle.js';
import { QUANTITIES } from './texts.js';

// The six entries in the order asked.
export const ENTRIES = QUANTITIES.filter(q => q.prompt !== null).map(q => q.key);

// Each quantity's name as the program gives it (texts.js), its symbol and
// its unit.
const SYMBOLS = {
  Vcc: ['Vcc', 'V'], Vc: ['Vc', 'V'], Rb: ['Rb', 'KΩ'], Rc: ['Rc', 'KΩ'], Hfe: ['hFE', ''], Vbe: ['Vbe', 'V'],
  Ic: ['Ic', 'mA'], Ib: ['Ib', 'μA'],
};
export const NAMES = Object.fromEntries(QUANTITIES.map(q => [q.key, [q.name, ...SYMBOLS[q.key]]]));

// Text as the program reads it: one byte a character, none of the
// scanner's bytes standing for anything else.
export const bytesOf = s => Uint8Array.from(s, ch => ch.charCodeAt(0) < 0x80 ? ch.charCodeAt(0) : 0x3f);

export const short = s => s.length > 24 ? s.slice(0, 23) + '…' : s;

const utf8 = new TextDecoder();

export class Solver {
  static async load(source) {
    const memory = () => instance.exports.memory.buffer;
    const env = {
      emscripten_notify_memory_growth: () => {},
    };
    // What the C library asks of its host: no environment, and standard
    // error (a fault's one line) to the console.
    const wasi = {
      environ_sizes_get: (count, size) => {
        new Uint32Array(memory(), count, 1)[0] = 0;
        new Uint32Array(memory(), size, 1)[0] = 0;
        return 0;
      },
      environ_get: () => 0,
      fd_close: () => 0,
      fd_seek: () => 0,
      fd_write: (fd, iov, count, written) => {
        let n = 0, text = '';
        for (let i = 0; i < count; i++) {
          const [p, len] = new Uint32Array(memory(), iov + 8 * i, 2);
          text += String.fromCharCode(...new Uint8Array(memory(), p, len));
          n += len;
        }
        console.error(text);
        new Uint32Array(memory(), written, 1)[0] = n;
        return 0;
      },
      proc_exit: status => { throw new Error(`biasdesign ended (${status})`); },
    };
    const imports = { env, wasi_snapshot_preview1: wasi };
    const bytes = typeof Response !== 'undefined' && source instanceof Response ? await source.arrayBuffer() : source;
    const { instance } = await WebAssembly.instantiate(bytes, imports);
    instance.exports._initialize();
    return new Solver(instance.exports);
  }

  constructor(wasm) {
    this.wasm = wasm;
    this.buffer = wasm.design_buffer();
    this.room = wasm.design_buffer_size();
  }

  // The n bytes of input in, the call made, its output out.
  call(fn, input) {
    const w = this.wasm;
    if (input.length > this.room)
      return null;
    new Uint8Array(w.memory.buffer, this.buffer, input.length).set(input);
    const r = w[fn](input.length);
    return { r, out: new Uint8Array(w.memory.buffer, w.design_output(), w.design_output_length()).slice() };
  }

  // Lines handed over, the output's lines split at their tabs.
  lines(fn, lines) {
    const done = this.call(fn, bytesOf(lines.join('\n') + '\n'));
    if (done === null || done.r < 0)
      return null;
    return { r: done.r, lines: utf8.decode(done.out).split('\n').filter(l => l !== '').map(l => l.split('\t')) };
  }

  worst(lines) {
    return this.lines('design_worst', lines)?.lines ?? null;
  }

  target(lines) {
    return this.lines('design_target', lines);
  }

  row(cells) {
    if (cells.length !== 6) {
      return { refused: -1, why: `セルが ${cells.length} 個あります（6 個の値が要ります）` +
        (cells.length > 6 ? `：7 個目から「${short(cells.slice(6).join(' '))}」` : '') };
    }
    for (let i = 0; i < 6; i++) {
      if (scan(bytesOf(cells[i]), 0, true).entry !== cells[i])
        return { refused: i, why: `${NAMES[ENTRIES[i]][1]} の「${short(cells[i])}」は数として読めません` };
    }
    const input = bytesOf(cells.join('\n') + '\n');  // the menu meets the end
    const done = this.call('design_row', input);
    if (done === null)
      return { refused: -1, why: '行が長すぎます' };
    const nul = done.out.indexOf(0);
    const cycles = [], reader = new CycleReader(c => cycles.push(c));
    reader.read(input);
    reader.wrote(done.out.subarray(0, nul));
    const r = { values: cycles[0]?.values, fine: {}, sens: null, notes: [], alone: false };
    const stored = [];
    for (const [what, ...f] of utf8.decode(done.out.subarray(nul + 1)).split('\n').map(l => l.split('\t'))) {
      if (what === 'cell')
        stored.push(f[0]);
      else if (what === 'Ic' || what === 'Ib')
        r.fine[what] = f[0];
      else if (what === 'sens')
        r.sens = { S: f[0], S10: f[1], G: f[2], G10: f[3] };
      else if (what === 'note')
        r.notes.push(f);
      else if (what === 'alone')
        r.alone = true;
    }
    if (cycles.length === 1)
      return r;
    // Refused: the first cell that its prompt did not take.  (A later cell
    // answering that prompt again has another text: the same text is the
    // same value, refused the same way.)  Why, by the value it was stored as.
    const i = ENTRIES.findIndex((q, k) => reader.values[q]?.text !== cells[k]);
    const cell = short(cells[i]), name = NAMES[ENTRIES[i]][1];
    return {
      refused: i,
      why: {
        nan: `${name} の「${cell}」は数ではありません（NAN）`,
        neg: `${name} の「${cell}」は負の値です（入力値が不適です）`,
        zero: `${name} の「${cell}」は 0 です（${name} は 0 より大きな値：入力値が不適です）`,
      }[stored[i]] ?? `${name} の「${cell}」は入力できません`,
    };
  }
}

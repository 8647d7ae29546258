// The design section's glue to its solver, biasdesign.wasm (design.cpp):
// the program's own dialogue and solver, and what design.cpp says about a
// stage, over text handed to it.
//
// Promises:
//  - Solver.load(source) instantiates biasdesign.wasm (its bytes or a
//    Response).
//  - solver.row(cells) runs the six cells as a cycle typed at the prompts,
//    one cell each, and answers { values } (cycle.js), with fine (the
//    currents Ic and Ib to three figures or more), resistors (Rb and Rc
//    with their unit, in ohms below 0.01 KΩ), sens ({ S, S10, G, G10 })
//    and notes ([kind, short, Japanese, English]), alone when a note stands
//    alone; or, where the program would refuse the row, { refused, why }
//    (the cell's index, and why in Japanese; -1 for a row that is not six
//    cells).
//  - solver.worst(values, points), solver.pairs(values, pairs) and
//    solver.target(values) hand design_worst, design_pairs and
//    design_target their inputs, each field of design-records.h by its name
//    (and the hFE points, the pairs [Rb, Rc]), and answer the records
//    written (null when an input is not a number); target also with the
//    call's answer, { r, records }; so does solver.amp(values), design_amp's.
//  - records(text): the records of an output, each { record (its name),
//    and its fields by name }, as design-records.h declares them.
import { CycleReader, scan } from './cycle.js';
import { QUANTITIES } from './texts.js';
import { RECORDS, INPUTS } from './design-records.js';

// The six entries in the order asked.
export const ENTRIES = QUANTITIES.filter(q => q.prompt !== null).map(q => q.key);

// Each quantity's name, its symbol and its unit, as the program gives them
// (texts.js), the symbol on one line as textbooks write it: a capital's
// subscript in small letters (Vcc), a small letter's in capitals (hFE).
const symbol = q => q.letter + (q.letter === q.letter.toUpperCase() ? q.sub.toLowerCase() : q.sub);
export const NAMES = Object.fromEntries(QUANTITIES.map(q => [q.key, [q.name, symbol(q), q.unit]]));

export function records(text) {
  return text.split('\n').filter(l => l !== '').map(l => {
    const [name, ...f] = l.split('\t'), names = RECORDS[name];
    if (names === undefined || names.length !== f.length)
      throw new Error(`biasdesign wrote a record that design-records.h does not declare: ${l}`);
    return Object.fromEntries([['record', name], ...names.map((n, i) => [n, f[i]])]);
  });
}

// A call's input: each field it declares, by name, then the repeated
// ones, [name, text] each.
function input(call, values, more = []) {
  const { fields, repeated } = INPUTS[call];
  const names = Object.keys(values);
  if (names.length !== fields.length || !fields.every(f => names.includes(f)) || !more.every(([n]) => repeated.includes(n)))
    throw new Error(`design_${call} takes ${[...fields, ...repeated].join(' ')}, not ${[...names, ...more.map(m => m[0])].join(' ')}`);
  return [...fields.map(f => `${f}\t${values[f]}`), ...more.map(([n, v]) => `${n}\t${v}`)];
}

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

  // A named input handed over, the records written.
  named(call, values, more) {
    const done = this.call('design_' + call, bytesOf(input(call, values, more).join('\n') + '\n'));
    if (done === null || done.r < 0)
      return null;
    return { r: done.r, records: records(utf8.decode(done.out)) };
  }

  worst(values, points) {
    return this.named('worst', values, points.map(p => ['point', p]))?.records ?? null;
  }

  pairs(values, pairs) {
    return this.named('pairs', values, pairs.flatMap(([rb, rc]) => [['rb', rb], ['rc', rc]]))?.records ?? null;
  }

  target(values) {
    return this.named('target', values);
  }

  amp(values) {
    return this.named('amp', values);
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
    const r = { values: cycles[0]?.values, fine: {}, resistors: {}, sens: null, notes: [], alone: false };
    const stored = [];
    for (const rec of records(utf8.decode(done.out.subarray(nul + 1)))) {
      if (rec.record === 'cell')
        stored.push(rec.stored);
      else if (rec.record === 'currents')
        r.fine = { Ic: rec.Ic, Ib: rec.Ib };
      else if (rec.record === 'resistors')
        r.resistors = { Rb: rec.Rb, Rc: rec.Rc };
      else if (rec.record === 'sens')
        r.sens = { S: rec.S, S10: rec.S10, G: rec.G, G10: rec.G10 };
      else if (rec.record === 'note')
        r.notes.push(RECORDS.note.map(f => rec[f]));
      else if (rec.record === 'alone')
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

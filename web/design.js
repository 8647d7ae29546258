// The design section beside the circuit (設計): for the last cycle the
// window reported, the stage across a spread of hFE, the standard resistors
// next to each one solved, notes where an entry cannot be a real stage, and
// a table of circuits pasted from a spreadsheet.
//
// Every number shown is the program's: each row is a cycle that the
// program's own dialogue and solver ran (design.cpp, biasdesign.wasm), read
// off its output as the circuit drawing reads the window's (cycle.js).  The
// page only chooses the entries (the hFE points, the E-series values), and
// they are given to the program as the digits shown.
//
// Promises:
//  - Solver.load(source) instantiates biasdesign.wasm (its bytes or a
//    Response); solver.row(cells) runs the six cells as a cycle typed at the
//    prompts, one cell each, and answers { values } (cycle.js) or, where
//    the program would refuse the row, { refused, why } (the cell's index,
//    and why in Japanese; -1 for a row that is not six cells).
//  - design(solver, cycle, range) answers what the section shows for a
//    cycle reported (cycle.js): the spread, the standard values, the notes
//    ([kind, Japanese, English]), S; range is [min, max] of hFE as numbers,
//    or null for the default.
//  - circuits(solver, text) solves a pasted table row by row (a generator,
//    so that the page can take it a slice at a time).
//  - new DesignView(circuit) fills the section (index.html's #design) from
//    the cycles that the circuit drawing reports (circuit.js), in the
//    frames after each; its fold is remembered, and so is a spread typed.
import { svgEl } from './circuit.js';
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

// The bits of design_cycle (design.cpp), with their notes' kinds and texts:
// [Japanese, English].
const CHECKS = [
  [1 << 0, 'vc', c => [`コレクタ電圧 Vc（${c.Vc.text} V）が Vbe（${c.Vbe.text} V）と Vcc（${c.Vcc.text} V）の間にありません。` +
    'このような段はつくれません。',
  `Vc (${c.Vc.text} V) is not between Vbe (${c.Vbe.text} V) and Vcc (${c.Vcc.text} V): no real stage works there.`]],
  ...['Vcc', 'Rb', 'Rc', 'Hfe'].map((q, i) => [1 << (i + 1), q, c => [
    `${NAMES[q][0]} ${NAMES[q][1]} が ${c[q].text} ${NAMES[q][2]}、0 以下です。実際の段では 0 より大きな値です。`,
    `${NAMES[q][1]} is ${c[q].text}${NAMES[q][2] ? ' ' + NAMES[q][2].replace('KΩ', 'kΩ') : ''}, zero or less: ` +
    'a real stage has it above zero.']]),
  [1 << 5, 'ohms', c => [`コレクタ抵抗 Rc が ${c.Rc.text} KΩ、1000 KΩ 以上です。Ω で入れていませんか（4.7 KΩ は 4.7）。`,
    `Rc is ${c.Rc.text} kΩ, 1000 kΩ or more: ohms typed in the kΩ field? (4.7 kΩ is 4.7)`]],
  [1 << 6, 'vbe', c => [`ﾍﾞｰｽ･ｴﾐｯﾀ電圧 Vbe が ${c.Vbe.text} V、0.4〜0.9 V の外です。シリコンの接合ではありません` +
    '（mV で入れていませんか。0.65 V は 0.65）。',
  `Vbe is ${c.Vbe.text} V, outside 0.4 to 0.9 V: not a silicon junction (millivolts typed? 0.65 V is 0.65).`]],
];

const SERIES = {
  E12: [10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82],
  E24: [10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91],
  E96: [100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143, 147, 150, 154, 158,
    162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255, 261,
    267, 274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432,
    442, 453, 464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665, 681, 698, 715,
    732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976],
};

const POINTS = 7;  // geometric steps from min to max, ends included

// Text as the program reads it: one byte a character, none of the
// scanner's bytes standing for anything else.
const bytesOf = s => Uint8Array.from(s, ch => ch.charCodeAt(0) < 0x80 ? ch.charCodeAt(0) : 0x3f);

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

  // The dialogue over a batch: the cycles it reported, and the one under way
  // when the input ended (its accepted entries).
  run(text) {
    const input = bytesOf(text), cycles = [];
    const reader = new CycleReader(c => cycles.push(c));
    const done = this.call('design_run', input);
    if (done === null)
      return null;
    reader.read(input);
    reader.wrote(done.out);
    return { cycles, partial: reader.values };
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
    const ran = this.run(cells.join('\n') + '\n');  // the menu meets the end
    if (ran === null)
      return { refused: -1, why: '行が長すぎます' };
    if (ran.cycles.length === 1)
      return { values: ran.cycles[0].values };
    // Refused: the first cell that its prompt did not take.  (A later cell
    // answering that prompt again has another text: the same text is the
    // same value, refused the same way.)
    const i = ENTRIES.findIndex((q, k) => ran.partial[q]?.text !== cells[k]);
    const cell = cells[i], name = NAMES[ENTRIES[i]][1];
    return {
      refused: i,
      why: /NAN$/.test(cell) ? `${name} の「${cell}」は数ではありません（NAN）`
        : /^-.*[1-9]/.test(cell) ? `${name} の「${short(cell)}」は負の値です（入力値が不適です）`
          : `${name} の「${short(cell)}」は 0 です（${name} は 0 より大きな値：入力値が不適です）`,
    };
  }

  // A cycle's six entries again, 999 where solved: the notes' bits, S and 10 S.
  cycle(entries) {
    const done = this.call('design_cycle', bytesOf(entries.join('\n') + '\n'));
    if (done === null)
      return null;
    const [S, S10] = String.fromCharCode(...done.out).split('\n');
    return { bits: done.r, S, S10 };
  }
}

const short = s => s.length > 24 ? s.slice(0, 23) + '…' : s;

// A number as a person types it: at most two decimals, no trailing zeros.
export const typed = x => x.toFixed(2).replace(/\.?0+$/, '');

// The hFE points: POINTS geometric steps from min to max, the design hFE
// among them, in place of a step within 1 % of it; sorted, each value once.
export function points(min, max, design) {
  const all = [design], h = Number(design);
  for (let i = 0; i < POINTS; i++) {
    const p = i === 0 ? min : i === POINTS - 1 ? max : min * (max / min) ** (i / (POINTS - 1));
    if (i === 0 || i === POINTS - 1 || Math.abs(p / h - 1) >= 0.01)
      all.push(typed(p));
  }
  const seen = new Set();
  return all.sort((a, b) => Number(a) - Number(b)).filter(p => !seen.has(Number(p)) && seen.add(Number(p)));
}

// The default spread: 3 to 1, centred on the design hFE.
export const spread = h => [typed(h / Math.sqrt(3)), typed(h * Math.sqrt(3))];

// m x 10^k as a decimal, as typed in kilo-ohms.
function decimal(m, k) {
  if (k >= 0)
    return String(m) + '0'.repeat(k);
  const d = String(m).padStart(1 - k, '0');
  return (d.slice(0, d.length + k) + '.' + d.slice(d.length + k)).replace(/\.?0+$/, '');
}

// The series' values below and above v (kilo-ohms), v itself where it is
// one: [[series, [values]]], series that give the same values together.
export function neighbours(v) {
  const groups = [];
  for (const [name, list] of Object.entries(SERIES)) {
    const digits = String(list[0]).length;
    const e = Math.floor(Math.log10(v)) - digits + 1;
    const all = [];
    for (let k = e - 1; k <= e + 1; k++)
      for (const m of list)
        all.push(decimal(m, k));
    const below = all.filter(x => Number(x) <= v).pop(), above = all.find(x => Number(x) >= v);
    const pair = [...new Set([below, above].filter(x => x !== undefined))];
    const same = groups.find(g => g[1].join() === pair.join());
    if (same)
      same[0] += ' / ' + name;
    else
      groups.push([name, pair]);
  }
  return groups;
}

const RESULT = /^[-+]?[0-9]+\.[0-9]+$/;
const finite = t => RESULT.test(t);

// What the section shows for a cycle: { entries, notes, S, S10, spread,
// standards }.  entries are the cycle's six, as typed or printed.
export function design(solver, cycle, range) {
  const v = cycle.values;
  const entries = ENTRIES.map(q => v[q].text);
  const solved = ENTRIES.filter(q => v[q].solved);
  const again = solver.cycle(ENTRIES.map(q => v[q].solved ? '999' : v[q].text));
  if (again === null)
    return { entries, solved, notes: [], S: '', S10: '', spread: null, standards: [], why: 'この回路の値は長すぎます。' };
  const notes = [];
  if (solved.length > 1) {
    const [first, ...rest] = solved.map(q => NAMES[q][1]);
    notes.push(['markers', `999 が ${solved.length} つあります。${first} を先に求め、そのとき ${rest.join('、')} は 999 という値として` +
      `使われました（順に ${solved.map(q => NAMES[q][1]).join('、')} を求めています）。`,
    `More than one 999: ${first} was solved first, taking ${rest.join(', ')} as the value 999 ` +
      `(solved in turn: ${solved.map(q => NAMES[q][1]).join(', ')}).`]);
  }
  for (const [bit, kind, note] of CHECKS)
    if (again.bits & bit)
      notes.push([kind, ...note(v)]);
  for (const q of [...solved, 'Ic', 'Ib']) {
    const t = v[q].text, [ja, sym] = NAMES[q];
    if (/INF$/.test(t))
      notes.push(['inf', `${ja} ${sym} が ${t}（無限大）です。式の割る数が 0 になったか、無限大の入力から求めた値です。`,
        `${sym} is ${t} (infinite): its formula divided by zero, or an entry was infinite.`]);
    else if (/NAN$/.test(t))
      notes.push(['nan', `${ja} ${sym} が ${t}（数でない値）です。0 ÷ 0 や ∞ − ∞ になり、値が決まりません。`,
        `${sym} is ${t} (not a number): 0 / 0 or ∞ − ∞ in its formula, so it has no value.`]);
  }

  const result = { entries, solved, notes, S: again.S, S10: again.S10, spread: null, standards: [], why: null };
  const h = Number(entries[4]);
  if (!(h > 0 && h < Infinity) || !finite(v.Ic.text)) {
    result.why = `hFE（${short(entries[4])}）や結果が有限の正の値でないので、ばらつきは計算できません。`;
    return result;
  }
  const [lo, hi] = range || spread(h);
  if (!(Number(hi) < 1e21)) {  // beyond that, no longer typed in digits
    result.why = `hFE（${short(entries[4])}）が大きすぎて、ばらつきは計算できません。`;
    return result;
  }
  const hfes = points(Number(lo), Number(hi), entries[4]);
  if (hfes.length < POINTS) {  // too narrow for two decimals
    result.why = `hFE ${lo}〜${hi} は、小数 2 桁では ${POINTS} 点に分けられません。`;
    return result;
  }
  const at = (changes, hfe) => {
    const cells = entries.slice();
    for (const [q, t] of Object.entries({ ...changes, Vc: '999', Hfe: hfe }))
      cells[ENTRIES.indexOf(q)] = t;
    return solver.row(cells);
  };
  const base = at({}, entries[4]);
  if (base.refused !== undefined) {
    result.why = `この回路の値はプログラムに入力できません（${base.why}）。`;
    return result;
  }
  result.spread = {
    min: typed(Number(lo)), max: typed(Number(hi)), design: entries[4],
    rows: hfes.map(hfe => {
      const r = at({}, hfe);
      return r.values ? [hfe, r.values.Vc.text, r.values.Ic.text, r.values.Ib.text] : [hfe, r.why, '', ''];
    }),
  };
  const three = [result.spread.min, entries[4], result.spread.max];
  for (const q of solved.filter(q => q === 'Rb' || q === 'Rc')) {
    const kohms = Number(v[q].text);
    if (!(kohms > 0 && kohms < Infinity))
      continue;
    for (const [series, values] of neighbours(kohms)) {
      result.standards.push({
        q, series, hfes: three,
        rows: values.map(x => [x, ...three.map(hfe => {
          const r = at({ [q]: x }, hfe);
          return r.values ? `${r.values.Vc.text} V / ${r.values.Ic.text} mA` : r.why;
        })]),
      });
    }
  }
  return result;
}

// A pasted row's cells: split at tabs if it has any, else at commas, else
// at blanks.
export function cellsOf(line) {
  const t = line.replace(/^ +| +$/g, '');  // a tab may stand before an empty cell
  if (t === '')
    return [];
  const cells = /\t/.test(t) ? t.split('\t') : /,/.test(t) ? t.split(',') : t.split(/ +/);
  return cells.map(c => c.trim());
}

// Each line of a pasted table, solved: [cells, result] (empty lines skipped).
export function* circuits(solver, text) {
  for (const line of text.split(/\r\n|\r|\n/)) {
    const cells = cellsOf(line);
    if (cells.length > 0)
      yield [cells, solver.row(cells)];
  }
}

// A table as tab-separated text: its header and body rows, cell by cell.
export function tsv(table) {
  return [...table.rows].map(r => [...r.cells].map(c => c.textContent.replace(/[\t\r\n]+/g, ' ').trim())
    .join('\t')).join('\n') + '\n';
}

// ---- The section in the page ----

const KEY = 'biascalc.design', RANGE = 'biascalc.design.hfe';

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;  // no storage: nothing remembered
  }
}

function store(key, value) {
  try {
    if (value === null)
      localStorage.removeItem(key);
    else
      localStorage.setItem(key, value);
  } catch {
    // not remembered
  }
}

function el(name, attrs = {}, text = null, parent = null) {
  const e = document.createElement(name);
  for (const [k, v] of Object.entries(attrs))
    e.setAttribute(k, v);
  if (text !== null)
    e.textContent = text;
  parent?.append(e);
  return e;
}

// A table with its caption, head and body, and a button that copies it.
// With roles, each element also says what it is, for a table whose style
// lays it out as blocks (the table of circuits).
function table(parent, caption, head, rows, cls = '', roles = false) {
  const wrap = el('div', { class: 'table ' + cls }, null, parent);
  const t = el('table', roles ? { role: 'table' } : {}, null, wrap);
  el('caption', {}, caption, t);
  const tr = el('tr', roles ? { role: 'row' } : {}, null, el('thead', roles ? { role: 'rowgroup' } : {}, null, t));
  for (const h of head)
    el('th', roles ? { scope: 'col', role: 'columnheader' } : { scope: 'col' }, h, tr);
  const body = el('tbody', roles ? { role: 'rowgroup' } : {}, null, t);
  for (const r of rows)
    row(body, r, null, roles);
  copyButton(parent, t);  // outside the table's scrolling box
  return t;
}

function row(body, cells, cls = null, roles = false) {
  const tr = el('tr', { ...(cls ? { class: cls } : {}), ...(roles ? { role: 'row' } : {}) }, null, body);
  cells.forEach((c, i) => el(i === 0 ? 'th' : 'td', i > 0 ? roles ? { role: 'cell' } : {}
    : roles ? { scope: 'row', role: 'rowheader' } : { scope: 'row' }, c, tr));
  return tr;
}

function copyButton(parent, t) {
  const b = el('button', { type: 'button', class: 'copy' }, 'TSV でコピー', parent);
  b.addEventListener('click', () => copy(tsv(t), b));
}

function copy(text, button) {
  const done = () => {
    button.textContent = 'コピーしました';
    setTimeout(() => { button.textContent = 'TSV でコピー'; }, 1500);
  };
  const fallback = () => {
    const area = el('textarea', { class: 'unseen' }, null, document.body);
    area.value = text;
    area.select();
    document.execCommand('copy');
    area.remove();
    done();
  };
  if (navigator.clipboard?.writeText)
    navigator.clipboard.writeText(text).then(done, fallback);
  else
    fallback();
}

// Vc and Ic against hFE on a log scale, each with its own axis, ends
// labelled with the program's digits; the design point ringed.
function plot(parent, s) {
  const rows = s.rows.filter(r => finite(r[1]) && finite(r[2]));
  const svg = svgEl('svg', { viewBox: '0 0 360 220', role: 'img', 'aria-labelledby': 'design-plot-name',
    class: 'plot' }, parent);
  svgEl('title', { id: 'design-plot-name' }, svg, 'hFE に対する Vc と Ic のグラフ（hFE ' + s.min + '〜' + s.max + '）');
  if (rows.length < 2)
    return;
  const L = 56, R = 304, T = 22, B = 176;
  const x0 = Math.log(Number(rows[0][0])), x1 = Math.log(Number(rows[rows.length - 1][0]));
  const X = h => L + (R - L) * (Math.log(Number(h)) - x0) / (x1 - x0 || 1);
  const scale = col => {
    const sorted = rows.map(r => r[col]).sort((a, b) => Number(a) - Number(b));
    const lo = Number(sorted[0]), hi = Number(sorted[sorted.length - 1]);
    return { lo: sorted[0], hi: sorted[sorted.length - 1], Y: t => hi === lo ? (T + B) / 2 : B - (B - T) * (Number(t) - lo) / (hi - lo) };
  };
  const vc = scale(1), ic = scale(2);
  svgEl('path', { class: 'axis', d: `M${L} ${T} V${B} H${R} V${T}` }, svg);
  const label = (x, y, anchor, text, cls) => svgEl('text', { x, y, 'text-anchor': anchor, class: cls }, svg, text);
  label(L - 4, B, 'end', vc.lo, 'vc');
  label(L - 4, T + 8, 'end', vc.hi, 'vc');
  label(R + 4, B, 'start', ic.lo, 'ic');
  label(R + 4, T + 8, 'start', ic.hi, 'ic');
  label(L, B + 14, 'middle', rows[0][0], '');
  label(R, B + 14, 'middle', rows[rows.length - 1][0], '');
  label((L + R) / 2, B + 36, 'middle', 'hFE', 'title');
  svgEl('text', { x: 14, y: (T + B) / 2, 'text-anchor': 'middle', class: 'title vc',
    transform: `rotate(-90 14 ${(T + B) / 2})` }, svg, 'Vc (V)');
  svgEl('text', { x: 348, y: (T + B) / 2, 'text-anchor': 'middle', class: 'title ic',
    transform: `rotate(90 348 ${(T + B) / 2})` }, svg, 'Ic (mA)');
  const line = (sc, col, cls) => svgEl('polyline', { class: cls,
    points: rows.map(r => `${X(r[0]).toFixed(1)},${sc.Y(r[col]).toFixed(1)}`).join(' ') }, svg);
  line(vc, 1, 'vc line');
  line(ic, 2, 'ic line');
  const d = rows.find(r => r[0] === s.design);
  if (d) {
    const x = X(d[0]);
    svgEl('path', { class: 'design', d: `M${x.toFixed(1)} ${T} V${B}` }, svg);
    svgEl('circle', { class: 'vc point', cx: x.toFixed(1), cy: vc.Y(d[1]).toFixed(1), r: 4 }, svg);
    svgEl('circle', { class: 'ic point', cx: x.toFixed(1), cy: ic.Y(d[2]).toFixed(1), r: 4 }, svg);
    label(x, T - 6, 'middle', '設計点 hFE ' + d[0], 'design-label');
  }
}

export class DesignView {
  constructor(circuit) {
    const box = this.box = document.getElementById('design');
    // Shown once its style is in, so that it never shows unstyled.
    el('link', { rel: 'stylesheet', href: 'design.css' }, null, document.head)
      .addEventListener('load', () => { box.hidden = false; });
    box.open = stored(KEY) !== 'hidden';
    box.addEventListener('toggle', () => {
      store(KEY, box.open ? 'shown' : 'hidden');
      if (box.open)
        this.schedule();
    });
    this.$ = id => document.getElementById('design-' + id);
    this.solver = null;
    // A cycle read whole, all six entries and both currents: one read only
    // in part is not a stage to design.
    const whole = c => c && [...ENTRIES, 'Ic', 'Ib'].every(q => c.values[q] !== undefined);
    this.cycle = whole(circuit.cycle) ? circuit.cycle : null;
    this.pending = false;
    circuit.box.addEventListener('cycle', e => {
      if (!whole(e.detail))
        return;
      this.cycle = e.detail;
      this.schedule();
    });
    for (const f of [this.$('min'), this.$('max')])
      f.addEventListener('change', () => this.range());
    this.$('solve').addEventListener('click', () => this.table());
    const saved = stored(RANGE);
    if (saved) {
      const [lo, hi] = JSON.parse(saved);
      this.$('min').value = lo;
      this.$('max').value = hi;
    }
    this.schedule();
  }

  load() {
    this.loading = this.loading || fetch('biasdesign.wasm').then(r => {
      if (!r.ok)
        throw new Error(`HTTP ${r.status}`);
      return Solver.load(r);
    }).then(s => { this.solver = s; }, e => {
      this.loading = null;
      this.$('state').textContent = `設計の計算を読み込めませんでした（${e.message}）。 / The design solver could not be loaded.`;
      throw e;
    });
    return this.loading;
  }

  // In the frames after the cycle: its drawing and prompt first.
  schedule() {
    if (this.pending)
      return;
    this.pending = true;
    requestAnimationFrame(() => setTimeout(() => {
      this.pending = false;
      if (this.cycle && this.box.open)
        this.load().then(() => this.draw(), () => {});
    }));
  }

  // The fields' spread, remembered once typed; both emptied, the default.
  range() {
    const lo = this.$('min').value.trim(), hi = this.$('max').value.trim();
    const ok = t => t !== '' && Number(t) > 0 && Number(t) < Infinity;
    this.$('min').setAttribute('aria-invalid', String(lo !== '' && !ok(lo)));
    this.$('max').setAttribute('aria-invalid', String(hi !== '' && !ok(hi)));
    if (lo === '' && hi === '')
      store(RANGE, null);
    else if (ok(lo) && ok(hi))
      store(RANGE, JSON.stringify([lo, hi]));
    this.schedule();
  }

  custom() {
    const saved = stored(RANGE);
    if (!saved)
      return null;
    const [lo, hi] = JSON.parse(saved).map(Number);
    return [Math.min(lo, hi), Math.max(lo, hi)];
  }

  draw() {
    const d = design(this.solver, this.cycle, this.custom());
    this.shown = d;
    this.$('state').textContent = `${this.cycle.number}回目の計算：` +
      ENTRIES.map(q => `${NAMES[q][1]} ${short(this.cycle.values[q].text)}`).join('、');
    const notes = this.$('notes');
    notes.replaceChildren();
    for (const [kind, ja, en] of d.notes) {
      const li = el('li', { 'data-kind': kind }, null, notes);
      el('p', {}, ja, li);
      el('p', { lang: 'en' }, en, li);
    }
    this.$('S').textContent = `S = (ΔIc/Ic)/(ΔhFE/hFE) = Rb/(Rb + hFE·Rc) = ${d.S}：hFE が 10 % 変わると、` +
      `Ic は約 ${d.S10} % 変わります（小さいほど、帰還が hFE のばらつきを抑えています）。`;
    const spreadEl = this.$('spread');
    spreadEl.replaceChildren();
    if (!this.custom() && d.spread) {
      this.$('min').value = d.spread.min;
      this.$('max').value = d.spread.max;
    }
    if (d.why) {
      el('p', {}, d.why, spreadEl);
    } else {
      const e = d.entries;
      const t = table(spreadEl, `hFE ${d.spread.min}〜${d.spread.max} での動作点（Vcc ${e[0]} V、Rb ${e[2]} KΩ、` +
        `Rc ${e[3]} KΩ、Vbe ${e[5]} V）`, ['hFE', 'Vc (V)', 'Ic (mA)', 'Ib (µA)'], d.spread.rows, 'spread');
      t.querySelectorAll('tbody tr').forEach((tr, i) => {
        if (d.spread.rows[i][0] === d.spread.design)
          tr.classList.add('design');
      });
      plot(spreadEl, d.spread);
    }
    const std = this.$('standards');
    std.replaceChildren();
    if (d.standards.length === 0)
      el('p', {}, d.solved.some(q => q === 'Rb' || q === 'Rc') && !d.why
        ? 'この抵抗値には標準値を示せません。' : 'この計算では抵抗を求めていません（Rb か Rc を 999 にすると、近い標準値を示します）。', std);
    for (const s of d.standards) {
      const t = table(std, `${NAMES[s.q][0]} ${NAMES[s.q][1]} ${this.cycle.values[s.q].text} KΩ の近くの ${s.series} の値`,
        [`${NAMES[s.q][1]} (KΩ)`, ...s.hfes.map(h => 'hFE ' + h)], s.rows, 'standard');
      // Vc over Ic in each cell; its text stays "Vc V / Ic mA".
      for (const td of t.querySelectorAll('td')) {
        const [vc, ic] = td.textContent.split(' / ');
        if (ic !== undefined)
          td.replaceChildren(el('span', {}, vc), el('span', { class: 'sep' }, ' / '), el('span', {}, ic));
      }
    }
    this.box.classList.add('reported');
    this.box.dispatchEvent(new CustomEvent('drawn'));
  }

  // The pasted table, a slice at a time, so that the page keeps drawing.
  table() {
    const text = this.$('paste').value;
    const out = this.$('circuits');
    out.replaceChildren();  // the table and its button
    const head = [...ENTRIES.map(q => NAMES[q][1] + (NAMES[q][2] ? ` (${NAMES[q][2]})` : '')), 'Ic (mA)',
      'Ib (µA)', '注'];
    const t = table(out, '回路の表（青地は求めた値）', head, [], 'circuits', true);
    const body = t.tBodies[0], status = this.$('progress');
    const job = this.job = {};
    this.load().then(() => {
      const rows = circuits(this.solver, text);
      let n = 0, bad = 0;
      const slice = () => {
        if (this.job !== job)
          return;
        const until = performance.now() + 12, frag = document.createDocumentFragment();
        let next;
        while (performance.now() < until && !(next = rows.next()).done) {
          const [cells, r] = next.value;
          n++;
          if (r.values) {
            const tr = row(frag, [...ENTRIES.map(q => r.values[q].text), r.values.Ic.text, r.values.Ib.text, ''],
              null, true);
            ENTRIES.forEach((q, i) => r.values[q].solved && tr.cells[i].classList.add('solved'));
          } else {
            bad++;
            row(frag, [...ENTRIES.map((q, i) => cells[i] ?? ''), '', '', r.why], 'refused', true);
          }
        }
        body.append(frag);
        status.textContent = `${n} 行（うち入力できない行 ${bad}）` + (next?.done ? '' : ' …');
        if (next?.done) {
          out.dispatchEvent(new CustomEvent('solved', { detail: { rows: n } }));
          return;
        }
        setTimeout(slice);
      };
      slice();
    }, () => {});
  }
}

// What the design section shows for a cycle, and for a pasted table of
// circuits.  Every number is the program's: each row is a cycle that its
// own dialogue and solver ran (design-solver.js), or a figure design.cpp
// worked out in its arithmetic.  Here the entries are only chosen (the hFE
// points, the E-series values) and handed over as the digits shown.
//
// Promises:
//  - design(solver, cycle, opts) answers what the section shows for a
//    cycle reported (cycle.js): the notes ([kind, short, Japanese,
//    English]), the sensitivities, the spread over hFE, the worst case over
//    temperature and tolerance, the standard values, the target current's
//    stage; opts is what fields() answered for the section's fields.  A
//    cycle with no finite stage (an INF or NAN among its values) gets its
//    notes and none, why not, and nothing else.
//  - fields(texts) reads the fields (texts keyed as DEFAULTS) as the window
//    reads a line, each in the program's number grammar, and answers
//    { values } (texts), or { field, why, en } for the first refused (why
//    in Japanese, en in English); FIELD_NAMES are the names it gives them.
//  - circuits(solver, text) solves a pasted table row by row (a generator,
//    so that the page can take it a slice at a time): [cells, result],
//    result { header: true } for a first row that names the quantities.
import { scan } from './cycle.js';
import { narrow } from './term.js';
import { QUANTITIES } from './texts.js';
import { ENTRIES, NAMES, bytesOf, short } from './design-solver.js';
import { neighbours } from './design-series.js';
import { RECORDS } from './design-records.js';

export { ENTRIES, NAMES };

const POINTS = 7;  // geometric steps from min to max, ends included

// The worst case's rows, named in words.
export const WHICH = { nominal: '設計点（25 °C）', 'vc-min': 'Vc 最低', 'vc-max': 'Vc 最高', 'ic-min': 'Ic 最小', 'ic-max': 'Ic 最大',
  'p-max': '電力最大' };

// The fields' defaults: the worst case over -20 to +70 °C, ±5 %, a typical
// small-signal part (Vbe -2 mV/K, hFE as (T/T0)^1.5) in a TO-92 case in
// still air (200 K/W); the supply exact, no spread of Vbe between parts;
// no target current; the amplifier driven from a source of no resistance,
// with no load, its Vce(sat) 0.2 V.
export const DEFAULTS = { min: '', max: '', tmin: '-20', tmax: '70', tol: '5', drift: '-2', xtb: '1.5', theta: '200',
  supply: '0', vbe: '0', ic: '', rs: '0', rl: '', vcesat: '0.2' };
export const TOLERANCES = ['1', '2', '5', '10'];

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

// The spread of a stage whose hFE is h (as typed): the one typed for a
// stage of that hFE (f.min, f.max, typed for f.hfe); one typed for another
// only while it holds h, and then said to be kept; else the default.
export function spreadFor(f, h) {
  const [min, max] = spread(Number(h));
  if (f.min === '' || f.min === undefined)
    return { min, max, kept: false };
  if (f.hfe === undefined || f.hfe === null || Number(f.hfe) === Number(h))
    return { min: f.min, max: f.max, kept: false };
  if (Number(f.min) <= Number(h) && Number(h) <= Number(f.max))
    return { min: f.min, max: f.max, kept: true };
  return { min, max, kept: false };
}

// Text as the window reads a line: full-width forms as ASCII; and the
// minus sign that the page itself writes (U+2212, as in "−55〜150 °C") as
// the ASCII one, so that a range copied from a hint is taken.
const MINUS = '\u2212';
export const ascii = t => [...t].map(c => c === MINUS ? '-' : narrow(c)).join('');
// A field's text: blanks around it dropped.
const read = t => ascii(t).trim();
const isNumber = t => t !== '' && scan(bytesOf(t), 0, true).entry === t && !/(INF|NAN)$/.test(t);

// [field, its name in Japanese and English, test of its value, what it
// takes in Japanese and English].  The name is the field's accessible name
// too, so that its error speaks of the field a screen reader has named.
const RULES = [
  ['min', 'hFE 最小', 'hFE min', v => v > 0 && v < 1e21, '0 より大きな値', 'above 0'],
  ['max', 'hFE 最大', 'hFE max', v => v > 0 && v < 1e21, '0 より大きな値', 'above 0'],
  ['tmin', '温度の下限', 'lowest temperature', v => v >= -55 && v <= 150, '−55〜150 °C', '−55 to 150 °C'],
  ['tmax', '温度の上限', 'highest temperature', v => v >= -55 && v <= 150, '−55〜150 °C', '−55 to 150 °C'],
  ['tol', '抵抗の許容差', 'resistor tolerance', v => v > 0 && v <= 20, '0 より大きく 20 % 以下', 'above 0, at most 20 %'],
  ['drift', 'Vbe の温度係数', 'Vbe drift', v => v >= -10 && v <= 10, '−10〜10 mV/K', '−10 to 10 mV/K'],
  ['xtb', 'hFE の温度指数 XTB', 'XTB, the hFE temperature exponent', v => v >= 0 && v <= 5, '0〜5', '0 to 5'],
  ['ic', '目標の Ic', 'target Ic', v => v > 0 && v < 1e21, '0 より大きな値', 'above 0'],
  ['theta', '熱抵抗 θJA', 'thermal resistance θJA', v => v >= 0 && v <= 2000, '0〜2000 K/W', '0 to 2000 K/W'],
  ['supply', '電源の許容差', 'supply tolerance', v => v >= 0 && v < 50, '0 以上 50 % 未満', '0 or more, below 50 %'],
  ['vbe', 'Vbe のばらつき', 'Vbe spread', v => v >= 0 && v < 1000, '0 以上 1000 mV 未満', '0 or more, below 1000 mV'],
  ['rs', '信号源抵抗 Rs', 'source resistance Rs', v => v >= 0 && v < 1e21, '0 以上の値（KΩ）', '0 or more (KΩ)'],
  ['rl', '負荷 RL', 'load RL', v => v > 0 && v < 1e21, '0 より大きな値（KΩ）。負荷なしは空', 'above 0 (KΩ); empty for no load'],
  ['vcesat', 'Vce(sat)', 'Vce(sat)', v => v >= 0 && v <= 2, '0〜2 V', '0 to 2 V'],
];

// Each field's name, as its errors give it: { field: [Japanese, English] }.
export const FIELD_NAMES = Object.fromEntries(RULES.map(r => [r[0], [r[1], r[2]]]));

// A refusal: the field, why in Japanese, and in English.
const refused = (field, why, en) => ({ field, why, en });

export function fields(texts) {
  const values = {};
  for (const [f, name, en, ok, want, wantEn] of RULES) {
    const t = read(texts[f] ?? DEFAULTS[f]);
    values[f] = t;
    if (t === '' && (f === 'ic' || f === 'min' || f === 'max' || f === 'rl'))
      continue;
    if (t === '')
      return refused(f, `${name} が空です（${want}を入れてください）。`, `The ${en} is empty (enter a value ${wantEn}).`);
    if (!isNumber(t))
      return refused(f, `${name} の「${short(t)}」は数として読めません。`, `The ${en} "${short(t)}" is not a number.`);
    if (!ok(Number(t)))
      return refused(f, `${name} の「${short(t)}」は範囲の外です（${want}）。`, `The ${en} "${short(t)}" is out of range (${wantEn}).`);
  }
  if ((values.min === '') !== (values.max === ''))
    return refused(values.min === '' ? 'min' : 'max', 'hFE の最小と最大は両方入れてください（両方を空にすると既定に戻ります）。',
      'Enter both hFE min and max (both empty: the default).');
  if (values.min !== '' && !(Number(values.min) < Number(values.max)))
    return refused('min', `hFE の最小 ${values.min} が最大 ${values.max} より小さくありません。`,
      `hFE min ${values.min} is not below max ${values.max}.`);
  if (!(Number(values.tmin) < Number(values.tmax)))
    return refused('tmin', `温度の下限 ${values.tmin} °C が上限 ${values.tmax} °C より低くありません。`,
      `The lowest temperature ${values.tmin} °C is not below the highest ${values.tmax} °C.`);
  return { values };
}

const RESULT = /^[-+]?[0-9]+\.[0-9]+$/;
export const finite = t => RESULT.test(t);

// The stage with some entries changed and Vc solved, as a row.
function at(solver, entries, changes) {
  const cells = entries.slice();
  for (const [q, t] of Object.entries({ ...changes, Vc: '999' }))
    cells[ENTRIES.indexOf(q)] = t;
  return solver.row(cells);
}

// The standard values around a resistor of the stage, each at three hFEs:
// { vc, ic } in each cell, or { why } where the program refuses it;
// nearest, the row whose Vc at the design hFE comes nearest the design's Vc.
function standards(solver, entries, q, three, vc) {
  const kohms = Number(entries[ENTRIES.indexOf(q)]);
  if (!(kohms > 0 && kohms < Infinity))
    return [];
  return neighbours(kohms).map(([series, values]) => {
    const runs = values.map(x => three.map(hfe => at(solver, entries, { [q]: x, Hfe: hfe })));
    const off = runs.map(r => r[1].values ? Math.abs(Number(r[1].values.Vc.text) - Number(vc)) : Infinity);
    const best = off.indexOf(Math.min(...off));
    return {
      q, series, hfes: three, nearest: off[best] < Infinity ? best : -1,
      rows: values.map((x, i) => [x, ...runs[i].map(r => r.values ? { vc: r.values.Vc.text, ic: r.fine.Ic } : { why: r.why })]),
    };
  });
}

// The worst case's fields as design.cpp takes them, around a stage.
const model = (entries, lo, hi, f) => {
  const [Vcc, , , , Hfe, Vbe] = entries;
  return { Vcc, Hfe, Vbe, hfe_min: lo, hfe_max: hi, t_min: f.tmin, t_max: f.tmax, tol: f.tol, drift: f.drift, xtb: f.xtb,
    theta: f.theta, supply: f.supply, spread: f.vbe };
};

// The worst case: design.cpp's rows (each { which, and the corner
// record's fields }), range, band and notes, over the fields' temperatures
// and tolerances.
function worst(solver, entries, lo, hi, f, hfes) {
  const [, , Rb, Rc, , Vbe] = entries;
  if (Number(f.vbe) / 1000 >= Number(Vbe))
    return { why: `Vbe のばらつき ±${f.vbe} mV が Vbe（${Vbe} V）ほどもあります。そのような部品はありません。` +
      ` / The Vbe spread of ±${f.vbe} mV is as large as Vbe (${Vbe} V): no part has that.` };
  const records = solver.worst({ ...model(entries, lo, hi, f), Rb, Rc }, hfes);
  if (records === null)
    return null;
  const w = { heat: null, rows: [], range: null, band: [], notes: [] };
  for (const r of records) {
    if (r.record === 'heat')
      w.heat = { P: r.P, Tj: r.Tj };
    else if (r.record === 'corner')
      w.rows.push({ ...r, which: r.which.split(',') });
    else if (r.record === 'range')
      w.range = { vc: [r.vc_low, r.vc_high], ic: [r.ic_low, r.ic_high], low: r.headroom_low, high: r.headroom_high };
    else if (r.record === 'band')
      w.band.push([r.hFE, r.vc_low, r.vc_high, r.ic_low, r.ic_high]);
    else if (r.record === 'note')
      w.notes.push(RECORDS.note.map(k => r[k]));
  }
  // Each row a cycle that a person can type again: one the program would
  // refuse (a Vbe drifted below zero) is no corner of a real stage.
  for (const r of w.rows) {
    const again = solver.row([r.Vcc, '999', r.Rb, r.Rc, r.hFE, r.Vbe]);
    if (!again.values)
      return { why: `T ${r.T} °C の角はプログラムに入力できません（${again.why}）。`, notes: w.notes };
  }
  return w;
}

// The pairs of standard values around the stage's Rb and Rc, a table for
// each series (or series that give the same pairs): each pair's Vc and Ic
// at the design hFE and over the worst case; nearest, the pair nearest the
// current wanted when one is, else the design's Vc.
function pairs(solver, entries, lo, hi, f, want) {
  const [rb, rc] = [entries[2], entries[3]].map(Number);
  if (!(rb > 0 && rb < Infinity && rc > 0 && rc < Infinity))
    return [];
  const near = { rb: neighbours(rb), rc: neighbours(rc) }, tables = new Map();
  for (const name of ['E12', 'E24', 'E96']) {
    const of = list => list.find(([series]) => series.split(' / ').includes(name))[1];
    const list = of(near.rb).flatMap(b => of(near.rc).map(c => [b, c]));
    const key = JSON.stringify(list);
    if (tables.has(key))
      tables.get(key).series.push(name);
    else
      tables.set(key, { series: [name], list });
  }
  return [...tables.values()].map(({ series, list }) => {
    const records = solver.pairs(model(entries, lo, hi, f), list) ?? [];
    const rows = records.filter(r => r.record === 'pair');
    const off = rows.map(r => Math.abs(Number(want.ic ?? want.vc) - Number(want.ic ? r.Ic : r.Vc)));
    const finiteOff = off.map(o => Number.isFinite(o) ? o : Infinity);
    const best = finiteOff.indexOf(Math.min(...finiteOff));
    return { series: series.join(' / '), rows, nearest: finiteOff[best] < Infinity ? best : -1, by: want.ic ? 'ic' : 'vc' };
  });
}

// The target current: Rc from design.cpp, then Rb by the program's solver.
function target(solver, entries, ic, three, vc) {
  const t = solver.target({ Vcc: entries[0], Vc: entries[1], Ic: ic });
  if (t?.r === 2) {  // a current that no small-signal stage carries: its note
    const [, , ja, en] = RECORDS.note.map(f => t.records.find(r => r.record === 'note')[f]);
    return { ic, why: ja, en };
  }
  if (t === null || t.r !== 1)
    return { ic, why: `Vcc ${entries[0]} V と Vc ${entries[1]} V から、Ic ${ic} mA の Rc は求まりません（Vc は Vcc より低い値です）。`,
      en: `No Rc gives Ic ${ic} mA from Vcc ${entries[0]} V and Vc ${entries[1]} V (Vc is below Vcc).` };
  const { digits, shown } = t.records[0];
  const cells = entries.slice();
  cells[ENTRIES.indexOf('Rc')] = digits;
  cells[ENTRIES.indexOf('Rb')] = '999';
  const r = solver.row(cells);
  if (!r.values)
    return { ic, why: `この回路の値はプログラムに入力できません（${r.why}）。` };
  const stage = cells.slice();
  stage[ENTRIES.indexOf('Rb')] = r.values.Rb.text;
  return {
    ic, why: null, Rc: shown, RcTyped: digits, Rb: r.values.Rb.text, said: { Rc: t.records[0].said, Rb: r.resistors.Rb }, Vc: r.values.Vc.text, Ic: r.fine.Ic, Ib: r.fine.Ib,
    notes: r.notes, cells,
    standards: [...standards(solver, stage, 'Rb', three, vc), ...standards(solver, stage, 'Rc', three, vc)],
  };
}

// What the section shows for a cycle: { entries, solved, notes, sens,
// spread, kept, worst, standards, pairs, target, why, none, resistors };
// notes are the stage's and its worst case's, kept says that the spread was
// typed for another stage and kept as it holds this one's hFE.  entries are
// the cycle's six, as typed or printed (resistors: Rb and Rc as the section
// says them, with their unit); a spread row is [hFE, Vc, Ic, Ib], or [hFE,
// '', '', '', why] for one the program refuses.
export function design(solver, cycle, f) {
  const v = cycle.values;
  const entries = ENTRIES.map(q => v[q].text);
  const solved = ENTRIES.filter(q => v[q].solved);
  const result = { entries, solved, notes: [], sens: null, spread: null, kept: false, worst: null, standards: [], pairs: [],
    target: null, alone: false, why: null, none: null, resistors: {} };
  const again = solver.row(ENTRIES.map(q => v[q].solved ? '999' : v[q].text));
  if (!again.values) {
    result.why = 'この回路の値は長すぎます。';
    return result;
  }
  result.notes = again.notes;
  result.resistors = again.resistors;
  if (again.alone) {  // nothing drawn from a marker's value
    result.alone = true;
    return result;
  }
  // No finite stage: nothing to vary, nothing to draw.
  const endless = [...ENTRIES, 'Ic', 'Ib'].filter(q => /(INF|NAN)$/.test(v[q].text));
  if (endless.length) {
    result.none = `${endless.map(q => `${NAMES[q][1]} が ${v[q].text}`).join('、')}：有限の値でないので、この回路の` +
      '設計（最悪の場合、ばらつき、感度、標準値）は描けません。';
    return result;
  }
  if (Object.values(again.sens).every(finite))
    result.sens = again.sens;
  const h = Number(entries[4]);
  if (!(h > 0 && h < Infinity) || !finite(v.Ic.text)) {
    result.why = `hFE（${short(entries[4])}）や結果が有限の正の値でないので、ばらつきは計算できません。`;
    return result;
  }
  const range = spreadFor(f, entries[4]);
  result.kept = range.kept;
  const [lo, hi] = [range.min, range.max];
  if (!(Number(hi) < 1e21)) {  // beyond that, no longer typed in digits
    result.why = `hFE（${short(entries[4])}）が大きすぎて、ばらつきは計算できません。`;
    return result;
  }
  const hfes = points(Number(lo), Number(hi), entries[4]);
  if (hfes.length < POINTS) {  // too narrow for two decimals
    result.why = `hFE ${lo}〜${hi} は、小数 2 桁では ${POINTS} 点に分けられません。`;
    return result;
  }
  const base = at(solver, entries, {});
  if (base.refused !== undefined) {
    result.why = `この回路の値はプログラムに入力できません（${base.why}）。`;
    return result;
  }
  result.spread = {
    min: typed(Number(lo)), max: typed(Number(hi)), design: entries[4],
    rows: hfes.map(hfe => {
      const r = at(solver, entries, { Hfe: hfe });
      return r.values ? [hfe, r.values.Vc.text, r.fine.Ic, r.fine.Ib] : [hfe, '', '', '', r.why];
    }),
  };
  result.worst = worst(solver, entries, result.spread.min, result.spread.max, f, hfes);
  result.notes = [...result.notes, ...result.worst?.notes ?? []];
  result.pairs = pairs(solver, entries, result.spread.min, result.spread.max, f, { vc: v.Vc.text });
  const three = [result.spread.min, entries[4], result.spread.max];
  result.standards = [...standards(solver, entries, 'Rb', three, v.Vc.text),
    ...standards(solver, entries, 'Rc', three, v.Vc.text)];
  if (f.ic !== '') {
    result.target = target(solver, entries, f.ic, three, v.Vc.text);
    if (result.target.cells) {
      const stage = result.target.cells.slice();
      stage[ENTRIES.indexOf('Rb')] = result.target.Rb;
      result.target.pairs = pairs(solver, stage, result.spread.min, result.spread.max, f, { ic: f.ic });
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

// The names a header row may give each column, in Japanese (the program's,
// texts.js) or English, compared in their NFKC forms, lower case, without
// blanks or a unit in brackets.
const name = c => c.normalize('NFKC').toLowerCase().replace(/\(.*\)|\s+/g, '');
const HEADS = new Set([...QUANTITIES.map(q => name(q.name)), ...Object.values(NAMES).map(n => name(n[1])),
  '注', 'note', 'notes', 'supply', 'supplyvoltage', 'collectorvoltage', 'baseresistor', 'collectorresistor',
  'gain', 'currentgain', 'beta', 'β', 'base-emittervoltage', 'baseemittervoltage', 'collectorcurrent', 'basecurrent']);
const isHeader = cells => cells.length > 0 && cells.every(c => HEADS.has(name(c)));

// The notes of a row's worst case, over the fields' (f) temperatures and
// tolerances and the default spread of its hFE.
function worstNotes(solver, r, f) {
  const entries = ENTRIES.map(q => r.values[q].text);
  const h = Number(entries[4]);
  if (r.alone || !(h > 0 && h < 1e21) || [...ENTRIES, 'Ic', 'Ib'].some(q => !Number.isFinite(Number(r.values[q].text))))
    return [];
  const [lo, hi] = spread(h);
  if (Number(f.vbe) / 1000 >= Number(entries[5]))
    return [];
  const records = solver.worst({ ...model(entries, lo, hi, f), Rb: entries[2], Rc: entries[3] }, []) ?? [];
  return records.filter(n => n.record === 'note').map(n => RECORDS.note.map(k => n[k]));
}

// Each line of a pasted table, as the window reads it, solved: [cells,
// result] (empty lines skipped); each row's notes its own and its worst
// case's, over the fields f.
export function* circuits(solver, text, f = fields({}).values) {
  let first = true;
  for (const line of text.split(/\r\n|\r|\n/)) {
    const cells = cellsOf(/[^\x00-\x7f]/.test(line) ? ascii(line) : line);
    if (cells.length === 0)
      continue;
    if (first && isHeader(cells)) {
      yield [cells, { header: true }];
    } else {
      const r = solver.row(cells);
      if (r.values)
        r.notes = [...r.notes, ...worstNotes(solver, r, f)];
      yield [cells, r];
    }
    first = false;
  }
}

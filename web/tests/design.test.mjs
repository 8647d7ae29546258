// The design section: its tables against the native program, cell by cell,
// for random circuits (in node, with the site's biasdesign.wasm); its notes
// case by case; then the section in headless Chromium and Firefox ESR,
// typed at as a person would.
//   SITE       the built site (build-web/web)
//   BIASCALC_BROWSER  chromium or firefox: that browser's tests alone; none: those in node
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { circuitBatch } from './circuits.mjs';
import { serve } from './serve.mjs';
import { launch, selected, tested } from './browsers.mjs';

const test = selected(eachTest);

// The site's own modules, with the texts made when it was built.
const { CycleReader } = await import(pathToFileURL(process.env.SITE + '/cycle.js'));
const { Solver, ENTRIES: QUANTITIES } = await import(pathToFileURL(process.env.SITE + '/design-solver.js'));
const { design, circuits, fields } = await import(pathToFileURL(process.env.SITE + '/design-model.js'));
const { SERIES, neighbours } = await import(pathToFileURL(process.env.SITE + '/design-series.js'));

const artifacts = process.env.ARTIFACTS;
mkdirSync(artifacts, { recursive: true });

let solver, site;
const browsers = {};
before(async () => {
  solver = await Solver.load(readFileSync(process.env.SITE + '/biasdesign.wasm'));
  site = await serve(process.env.SITE);
  for (const name of tested)
    browsers[name] = await launch(name);
});
after(async () => {
  for (const b of Object.values(browsers)) {
    const closed = b.close().then(() => true, () => false);
    if (!await Promise.race([closed, new Promise(r => setTimeout(r, 10000, false).unref())]))
      b.process()?.kill('SIGKILL');
  }
  site?.close();
});

// The native program on a batch, and the cycles it reported, read as the
// page reads the window (cycle.js, itself checked against the native
// program's numbers in cycle.test.mjs).
function native(text) {
  const r = spawnSync(process.env.NATIVE, {
    input: text, env: { LOCPATH: process.env.LOCALE_DIR, LC_ALL: 'ja_JP.SJIS' }, maxBuffer: 1 << 28,
  });
  assert.equal(r.status, 0);
  const cycles = [], reader = new CycleReader(c => cycles.push(c));
  reader.read(Buffer.from(text, 'latin1'));
  reader.wrote(r.stdout);
  return { cycles, bytes: r.stdout };
}

// Rows of entries as one batch: each answered 1 to go on, the last 999.
const batch = rows => rows.map(r => r.join('\n')).join('\n1\n') + '\n999\n';

// The cycle's entries, as typed or printed, with some of them changed.
const changed = (cycle, changes) => QUANTITIES.map(q => q in changes ? changes[q] : cycle.values[q].text);

// The fields as the page starts with them; with a target current.
const OPTS = fields({}).values;

// A decimal rounded to two decimals, ties to even, as the console rounds
// the value it stands for: the fine currents' promise.
function two(t) {
  const m = /^(-?)([0-9]+)\.([0-9]+)$/.exec(t);
  if (!m)
    return t;
  const [, sign, int, frac] = m;
  if (frac.length <= 2)
    return t;
  let n = BigInt(int + frac.slice(0, 2));
  const rest = frac.slice(2), half = '5' + '0'.repeat(rest.length - 1);
  if (rest > half || (rest === half && n % 2n === 1n))
    n++;
  const d = String(n).padStart(3, '0');
  const out = d.slice(0, -2) + '.' + d.slice(-2);
  return n === 0n ? out : sign + out;
}

// A fine current: the console's digits once rounded, and three figures at
// least where it has any.
function fineIs(fine, printed, what) {
  assert.equal(two(fine), printed, `${what}: ${fine} rounds to ${printed}`);
  const digits = fine.replace(/^-?[0.]*/, '').replace('.', '');
  if (/^[-+]?[0-9]/.test(fine) && Number(fine) !== 0 && Math.abs(Number(fine)) >= 1e-9)
    assert.ok(digits.length >= 3, `${what}: ${fine} has three figures`);
}

test('fine currents: rounding them gives the console\'s digits', () => {
  for (const [t, want] of [['0.0812', '0.08'], ['0.125', '0.12'], ['0.375', '0.38'], ['2.625', '2.62'],
    ['0.0850001', '0.09'], ['-0.0049', '0.00'], ['-0.0062', '-0.01'], ['12.13', '12.13'], ['0.995', '1.00']])
    assert.equal(two(t), want, t);
});

const designs = (() => {
  let made = null;
  return () => {
    if (made === null) {
      const { text } = circuitBatch(200, 25);
      made = native(text).cycles.map(c => ({ cycle: c, d: design(solver, c, OPTS) }));
    }
    return made;
  };
})();

test('the spread: rows in geometric steps, each what the native program prints for its entries', () => {
  const rows = [], want = [];
  let spreads = 0;
  for (const { cycle, d } of designs()) {
    if (d.spread === null)
      continue;
    spreads++;
    const hfes = d.spread.rows.map(r => r[0]);
    assert.ok(hfes.length >= 7, 'seven rows or more');
    assert.ok(hfes.includes(d.spread.min) && hfes.includes(d.spread.max) && hfes.includes(cycle.values.Hfe.text),
      `min, max and the design hFE among ${hfes}`);
    for (const h of hfes.filter(h => h !== cycle.values.Hfe.text))
      assert.match(h, /^[0-9]+(\.[0-9]{1,2})?$/, 'at most two decimals');
    // Every row but the design's a step of a geometric series from min to
    // max, in two decimals.
    const [min, max] = [d.spread.min, d.spread.max].map(Number), ratio = (max / min) ** (1 / 6);
    for (const h of hfes.filter(h => h !== cycle.values.Hfe.text).map(Number)) {
      const k = Math.round(Math.log(h / min) / Math.log(ratio));
      assert.ok(k >= 0 && k <= 6 && Math.abs(h - min * ratio ** k) <= 0.005 + 1e-9 * h, `geometric steps: ${hfes}`);
    }
    for (const r of d.spread.rows) {
      rows.push(changed(cycle, { Vc: '999', Hfe: r[0] }));
      want.push(r);
    }
  }
  // (A circuit with two 999s has none: its note stands alone.)
  assert.ok(spreads > 50, `${spreads} spreads among 200 circuits`);
  const got = native(batch(rows)).cycles;
  assert.equal(got.length, rows.length);
  got.forEach((c, i) => {
    const what = `entries ${rows[i].join(' ')}`;
    assert.deepEqual([rows[i][4], c.values.Vc.text], want[i].slice(0, 2), what);
    fineIs(want[i][2], c.values.Ic.text, what);
    fineIs(want[i][3], c.values.Ib.text, what);
  });
});

test('the worst case: every cell the native program\'s for the row\'s entries, the corners the model\'s', () => {
  const rows = [], want = [];
  let tables = 0;
  const T0 = 298.15;
  for (const { cycle, d } of designs()) {
    if (d.worst === null || d.worst.why)
      continue;
    tables++;
    const w = d.worst, e = d.entries;
    assert.deepEqual(w.rows[0].which, ['nominal']);
    assert.deepEqual(w.rows[0].cells.slice(0, 5), ['25', e[4], e[5], e[2], e[3]], 'the nominal row: the design point');
    assert.deepEqual(w.rows.flatMap(r => r.which).sort(), ['ic-max', 'ic-min', 'nominal', 'vc-max', 'vc-min']);
    // Each corner: a temperature end, hFE min or max taken there by the law,
    // Vbe by its drift, each resistor at a tolerance end; in five figures.
    const near = (got, x, what) => assert.ok(Math.abs(Number(got) - x) <= 5e-5 * Math.abs(x) + 1e-12, `${what}: ${got} for ${x}`);
    for (const r of w.rows.slice(1)) {
      const [T, h, vbe, rb, rc] = r.cells.map(Number);
      assert.ok(T === -20 || T === 70, `T ${T}`);
      const law = ((T + 273.15) / T0) ** 1.5;
      assert.ok([d.spread.min, d.spread.max].some(m => Math.abs(h - Number(m) * law) <= 5e-5 * h), `hFE ${h} at ${T}`);
      near(vbe, Number(e[5]) - 0.002 * (T - 25), 'Vbe');
      assert.ok([0.95, 1.05].some(k => Math.abs(rb - Number(e[2]) * k) <= 5e-5 * rb), `Rb ${rb}`);
      assert.ok([0.95, 1.05].some(k => Math.abs(rc - Number(e[3]) * k) <= 5e-5 * rc), `Rc ${rc}`);
    }
    // The rows that name an end hold it, among the band's too (it runs over
    // the same corners at hFE min and max).
    const vcs = w.rows.map(r => Number(r.cells[5]));
    const of = k => w.rows.find(r => r.which.includes(k)).cells;
    if (vcs.every(Number.isFinite) && w.band.every(b => b.slice(1).every(t => /^-?[0-9.]+$/.test(t)))) {
      assert.deepEqual(w.range.vc, [of('vc-min')[5], of('vc-max')[5]]);
      assert.deepEqual(w.range.ic, [of('ic-min')[6], of('ic-max')[6]]);
      assert.equal(Math.min(...vcs), Number(w.range.vc[0]));
      assert.equal(Math.max(...vcs), Number(w.range.vc[1]));
      assert.equal(Math.min(...w.band.map(b => Number(b[1]))), Number(w.range.vc[0]), 'the band reaches the lowest Vc');
      assert.equal(Math.max(...w.band.map(b => Number(b[2]))), Number(w.range.vc[1]), 'and the highest');
      assert.ok(Math.abs(Number(w.range.low) - (Number(of('vc-min')[5]) - Number(of('vc-min')[2]))) <= 0.0101, 'Vc - Vbe');
      assert.ok(Math.abs(Number(w.range.high) - (Number(e[0]) - Number(of('vc-max')[5]))) <= 0.0101, 'Vcc - Vc');
      assert.equal(w.notes.length > 0, Number(w.range.low) < 0.3 || Number(w.range.high) < 0.3, 'no room to swing');
    }
    for (const r of w.rows) {
      const [, h, vbe, rb, rc] = r.cells;
      rows.push([e[0], '999', rb, rc, h, vbe]);
      want.push(r.cells.slice(5));
    }
  }
  assert.ok(tables > 50, `${tables} worst cases among 200 circuits`);
  const got = native(batch(rows)).cycles;
  assert.equal(got.length, rows.length);
  got.forEach((c, i) => {
    const what = `entries ${rows[i].join(' ')}`;
    assert.equal(want[i][0], c.values.Vc.text, what);
    fineIs(want[i][1], c.values.Ic.text, what);
    fineIs(want[i][2], c.values.Ib.text, what);
  });
});

test('the README\'s 12 V stage: hFE 100 to 300 over -20 to +70 °C, ±5 %', () => {
  const [cycle] = native('12\n6\n999\n3\n150\n0.65\n999\n').cycles;
  const d = design(solver, cycle, { ...OPTS, min: '100', max: '300' });
  const spread = d.spread.rows.map(r => Number(r[1]));
  const w = d.worst.range;
  // The worst case is wider than the 25 °C spread at both ends.
  assert.ok(Number(w.vc[0]) < Math.min(...spread) && Number(w.vc[1]) > Math.max(...spread), JSON.stringify(w));
  const narrow = design(solver, cycle, { ...OPTS, min: '100', max: '300', tmin: '24', tmax: '26', tol: '0.01' }).worst.range;
  assert.ok(Math.abs(Number(narrow.vc[0]) - Math.min(...spread)) < 0.05, 'without temperature or tolerance, the spread');
});

test('a target current: Rc = (Vcc - Vc) / Ic, then Rb by the program, each with its standard values', () => {
  const [cycle] = native('12\n6\n999\n4.7\n100\n0.6\n999\n').cycles;
  const g = design(solver, cycle, { ...OPTS, ic: '2' }).target;
  assert.deepEqual([g.Rc, g.Rb, g.cells.join(' ')], ['3.00', '270.00', '12 6 999 3 100 0.6']);
  assert.deepEqual(g.standards.map(s => s.q + ' ' + s.series), ['Rb E12 / E24', 'Rb E96', 'Rc E12', 'Rc E24', 'Rc E96']);
  const rows = [], want = [];
  for (const { cycle: c, d } of designs().slice(0, 120)) {
    if (d.spread === null)
      continue;
    const ic = (Number(c.values.Ic.text) * 1.5 || 1).toPrecision(3);
    const t = design(solver, c, { ...OPTS, ic }).target;
    if (t.why)
      continue;
    const [vcc, vc] = [c.values.Vcc.text, c.values.Vc.text].map(Number);
    const rc = (vcc - vc) / Number(ic);
    assert.ok(Math.abs(Number(t.cells[3]) - rc) <= 5e-5 * Math.abs(rc), `Rc ${t.cells[3]} for ${rc}`);
    rows.push(t.cells);
    want.push([t.Rb, t.Vc, t.Ic, t.Ib]);
  }
  assert.ok(rows.length > 25, `${rows.length} targets`);
  const got = native(batch(rows)).cycles;
  got.forEach((c, i) => {
    const what = `entries ${rows[i].join(' ')}`;
    assert.deepEqual([c.values.Rb.text, c.values.Vc.text], want[i].slice(0, 2), what);
    fineIs(want[i][2], c.values.Ic.text, what);
    fineIs(want[i][3], c.values.Ib.text, what);
  });
});

test('the standard values: both resistors, solved or typed; each cell the native program\'s, the nearest said', () => {
  const rows = [], want = [];
  let tables = 0;
  for (const { cycle, d } of designs()) {
    if (d.spread === null)
      continue;
    for (const q of ['Rb', 'Rc']) {
      const v = Number(cycle.values[q].text);
      assert.equal(d.standards.some(s => s.q === q), v > 0 && v < Infinity, `${q} ${v}: its tables`);
    }
    for (const s of d.standards) {
      tables++;
      const v = Number(cycle.values[s.q].text);
      const values = s.rows.map(r => r[0]);
      assert.ok(values.length <= 2 && Number(values[0]) <= v && Number(values.at(-1)) >= v, `${values} around ${v}`);
      for (const name of s.series.split(' / '))
        for (const x of values)
          assert.ok(SERIES[name].includes(Math.round(Number(x) / 10 ** (Math.floor(Math.log10(Number(x))) -
            String(SERIES[name][0]).length + 1))), `${x} in ${name}`);
      assert.deepEqual(s.hfes, [d.spread.min, cycle.values.Hfe.text, d.spread.max]);
      // The nearest: no other row's Vc at the design hFE closer to the design's.
      const off = s.rows.map(r => Math.abs(Number(r[2].vc) - Number(cycle.values.Vc.text)));
      if (off.every(Number.isFinite))
        assert.equal(off[s.nearest], Math.min(...off), `nearest of ${s.rows.map(r => r[2].vc)}`);
      for (const r of s.rows) {
        s.hfes.forEach((h, k) => {
          rows.push(changed(cycle, { [s.q]: r[0], Vc: '999', Hfe: h }));
          want.push(r[k + 1]);
        });
      }
    }
  }
  assert.ok(tables > 100, `${tables} tables`);
  const got = native(batch(rows)).cycles;
  assert.equal(got.length, rows.length);
  got.forEach((c, i) => {
    const { vc, ic } = want[i];
    assert.equal(vc, c.values.Vc.text, `entries ${rows[i].join(' ')}`);
    fineIs(ic, c.values.Ic.text, `entries ${rows[i].join(' ')}`);
  });
});

test('the series: IEC 60063\'s E12 and E24, E96 as 10^(i/96), each value its own one neighbour', () => {
  assert.deepEqual(SERIES.E12, [10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82]);
  assert.deepEqual(SERIES.E24, [10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75,
    82, 91]);
  assert.deepEqual(SERIES.E96, Array.from({ length: 96 }, (_, i) => Math.round(100 * 10 ** (i / 96))));
  for (const [name, list] of Object.entries(SERIES))
    for (const m of list)
      for (const k of [-2, 0, 2]) {
        const v = Number(`${m}e${k - String(list[0]).length + 1}`);
        const group = neighbours(v).find(g => g[0].split(' / ').includes(name));
        assert.equal(group[1].length, 1, `${v} in ${name}: ${group[1]}`);
        assert.equal(Number(group[1][0]), Number(v.toPrecision(3)));
      }
  assert.deepEqual(neighbours(725.01), [['E12', ['680', '820']], ['E24', ['680', '750']], ['E96', ['715', '732']]]);
  assert.deepEqual(neighbours(4.7), [['E12 / E24', ['4.7']], ['E96', ['4.64', '4.75']]]);
  assert.deepEqual(neighbours(0.01), [['E12 / E24 / E96', ['0.01']]]);
  assert.deepEqual(neighbours(99.99), [['E12', ['82', '100']], ['E24', ['91', '100']], ['E96', ['97.6', '100']]]);
  assert.deepEqual(neighbours(282.33), [['E12', ['270', '330']], ['E24', ['270', '300']], ['E96', ['280', '287']]]);
});

// A pasted table: random circuits, some rows broken on purpose (the cell
// broken first, or -1 for a count), written with tabs, commas or blanks.
const BROKEN = ['x', '+NAN', '-NAN', '-1', '-INF', '4.7k', ''];
function pasted(count, seed) {
  const { cycles } = circuitBatch(count, seed);
  let s = seed;
  const rnd = () => (s = (Math.imul(s, 1103515245) + 12345) >>> 0) / 2 ** 32;
  return cycles.map(entries => {
    const cells = entries.slice();
    let broken = null;
    const r = rnd();
    if (r < 0.05) {
      cells.pop();
      broken = -1;
    } else if (r < 0.1) {
      cells.push('1');
      broken = -1;
    } else if (r < 0.3) {
      const i = Math.floor(rnd() * 6);
      const bad = [...BROKEN, ...(i >= 4 ? ['0', '-0', '1e-50'] : [])];
      cells[i] = bad[Math.floor(rnd() * bad.length)];
      broken = i;
    }
    const sep = ['\t', ',', ' ', ', '][Math.floor(rnd() * 4)];
    return { cells, broken, line: cells.join(sep === ' ' && cells.includes('') ? '\t' : sep) };
  });
}

// Why a cell is refused, by what it is.
const WHY = { x: /数として読めません/, '4.7k': /数として読めません/, '': /数として読めません/, '+NAN': /数ではありません/,
  '-NAN': /数ではありません/, '-1': /負の値/, '-INF': /負の値/, 0: /は 0 です/, '-0': /は 0 です/, '1e-50': /は 0 です/ };

test('the table of circuits: each row solved as the native program solves it, a row it refuses marked, and why', () => {
  const rows = pasted(200, 7);
  const solved = [...circuits(solver, rows.map(r => r.line).join('\r\n'))];
  assert.equal(solved.length, rows.length);
  const good = [];
  solved.forEach(([cells, r], i) => {
    assert.deepEqual(cells, rows[i].cells);
    if (rows[i].broken === null) {
      assert.ok(r.values, `row ${i} solved: ${rows[i].line}`);
      good.push([rows[i].cells, r]);
      return;
    }
    assert.equal(r.refused, rows[i].broken, `row ${i}: ${rows[i].line}: ${r.why}`);
    assert.match(r.why, rows[i].broken < 0 ? /セルが [57] 個/ : WHY[rows[i].cells[rows[i].broken]], rows[i].line);
    // (A cell such as 4.7k the console takes in two: 4.7, then k refused.)
    if (rows[i].broken >= 0 && rows[i].cells[rows[i].broken] !== '4.7k')
      assert.equal(native(rows[i].cells.join('\n') + '\n').cycles.length, 0, `the native program refuses ${rows[i].line}`);
  });
  assert.ok(good.length > 120 && good.length < 200, `${good.length} rows solved`);
  const want = native(batch(good.map(g => g[0]))).cycles;
  assert.equal(want.length, good.length);
  want.forEach((c, i) => {
    assert.deepEqual(good[i][1].values, c.values, `row ${good[i][0].join(' ')}`);
    fineIs(good[i][1].fine.Ic, c.values.Ic.text, `row ${good[i][0].join(' ')}`);
    fineIs(good[i][1].fine.Ib, c.values.Ib.text, `row ${good[i][0].join(' ')}`);
  });
  assert.ok(good.some(g => g[1].notes.length > 0) && good.some(g => g[1].notes.length === 0), 'rows with notes and without');
});

test('the table of circuits reads what people paste: a header row skipped, full-width digits and blanks', () => {
  for (const head of ['Vcc\tVc\tRb\tRc\thFE\tVbe', '電源電圧,コレクタ電圧,ベース抵抗,コレクタ抵抗,電流増幅率,ベース・エミッタ電圧',
    'Vcc (V)\tVc (V)\tRb (KΩ)\tRc (KΩ)\thFE\tVbe (V)\tIc (mA)\tIb (µA)\t注', 'supply, collector voltage, base resistor, ' +
    'collector resistor, current gain, base-emitter voltage']) {
    const rows = [...circuits(solver, `${head}\n12\t999\t470\t4.7\t100\t0.6\n`)];
    assert.deepEqual(rows.map(r => r[1].header ?? r[1].values.Vc.text), [true, '6.30'], head);
  }
  const [[, r]] = [...circuits(solver, '１２　９９９　４７０　４．７　１００　０．６')];
  assert.equal(r.values.Vc.text, '6.30');
  // Only a first row of names: a row of words later is refused.
  const later = [...circuits(solver, '12 999 470 4.7 100 0.6\nVcc Vc Rb Rc hFE Vbe')];
  assert.equal(later[1][1].refused, 0);
});

// [entries, the notes' kinds]: every kind on both sides of its threshold,
// the stages, and sound ones with none.
const notes = [
  // Sound stages: no note.
  ['5 2.5 999 2.4 290 0.65', []],
  ['9 4.5 999 4.7 280 0.65', []],
  ['12 6 999 3 150 0.65', []],
  ['24 12 999 12 290 0.62', []],
  ['3.3 1.65 999 16 250 0.6', []],
  ['12 999 470 4.7 100 0.6', []],
  ['12 6 999 4.7 100 0.6', []],
  ['9 999 1000 4.7 200 0.65', []],
  ['15 999 680 6.8 150 0.7', []],
  ['5 999 220 2.2 100 0.6', []],
  ['9 4.5 999 2.2 150 0.65', []],
  ['12 6 470 4.7 100 0.6', []],
  ['12 6 999 4.7 173 0.65', []],
  ['999 4.5 220 2.2 150 0.65', []],
  ['5 999 1000 1 100 0.7', []],
  // Unsound, each with its note.
  ['12 999 470000 4.7 100 0.6', ['rb-ohms', 'swing']],
  ['12 6 999 470 100 0.6', ['range']],
  ['12 6 999 0.01 100 0.6', ['current']],
  ['12000 999 470 4.7 100 0.6', ['current', 'supply']],
  ['12 11.9 470 4.7 999 0.6', ['gain', 'swing']],
  ['12 999 0.47 4.7 100 0.6', ['swing']],
  ['999 999 470 4.7 100 0.6', ['markers']],
  ['10 5 200 1 999 999', ['markers']],
  ['12 6 999 10 999 0.6', ['markers']],
  ['12 13 999 4.7 100 0.6', ['vc', 'Rb']],
  ['12 999 470 4700 100 0.6', ['ohms', 'swing']],
  ['12 999 470 4.7 100 650', ['vc', 'vbe']],
  ['12 0.5 470 4.7 100 0.6', ['vc']],
  ['0 999 470 4.7 100 0.6', ['vc', 'Vcc']],
  ['12 999 0 4.7 100 0.6', ['Rb', 'swing', 'nan']],
  ['12 999 470 0 100 0.6', ['Rc', 'swing', 'nan']],
  ['12 12 999 4.7 100 0.6', ['swing', 'inf']],
  ['12 12 470 999 100 0.6', ['Rc', 'swing', 'nan']],
  ['+INF 1 470 4.7 100 0.6', ['current', 'supply', 'inf']],
  // Each threshold, just inside and just outside.
  ['12 999 1000 999.99 1 0.6', []],
  ['12 999 1000 1000 1 0.6', ['ohms']],
  ['12 999 99999 4.7 100 0.6', ['range', 'swing']],
  ['12 999 100000 4.7 100 0.6', ['rb-ohms', 'swing']],
  ['12 999 470 4.7 100 0.4', []],
  ['12 999 470 4.7 100 0.39', ['vbe']],
  ['12 999 470 4.7 100 0.9', []],
  ['12 999 470 4.7 100 0.91', ['vbe']],
  ['12 999 10000 100 100 0.6', []],
  ['12 999 10000.01 100 100 0.6', ['range']],
  ['12 6 999 111.11 100 0.6', []],
  ['12 6 999 111.12 100 0.6', ['range']],
  ['2 1.2 999 0.01 100 0.6', []],
  ['2 1.2 999 0.0099 100 0.6', ['range']],
  ['12 6 999 0.0601 100 0.6', []],
  ['12 6 999 0.0599 100 0.6', ['current']],
  ['500 250 999 100 100 0.6', []],
  ['500.01 250 999 100 100 0.6', ['supply']],
  ['12 6 42.4 4.7 999 0.6', []],
  ['12 6 42.2 4.7 999 0.6', ['gain']],
  ['12 0.91 999 4.7 100 0.6', []],
  ['12 0.89 999 4.7 100 0.6', ['swing']],
  ['12 11.69 999 0.47 100 0.6', []],
  ['12 11.71 999 0.47 100 0.6', ['swing']],
];

test('the notes: each case on both sides of its threshold, and none for a sound stage', () => {
  for (const [entries, kinds] of notes) {
    const [cycle] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    const d = design(solver, cycle, OPTS);
    assert.deepEqual(d.notes.map(n => n[0]), kinds, entries);
    for (const [, brief, ja, en] of d.notes)
      assert.ok(brief !== '' && /[ぁ-んァ-ン一-龯]/.test(ja) && /^[\x20-\x7e–−∞Ωµμ]+$/.test(en.replace(/kΩ/g, '')), `${ja} / ${en}`);
    // The same notes in the table of circuits.
    const [[, r]] = [...circuits(solver, entries)];
    assert.deepEqual(r.notes, d.notes, entries);
  }
  // Two 999s: the note alone, nothing drawn from a marker.
  const [cycle] = native('12\n6\n999\n999\n100\n0.6\n999\n').cycles;
  const d = design(solver, cycle, OPTS);
  assert.deepEqual([d.alone, d.spread, d.worst, d.standards, d.target], [true, null, null, [], null]);
});

test('the fields: a letter, zero, a range upside down, a tolerance of 50 % refused with the reason', () => {
  assert.deepEqual(fields({}).values, { min: '', max: '', tmin: '-20', tmax: '70', tol: '5', drift: '-2', xtb: '1.5', ic: '' });
  assert.deepEqual(fields({ tmin: '－２０', ic: '２' }).values.tmin, '-20', 'full-width, as the window reads it');
  for (const [f, why, field] of [
    [{ tol: '50' }, /許容差.*範囲の外/, 'tol'], [{ tol: '0' }, /許容差.*範囲の外/, 'tol'],
    [{ tol: 'x' }, /許容差.*数として読めません/, 'tol'], [{ tmin: '80' }, /温度の下限 80 °C が上限 70 °C/, 'tmin'],
    [{ ic: '0' }, /目標の Ic/, 'ic'], [{ ic: '2mA' }, /読めません/, 'ic'], [{ min: '300', max: '100' }, /最小 300 が最大 100/, 'min'],
    [{ min: '100' }, /両方/, 'max'], [{ xtb: '' }, /XTB が空/, 'xtb'], [{ drift: '-2000' }, /温度係数/, 'drift'],
    [{ tmax: '+INF' }, /読めません/, 'tmax']]) {
    const r = fields(f);
    assert.equal(r.values, undefined, JSON.stringify(f));
    assert.match(r.why, why, JSON.stringify(f));
    assert.equal(r.field, field, JSON.stringify(f));
  }
});

test('an entry too long to hand over again: told, not solved', () => {
  const [cycle] = native(`12\n999\n470.${'0'.repeat(70000)}\n4.7\n100\n0.6\n999\n`).cycles;
  const d = design(solver, cycle, OPTS);
  assert.equal(d.spread, null);
  assert.match(d.why, /長すぎます/);
  const [[, r]] = [...circuits(solver, `12 999 470.${'0'.repeat(70000)} 4.7 100 0.6`)];
  assert.equal(r.refused, -1);
});

// [entries, what is not finite]: a stage with no finite values has its
// notes, says why, and has nothing drawn (no table of NANs, no -NAN %).
const endless = [['12 12 999 4.7 100 0.6', /^Rb が \+INF：/], ['12 999 0 0 100 0.6', /^Vc が [-+]NAN、Ic が [-+]NAN、Ib が [-+]NAN/],
  ['+INF 6 999 4.7 100 0.6', /^Vcc が \+INF/]];

test('a cycle with no finite stage: its notes, why nothing is drawn, and nothing else', () => {
  for (const [entries, why] of endless) {
    const [cycle] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    const d = design(solver, cycle, { ...OPTS, ic: '2' });
    assert.match(d.none ?? '', why, entries);
    assert.ok(d.notes.some(n => n[0] === 'inf' || n[0] === 'nan'), entries);
    assert.deepEqual([d.sens, d.spread, d.worst, d.standards, d.target], [null, null, null, [], null], entries);
  }
});

test('the sensitivities at the design point, in the program\'s digits', () => {
  for (const { cycle, d } of designs().slice(0, 60)) {
    const [Rb, Rc, h] = ['Rb', 'Rc', 'Hfe'].map(q => Number(cycle.values[q].text));
    const S = Rb / (Rb + h * Rc), G = h / (Rb + h * Rc);
    if (Number.isFinite(S) && Rb > 0.1 && Rc > 0.01 && h > 0.1 && Rb < 1e6 && Rc < 1e6 && h < 1e6 && !d.alone && d.none === null) {
      assert.ok(Math.abs(Number(d.sens.S) - S) < 0.006 && Math.abs(Number(d.sens.S10) - 10 * S) < 0.06, `${d.sens.S} for ${S}`);
      assert.ok(Math.abs(Number(d.sens.G) / G - 1) < 0.01, `${d.sens.G} for ${G}`);
    }
  }
  const [cycle] = native('12\n999\n470\n4.7\n100\n0.6\n999\n').cycles;
  assert.deepEqual(design(solver, cycle, OPTS).sens, { S: '0.50', S10: '5.00', G: '0.106', G10: '1.06' });
});

test('the 0.1 mA stage: Ic in three figures, each step of hFE its own', () => {
  const [cycle] = native('3.3\n1.65\n999\n16\n250\n0.6\n999\n').cycles;
  const d = design(solver, cycle, OPTS);
  const ic = d.spread.rows.map(r => r[2]);
  assert.equal(new Set(ic).size, ic.length, ic.join());
  assert.ok(ic.every(t => /^0\.[0-9]{4}$/.test(t) || /^0\.[1-9][0-9]{2}$/.test(t)), ic.join());
});

// ---- In the browsers ----

const DESKTOP = { width: 1600, height: 1000 };
const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

async function open(browser, viewport, context = null) {
  context = context || await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  // The order things were drawn in: each prompt's row, and the section.
  await page.evaluateOnNewDocument(() => {
    window.order = [];
    window.copied = [];
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: t => { window.copied.push(t); return Promise.resolve(); } } });
    addEventListener('DOMContentLoaded', () => {
      let last = '';
      new MutationObserver(() => {
        const rows = document.getElementById('screen').innerText.trimEnd().split('\n');
        const l = rows.at(-1);
        if (l !== last && /？$|。$/.test(l))
          window.order.push('prompt');
        last = l;
      }).observe(document.getElementById('screen'), { subtree: true, childList: true, characterData: true });
      document.getElementById('design').addEventListener('drawn', () => window.order.push('design'));
    });
  });
  await page.goto(site.url);
  await page.waitForFunction(() => document.getElementById('screen').innerText.includes('(V)？'), { timeout: 5000 });
  return { page, context };
}

async function cycle(page, entries) {
  const n = await page.evaluate(() => window.order.filter(o => o === 'design').length);
  for (const e of entries.split(' ')) {
    await page.keyboard.type(e);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(n => window.order.filter(o => o === 'design').length > n, { timeout: 10000 }, n);
}

// Each table's caption and cells, "*" after a cell marked solved (its
// number, then).
const tables = page => page.evaluate(() => [...document.querySelectorAll('#design table')].map(t => ({
  caption: t.caption.textContent,
  rows: [...t.rows].map(r => [...r.cells].map(c => c.classList.contains('solved') ? c.dataset.copy + '*' : c.textContent)),
})));

for (const name of ['chromium', 'firefox']) {
  test(`${name}: the section after a cycle, its notes, its fold and spread remembered, a pasted table`, async () => {
    const browser = browsers[name];
    const { page, context } = await open(browser, DESKTOP);
    await cycle(page, '12 6 999 4.7 173 0.65');
    const order = await page.evaluate(() => window.order.slice(-2));
    assert.deepEqual(order, ['prompt', 'design'], 'the menu drawn before the section');
    const shown = await tables(page);
    const [c] = native('12\n6\n999\n4.7\n173\n0.65\n999\n').cycles;
    const d = design(solver, c, OPTS);
    const [worst, spread, ...standards] = shown;
    assert.match(worst.caption, /^最悪：T -20〜70 °C、hFE 99.88〜299.64（25 °C）、抵抗 ±5 %/);
    assert.deepEqual(worst.rows.slice(1).map(r => r.slice(1)), d.worst.rows.map(r => r.cells));
    assert.deepEqual(worst.rows.map(r => r[0]), ['組み合わせ', '設計点（25 °C）', 'Vc 最低', 'Vc 最高', 'Ic 最小', 'Ic 最大']);
    assert.match(spread.caption, /hFE/);
    // The spread, each row with the band that the plot shades there.
    const band = new Map(d.worst.band.map(b => [b[0], b.slice(1)]));
    assert.deepEqual(spread.rows, [['hFE', 'Vc (V)', 'Ic (mA)', 'Ib (µA)', 'Vc 最低 (V)', 'Vc 最高 (V)', 'Ic 最小 (mA)',
      'Ic 最大 (mA)'], ...d.spread.rows.map(r => [...r, ...band.get(r[0])])]);
    assert.deepEqual(standards.map(t => t.caption.match(/(R[bc]) .*? (E[0-9 /E]+)/).slice(1).join(' ').trim()),
      ['Rb E12', 'Rb E24', 'Rb E96', 'Rc E12 / E24', 'Rc E96']);
    assert.deepEqual(standards[0].rows[0], ['Rb (KΩ)', 'hFE 最小 99.88', 'hFE 設計 173', 'hFE 最大 299.64', '設計の Vc に']);
    assert.deepEqual(standards[0].rows.slice(1), d.standards[0].rows.map((r, i) => [r[0],
      ...r.slice(1).map(c => `${c.vc} V / ${c.ic} mA`), i === d.standards[0].nearest ? '最も近い' : '']));
    const range = await page.$eval('#design-worst .range', e => e.textContent);
    assert.ok(range.startsWith(`Vc ${d.worst.range.vc[0]}〜${d.worst.range.vc[1]} V、Ic ${d.worst.range.ic[0]}〜`), range);
    const plot = await page.evaluate(() => {
      const svg = document.querySelector('#design svg');
      return { name: document.getElementById(svg.getAttribute('aria-labelledby')).textContent, role: svg.getAttribute('role'),
        texts: [...svg.querySelectorAll('text')].map(t => t.textContent), marks: svg.querySelectorAll('circle').length };
    });
    assert.match(plot.name, /hFE/);
    assert.equal(plot.role, 'img');
    assert.ok(['hFE', 'Vc (V)', 'Ic (mA)'].every(t => plot.texts.includes(t)) && plot.marks === 2, plot.texts.join());
    // The band, and the axes up to Vcc (the axes themselves: below).
    assert.ok(plot.texts.includes('Vcc 12 V'), plot.texts.join());
    assert.equal(await page.$$eval('#design svg polygon.band', p => p.length), 2);
    const notes = () => page.evaluate(() => {
      const n = document.querySelector('[aria-label="注意"]');
      return [n.id, n.children.length, n.textContent, n.getBoundingClientRect().height];
    });
    assert.deepEqual(await notes(), ['design-notes', 0, '', 0]);
    assert.match(await page.$eval('#design-S', e => e.textContent), /= 0\.47：.*約 4\.71 %/);
    assert.match(await page.$eval('#design-G', e => e.textContent), new RegExp(`= ${d.sens.G} mA/V：.*約 ${d.sens.G10} µA`));
    await (await page.$('#design-worst')).screenshot({ path: `${artifacts}/design-${name}-worst.png` });

    // A target current, and a field refused: its reason said, the tables kept.
    await page.$eval('#design-ic', e => { e.value = '2'; e.dispatchEvent(new Event('change')); });
    await page.waitForFunction(() => document.querySelector('#design-target .result'));
    const g = design(solver, c, { ...OPTS, ic: '2' }).target;
    assert.match(await page.$eval('#design-target .result', e => e.textContent), new RegExp(`Rc = \\(Vcc − Vc\\)/Ic = ${g.Rc} KΩ、Rb = ${g.Rb} KΩ`));
    assert.equal(await page.$$eval('#design-target table', t => t.length), g.standards.length);
    await (await page.$('#design-target')).screenshot({ path: `${artifacts}/design-${name}-target.png` });
    const before = await tables(page);
    await page.$eval('#design-tol', e => { e.value = '50'; e.dispatchEvent(new Event('change')); });
    assert.match(await page.$eval('#design-why', e => e.textContent), /許容差 の「50」は範囲の外です/);
    assert.equal(await page.$eval('#design-tol', e => e.getAttribute('aria-invalid')), 'true');
    await page.evaluate(() => new Promise(requestAnimationFrame).then(() => new Promise(r => setTimeout(r, 50))));
    assert.deepEqual(await tables(page), before, 'the tables kept');
    await page.$eval('#design-tol', e => { e.value = '5'; e.dispatchEvent(new Event('change')); });
    await page.$eval('#design-ic', e => { e.value = ''; e.dispatchEvent(new Event('change')); });
    await page.waitForFunction(() => !document.querySelector('#design-target .result') && !document.getElementById('design-why')?.isConnected);
    await page.screenshot({ path: `${artifacts}/design-${name}-desktop.png`, fullPage: true });
    const svg = await page.$('#design svg');
    await svg.screenshot({ path: `${artifacts}/design-${name}-plot.png` });

    await page.click('#screen');

    // Notes: Rc typed in ohms, and so Vc at Vbe.
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await cycle(page, '12 999 470 4700 100 0.6');
    const [id, count, text] = await notes();
    assert.equal(id, 'design-notes');
    assert.equal(count, 2);
    assert.match(text, /1000 KΩ 以上.*ohms typed.*0\.3 V 未満/);
    assert.deepEqual(await page.$$eval('#design-notes li', l => l.map(e => e.dataset.kind)), ['ohms', 'swing']);
    const note = await page.$('#design-notes');
    await note.screenshot({ path: `${artifacts}/design-${name}-note.png` });

    // The copy buttons: the table as tab-separated text.
    await page.click('#design-spread .copy');
    await page.waitForFunction(() => window.copied.length > 0);
    const tsv = (await page.evaluate(() => window.copied[0])).split('\n');
    assert.equal(tsv[0], 'hFE\tVc (V)\tIc (mA)\tIb (µA)\tVc 最低 (V)\tVc 最高 (V)\tIc 最小 (mA)\tIc 最大 (mA)');
    assert.equal(tsv.length, (await tables(page)).find(t => /動作点/.test(t.caption)).rows.length + 1);

    // A pasted table, typed into its own field (not into the window).
    // Under a header row, with a row that has a note.
    const rows = [{ line: 'Vcc\tVc\tRb\tRc\thFE\tVbe' }, ...pasted(40, 3), { line: '12 999 470 4700 100 0.6' }];
    const screen = await page.$eval('#screen', e => e.innerText);
    await page.click('#design-paste');
    await page.evaluate(text => {
      const area = document.getElementById('design-paste');
      const data = new DataTransfer();
      data.setData('text/plain', text);
      area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      area.value = text;
    }, rows.map(r => r.line).join('\n'));
    const solvedEvent = page.evaluate(() => new Promise(r => document.getElementById('design-circuits')
      .addEventListener('solved', e => r(e.detail.rows), { once: true })));
    await page.click('#design-solve');
    assert.equal(await solvedEvent, 41);
    const table = (await tables(page)).find(t => /回路の表/.test(t.caption));
    const noted = (r, sep) => r.notes.length ? r.notes.map(n => n[1]).join('・') + sep + r.notes.map(n => n[2]).join(' ') : '';
    const each = sep => [...circuits(solver, rows.map(r => r.line).join('\n'))].filter(([, r]) => !r.header).map(([cells, r]) => r.values
      ? [...QUANTITIES.map(q => r.values[q].text + (r.values[q].solved && sep === '' ? '*' : '')), r.fine.Ic, r.fine.Ib,
        noted(r, sep)]
      : [...QUANTITIES.map((q, i) => cells[i] ?? ''), '', '', r.why]);
    assert.deepEqual(table.rows.slice(1), each(''));
    assert.ok(each('').some(r => r[8] !== '' && r[6] !== ''), 'a row with a note');
    await page.click('#design-circuits .copy');
    await page.waitForFunction(() => window.copied.length > 1);
    const copied = (await page.evaluate(() => window.copied[1])).replace(/\n$/, '').split('\n').map(l => l.split('\t'));
    assert.deepEqual(copied, [table.rows[0], ...each('：')], 'the table as TSV, plain numbers, each note whole');
    // A note's whole text on focus.
    await page.focus('#design-circuits td.noted');
    assert.ok(await page.$eval('#design-circuits td.noted .whole', e => e.getBoundingClientRect().width > 0));
    await (await page.$('#design-circuits')).screenshot({ path: `${artifacts}/design-${name}-circuits.png` });
    assert.equal(await page.$eval('#screen', e => e.innerText), screen, 'nothing pasted into the window');

    // Folded, and a spread typed: both remembered on the next visit.
    await page.$eval('#design-min', e => { e.value = '100'; e.dispatchEvent(new Event('change')); });
    await page.$eval('#design-max', e => { e.value = '300'; e.dispatchEvent(new Event('change')); });
    await page.click('#design > summary');
    await page.waitForFunction(() => localStorage.getItem('biascalc.design') === 'hidden');  // after its toggle event
    await page.close();
    const again = await open(browser, DESKTOP, context);
    assert.equal(await again.page.$eval('#design', e => e.open), false);
    await again.page.waitForFunction(() => !document.getElementById('design').hidden);
    await again.page.click('#design > summary');
    await again.page.click('#screen');  // back to the window
    await cycle(again.page, '12 6 999 4.7 173 0.65');
    const hfes = (await tables(again.page)).find(t => /動作点/.test(t.caption)).rows.map(r => r[0]);
    assert.deepEqual([hfes[1], hfes.at(-1)], ['100', '300']);
    assert.deepEqual(await again.page.$$eval('#design input', f => f.slice(0, 2).map(e => e.value)), ['100', '300']);

    // From the window by keys alone: Esc, then Shift+Tab past the page's
    // start, the circuit's switch.  Last, as the focus goes through the
    // browser's own controls on the way, which headless Firefox then keeps
    // as its window's, so that no element of the page matches :focus.
    await again.page.keyboard.press('Escape');
    let reached = false;
    for (let i = 0; i < 12 && !reached; i++) {
      await again.page.keyboard.down('Shift');
      await again.page.keyboard.press('Tab');
      await again.page.keyboard.up('Shift');
      reached = await again.page.evaluate(() => document.activeElement.closest('#design') !== null);
    }
    assert.ok(reached, 'the section reached by Shift+Tab');
    await context.close();
  });
}

test('chromium: on a phone, the section below the drawing, the width of the screen', async () => {
  const { page, context } = await open(browsers.chromium, PHONE);
  await cycle(page, '12 6 999 4.7 173 0.65');
  const [circuit, sect] = await page.evaluate(() => ['circuit', 'design'].map(id => {
    const b = document.getElementById(id).getBoundingClientRect();
    return { top: b.top, bottom: b.bottom, left: b.left, right: b.right };
  }));
  assert.ok(sect.top >= circuit.bottom, 'below the drawing');
  assert.ok(sect.left >= 0 && sect.right <= 360 && sect.right - sect.left > 330, JSON.stringify(sect));
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360, 'nothing wider than the screen');
  await page.screenshot({ path: `${artifacts}/design-phone.png`, fullPage: true });
  await context.close();
});

test('chromium: a cycle read only in part is no stage to design: nothing drawn, nothing thrown', async () => {
  const { page, context } = await open(browsers.chromium, DESKTOP);
  const errors = [];
  page.on('pageerror', e => errors.push(String(e.message || e)));
  await page.waitForFunction(() => !document.getElementById('design').hidden);
  await page.evaluate(() => document.getElementById('circuit').dispatchEvent(new CustomEvent('cycle',
    { detail: { number: 1, values: { Ib: { text: '12.13', solved: true } } } })));
  await page.evaluate(() => new Promise(requestAnimationFrame).then(() => new Promise(r => setTimeout(r, 50))));
  assert.deepEqual(errors, []);
  assert.equal(await page.evaluate(() => window.order.includes('design')), false);
  await context.close();
});

// ---- The section as people read, copy and reach it ----

// Text and its ground in the page: each element with text of its own that
// is drawn (and each text of the plot), its colour and the colour under it,
// layer by layer; the contrast of each, WCAG's.
const contrasts = page => page.evaluate(() => {
  const rgba = c => {
    const m = c.match(/[\d.]+/g)?.map(Number) ?? [0, 0, 0, 0];
    return m.length < 4 ? [...m, 1] : m;
  };
  const under = e => {
    let top = null;
    for (let a = e; a; a = a.parentElement) {
      const c = rgba(getComputedStyle(a).backgroundColor);
      top = top ? top.map((v, i) => i < 3 ? v * top[3] + c[i] * c[3] * (1 - top[3]) : top[3] + c[3] * (1 - top[3])) : c;
      if (top[3] >= 0.999)
        break;
    }
    return top.map((v, i) => i < 3 && top[3] > 0 ? v / top[3] : v);
  };
  const lum = ([r, g, b]) => [r, g, b].map(v => v / 255).map(v => v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
    .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
  const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
  const out = [];
  for (const e of document.querySelectorAll('#design *')) {
    if (e.closest('.unseen, title, desc') || e.getClientRects().length === 0 || getComputedStyle(e).visibility !== 'visible' ||
      ![...e.childNodes].some(n => n.nodeType === 3 && n.data.trim()))
      continue;
    const svg = e instanceof SVGElement;
    const ink = rgba(getComputedStyle(e)[svg ? 'fill' : 'color']), ground = under(svg ? e.ownerSVGElement : e);
    out.push({ text: e.textContent.trim().slice(0, 30), ratio: ratio(ink, ground) });
  }
  return { out, ground: lum(under(document.getElementById('design-notes').parentElement)) };
});

// Every focusable control of the section that is drawn, and its size.
const controls = page => page.$$eval('#design :is(button, input, textarea, select, summary, [tabindex])', l => l
  .filter(e => e.getClientRects().length && !e.closest('[hidden]'))
  .map(e => ({ what: e.id || e.className || e.tagName, w: e.getBoundingClientRect().width, h: e.getBoundingClientRect().height })));

// A pasted table with a refused row, a row with notes and one with a solved value.
const PASTE = 'Vcc\tVc\tRb\tRc\thFE\tVbe\n12 999 470 4.7 100 0.6\n12 999 470 4700 100 0.6\n12 x 470 4.7 100 0.6\n' +
  '12 999 0 4.7 100 0.6\n5 2.5 999 2.4 290 0.65 7\n';

async function paste(page, text) {
  const solved = page.evaluate(() => new Promise(r => document.getElementById('design-circuits')
    .addEventListener('solved', e => r(e.detail.rows), { once: true })));
  await page.$eval('#design-paste', (e, t) => { e.value = t; }, text);
  await page.click('#design-solve');
  return solved;
}

const draws = page => page.evaluate(() => window.order.filter(o => o === 'design').length);
// A field typed into as a person does: the old text selected away.
async function typeInto(page, id, text) {
  await page.focus(id);
  await page.$eval(id, e => e.select());
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

for (const name of ['chromium', 'firefox']) {
  test(`${name}: at 1400 px every table in view, each column named, copied as numbers, refusals said in words`, async () => {
    const { page, context } = await open(browsers[name], { width: 1400, height: 900 });
    await cycle(page, '12 6 999 4.7 173 0.65');
    const [c] = native('12\n6\n999\n4.7\n173\n0.65\n999\n').cycles;
    const d = design(solver, c, { ...OPTS, ic: '2' });
    const n = await draws(page);
    await page.$eval('#design-ic', e => { e.value = '2'; e.dispatchEvent(new Event('change')); });
    await page.waitForFunction(n => window.order.filter(o => o === 'design').length > n, { timeout: 10000 }, n);
    assert.equal(await paste(page, PASTE), 5);

    // In view: no table wider than its box, no cell beyond the section, the
    // notes and reasons whole (wrapped under their row).
    const view = await page.evaluate(() => {
      const box = document.getElementById('design').getBoundingClientRect();
      return {
        wide: [...document.querySelectorAll('#design .table')].filter(t => t.scrollWidth > t.clientWidth + 1)
          .map(t => `${t.className} ${t.scrollWidth}/${t.clientWidth}`),
        beyond: [...document.querySelectorAll('#design :is(th, td)')].filter(e => e.getBoundingClientRect().right > box.right + 0.5)
          .map(e => e.textContent),
        cut: [...document.querySelectorAll('#design-circuits :is(td, th)')].filter(e => e.scrollWidth > e.clientWidth + 1)
          .map(e => e.textContent),
        long: [...document.querySelectorAll('#design-circuits tbody tr')].map(r => r.lastElementChild.textContent).filter(t => t),
      };
    });
    assert.deepEqual([view.wide, view.beyond, view.cut], [[], [], []], JSON.stringify(view));
    assert.ok(view.long.length >= 3, view.long.join());
    await page.screenshot({ path: `${artifacts}/design-${name}-1400.png`, fullPage: true });

    // Named: the hFE columns, and each copy button for its table.
    const heads = await page.$$eval('#design .standard thead tr', l => l.map(r => [...r.cells].map(c => c.textContent)));
    assert.equal(heads.length, d.standards.length + d.target.standards.length);
    for (const h of heads)
      assert.deepEqual(h.slice(1, 4), ['hFE 最小 99.88', 'hFE 設計 173', 'hFE 最大 299.64']);
    const named = await page.$$eval('#design button.copy', l => l.map(b => b.getAttribute('aria-label')));
    assert.equal(new Set(named).size, named.length, named.join(' | '));
    assert.deepEqual(named.slice(0, 2), ['TSV でコピー：最悪の場合の表', 'TSV でコピー：hFE のばらつきの表']);
    assert.equal(named.at(-1), 'TSV でコピー：回路の表');
    assert.ok(named.includes('TSV でコピー：目標の Ic の Rb E12 の表') && named.includes('TSV でコピー：Rc E96 の表'), named.join());
    if (name === 'chromium') {
      const ax = [], walk = n => { if (n.role === 'button' && n.name.startsWith('TSV')) ax.push(n.name); n.children?.forEach(walk); };
      walk(await page.accessibility.snapshot());
      assert.deepEqual(ax, named, 'the names a screen reader hears');
    }

    // Copied as numbers: one a cell, the units in the head, the notes in a
    // column of their own.
    const copies = await page.evaluate(async () => {
      const got = [];
      for (const b of document.querySelectorAll('#design button.copy')) {
        b.click();
        await new Promise(r => setTimeout(r));
        got.push(window.copied.at(-1));
      }
      return got;
    });
    const split = t => t.replace(/\n$/, '').split('\n').map(l => l.split('\t'));
    const NUMBER = /^[-+]?([0-9]+(\.[0-9]+)?|INF|NAN)$/;
    copies.forEach((t, i) => {
      const [head, ...body] = split(t);
      for (const r of body)
        assert.equal(r.length, head.length, `${named[i]}: ${r.join('|')}`);
      head.forEach((h, k) => {
        if (/\((V|mA|µA|KΩ|°C)\)$|^hFE$/.test(h))
          for (const r of body.filter(r => !/セル|読めません/.test(r.at(-1))))
            assert.ok(r[k] === '' || NUMBER.test(r[k]), `${named[i]}, ${h}: ${r[k]}`);
      });
    });
    const std = split(copies[2]), s0 = d.target.standards[0];  // the target's come first
    assert.deepEqual(std[0], ['Rb (KΩ)', 'hFE 最小 99.88 Vc (V)', 'hFE 最小 99.88 Ic (mA)', 'hFE 設計 173 Vc (V)',
      'hFE 設計 173 Ic (mA)', 'hFE 最大 299.64 Vc (V)', 'hFE 最大 299.64 Ic (mA)', '設計の Vc に']);
    assert.deepEqual(std.slice(1), s0.rows.map((r, i) => [r[0], ...r.slice(1).flatMap(c => [c.vc, c.ic]),
      i === s0.nearest ? '最も近い' : '']));
    const circ = split(copies.at(-1));
    assert.deepEqual(circ[1].slice(0, 2), ['12', '6.30'], 'a solved value copied as its number');
    assert.match(circ[2][8], /Rc を Ω で\?.*：/, 'the notes in their own column');

    // A solved cell says so in its text, not only by its ground.
    const solved = await page.$eval('#design-circuits td.solved', e => [e.textContent, e.querySelector('.unseen')?.textContent]);
    assert.deepEqual(solved, ['6.30*（求めた値）', '（求めた値）']);

    // Refused fields: why beside the field, as its description; the tables
    // kept; full-width digits and the ideographic space read as the window
    // reads them.
    const before = await tables(page);
    for (const [f, text, why] of [['#design-min', 'abc', /hFE 最小 の「abc」は数として読めません/],
      ['#design-min', '０', /範囲の外/], ['#design-tol', '８０', /許容差 の「80」は範囲の外です/]]) {
      await typeInto(page, f, text);
      await page.keyboard.press('Tab');
      await page.waitForFunction(() => document.getElementById('design-why')?.isConnected);
      const said = await page.$eval(f, e => {
        const to = document.getElementById(e.getAttribute('aria-describedby'));
        return [to?.textContent, e.getAttribute('aria-invalid'), to?.previousElementSibling?.contains(e)];
      });
      assert.match(said[0] ?? '', why, text);
      assert.deepEqual(said.slice(1), ['true', true], text);
      if (name === 'chromium') {
        const node = await page.accessibility.snapshot({ root: await page.$(f) });
        assert.match(node.description ?? '', why, 'the field\'s description');
      }
      assert.deepEqual(await tables(page), before, 'the tables kept');
      await typeInto(page, f, f === '#design-tol' ? '5' : '');
      await page.keyboard.press('Tab');
    }
    await page.waitForFunction(() => !document.getElementById('design-why')?.isConnected);
    await typeInto(page, '#design-min', '　５０　');
    await typeInto(page, '#design-max', '３００');
    await page.keyboard.press('Tab');
    // (The redraw after the tolerance's may come first.)
    await page.waitForFunction(() => document.querySelector('#design-spread-table tbody th')?.textContent === '50',
      { timeout: 10000 });
    const hfes = (await tables(page)).find(t => /動作点/.test(t.caption)).rows.map(r => r[0]);
    assert.deepEqual([hfes[1], hfes.at(-1)], ['50', '300']);
    assert.equal(await page.$eval('#design-min', e => e.hasAttribute('aria-describedby')), false);
    await context.close();
  });

  test(`${name}: after each field's edit, Tab reaches the next control and the redraw leaves the focus there`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await cycle(page, '12 6 999 4.7 173 0.65');
    // [field, text, whether it draws the section again]
    for (const [f, text, draws] of [['min', '90', false], ['max', '310', true], ['tmin', '-25', true], ['tmax', '75', true],
      ['tol', '2', true], ['drift', '-2.1', true], ['xtb', '1.4', true], ['ic', '2', true]]) {
      const n = await page.evaluate(() => window.order.filter(o => o === 'design').length);
      await typeInto(page, '#design-' + f, text);
      await page.keyboard.press('Tab');
      await page.evaluate(() => { window.next = document.activeElement; });
      if (draws)
        await page.waitForFunction(n => window.order.filter(o => o === 'design').length > n, { timeout: 10000 }, n);
      else
        await page.waitForFunction(() => document.getElementById('design-why')?.isConnected);
      await page.evaluate(() => new Promise(requestAnimationFrame));
      const at = await page.evaluate(() => [document.activeElement === window.next, window.next.isConnected,
        window.next.closest('#design') !== null, window.next.id || window.next.getAttribute('aria-label')]);
      assert.deepEqual(at.slice(0, 3), [true, true, true], `after ${f}: ${at[3]}`);
    }
    await context.close();
  });

  test(`${name}: the plot reads off values: three labelled ticks on each axis, Vc from 0 to Vcc, Ic from 0, its table named`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await cycle(page, '12 6 999 4.7 173 0.65');
    const [c] = native('12\n6\n999\n4.7\n173\n0.65\n999\n').cycles;
    const d = design(solver, c, OPTS);
    const p = await page.evaluate(() => {
      const svg = document.querySelector('#design svg');
      const ticks = cls => [...svg.querySelectorAll(`text.tick${cls}`)].map(t => [t.textContent, Number(t.getAttribute(cls ? 'y' : 'x'))]);
      const details = document.getElementById(svg.getAttribute('aria-details'));
      return {
        vc: ticks('.vc'), ic: ticks('.ic'), x: ticks(':not(.vc):not(.ic)'), grid: svg.querySelectorAll('.grid').length,
        table: details?.tagName, caption: details?.caption?.textContent,
        desc: document.getElementById(svg.getAttribute('aria-describedby'))?.textContent,
        texts: [...svg.querySelectorAll('text')].map(t => t.textContent), bands: svg.querySelectorAll('polygon.band').length,
      };
    });
    for (const axis of ['vc', 'ic', 'x'])
      assert.ok(p[axis].length >= 3, `${axis}: ${JSON.stringify(p[axis])}`);
    // Upward in value, upward on the screen; from 0.
    for (const axis of ['vc', 'ic']) {
      assert.equal(Number(p[axis][0][0]), 0, axis);
      p[axis].slice(1).forEach(([t, y], i) => assert.ok(Number(t) > Number(p[axis][i][0]) && y < p[axis][i][1], axis));
    }
    assert.ok(Number(p.vc.at(-1)[0]) >= 12, 'Vc up to Vcc');
    assert.ok(Number(p.ic.at(-1)[0]) >= Number(d.worst.range.ic[1]), 'Ic up to its highest');
    assert.deepEqual([p.x[0][0], p.x.at(-1)[0]], [d.spread.min, d.spread.max]);
    assert.ok(p.grid >= 6 && p.bands === 2, JSON.stringify(p));
    assert.ok(p.texts.includes('Vcc 12 V') && p.texts.some(t => t.includes(`Vc ${d.spread.rows.find(r => r[0] === d.spread.design)[1]} V`)), p.texts.join());
    assert.equal(p.table, 'TABLE');
    assert.match(p.caption, /動作点/);
    assert.ok(p.desc.includes(p.caption), p.desc);
    await (await page.$('#design svg')).screenshot({ path: `${artifacts}/design-${name}-plot-axes.png` });
    await context.close();
  });

  test(`${name}: a cycle with no finite stage (Rb +INF): why, and no table, plot or NAN`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await cycle(page, '12 12 999 4.7 100 0.6');
    const got = await page.evaluate(() => {
      const box = document.getElementById('design');
      return { none: document.getElementById('design-none').textContent, shown: document.getElementById('design-none').offsetHeight > 0,
        tables: box.querySelectorAll('.per-cycle table').length, plots: box.querySelectorAll('svg').length,
        notes: [...document.querySelectorAll('#design-notes li')].map(l => l.dataset.kind), text: box.innerText };
    });
    assert.match(got.none, /^Rb が \+INF：/);
    assert.deepEqual([got.shown, got.tables, got.plots, got.notes], [true, 0, 0, ['swing', 'inf']]);
    assert.doesNotMatch(got.text, /NAN|約 [-+]?INF/);
    await context.close();
  });
}

test('chromium: on a touch screen every control of the section 44 by 44 px at least', async () => {
  const { page, context } = await open(browsers.chromium, PHONE);
  await cycle(page, '12 6 999 4.7 173 0.65');
  await page.$eval('#design-ic', e => { e.value = '2'; e.dispatchEvent(new Event('change')); });
  await page.waitForFunction(() => document.querySelector('#design-target .result'));
  assert.equal(await paste(page, PASTE), 5);
  const small = (await controls(page)).filter(c => c.w < 44 - 0.5 || c.h < 44 - 0.5);
  assert.deepEqual(small, []);
  assert.ok((await controls(page)).length > 20);
  await context.close();
});

test('chromium: light, dark and forced colours: text 4.5:1 or more, the section dark in a dark scheme', async () => {
  const { page, context } = await open(browsers.chromium, DESKTOP);
  await cycle(page, '12 6 999 4.7 173 0.65');
  await page.$eval('#design-ic', e => { e.value = '2'; e.dispatchEvent(new Event('change')); });
  await page.waitForFunction(() => document.querySelector('#design-target .result'));
  assert.equal(await paste(page, PASTE), 5);
  await page.focus('#design-circuits td.noted');
  const cdp = await page.createCDPSession();  // (puppeteer knows no forced colours)
  for (const [scheme, forced] of [['light', 'none'], ['dark', 'none'], ['light', 'active'], ['dark', 'active']]) {
    await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-color-scheme', value: scheme },
      { name: 'forced-colors', value: forced }] });
    const { out, ground } = await contrasts(page);
    const low = out.filter(t => t.ratio < 4.5);
    assert.deepEqual(low, [], `${scheme}, forced colours ${forced}`);
    assert.ok(out.length > 100, `${out.length} texts`);
    if (scheme === 'dark' && forced === 'none')
      assert.ok(ground < 0.05, `a dark ground: luminance ${ground}`);
    await page.screenshot({ path: `${artifacts}/design-${scheme}-${forced === 'active' ? 'forced' : 'plain'}.png`, fullPage: true });
  }
  await context.close();
});

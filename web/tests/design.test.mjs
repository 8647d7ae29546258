// The design section: its tables against the native program, cell by cell,
// for random circuits (in node, with the site's biasdesign.wasm); its notes
// case by case; then the section in headless Chromium and Firefox ESR,
// typed at, copied and printed as a person would (the printout read with
// pdftotext, its pages kept as PNG by pdftoppm).
//   SITE       the built site (build-web/web)
//   BIASCALC_BROWSER  chromium or firefox: that browser's tests alone; none: those in node
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { circuitBatch, stageBatch } from './circuits.mjs';
import { serve } from './serve.mjs';
import { closeAll, launch, selected, tested } from './browsers.mjs';
import { parseNotes } from '../make-records.mjs';

const test = selected(eachTest);

// The site's own modules, with the texts made when it was built.
const { CycleReader } = await import(pathToFileURL(process.env.SITE + '/cycle.js'));
const { Solver, ENTRIES: QUANTITIES } = await import(pathToFileURL(process.env.SITE + '/design-solver.js'));
const { design, circuits, fields, spreadFor } = await import(pathToFileURL(process.env.SITE + '/design-model.js'));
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
  await closeAll(Object.values(browsers));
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
      // Random circuits, most no stage that a transistor makes, and random
      // stages that one does.
      made = [circuitBatch(200, 25), stageBatch(200, 26)].flatMap(({ text }) => native(text).cycles)
        .map(c => ({ cycle: c, d: design(solver, c, OPTS) }));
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
    const cells = r => [r.T, r.Vcc, r.hFE, r.Vbe, r.Rb, r.Rc];
    assert.deepEqual(cells(w.rows[0]), ['25', e[0], e[4], e[5], e[2], e[3]], 'the nominal row: the design point');
    assert.deepEqual(w.rows.flatMap(r => r.which).sort(), ['ic-max', 'ic-min', 'nominal', 'p-max', 'vc-max', 'vc-min']);
    // Each corner: a temperature end, its junction above it by θJA times its
    // power, hFE min or max taken there by the law, Vbe by its drift, each
    // resistor at a tolerance end; in five figures.
    const near = (got, x, what) => assert.ok(Math.abs(Number(got) - x) <= 5e-5 * Math.abs(x) + 1e-12, `${what}: ${got} for ${x}`);
    for (const r of w.rows.slice(1)) {
      const [T, Tj, h, vbe, rb, rc] = [r.T, r.Tj, r.hFE, r.Vbe, r.Rb, r.Rc].map(Number);
      assert.ok(T === -20 || T === 70, `T ${T}`);
      assert.ok(Math.abs(Tj - (T + 200 * Number(r.P) / 1000)) <= 0.011, `Tj ${Tj} at ${T} °C and ${r.P} mW`);
      const law = ((Tj + 273.15) / T0) ** 1.5;
      assert.ok([d.spread.min, d.spread.max].some(m => Math.abs(h - Number(m) * law) <= 1e-4 * h), `hFE ${h} at ${Tj}`);
      assert.ok(Math.abs(vbe - (Number(e[5]) - 0.002 * (Tj - 25))) <= 5e-5 * vbe + 2e-5, `Vbe ${vbe} at ${Tj}`);
      assert.ok([0.95, 1.05].some(k => Math.abs(rb - Number(e[2]) * k) <= 5e-5 * rb), `Rb ${rb}`);
      assert.ok([0.95, 1.05].some(k => Math.abs(rc - Number(e[3]) * k) <= 5e-5 * rc), `Rc ${rc}`);
      assert.equal(r.Vcc, e[0], 'the supply exact');
    }
    // The rows that name an end hold it, among the band's too (it runs over
    // the same corners at hFE min and max); the range holds the design point.
    const vcs = w.rows.map(r => Number(r.Vc));
    const of = k => w.rows.find(r => r.which.includes(k));
    if (vcs.every(Number.isFinite) && w.band.every(b => b.slice(1).every(t => /^-?[0-9.]+$/.test(t)))) {
      assert.equal(Math.min(...vcs), Number(w.range.vc[0]));
      assert.equal(Math.max(...vcs), Number(w.range.vc[1]));
      assert.ok(Number(w.range.vc[0]) <= Number(cycle.values.Vc.text) && Number(cycle.values.Vc.text) <= Number(w.range.vc[1]),
        'the range holds the design point');
      assert.ok(Math.min(...w.band.map(b => Number(b[1]))) >= Number(w.range.vc[0]) - 0.0101, 'the band within the range');
      assert.ok(Math.abs(Number(w.range.low) - (Number(of('vc-min').Vc) - Number(of('vc-min').Vbe))) <= 0.0101, 'Vc - Vbe');
      assert.ok(Math.abs(Number(w.range.high) - (Number(e[0]) - Number(of('vc-max').Vc))) <= 0.0101, 'Vcc - Vc');
      // (The headroom in two decimals: 0.30 may stand for a little less.)
      const room = Math.min(Number(w.range.low), Number(w.range.high));
      assert.ok(d.notes.some(n => n[0] === 'corner') ? room <= 0.3 : room >= 0.3, `no room to swing: ${room}`);
    }
    for (const r of w.rows) {
      rows.push([r.Vcc, '999', r.Rb, r.Rc, r.hFE, r.Vbe]);
      want.push([r.Vc, r.Ic, r.Ib]);
    }
  }
  assert.ok(tables > 50, `${tables} worst cases among ${designs().length} circuits`);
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

// The worst case's corners as the test works them out: every temperature
// end, hFE end (its 25 °C value taken there by the law), resistor end, in
// five figures; each solved by the native program.
function corners(e, lo, hi, f) {
  const five = x => String(Number(x.toPrecision(5)));
  const all = [];
  for (const T of [f.tmin, f.tmax].map(Number))
    for (const h of [lo, hi].map(Number))
      for (const rb of [-1, 1])
        for (const rc of [-1, 1]) {
          const k = s => 1 + s * Number(f.tol) / 100;
          all.push({ T, h: h * ((T + 273.15) / 298.15) ** Number(f.xtb), vbe: Number(e[5]) + Number(f.drift) / 1000 * (T - 25),
            rb: Number(e[2]) * k(rb), rc: Number(e[3]) * k(rc) });
        }
  const got = native(batch(all.map(c => [e[0], '999', five(c.rb), five(c.rc), five(c.h), five(c.vbe)]))).cycles;
  return all.map((c, i) => ({ ...c, vc: Number(got[i].values.Vc.text), ic: Number(got[i].values.Ic.text) }));
}

test('the worst case chooses its corners: the lowest and highest Vc and Ic of all sixteen, at other coefficients too', () => {
  const options = [{ xtb: '0' }, { xtb: '2.5', drift: '-1.5' }, { tmin: '0', tmax: '100', tol: '1' },
    { tmin: '-40', tmax: '85', tol: '10', drift: '-2.5', xtb: '1' }].map(o => ({ theta: '0', ...o }));
  let checked = 0;
  for (const { cycle } of designs().filter((_, i) => i % 200 < 30)) {
    for (const o of options) {
      const f = { ...OPTS, ...o }, d = design(solver, cycle, f);
      if (d.worst === null || d.worst.why || !d.worst.rows.every(r => [r.Vc, r.Ic].every(t => /^-?[0-9.]+$/.test(t))))
        continue;
      checked++;
      const all = corners(d.entries, d.spread.min, d.spread.max, f), w = d.worst, what = `${d.entries.join(' ')} ${JSON.stringify(o)}`;
      const near = (a, b, rel) => Math.abs(a - b) <= rel * Math.abs(b) + 1e-9;
      for (const [name, key, pick] of [['vc-min', 'vc', Math.min], ['vc-max', 'vc', Math.max], ['ic-min', 'ic', Math.min],
        ['ic-max', 'ic', Math.max]]) {
        const best = pick(...all.map(c => c[key]));
        const r = w.rows.find(r => r.which.includes(name));
        const [T, h, vbe, rb, rc, vc, ic] = [r.T, r.hFE, r.Vbe, r.Rb, r.Rc, r.Vc, r.Ic].map(Number);
        // The row is a corner: the same entries as one of the test's, and
        // at the end the test finds (to the last printed digit).
        const at = all.filter(c => c.T === T && near(h, c.h, 6e-5) && near(vbe, c.vbe, 6e-5) && near(rb, c.rb, 6e-5) &&
          near(rc, c.rc, 6e-5));
        assert.equal(at.length, 1, `${what}: ${name} row ${JSON.stringify(r)} is one of the corners`);
        assert.ok(Math.abs((key === 'vc' ? vc : ic) - best) <= 0.0101, `${what}: ${name} ${key === 'vc' ? vc : ic}, the corners' ${best}`);
      }
      assert.ok(Math.abs(Number(w.range.vc[0]) - Math.min(...all.map(c => c.vc))) <= 0.0101, `${what}: range`);
      assert.ok(Math.abs(Number(w.range.ic[1]) - Math.max(...all.map(c => c.ic))) <= 0.0101, `${what}: range`);
    }
  }
  assert.ok(checked > 60, `${checked} worst cases checked`);
});

test('a spread typed for one stage: kept for another only while it holds its hFE, and the worst case holds the design point', () => {
  let s = 91, kept = 0, dropped = 0, checked = 0;
  const rnd = () => (s = (Math.imul(s, 1103515245) + 12345) >>> 0) / 2 ** 32;
  for (const { cycle } of designs().filter((_, i) => i >= 200)) {
    const h = Number(cycle.values.Hfe.text);
    if (!(h > 0 && h < 1e6))
      continue;
    // A range typed for another stage: around h or away from it.
    const lo = h * (0.3 + rnd()), hi = lo * (1.5 + 3 * rnd()), f = { ...OPTS, min: lo.toFixed(2), max: hi.toFixed(2), hfe: '77.7' };
    const holds = Number(f.min) <= h && h <= Number(f.max);
    const r = spreadFor(f, cycle.values.Hfe.text);
    // Else the default: 1/√3 to √3 times h, in two decimals.
    const byDefault = [h / Math.sqrt(3), h * Math.sqrt(3)].map(x => x.toFixed(2).replace(/\.?0+$/, ''));
    assert.deepEqual([r.min, r.max, r.kept], holds ? [f.min, f.max, true] : [...byDefault, false]);
    holds ? kept++ : dropped++;
    const d = design(solver, cycle, f);
    if (d.worst === null || d.worst.why || !/^[0-9.]+$/.test(cycle.values.Vc.text))
      continue;
    checked++;
    const [vc, ic] = [cycle.values.Vc.text, cycle.values.Ic.text].map(Number);
    assert.ok(Number(d.worst.range.vc[0]) <= vc && vc <= Number(d.worst.range.vc[1]), `Vc ${vc} in ${d.worst.range.vc}`);
    assert.ok(Number(d.worst.range.ic[0]) - 0.005 <= ic && ic <= Number(d.worst.range.ic[1]) + 0.005, `Ic ${ic} in ${d.worst.range.ic}`);
    assert.equal(d.kept, holds);
    assert.equal(d.notes.some(n => n[0] === 'spread'), false, 'a range kept holds the design hFE');
  }
  assert.ok(kept > 20 && dropped > 20 && checked > 100, `${kept} kept, ${dropped} dropped, ${checked} checked`);
  // Typed for this very stage, it stays, and a design hFE outside it is noted.
  const own = spreadFor({ min: '161', max: '400', hfe: '137.4' }, '137.4');
  assert.deepEqual(own, { min: '161', max: '400', kept: false });
});

// The corners' junctions worked out by the test: Tj = T + θJA P at the
// corner's own stage, by the circuit's equation in double precision.
function junction(c, theta) {
  let Tj = c.T;
  for (let i = 0; i < 200; i++) {
    const h = c.h * ((Tj + 273.15) / 298.15) ** c.xtb, vbe = c.vbe25 + c.drift / 1000 * (Tj - 25) + c.dvbe;
    const vc = (c.vcc * c.rb + c.rc * h * vbe) / (c.rc * h + c.rb);
    const ic = (c.vcc - vc) / c.rc, ib = (vc - vbe) / c.rb;  // mA, kilo-ohms
    Tj = c.T + theta * (vc * (ic - ib) + vbe * ib) / 1000;
  }
  return Tj;
}

test('self-heating, the supply\'s tolerance and Vbe\'s spread: each corner a console cycle, its junction the fixed point', () => {
  const f = { ...OPTS, min: '101', max: '301', theta: '250', supply: '5', vbe: '25' };
  const [cycle] = native('24\n999\n470\n2.4\n191.6\n0.686\n999\n').cycles;
  const stages = [{ cycle, f }, ...designs().filter((_, i) => i >= 200 && i < 240)
    .map(({ cycle: c }) => ({ cycle: c, f: { ...OPTS, theta: '250', supply: '5', vbe: '25' } }))];
  const rows = [], want = [];
  let checked = 0;
  for (const { cycle: c, f: o } of stages) {
    const d = design(solver, c, o);
    if (d.worst === null || d.worst.why)
      continue;
    const e = d.entries.map(Number);
    for (const r of d.worst.rows.slice(1)) {
      // The corner's ends, as its entries show them; its hFE end as the
      // one of min and max that the law takes nearer.
      const vcc = Number(r.Vcc), rb = Number(r.Rb), rc = Number(r.Rc);
      assert.ok([0.95, 1.05].some(k => Math.abs(vcc / (e[0] * k) - 1) < 6e-5), `Vcc ${vcc} at an end of ±5 % of ${e[0]}`);
      const law = ((Number(r.Tj) + 273.15) / 298.15) ** 1.5;
      const h = [d.spread.min, d.spread.max].map(Number).reduce((a, b) => Math.abs(b * law - r.hFE) < Math.abs(a * law - r.hFE) ? b : a);
      const dvbe = Number(r.Vbe) - (e[5] - 0.002 * (Number(r.Tj) - 25));
      assert.ok(Math.abs(Math.abs(dvbe) - 0.025) < 2e-4, `Vbe ${r.Vbe}: ±25 mV from the law at ${r.Tj} °C (${dvbe})`);
      const Tj = junction({ T: Number(r.T), h, xtb: 1.5, vbe25: e[5], drift: -2, dvbe: Math.sign(dvbe) * 0.025, vcc, rb, rc }, 250);
      assert.ok(Math.abs(Tj - Number(r.Tj)) <= 0.02 + 1e-4 * Math.abs(Tj), `Tj ${r.Tj}, the fixed point ${Tj.toFixed(3)}`);
      rows.push([r.Vcc, '999', r.Rb, r.Rc, r.hFE, r.Vbe]);
      want.push([r.Vc, r.Ic, r.Ib]);
      checked++;
    }
  }
  assert.ok(checked > 100, `${checked} corners`);
  const got = native(batch(rows)).cycles;
  got.forEach((c, i) => {
    const what = `entries ${rows[i].join(' ')}`;
    assert.equal(want[i][0], c.values.Vc.text, what);
    fineIs(want[i][1], c.values.Ic.text, what);
    fineIs(want[i][2], c.values.Ib.text, what);
  });
  // The issue's 24 V stage: its band holds what SPICE gives with the
  // junction heated (Vc 7.91 to 17.49 V).
  const w = design(solver, cycle, f).worst.range;
  assert.ok(Number(w.vc[0]) <= 7.91 && Number(w.vc[1]) >= 17.49, JSON.stringify(w));
});

test('pairs of standard resistors: each pair\'s Vc and Ic the native program\'s, its range the worst case\'s, the nearest said', () => {
  const rows = [], want = [];
  let pairs = 0;
  for (const { cycle, d } of designs().filter((_, i) => i >= 200 && i < 260)) {
    if (!d.pairs.length)
      continue;
    for (const t of d.pairs) {
      for (const r of t.rows) {
        pairs++;
        rows.push(changed(cycle, { Rb: r.Rb, Rc: r.Rc, Vc: '999' }));
        want.push([r.Vc, r.Ic]);
      }
      // The nearest: no other pair's Vc closer to the design's.
      const off = t.rows.map(r => Math.abs(Number(r.Vc) - Number(cycle.values.Vc.text)));
      assert.equal(off[t.nearest], Math.min(...off), `nearest of ${t.rows.map(r => r.Vc)}`);
      // Each pair's range the worst case of the stage typed with it.
      const r = t.rows[0], again = native(changed(cycle, { Rb: r.Rb, Rc: r.Rc, Vc: '999' }).join('\n') + '\n999\n').cycles[0];
      const w = design(solver, again, OPTS).worst;
      if (w && !w.why)
        assert.deepEqual([r.vc_low, r.vc_high, r.ic_low, r.ic_high], [...w.range.vc, ...w.range.ic], `${r.Rb} ${r.Rc}`);
    }
    // Every pair of neighbours, each series.
    assert.deepEqual(d.pairs.flatMap(t => t.series.split(' / ')).sort(), ['E12', 'E24', 'E96']);
  }
  assert.ok(pairs > 200, `${pairs} pairs`);
  const got = native(batch(rows)).cycles;
  got.forEach((c, i) => {
    assert.equal(want[i][0], c.values.Vc.text, rows[i].join(' '));
    fineIs(want[i][1], c.values.Ic.text, rows[i].join(' '));
  });
  // With a current wanted, the pair nearest it.
  const [c] = native('12\n6\n999\n4.7\n100\n0.6\n999\n').cycles;
  const g = design(solver, c, { ...OPTS, ic: '2' }).target;
  for (const t of g.pairs) {
    const off = t.rows.map(r => Math.abs(Number(r.Ic) - 2));
    assert.equal(off[t.nearest], Math.min(...off));
    assert.equal(t.by, 'ic');
  }
});

test('the current note names the likely cause: the supply in millivolts, else Rc; a current wanted beyond it refused', () => {
  const hint = (entries, f = OPTS) => {
    const [c] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    const d = design(solver, c, f);
    return [...d.notes, ...d.target?.notes ?? []].filter(n => n[0] === 'current').map(n => n[2]);
  };
  assert.match(hint('12000 999 470 4.7 100 0.6')[0], /Vcc を mV で/);
  assert.match(hint('12 6 999 0.01 100 0.6')[0], /Rc を KΩ で/);
  const [c] = native('12\n6\n999\n4.7\n100\n0.6\n999\n').cycles;
  assert.match(design(solver, c, { ...OPTS, ic: '600' }).target.why, /目標の Ic（600 mA）は 0 mA より大きく 100 mA 以下/);
});

test('a target current: Rc = (Vcc - Vc) / Ic, then Rb by the program, each with its standard values', () => {
  const [cycle] = native('12\n6\n999\n4.7\n100\n0.6\n999\n').cycles;
  const g = design(solver, cycle, { ...OPTS, ic: '2' }).target;
  assert.deepEqual([g.Rc, g.Rb, g.cells.join(' ')], ['3.00', '270.00', '12 6 999 3 100 0.6']);
  assert.deepEqual(g.standards.map(s => s.q + ' ' + s.series), ['Rb E12 / E24', 'Rb E96', 'Rc E12', 'Rc E24', 'Rc E96']);
  const rows = [], want = [];
  for (const { cycle: c, d } of designs()) {
    if (d.spread === null)
      continue;
    // (At most 90 mA: beyond 100 mA the target is refused, below.)
    const ic = Math.min(Number(c.values.Ic.text) * 1.5 || 1, 90).toPrecision(3);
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

test('a target current that no Rc gives: Vc at Vcc, refused with the reason, no Rc or Rb', () => {
  for (const entries of ['12 12 470 4.7 100 0.6', '5 5 100 2.2 150 0.65']) {
    const [cycle] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    const g = design(solver, cycle, { ...OPTS, ic: '2' }).target;
    assert.ok(g !== null, entries);
    assert.match(g.why ?? '', /Rc は求まりません/, entries);
    assert.match(g.en ?? '', /^No Rc gives Ic 2 mA/, entries);
    assert.equal(g.Rc, undefined, entries);
  }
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
  const cycles = [...circuitBatch(count / 2, seed).cycles, ...stageBatch(count / 2, seed).cycles];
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
    'collector resistor, current gain, base-emitter voltage', 'VCC VC RB RC HFE VBE']) {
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
// the issue's stages, and sound ones with none.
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
  ['5 999 1000 1 100 0.7', ['corner']],
  // Unsound, each with its note.
  ['12 999 470000 4.7 100 0.6', ['rb-ohms', 'swing', 'corner']],
  ['12 6 999 470 100 0.6', ['range']],
  ['12 6 999 0.01 100 0.6', ['current', 'corner-current', 'power']],
  ['12000 999 470 4.7 100 0.6', ['current', 'supply', 'power']],
  ['12 11.9 470 4.7 999 0.6', ['gain', 'swing', 'corner']],
  ['12 999 0.47 4.7 100 0.6', ['swing', 'corner']],
  ['999 999 470 4.7 100 0.6', ['markers']],
  ['10 5 200 1 999 999', ['markers']],
  ['12 6 999 10 999 0.6', ['markers']],
  ['12 13 999 4.7 100 0.6', ['vc', 'Rb']],
  ['12 13 470 4.7 999 0.6', ['vc', 'Hfe']],
  ['12 999 470 4700 100 0.6', ['ohms', 'swing', 'corner']],
  ['12 999 470 4.7 100 650', ['vc', 'vbe']],
  ['12 0.5 470 4.7 100 0.6', ['vc']],
  ['0 999 470 4.7 100 0.6', ['vc', 'Vcc']],
  ['12 999 0 4.7 100 0.6', ['Rb', 'swing', 'nan']],
  ['12 999 470 0 100 0.6', ['Rc', 'swing', 'nan']],
  ['12 12 999 4.7 100 0.6', ['swing', 'inf']],
  ['12 12 470 999 100 0.6', ['Rc', 'swing', 'nan']],
  ['+INF 1 470 4.7 100 0.6', ['current', 'supply', 'inf']],
  // The worst case's: no room at a corner, a corner's current, the power;
  // and no worst case for a stage that no transistor makes.
  ['5 999 68 2.2 300 0.65', ['corner']],
  ['12 6 999 0.075 100 0.7', ['corner-current', 'power']],
  ['12 999 470 4.7 100 600', ['vc', 'vbe']],
  // Each threshold, just inside and just outside.  (Near the stage's own
  // thresholds its corners have no room to swing, or carry too much.)
  ['12 999 1000 999.99 1 0.6', []],
  ['12 999 1000 1000 1 0.6', ['ohms']],
  ['12 999 99999 4.7 100 0.6', ['range', 'swing', 'corner']],
  ['12 999 100000 4.7 100 0.6', ['rb-ohms', 'swing', 'corner']],
  ['12 999 470 4.7 100 0.4', []],
  ['12 999 470 4.7 100 0.39', ['vbe']],
  ['12 999 470 4.7 100 0.9', []],
  ['12 999 470 4.7 100 0.91', ['vbe']],
  ['12 999 10000 100 100 0.6', []],
  ['12 999 10000.01 100 100 0.6', ['range']],
  ['12 6 999 111.11 100 0.6', []],
  ['12 6 999 111.12 100 0.6', ['range']],
  ['2 1.2 999 0.01 100 0.6', ['corner-current']],
  ['2 1.2 999 0.0099 100 0.6', ['range', 'corner-current']],
  ['12 6 999 0.0601 100 0.6', ['corner-current', 'power']],
  ['12 6 999 0.0599 100 0.6', ['current', 'corner-current', 'power']],
  ['500 250 999 100 100 0.6', ['power']],
  ['500.01 250 999 100 100 0.6', ['supply', 'power']],
  ['12 6 42.4 4.7 999 0.6', []],
  ['12 6 42.2 4.7 999 0.6', ['gain']],
  ['12 0.91 999 4.7 100 0.6', ['corner']],
  ['12 0.89 999 4.7 100 0.6', ['swing', 'corner']],
  ['12 11.69 999 0.47 100 0.6', ['corner']],
  ['12 11.71 999 0.47 100 0.6', ['swing', 'corner']],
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
  // Two 999s: the note alone, nothing drawn from a marker; nor from a stage
  // that no transistor makes (Vbe in millivolts, currents backwards).
  for (const entries of ['12 6 999 999 100 0.6', '12 999 470 4.7 100 600', '12 13 470 4.7 100 0.6']) {
    const [cycle] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    const d = design(solver, cycle, { ...OPTS, ic: '2' });
    assert.deepEqual([d.alone, d.spread, d.worst, d.standards, d.pairs, d.target], [true, null, null, [], [], null], entries);
    assert.ok(d.notes.length > 0, entries);
  }
});

// The notes' table, read from its source as the module is built from it.
const NOTES = parseNotes(readFileSync(new URL('../design-notes.cpp', import.meta.url), 'utf8'));

// A float's shortest digits, as a person types them; ohms with a K or M.
function shortest(f) {
  for (let p = 1; ; p++) {
    const t = Number(f.toPrecision(p));
    if (Math.fround(t) === f)
      return t.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 });
  }
}
const rating = o => o >= 1e6 ? shortest(Math.fround(o / 1e6)) + ' MΩ' : o >= 1e3 ? shortest(Math.fround(o / 1e3)) + ' KΩ'
  : shortest(o) + ' Ω';

// A text of the table as a pattern: its thresholds and the stage's values
// put in, any other value left open.
function pattern(note, text, cycle) {
  const known = { lo: note.lo, hi: note.hi };
  const quote = t => note.as === 'RATING' ? rating(t) : shortest(t);
  const esc = t => t.replace(/[.*+?^$()|[\]\\]/g, '\\$&');
  return new RegExp('^' + text.split(/(\{[a-zA-Z_]+\})/).map(part => {
    const name = /^\{(.+)\}$/.exec(part)?.[1];
    if (name === undefined)
      return esc(part);
    if (name in known)
      return esc(quote(known[name]));
    return cycle?.values[name] ? esc(cycle.values[name].text) : '(.+?)';
  }).join('') + '$');
}

test('the notes\' texts: each the table\'s, with its thresholds and the stage\'s values, in both languages', () => {
  const seen = new Set();
  for (const [entries] of notes) {
    const [cycle] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    for (const [kind, brief, ja, en] of design(solver, cycle, OPTS).notes) {
      const note = NOTES.find(n => n.kind === kind);
      // (The worst case's notes quote a corner's values, not the stage's.)
      const values = ['corner', 'corner-current', 'power', 'spread'].includes(kind) ? null : cycle;
      assert.ok(note, `${kind} is in the table`);
      seen.add(kind);
      assert.match(brief, pattern(note, note.brief, values), `${entries}: ${kind}`);
      assert.match(ja, pattern(note, note.ja, values), `${entries}: ${kind}`);
      assert.match(en, pattern(note, note.en, values), `${entries}: ${kind}`);
    }
  }
  // Every threshold of a note is quoted by both its texts, and every kind
  // of the table but the worst case's corner was met above.
  for (const n of NOTES) {
    for (const t of ['lo', 'hi'])
      for (const text of [n.ja, n.en])
        assert.equal(text.includes(`{${t}}`), n[t] !== null, `${n.kind}: {${t}} in ${text}`);
    assert.ok(seen.has(n.kind) || n.kind === 'spread' || n.kind === 'target', `a case with the note ${n.kind}`);
  }
  // A spread typed for this stage that does not hold its hFE.
  const [cycle] = native('12\n999\n470\n4.7\n137.4\n0.6\n999\n').cycles;
  const d = design(solver, cycle, { ...OPTS, min: '161', max: '400', hfe: '137.4' });
  const [kind, , ja, en] = d.notes.find(n => n[0] === 'spread') ?? [];
  const note = NOTES.find(n => n.kind === 'spread');
  assert.equal(kind, 'spread');
  assert.match(ja, pattern(note, note.ja, cycle));
  assert.match(en, pattern(note, note.en, cycle));
  assert.ok(ja.includes('137.4') && ja.includes('161〜400'), ja);
});

test('the fields: a letter, zero, a range upside down, a tolerance of 50 % refused with the reason', () => {
  assert.deepEqual(fields({}).values, { min: '', max: '', tmin: '-20', tmax: '70', tol: '5', drift: '-2', xtb: '1.5',
    theta: '200', supply: '0', vbe: '0', ic: '', rs: '0', rl: '', vcesat: '0.2' });
  assert.deepEqual(fields({ tmin: '－２０', ic: '２' }).values.tmin, '-20', 'full-width, as the window reads it');
  for (const [f, why, field] of [
    [{ tol: '50' }, /許容差.*範囲の外/, 'tol'], [{ tol: '0' }, /許容差.*範囲の外/, 'tol'],
    [{ tol: 'x' }, /許容差.*数として読めません/, 'tol'], [{ tmin: '80' }, /温度の下限 80 °C が上限 70 °C/, 'tmin'],
    [{ ic: '0' }, /目標の Ic/, 'ic'], [{ ic: '2mA' }, /読めません/, 'ic'], [{ min: '300', max: '100' }, /最小 300 が最大 100/, 'min'],
    [{ min: '100' }, /両方/, 'max'], [{ xtb: '' }, /XTB が空/, 'xtb'], [{ drift: '-2000' }, /温度係数/, 'drift'],
    [{ tmax: '+INF' }, /読めません/, 'tmax'], [{ theta: '-1' }, /熱抵抗 θJA.*範囲の外/, 'theta'],
    [{ theta: 'x' }, /熱抵抗 θJA.*読めません/, 'theta'], [{ theta: '+NAN' }, /熱抵抗 θJA.*読めません/, 'theta'],
    [{ supply: '50' }, /電源の許容差.*範囲の外/, 'supply'], [{ supply: '-1' }, /電源の許容差.*範囲の外/, 'supply'],
    [{ supply: '-INF' }, /電源の許容差.*読めません/, 'supply'], [{ vbe: '-5' }, /Vbe のばらつき.*範囲の外/, 'vbe'],
    [{ vbe: '5mV' }, /Vbe のばらつき.*読めません/, 'vbe']]) {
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
  for (const { cycle, d } of designs().filter((_, i) => i % 200 < 30)) {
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

// The minus signs a person may type or paste: the ASCII one, the one the
// page writes in its hints (U+2212), the full-width one an IME commits.
const MINUSES = ['-', '\u2212', '\uff0d'];

test('every minus, in every field and in a pasted table: the ASCII one\'s reading', () => {
  for (const m of MINUSES) {
    assert.deepEqual(fields({ tmin: `${m}40`, tmax: '85', drift: `${m}2.5` }).values, { ...OPTS, tmin: '-40', tmax: '85',
      drift: '-2.5' }, `${m}40`);
    // A field that takes no negative refuses it for its range, never as
    // something that is not a number.
    for (const f of Object.keys(OPTS)) {
      const r = fields({ [f]: `${m}1` });
      assert.doesNotMatch(r.why ?? '', /読めません/, `${f}: ${m}1`);
      if (r.why === undefined)
        assert.equal(r.values[f], '-1', `${f}: ${m}1`);
    }
    const [[cells, r]] = [...circuits(solver, `12\t999\t470\t4.7\t100\t${m}0.6`)];
    assert.equal(cells[5], '-0.6');
    assert.equal(r.refused, 5);
    assert.match(r.why, /負の値/, m);
  }
});

test('the fields\' refusals in Japanese, then English', () => {
  for (const f of [{ tol: 'x' }, { tol: '50' }, { xtb: '' }, { min: '100' }, { min: '300', max: '100' }, { tmin: '80' }]) {
    const r = fields(f);
    assert.match(r.why, /[ぁ-んァ-ン一-龯]/, JSON.stringify(f));
    assert.match(r.en, /^[A-Za-z][\x20-\x7e−°µ]+\.$/, JSON.stringify(f));
  }
});

// The notes' thresholds, from their table.
const note = kind => NOTES.find(n => n.kind === kind);

test('a target current beyond a small-signal stage\'s, or none, refused with the reason; no Rc, no Rb', () => {
  const [cycle] = native('12\n6\n999\n4.7\n100\n0.6\n999\n').cycles;
  const most = note('current').hi, target = note('target');
  assert.ok(target, 'a note for the target current in the table');
  const t = ic => design(solver, cycle, { ...OPTS, ic }).target;
  assert.equal(t(shortest(most)).why, null, `${most} mA taken`);
  for (const ic of [shortest(Math.fround(most * 1.01)), '1e20', '100000000000000000000']) {
    const g = t(ic);
    assert.equal(g.Rc, undefined, ic);
    // The note's texts, its zero and the current note's threshold put in.
    const known = { lo: shortest(target.lo), max: shortest(most) };
    const esc = t => t.replace(/[.*+?^$()|[\]\\]/g, '\\$&');
    for (const [text, got] of [[target.ja, g.why], [target.en, g.en]]) {
      const want = text.split(/(\{[a-zA-Z]+\})/).map(p => /^\{/.test(p) ? p.slice(1, -1) in known ? esc(known[p.slice(1, -1)])
        : '(.+?)' : esc(p)).join('');
      assert.match(got ?? '', new RegExp(`^${want}$`), ic);
    }
  }
  assert.match(fields({ ic: '0' }).why, /目標の Ic の「0」は範囲の外です/);
});

test('a resistor below 0.01 KΩ said in ohms, never 0.00 KΩ', () => {
  // Rc for 2 mA from 0.1 mV: 0.05 Ω.
  const [high] = native('12\n11.9999\n999\n4.7\n100\n0.6\n999\n').cycles;
  const g = design(solver, high, { ...OPTS, ic: '2' }).target;
  const ohms = t => Number(/^([0-9.]+) Ω$/.exec(t)?.[1]);
  const rc = (Math.fround(12) - Math.fround(11.9999)) / 2 * 1000;
  assert.ok(Math.abs(ohms(g.said.Rc) / rc - 1) < 0.01, `Rc ${g.said.Rc} for ${rc} Ω`);
  // Rb solved from 10 µV across it: about 0.41 Ω; its note says so in ohms.
  const [low] = native('12\n0.60001\n999\n4.7\n100\n0.6\n999\n').cycles;
  assert.equal(low.values.Rb.text, '0.00', 'the program\'s own two decimals');
  const d = design(solver, low, OPTS);
  const ib = (Math.fround(12) - Math.fround(0.60001)) / 4.7 / 100, rb = (Math.fround(0.60001) - Math.fround(0.6)) / ib * 1000;
  assert.ok(Math.abs(ohms(d.resistors.Rb) / rb - 1) < 0.05, `Rb ${d.resistors.Rb} for ${rb} Ω`);
  const range = d.notes.find(n => n[0] === 'range');
  assert.ok(range && range[2].includes(d.resistors.Rb) && range[3].includes(d.resistors.Rb), JSON.stringify(range));
  for (const text of [JSON.stringify(d), JSON.stringify(g)])
    assert.doesNotMatch(text, /(^|[^0-9.])0\.00 [KkＫ]Ω/);
});

test('the kilo-ohm spelled one way, the program\'s KΩ, in every note in both languages', () => {
  for (const n of NOTES)
    for (const text of [n.brief, n.ja, n.en])
      assert.doesNotMatch(text, /kΩ|ｋΩ/, `${n.kind}: ${text}`);
  assert.ok(NOTES.some(n => n.en.includes('KΩ')), 'KΩ in English too');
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
    const [worst, spread, ...rest] = shown.filter(t => !t.caption.startsWith('増幅器') && t.caption !== '最悪の場合の角で');
    const standards = rest.filter(t => !t.caption.startsWith('Rb と Rc の組'));
    assert.match(worst.caption, /^最悪：T -20〜70 °C、hFE 99.88〜299.64（25 °C）、抵抗 ±5 %/);
    assert.deepEqual(worst.rows[0], ['組み合わせ', 'T (°C)', 'Tj (°C)', 'hFE', 'Vbe (V)', 'Rb (KΩ)', 'Rc (KΩ)', 'Vc (V)', 'Ic (mA)',
      'Ib (µA)', 'P (mW)']);
    assert.deepEqual(worst.rows.slice(1).map(r => r.slice(1)),
      d.worst.rows.map(r => [r.T, r.Tj, r.hFE, r.Vbe, r.Rb, r.Rc, r.Vc, r.Ic, r.Ib, r.P]));
    assert.deepEqual(worst.rows.map(r => r[0]).slice(1), ['設計点（25 °C）', 'Vc 最低', 'Vc 最高', 'Ic 最小', 'Ic 最大', '電力最大']);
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
    assert.equal(await page.$$eval('#design-target table', t => t.length), g.standards.length + g.pairs.length);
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
    assert.equal(count, 3);
    assert.match(text, /1000 KΩ 以上.*ohms typed.*0\.3 V 未満.*最悪の組み合わせ/);
    assert.deepEqual(await page.$$eval('#design-notes li', l => l.map(e => e.dataset.kind)), ['ohms', 'swing', 'corner']);
    const note = await page.$('#design-notes');
    await note.screenshot({ path: `${artifacts}/design-${name}-note.png` });

    // The copy buttons: the table as tab-separated text.
    await page.click('#design-spread .copy');
    await page.waitForFunction(() => window.copied.length > 0);
    const tsv = (await page.evaluate(() => window.copied[0])).split('\n');
    const spreadShown = (await tables(page)).find(t => /動作点/.test(t.caption));
    assert.equal(tsv[0], spreadShown.caption, 'its caption first');
    assert.equal(tsv[1], 'hFE\tVc (V)\tIc (mA)\tIb (µA)\tVc 最低 (V)\tVc 最高 (V)\tIc 最小 (mA)\tIc 最大 (mA)');
    assert.equal(tsv.length, spreadShown.rows.length + 2);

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
    // Shown: a note's kinds after 注 (its whole text hidden but there), a
    // refusal after 入力できません; copied: the entry solved in a column of
    // its own, then the notes whole.
    const noted = (r, sep) => r.notes.length ? (sep === '' ? '注：' : '') + r.notes.map(n => n[1]).join('・') + sep +
      r.notes.map(n => n[2]).join(' ') : '';
    const unsolved = (r, sep) => [...r.cells, '', '', ...sep === '' ? [] : [''], '入力どおりには解いていません：' +
      noted(r, sep).replace(/^注：/, '')];
    const each = sep => [...circuits(solver, rows.map(r => r.line).join('\n'))].filter(([, r]) => !r.header).map(([cells, r]) => r.alone
      ? unsolved({ ...r, cells }, sep) : r.values ? [...QUANTITIES.map(q => r.values[q].text + (r.values[q].solved && sep === '' ? '*' : '')), r.fine.Ic, r.fine.Ib,
        ...sep === '' ? [] : [QUANTITIES.filter(q => r.values[q].solved).map(q => ({ Hfe: 'hFE' })[q] ?? q).join('、')], noted(r, sep)]
      : [...QUANTITIES.map((q, i) => cells[i] ?? ''), '', '', ...sep === '' ? [] : [''], '入力できません：' + r.why]);
    assert.deepEqual(table.rows.slice(1), each(''));
    assert.ok(each('').some(r => r[8] !== '' && r[6] !== ''), 'a row with a note');
    await page.click('#design-circuits .copy');
    await page.waitForFunction(() => window.copied.length > 1);
    const [caption, ...copied] = (await page.evaluate(() => window.copied[1])).replace(/\n$/, '').split('\n').map(l => l.split('\t'));
    assert.deepEqual(caption, [table.caption]);
    assert.deepEqual(copied, [[...table.rows[0].slice(0, 8), '求めた値', '注'], ...each('：')],
      'the table as TSV, plain numbers, the entry solved, each note whole');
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

    // From the window by keys alone, the way forward out of it: Esc, then
    // Tab, past the circuit's switch.  Last, as the focus may go on through
    // the browser's own controls, which headless Firefox then keeps as its
    // window's, so that no element of the page matches :focus.
    await again.page.keyboard.press('Escape');
    let reached = false;
    for (let i = 0; i < 12 && !reached; i++) {
      await again.page.keyboard.press('Tab');
      reached = await again.page.evaluate(() => document.activeElement.closest('#design') !== null);
    }
    assert.ok(reached, 'the section reached by Tab');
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
  // A default shown as a field's placeholder is text too (axe measures none).
  for (const e of document.querySelectorAll('#design input')) {
    if (e.placeholder && e.value === '' && e.getClientRects().length) {
      // Its colour over the field's ground, at its alpha and opacity.
      const style = getComputedStyle(e, '::placeholder'), ink = rgba(style.color), ground = under(e);
      const a = ink[3] * Number(style.opacity || 1);
      out.push({ text: `placeholder ${e.placeholder}`, ratio: ratio(ink.map((v, i) => v * a + ground[i] * (1 - a)), ground) });
    }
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
    // (Each copy's first line its caption, then the table.)
    const split = t => t.replace(/\n$/, '').split('\n').slice(1).map(l => l.split('\t'));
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
    assert.deepEqual([circ[1][8], circ[2][8]], ['Vc', 'Vc'], 'the entry solved in a column of its own');
    assert.match(circ[2][9], /Rc を Ω で\?.*：/, 'the notes in their own column');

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
        rules: [...svg.querySelectorAll('path.grid')].map(g => /^M[0-9.]+ ([0-9.]+) H/.exec(g.getAttribute('d'))?.[1])
          .filter(y => y !== undefined).map(Number),
        hfe: [...svg.querySelectorAll('text.tick:not(.vc):not(.ic)')].map(t => [t.textContent, Number(t.getAttribute('x'))]),
        lines: Object.fromEntries(['vc', 'ic'].map(k => [k, svg.querySelector(`polyline.${k}.line`).getAttribute('points')
          .split(' ').map(xy => xy.split(',').map(Number))])),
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
    // Each curve read back through its own axis (the grid's rules, each
    // with its label on that side) and the hFE axis (log, its end labels):
    // the table's values, to a pixel.
    assert.equal(p.rules.length, p.vc.length, 'a rule for each label');
    const scale = ticks => {
      const [t0, t1] = [ticks[0][0], ticks.at(-1)[0]].map(Number), [y0, y1] = [p.rules[0], p.rules.at(-1)];
      return y => t0 + (y - y0) * (t1 - t0) / (y1 - y0);
    };
    const [[h0, x0], [h1, x1]] = [p.hfe[0], p.hfe.at(-1)].map(([t, x]) => [Math.log(Number(t)), x]);
    const hfeAt = x => Math.exp(h0 + (x - x0) * (h1 - h0) / (x1 - x0));
    d.spread.rows.forEach((r, i) => {
      assert.ok(Math.abs(hfeAt(p.lines.vc[i][0]) / Number(r[0]) - 1) < 0.01, `hFE ${r[0]} at x ${p.lines.vc[i][0]}`);
      for (const [k, col] of [['vc', 1], ['ic', 2]]) {
        const ticks = p[k], pixel = Math.abs((Number(ticks.at(-1)[0]) - Number(ticks[0][0])) / (ticks.at(-1)[1] - ticks[0][1]));
        const got = scale(ticks)(p.lines[k][i][1]);
        assert.ok(Math.abs(got - Number(r[col])) <= pixel, `${k} ${r[col]} drawn at ${got.toFixed(3)} (a pixel ${pixel.toFixed(3)})`);
      }
    });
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

// Firefox, whose protocol emulates no scheme: the light one, placeholders
// too.
test('firefox: text 4.5:1 or more, the defaults shown as placeholders too', async () => {
  const { page, context } = await open(browsers.firefox, DESKTOP);
  await cycle(page, '12 6 999 4.7 173 0.65');
  const { out } = await contrasts(page);
  assert.deepEqual(out.filter(t => t.ratio < 4.5), []);
  assert.equal(out.filter(t => t.text.startsWith('placeholder')).length, 2, 'hFE 最小 and 最大 by default');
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
    assert.equal(out.filter(t => t.text.startsWith('placeholder')).length, 2, 'hFE 最小 and 最大 by default');
    if (scheme === 'dark' && forced === 'none')
      assert.ok(ground < 0.05, `a dark ground: luminance ${ground}`);
    await page.screenshot({ path: `${artifacts}/design-${scheme}-${forced === 'active' ? 'forced' : 'plain'}.png`, fullPage: true });
  }
  await context.close();
});

// Set a field as a person does, and wait for the section drawn with it;
// the spread's two, both before either is taken.
async function setField(page, id, text) {
  const n = await draws(page);
  await page.$eval(id, (e, t) => { e.value = t; e.dispatchEvent(new Event('change')); }, text);
  await page.waitForFunction(n => window.order.filter(o => o === 'design').length > n, { timeout: 10000 }, n);
}
async function setSpread(page, min, max) {
  await page.$eval('#design-min', (e, t) => { e.value = t; }, min);
  await setField(page, '#design-max', max);
}

async function again(page, entries) {
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await cycle(page, entries);
}

for (const name of ['chromium', 'firefox']) {
  test(`${name}: the worst case a designer acts on: self-heating and power shown, every note in 注意 and in the table of circuits, a spread that follows its stage, tables whole`, async () => {
    const { page, context } = await open(browsers[name], { width: 1536, height: 900 });
    const kinds = () => page.$$eval('#design-notes li', l => l.map(e => e.dataset.kind));
    const worstHead = () => page.$$eval('#design-worst thead th', l => l.map(e => e.textContent));
    const wide = () => page.$$eval('#design .table', l => l.filter(t => t.scrollWidth > t.clientWidth + 1).map(t => t.className));

    // A spread typed for one stage ...
    await cycle(page, '9 999 1200 4.7 301 0.640');
    await setSpread(page, '201', '451');
    assert.match(await page.$eval('#design-worst caption', e => e.textContent), /hFE 201〜451/);
    // ... is not that of the next, whose hFE it does not hold: the default
    // is back, and the worst case holds the design point.
    await again(page, '12 999 470 4.7 100 0.6');
    assert.deepEqual(await page.$$eval('#design-min, #design-max', l => l.map(e => [e.value, e.placeholder])),
      [['', '57.74'], ['', '173.21']]);
    const range = await page.$eval('#design-worst .range', e => e.textContent);
    const [lo, hi] = /^Vc ([0-9.]+)〜([0-9.]+) V/.exec(range).slice(1).map(Number);
    assert.ok(lo <= 6.30 && 6.30 <= hi, range);
    assert.deepEqual(await kinds(), []);

    // The 24 V stage at 250 K/W: each corner at its junction, its power.
    await setField(page, '#design-theta', '250');
    await again(page, '24 999 470 2.4 191.6 0.686');
    await setSpread(page, '101', '301');
    assert.deepEqual(await worstHead(), ['組み合わせ', 'T (°C)', 'Tj (°C)', 'hFE', 'Vbe (V)', 'Rb (KΩ)', 'Rc (KΩ)', 'Vc (V)', 'Ic (mA)',
      'Ib (µA)', 'P (mW)']);
    assert.match(await page.$eval('#design-worst caption', e => e.textContent), /θJA 250 K\/W/);
    const [c] = native('24\n999\n470\n2.4\n191.6\n0.686\n999\n').cycles;
    const d = design(solver, c, { ...OPTS, theta: '250', min: '101', max: '301' });
    assert.deepEqual(await page.$$eval('#design-worst tbody tr', l => l.map(r => r.cells[2].textContent)), d.worst.rows.map(r => r.Tj));
    assert.match(await page.$eval('#design-worst', e => e.textContent), new RegExp(`設計点で ${d.worst.heat.P} mW`));
    assert.deepEqual(await wide(), []);
    await page.screenshot({ path: `${artifacts}/design-${name}-24V-1536.png`, fullPage: true });
    await page.setViewport({ width: 1600, height: 900 });
    assert.deepEqual(await wide(), []);
    await page.screenshot({ path: `${artifacts}/design-${name}-24V-1600.png`, fullPage: true });

    // Too much current and power at the corners, and no room at one: in
    // 注意, and in the table of circuits' 注 for the same rows.
    await setField(page, '#design-theta', '200');
    await again(page, '12 6 999 0.075 100 0.7');
    assert.deepEqual(await kinds(), ['corner-current', 'power']);
    await again(page, '5 999 68 2.2 300 0.65');
    assert.deepEqual(await kinds(), ['corner']);
    assert.equal(await paste(page, '12 6 999 0.075 100 0.7\n5 999 68 2.2 300 0.65'), 2);
    const notes = await page.$$eval('#design-circuits tbody tr', l => l.map(r => r.lastElementChild.dataset.copy ?? ''));
    assert.match(notes[0], /最悪で Ic 過大.*電力が大きすぎ/);
    assert.match(notes[1], /最悪で振幅なし/);

    // A stage that no transistor makes: its notes alone.
    await again(page, '12 999 470 4.7 100 600');
    assert.deepEqual(await kinds(), ['vc', 'vbe']);
    assert.equal(await page.$$eval('#design .per-cycle table', l => l.filter(t => t.offsetParent !== null).length), 0);
    await context.close();
  });
}

// ---- The section as people copy, print, name and type into it ----

// A pasted table with a refused row, noted rows, a row with two 999s and
// an entry too long for its cell on the screen.
const PASTED = PASTE + '12 6 999 999 100 0.6\n12 999 53109.876543 4.7 100 0.6\n';
// The fields whose ranges take a negative (their hints: −55〜150 °C,
// −10〜10 mV/K); the others take none.
const NEGATIVE = ['tmin', 'tmax', 'drift'];
// Text without its blanks, in its NFKC forms, and without an ideograph
// that a PDF's text may give as a radical of its own (⻘ for 青).
const squeeze = t => t.normalize('NFKC').replace(/[\s\u2e80-\u2fdf]+|[\u9752]/g, '');

// The cycle of the section's tests, with coefficients that are not the
// defaults, a target current and the pasted table.
async function filled(page) {
  await cycle(page, '12 6 999 4.7 173 0.65');
  await page.evaluate(() => {
    for (const [f, t] of [['drift', '-1.7'], ['xtb', '1.3'], ['tol', '2'], ['ic', '2']]) {
      const e = document.getElementById('design-' + f);
      e.value = t;
      e.dispatchEvent(new Event('change'));
    }
  });
  await page.waitForFunction(() => /±2 %/.test(document.querySelector('#design-worst caption')?.textContent) &&
    document.querySelector('#design-target .result'), { timeout: 10000 });
  assert.equal(await paste(page, PASTED), 7);
}

for (const name of ['chromium', 'firefox']) {
  test(`${name}: each copy led by its caption: the stage, the series, the temperatures, tolerance and coefficients; said, failed too`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await filled(page);
    const [c] = native('12\n6\n999\n4.7\n173\n0.65\n999\n').cycles;
    const d = design(solver, c, { ...OPTS, drift: '-1.7', xtb: '1.3', tol: '2', ic: '2' });
    const copies = await page.evaluate(async () => {
      const got = [];
      const said = () => document.getElementById('design-said')?.textContent;
      for (const b of document.querySelectorAll('#design button.copy')) {
        b.click();
        for (let i = 0; i < 200 && (await new Promise(r => setTimeout(r, 10)), !said()); i++)
          ;
        const t = b.previousElementSibling.querySelector('table');
        got.push({ caption: t.caption.textContent, text: window.copied.at(-1), said: document.getElementById('design-said').textContent,
          role: document.getElementById('design-said').getAttribute('role') });
      }
      return got;
    });
    for (const k of copies) {
      const [first, head] = k.text.split('\n');
      assert.equal(first, k.caption.replace(/\s+/g, ' ').trim(), 'the caption first');
      assert.ok(!head.includes(k.caption.slice(0, 8)), 'then the head');
      assert.match(k.said, /コピーしました/);
      assert.equal(k.role, 'status');
    }
    const [worst, spread] = copies.map(k => k.text.split('\n')[0]);
    for (const part of ['T -20〜70 °C', '±2 %', 'Vbe の温度係数 -1.7 mV/K', 'XTB 1.3', 'Vcc 12 V', `Rb ${c.values.Rb.text} KΩ`,
      'Rc 4.7 KΩ', 'Vbe 0.65 V'])
      assert.ok(worst.includes(part), `${worst}: ${part}`);
    for (const part of ['Vbe の温度係数 -1.7 mV/K', 'XTB 1.3', 'Rc 4.7 KΩ', 'Vbe 0.65 V'])
      assert.ok(spread.includes(part), `${spread}: ${part}`);
    // The standard values' (the target's first): each its series and the
    // entries it was solved with.
    const std = copies.map(k => k.text.split('\n')[0]).filter(t => t.includes('の近くの'));
    const all = [...d.target.standards, ...d.standards];
    assert.equal(std.length, all.length);
    std.forEach((t, i) => {
      assert.ok(t.includes(`の ${all[i].series} の値`) && t.includes('Vcc 12 V') && t.includes('Vbe 0.65 V') &&
        t.includes(all[i].q === 'Rb' ? 'Rc ' : 'Rb '), t);
      if (i >= d.target.standards.length)
        assert.ok(t.includes('Vc 6 V'), t);
    });
    // The table of circuits: which entry of each row was solved.
    const circ = copies.at(-1).text.split('\n').map(l => l.split('\t'));
    const at = circ[1].indexOf('求めた値');
    assert.ok(at > 0, circ[1].join('|'));
    assert.deepEqual(circ.slice(2, 8).map(r => r[at]), ['Vc', 'Vc', '', 'Vc', '', ''], circ.map(r => r.join('|')).join('\n'));

    // A copy that fails (no clipboard, and the older command refusing or
    // throwing) is said as a failure.
    for (const how of ['false', 'throw']) {
      const said = await page.evaluate(async how => {
        navigator.clipboard.writeText = () => Promise.reject(new Error('denied'));
        document.execCommand = () => { if (how === 'throw') throw new Error('no'); return false; };
        const b = document.querySelector('#design-spread button.copy');
        b.click();
        const said = () => document.getElementById('design-said').textContent;
        for (let i = 0; i < 200 && (await new Promise(r => setTimeout(r, 10)), !/できません/.test(said())); i++)
          ;
        return [b.textContent, said()];
      }, how);
      assert.equal(said[0], 'コピーできませんでした', how);
      assert.match(said[1], /コピーできませんでした.*The copy failed/, how);
    }
    await context.close();
  });

  test(`${name}: fields named as their errors name them, the errors in Japanese and English, the English 12 px or more`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await cycle(page, '12 999 470 4700 100 0.6');  // with notes
    for (const f of Object.keys(OPTS)) {
      await typeInto(page, '#design-' + f, 'x');
      await page.keyboard.press('Tab');
      await page.waitForFunction(() => document.getElementById('design-why')?.isConnected);
      const [ja, en] = await page.$eval('#design-why', e => [e.firstChild.textContent, e.querySelector('[lang=en]')?.textContent]);
      const said = /^(.+) の「x」は数として読めません。$/.exec(ja)?.[1];
      assert.ok(said, ja);
      assert.match(en ?? '', /^The .+ "x" is not a number\.$/, f);
      // The name a screen reader gives the field: Chromium's tree; Firefox's
      // protocol has none, so the attribute that names it there.
      const named = name === 'chromium' ? (await page.accessibility.snapshot({ root: await page.$('#design-' + f) }))?.name
        : await page.$eval('#design-' + f, e => e.getAttribute('aria-label') ?? e.closest('label').textContent.trim());
      assert.equal(named, said, f);
      await typeInto(page, '#design-' + f, OPTS[f]);  // as it was
      await page.keyboard.press('Tab');
    }
    await page.waitForFunction(() => !document.getElementById('design-why')?.isConnected);
    await typeInto(page, '#design-tol', '50');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.getElementById('design-why')?.isConnected);
    const small = await page.$$eval('#design [lang=en]', l => l.filter(e => e.getClientRects().length && e.textContent.trim())
      .map(e => [e.textContent.trim().slice(0, 30), parseFloat(getComputedStyle(e).fontSize)]));
    assert.ok(small.length >= 5, JSON.stringify(small));
    assert.deepEqual(small.filter(([, px]) => px < 12), [], 'English lines of 12 px or more');
    await context.close();
  });

  test(`${name}: the minus the page writes and the full-width one taken; a keyboard with a minus where a field takes one`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await cycle(page, '12 6 999 4.7 173 0.65');
    const modes = await page.$$eval('#design input', l => Object.fromEntries(l.map(e => [e.id.replace('design-', ''), e.inputMode])));
    for (const f of Object.keys(OPTS))
      assert.equal(modes[f], NEGATIVE.includes(f) ? 'text' : 'decimal', f);
    await typeInto(page, '#design-tmin', '\u221230');
    await typeInto(page, '#design-drift', '\uff0d１．５');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => /T -30〜70 °C.*Vbe の温度係数 -1\.5 mV\/K/.test(document.querySelector('#design-worst caption')
      ?.textContent), { timeout: 10000 });
    assert.equal(await page.evaluate(() => document.getElementById('design-why')?.isConnected ?? false), false);
    // And in the table of circuits: read, then refused as a negative.
    await paste(page, '12\t999\t470\t4.7\t100\t\u22120.6\n');
    assert.match(await page.$eval('#design-circuits tbody tr', r => r.lastElementChild.textContent), /Vbe の「-0.6」は負の値です/);
    await context.close();
  });

  test(`${name}: the table of circuits: 注 on its line, no empty strips, refusals and notes told apart, two 999s not a result`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await filled(page);
    const t = await page.evaluate(() => {
      const table = document.querySelector('#design-circuits table');
      const top = e => e.getBoundingClientRect().top;
      const look = e => { const s = getComputedStyle(e); return [s.color, s.fontWeight, getComputedStyle(e.parentElement).backgroundColor]; };
      const rows = [...table.tBodies[0].rows];
      return {
        head: [...table.tHead.rows[0].cells].map(top),
        strips: rows.flatMap(r => [...r.cells].filter(c => c.getClientRects().length && c.textContent === '' &&
          top(c) > top(r.cells[0]) + 1).map(() => [...r.cells].map(c => c.textContent).join(' '))),
        rows: rows.map(r => ({ cells: [...r.cells].map(c => c.textContent), look: look(r.lastElementChild) })),
      };
    });
    assert.ok(t.head.every(y => Math.abs(y - t.head[0]) < 1), `the head on one line: ${t.head}`);
    assert.deepEqual(t.strips, [], 'no empty strip under a row');
    const refused = t.rows.find(r => r.cells[1] === 'x'), noted = t.rows.find(r => r.cells[3] === '4700');
    assert.match(refused.cells[8], /^入力できません：/);
    assert.match(noted.cells[8], /^注：/);
    assert.notDeepEqual(refused.look, noted.look, 'and they look apart');
    // Two 999s: the first solved with the other taken as 999, no stage as
    // typed: the entries as typed, no currents, said so.
    const two = t.rows.find(r => r.cells.slice(0, 6).join(' ') === '12 6 999 999 100 0.6');
    assert.ok(two, t.rows.map(r => r.cells.join(' ')).join('\n'));
    assert.deepEqual(two.cells.slice(6, 8), ['', '']);
    assert.match(two.cells[8], /^入力どおりには解いていません：999 が複数/);
    assert.ok(!two.cells.join(' ').includes('*'), 'nothing marked solved');
    await (await page.$('#design-circuits')).screenshot({ path: `${artifacts}/design-${name}-circuits-rows.png` });
    await context.close();
  });

  test(`${name}: a target beyond a small-signal stage refused, a resistor under 0.01 KΩ in ohms, the kilo-ohm one way`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await cycle(page, '12 0.60001 999 4.7 100 0.6');
    await page.$eval('#design-ic', e => { e.value = '1e20'; e.dispatchEvent(new Event('change')); });
    await page.waitForFunction(() => document.querySelector('#design-target .why'), { timeout: 10000 });
    const got = await page.evaluate(() => {
      const box = document.getElementById('design');
      const attrs = [...box.querySelectorAll('*')].flatMap(e => ['aria-label', 'title', 'data-copy'].map(a => e.getAttribute(a) ?? ''));
      return { target: document.getElementById('design-target').textContent, text: box.innerText, attrs: attrs.join('\n'),
        notes: document.getElementById('design-notes').textContent };
    });
    assert.match(got.target, /目標の Ic（.+ mA）は 0 mA より大きく 100 mA 以下にしてください。.*The target Ic/);
    assert.doesNotMatch(got.target, /Rc = /, 'no Rc for it');
    assert.match(got.notes, /求めた Rb が 0\.4[0-9]* Ω、10 Ω〜10 MΩ の外です/);
    for (const t of [got.text, got.attrs]) {
      assert.doesNotMatch(t, /(^|[^0-9.])0\.00 ?KΩ/);
      assert.doesNotMatch(t, /kΩ|ｋΩ/);
    }
    assert.match(got.text, /KΩ/);
    await context.close();
  });

  test(`${name}: on a phone's width, captions wrap in view, and a table that scrolls says so`, async () => {
    const viewport = name === 'chromium' ? PHONE : { width: 390, height: 844 };
    const { page, context } = await open(browsers[name], viewport);
    await filled(page);
    const got = await page.evaluate(() => [...document.querySelectorAll('#design .table')].filter(b => b.getClientRects().length)
      .map(b => ({
        what: b.className, scrolls: b.scrollWidth > b.clientWidth + 1, box: b.getBoundingClientRect().right,
        caption: b.querySelector('caption').getBoundingClientRect().right, cue: getComputedStyle(b, '::before').content,
        cueRight: b.getBoundingClientRect().left + b.clientWidth, focusable: b.tabIndex >= 0,
      })));
    assert.ok(got.some(t => t.scrolls), 'a table too wide for the phone');
    for (const t of got) {
      assert.ok(t.caption <= t.box + 1 && t.caption <= viewport.width + 1, `${t.what}: caption to ${t.caption}, box ${t.box}`);
      assert.equal(/スクロール/.test(t.cue), t.scrolls, `${t.what}: ${t.cue}`);
      assert.equal(t.focusable, t.scrolls, `${t.what}: scrolled by keys`);
    }
    await page.screenshot({ path: `${artifacts}/design-${name}-phone-tables.png`, fullPage: true });
    await context.close();
  });

  // Printed: the coefficients used, no hint without its field, each caption
  // on its table's page, every number whole; the pages kept as PNG to look
  // at.  (pdftotext and pdftoppm read the PDF: poppler-utils.)
  test(`${name}: printed: the coefficients used, no hint without its field, captions with their tables, no number cut`, async () => {
    const { page, context } = await open(browsers[name], DESKTOP);
    await filled(page);
    const captions = await page.$$eval('#design table', l => l.map(t => [t.caption.textContent, t.tHead.rows[0].lastElementChild.textContent]));
    const pdf = await page.pdf({ format: 'A4' });
    const file = `${artifacts}/design-${name}-print.pdf`;
    writeFileSync(file, pdf);
    const text = spawnSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8', maxBuffer: 1 << 24 });
    assert.equal(text.status, 0, text.stderr);
    assert.equal(spawnSync('pdftoppm', ['-png', '-r', '60', file, `${artifacts}/design-${name}-print`]).status, 0);
    const pages = text.stdout.split('\f').map(squeeze), whole = pages.join('');
    assert.ok(whole.includes(squeeze('Vbe の温度係数 -1.7 mV/K、XTB 1.3')), 'the coefficients used');
    for (const hint of ['25 °C での値', 'この計算の Vcc と Vc から'])
      assert.ok(!whole.includes(squeeze(hint)), `no hint without its field: ${hint}`);
    // Each caption, in turn, on the page that holds its head's last cell
    // after it.
    let from = 0;
    for (const [caption, last] of captions) {
      const key = squeeze(caption).slice(0, 30), at = whole.indexOf(key, from);
      assert.ok(at >= 0, `${key} printed`);
      from = at + key.length;
      let p = 0;
      for (let end = pages[0].length; end <= at; end += pages[p].length)
        p++;
      const start = pages.slice(0, p).join('').length;
      assert.ok(pages[p].indexOf(squeeze(last), at - start + key.length) > 0, `${key}: its table on its page, ${p + 1}`);
    }
    assert.ok(whole.includes('53109.876543'), 'a long entry whole');
    assert.ok(!/[0-9]…/.test(whole), 'no number cut short');
    await context.close();
  });
}

// The design section's amplifier against SPICE: ngspice runs the netlist
// that the section gives for each of 50 random stages (and the README's
// and a 2N3904-like one), and what it prints is held against the section's
// figures: Vc to 1 %, gm, Av, Zin and vout/vs to 2 %, the swing to cut-off
// worked out from SPICE's own Ic, gm and gain, and each corner's Vc to 1 %
// of the 最悪 row.
//   SITE   the built design module and its scripts (tools/spice-suite.sh)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { circuitBatch } from './circuits.mjs';

const site = f => pathToFileURL(join(process.env.SITE, f));
const { Solver } = await import(site('design-solver.js'));
const { design, fields } = await import(site('design-model.js'));
const { amplifier } = await import(site('design-amp.js'));
const solver = await Solver.load(readFileSync(join(process.env.SITE, 'biasdesign.wasm')));

const work = mkdtempSync(join(tmpdir(), 'spice-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// The section for a cycle typed as cells, with some fields changed.
function section(cells, changes = {}) {
  const r = solver.row(cells);
  assert.ok(r.values, cells.join(' '));
  const f = { ...fields({}).values, ...changes };
  const d = design(solver, { number: 1, values: r.values }, f);
  return { d, f, amp: amplifier(solver, d, f) };
}

// ngspice on a netlist: each run's vectors by name, under its "== WHICH T"
// line.  Bounded in time and output.
function spice(lines) {
  const file = join(work, 'stage.cir');
  writeFileSync(file, lines.join('\n') + '\n');
  const r = spawnSync('ngspice', ['-b', file], { cwd: work, timeout: 60000, maxBuffer: 1 << 22, encoding: 'utf8' });
  assert.equal(r.status, 0, `ngspice: ${r.stderr}\n${r.stdout}`);
  const runs = [];
  for (const l of r.stdout.split('\n')) {
    const head = /^== (\S+) T (\S+)$/.exec(l), v = /^([a-z]+) = (\S+)$/.exec(l.trim());
    if (head)
      runs.push({ which: head[1], T: head[2] });
    else if (v && runs.length)
      runs.at(-1)[v[1]] = Number(v[2]);
  }
  assert.ok(runs.length > 0, r.stdout);
  return runs;
}

const near = (got, want, rel, what) =>
  assert.ok(Math.abs(got - want) <= rel * Math.abs(want), `${what}: the section's ${got}, SPICE's ${want}`);

// The section's figures against SPICE's, run by run.
function check(cells, changes = {}) {
  const { d, f, amp } = section(cells, changes);
  assert.ok(amp?.figures, `${cells.join(' ')}: figures (${amp?.why})`);
  const runs = spice(amp.lines), what = `${cells.join(' ')} ${JSON.stringify(changes)}`;
  const with_ = amp.corners.filter(c => c.figures);
  assert.equal(runs.length, with_.length, what);
  runs.forEach((s, i) => {
    const c = with_[i], a = c.figures, at = `${what} ${s.which} T ${s.T}`;
    assert.deepEqual([s.which, s.T], [c.which.join(','), c.T], at);
    // The corner's Vc: the 最悪 row's (the design point's: the cycle's).
    near(Number(c.Vc), s.vc, 0.01, `${at}: Vc`);
    near(Number(a.gm), s.gm, 0.02, `${at}: gm`);
    near(Number(a.Av), s.av, 0.02, `${at}: Av`);
    near(Number(a.Zin), s.zin, 0.02, `${at}: Zin`);
    near(Number(a.Avs), s.avs, 0.02, `${at}: vout/vs`);
    // The swings: down to Vce(sat) from SPICE's Vc; up by SPICE's collector
    // current times the load it works into, |vc/vb| / gm.
    near(Number(a.sat), s.vc - Number(f.vcesat), 0.02, `${at}: the swing to saturation`);
    near(Number(a.cut), s.ic * Math.abs(s.av) / s.gm, 0.02, `${at}: the swing to cut-off`);
    near(Number(a.swing), Math.min(s.vc - Number(f.vcesat), s.ic * Math.abs(s.av) / s.gm), 0.02, `${at}: the swing`);
  });
  // The range over the corners: their lowest and highest.
  const av = with_.map(c => Number(c.figures.Av)), zin = with_.map(c => Number(c.figures.Zin));
  assert.deepEqual(amp.range.Av.map(Number), [Math.min(...av), Math.max(...av)], what);
  assert.deepEqual(amp.range.Zin.map(Number), [Math.min(...zin), Math.max(...zin)], what);
  return { d, amp, runs };
}

test('a 2N3904-like stage at 12 V: the Miller effect of Rb, as SPICE gives it for the idealised part', () => {
  const { amp, runs } = check(['12', '999', '560', '4.7', '145.2', '0.675']);
  // Worked out here: Vc from the bias formula, gm = β Ib / VT at 25 °C,
  // Av = -(gm - 1/Rb)(Rc ∥ Rb), Zin = rπ ∥ Rb/(1 - Av).
  const VT = 1.380649e-23 * 298.15 / 1.602176634e-19;
  const vc = (12 * 560 + 4.7 * 145.2 * 0.675) / (4.7 * 145.2 + 560), ib = (vc - 0.675) / 560;
  const gm = 144.2 * ib / VT, av = -(gm - 1 / 560) / (1 / 4.7 + 1 / 560), zin = 1 / (gm / 144.2 + (1 - av) / 560);
  near(Number(amp.figures.Av), av, 1e-4, 'Av');
  near(Number(amp.figures.Zin), zin, 1e-4, 'Zin');
  near(runs[0].av, -238.4, 0.002, 'SPICE\'s Av');
  near(runs[0].zin, 1.278, 0.002, 'SPICE\'s Zin');
});

test('the README\'s cycle, with a source resistance and a load', () => {
  check(['12', '999', '470', '4.7', '100', '0.6']);
  check(['12', '999', '470', '4.7', '100', '0.6'], { rs: '0.6', rl: '10', vcesat: '0.1' });
});

// Random sound stages: the supply, the part, Rc and a Vc between Vbe and
// Vcc; Vc, Rb or Rc to be solved; a source resistance and a load or not.
function stages(count, seed) {
  let s = seed >>> 0;
  const rnd = () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  const span = (lo, hi) => lo * (hi / lo) ** rnd();
  const three = x => String(Number(x.toPrecision(3)));
  const out = [];
  for (let i = 0; i < count; i++) {
    const vcc = three(span(3, 30)), vbe = (0.55 + 0.2 * rnd()).toFixed(3), hfe = three(span(40, 400)), rc = three(span(0.47, 22));
    const vc = Number(vbe) + (Number(vcc) - Number(vbe)) * (0.2 + 0.6 * rnd());
    const rb = three(Number(hfe) * Number(rc) * (vc - Number(vbe)) / (Number(vcc) - vc));
    const k = rnd(), cells = k < 0.5 ? [vcc, '999', rb, rc, hfe, vbe] : k < 0.8 ? [vcc, vc.toFixed(2), '999', rc, hfe, vbe]
      : [vcc, vc.toFixed(2), rb, '999', hfe, vbe];
    const changes = {};
    if (rnd() < 0.5)
      changes.rs = three(span(0.05, 10));
    if (rnd() < 0.5)
      changes.rl = three(span(1, 100));
    if (rnd() < 0.3)
      changes.vcesat = (0.1 + 0.2 * rnd()).toFixed(2);
    out.push([cells, changes]);
  }
  return out;
}

test('50 random stages: ngspice gives the section\'s figures at the design point and at each worst corner', () => {
  // Those of the suite's random batches that are amplifiers, then stages
  // made sound.
  const batch = circuitBatch(400, 36).cycles.filter(c => section(c).amp?.figures).slice(0, 10);
  const all = [...batch.map(c => [c, {}]), ...stages(50 - batch.length, 36)];
  assert.equal(all.length, 50);
  let corners = 0;
  for (const [cells, changes] of all)
    corners += check(cells, changes).runs.length - 1;
  assert.ok(corners >= 150, `${corners} corners`);
});

// The design section's part 増幅器として: its fields' refusals, the stages
// that are no amplifier, in node; then the part and its netlist in headless
// Chromium and Firefox ESR, typed at as a person would.  (ngspice checks the
// figures themselves: spice.test.mjs.)
//   SITE       the built site
//   NODE_DIR   where npm ci put puppeteer-core
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { serve } from './serve.mjs';
import { closeAll, launch, selected, tested } from './browsers.mjs';

const test = selected(eachTest);

const { Solver } = await import(pathToFileURL(process.env.SITE + '/design-solver.js'));
const { design, fields } = await import(pathToFileURL(process.env.SITE + '/design-model.js'));
const { amplifier } = await import(pathToFileURL(process.env.SITE + '/design-amp.js'));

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

const amp = (entries, changes = {}) => {
  const r = solver.row(entries.split(' '));
  const f = { ...fields({}).values, ...changes };
  return amplifier(solver, design(solver, { number: 1, values: r.values }, f), f);
};

test('the fields Rs, RL and Vce(sat): letters, negatives, INF and NAN refused with the reason in words', () => {
  assert.deepEqual([fields({}).values.rs, fields({}).values.rl, fields({}).values.vcesat], ['0', '', '0.2']);
  assert.deepEqual(fields({ rs: '１', rl: ' 10 ' }).values.rl, '10', 'full-width and blanks, as the window reads them');
  for (const [f, why] of [
    ['rs', /信号源抵抗 Rs の「x」は数として読めません/], ['rl', /負荷 RL の「x」は数として読めません/],
    ['vcesat', /Vce\(sat\) の「x」は数として読めません/]]) {
    for (const [text, reason] of [['x', why], ['-1', /範囲の外です/], ['+INF', /数として読めません/], ['-INF', /数として読めません/],
      ['+NAN', /数として読めません/], ['1k', /数として読めません/]]) {
      const r = fields({ [f]: text });
      assert.equal(r.values, undefined, `${f} ${text}`);
      assert.equal(r.field, f, `${f} ${text}`);
      assert.match(r.why, text === 'x' ? why : reason, `${f} ${text}`);
    }
  }
  assert.match(fields({ rl: '0' }).why, /負荷 RL の「0」は範囲の外です（0 より大きな値（KΩ）。負荷なしは空）/);
  assert.match(fields({ vcesat: '3' }).why, /0〜2 V/);
  assert.equal(fields({ rs: '0', vcesat: '0' }).values.rs, '0', 'no source resistance, a Vce(sat) of 0');
});

// [entries, fields, the note that makes the stage no amplifier]
const none = [
  ['12 0.89 999 4.7 100 0.6', {}, 'swing'],
  ['12 11.71 999 0.47 100 0.6', {}, 'swing'],
  ['12 999 470 4.7 100 0.6', { vcesat: '2' }, null],  // Vc 6.30: room
  ['5 999 100 4.7 100 0.6', { vcesat: '1.5' }, 'vce-sat'],  // Vc 1.38 below Vce(sat)
];

test('a stage that is no amplifier: no figures and no netlist, and a line that says why', () => {
  for (const [entries, f, kind] of none) {
    const a = amp(entries, f);
    if (kind === null) {
      assert.ok(a.figures && a.lines.length > 10, entries);
      continue;
    }
    assert.equal(a.figures, undefined, entries);
    assert.equal(a.lines, undefined, entries);
    assert.match(a.why, /^小信号の値とネットリストはありません。/, entries);
    assert.match(a.en, /^No small-signal figures and no netlist: /, entries);
  }
  // Two 999s, no finite stage, and one that no transistor makes (Vbe
  // outside a junction's, Vc outside Vbe to Vcc): nothing drawn for the
  // cycle at all (its notes say why).
  for (const entries of ['12 6 999 999 100 0.6', '12 12 999 4.7 100 0.6', '12 999 470 4.7 100 0.39', '12 999 470 4.7 100 1.2',
    '12 13 999 4.7 100 0.6'])
    assert.equal(amp(entries), null, entries);
  // The note's own words.
  assert.match(amp('12 0.89 999 4.7 100 0.6').why, /Vbe の差が 0\.29 V、0\.3 V 未満です/);
});

test('the netlist: the part\'s model line, RS and RL only where given, each corner named as 最悪 names it', () => {
  const plain = amp('12 999 560 4.7 145.2 0.675').lines;
  assert.equal(plain[0].startsWith('* biascalc: the stage 12 999 560 4.7 145.2 0.675'), true);
  assert.ok(plain.includes('RB c b 560000') && plain.includes('RC vcc c 4700') && plain.includes('VCC vcc 0 DC 12'));
  assert.ok(plain.includes('CIN in b 1') && !plain.some(l => /^R[SL] /.test(l)), plain.join('\n'));
  const model = plain.find(l => l.startsWith('.model'));
  assert.match(model, /^\.model qbias NPN \(IS=[0-9.]+e-1[0-9] BF=144\.2 XTB=1\.5 XTI=0 EG=1\.2713 TNOM=25\)$/);
  assert.ok(!/VAF|RB=/.test(model), 'the idealised part');
  // IS: Vbe at the collector current, at 25 °C, the cycle's.
  const IS = Number(/IS=(\S+)/.exec(model)[1]), VT = 1.380649e-23 * 298.15 / 1.602176634e-19;
  const vc = (12 * 560 + 4.7 * 145.2 * 0.675) / (4.7 * 145.2 + 560), ic = 144.2 * (vc - 0.675) / 560 / 1000;
  assert.ok(Math.abs(VT * Math.log(ic / IS + 1) - 0.675) < 1e-6, `Vbe ${VT * Math.log(ic / IS + 1)}`);
  assert.deepEqual(plain.filter(l => /^\* (設計点|Vc 最|Ic 最)/.test(l)).map(l => l.split('（')[0]).slice(0, 2),
    ['* 設計点', '* Vc 最低'].map((t, i) => i === 0 ? t : t));
  const loaded = amp('12 999 470 4.7 100 0.6', { rs: '0.6', rl: '10' }).lines;
  assert.ok(loaded.includes('RS in s 600') && loaded.includes('CIN s b 1') && loaded.includes('RL out 0 10000'), loaded.join('\n'));
  assert.ok(loaded.includes('let avs = real(v(out) / v(in))'));
  assert.equal(loaded.at(-1), '.end');
});

// ---- In the browsers ----

async function open(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1600, height: 1000 });
  await page.evaluateOnNewDocument(() => {
    window.drawn = 0;
    window.copied = [];
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: t => { window.copied.push(t); return Promise.resolve(); } } });
    addEventListener('DOMContentLoaded', () => document.getElementById('design').addEventListener('drawn', () => window.drawn++));
  });
  await page.goto(site.url);
  await page.waitForFunction(() => document.getElementById('screen').innerText.includes('(V)？'), { timeout: 5000 });
  return { page, context };
}

async function cycle(page, entries) {
  const n = await page.evaluate(() => window.drawn);
  for (const e of entries.split(' ')) {
    await page.keyboard.type(e);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(n => window.drawn > n, { timeout: 10000 }, n);
}

for (const name of ['chromium', 'firefox']) {
  test(`${name}: the part 増幅器として: the figures, the corners, the netlist copied and downloadable; a refusal said`, async () => {
    const { page, context } = await open(browsers[name]);
    await cycle(page, '12 999 560 4.7 145.2 0.675');
    const want = amp('12 999 560 4.7 145.2 0.675');
    const got = await page.evaluate(() => {
      const box = document.getElementById('design-amp');
      const rows = t => [...t.rows].map(r => [...r.cells].map(c => c.textContent));
      return { figures: rows(box.querySelector('table.amp')), corners: rows(box.querySelector('table.amp-corners')),
        netlist: box.querySelector('.netlist pre').textContent, href: box.querySelector('a[download]').getAttribute('href'),
        file: box.querySelector('a[download]').getAttribute('download'),
        english: [...box.querySelectorAll('table.amp td.meaning [lang=en]')].length };
    });
    const av = got.figures.find(r => r[0] === 'Av');
    assert.deepEqual(av.slice(1, 3), [want.figures.Av.replace('-', '−'), 'V/V']);
    assert.match(av[3], new RegExp(`${want.figures.Av_dB} dB`));
    assert.equal(got.figures.find(r => r[0] === 'Zin')[1], want.figures.Zin);
    assert.equal(got.english, got.figures.length - 1, 'an English line under each meaning');
    assert.equal(got.corners.length, want.corners.length + 1);
    assert.equal(got.netlist, want.lines.join('\n') + '\n');
    assert.equal(got.file, 'biascalc-stage.cir');
    assert.equal(decodeURIComponent(got.href.replace(/^data:[^,]*,/, '')), got.netlist);
    await page.click('#design-amp .netlist-copy');
    await page.waitForFunction(() => window.copied.length > 0);
    assert.equal(await page.evaluate(() => window.copied[0]), got.netlist);
    await (await page.$('#design-amp')).screenshot({ path: `${artifacts}/amp-${name}.png` });

    // A load typed: the figures drawn again with it; a letter refused, said
    // beside the field, the figures kept.
    const n = await page.evaluate(() => window.drawn);
    await page.$eval('#design-rl', e => { e.value = '10'; e.dispatchEvent(new Event('change')); });
    await page.waitForFunction(n => window.drawn > n, { timeout: 10000 }, n);
    const loaded = amp('12 999 560 4.7 145.2 0.675', { rl: '10' });
    assert.equal(await page.$eval('#design-amp table.amp tbody tr:nth-child(3) td', e => e.textContent),
      loaded.figures.Av.replace('-', '−'));
    const before = await page.$eval('#design-amp', e => e.innerHTML);
    await page.$eval('#design-rs', e => { e.value = 'abc'; e.dispatchEvent(new Event('change')); });
    assert.match(await page.$eval('#design-why', e => e.textContent), /信号源抵抗 Rs の「abc」は数として読めません/);
    assert.equal(await page.$eval('#design-rs', e => e.getAttribute('aria-invalid')), 'true');
    assert.equal(await page.$eval('#design-amp', e => e.innerHTML), before, 'the figures kept');
    await page.$eval('#design-rs', e => { e.value = '0'; e.dispatchEvent(new Event('change')); });

    // No amplifier: the line that says why, no netlist.
    await page.click('#screen');
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await cycle(page, '12 0.89 999 4.7 100 0.6');
    const why = await page.$eval('#design-amp', e => [e.textContent, e.querySelectorAll('pre, table').length]);
    assert.match(why[0], /小信号の値とネットリストはありません。.*No small-signal figures and no netlist/);
    assert.equal(why[1], 0);
    await (await page.$('#design-amp')).screenshot({ path: `${artifacts}/amp-${name}-none.png` });
    await context.close();
  });
}

// The design section: its tables against the native program, cell by cell,
// for random circuits (in node, with the site's biasdesign.wasm); its notes
// case by case; then the section in headless Chromium and Firefox ESR,
// typed at as a person would.
//   SITE       the built site (build-web/web)
//   NODE_DIR   where npm ci put puppeteer-core
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { circuitBatch } from './circuits.mjs';
import { serve } from './serve.mjs';
import { launch } from './browsers.mjs';

// The site's own modules, with the texts made when it was built.
const { CycleReader } = await import(pathToFileURL(process.env.SITE + '/cycle.js'));
const { Solver, design, circuits, neighbours, ENTRIES: QUANTITIES } = await import(pathToFileURL(process.env.SITE + '/design.js'));

const artifacts = process.env.ARTIFACTS;
mkdirSync(artifacts, { recursive: true });

let solver, site;
const browsers = {};
before(async () => {
  solver = await Solver.load(readFileSync(process.env.SITE + '/biasdesign.wasm'));
  site = await serve(process.env.SITE);
  browsers.chromium = await launch('chromium', process.env.NODE_DIR);
  browsers.firefox = await launch('firefox', process.env.NODE_DIR);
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

const designs = (() => {
  let made = null;
  return () => {
    if (made === null) {
      const { text } = circuitBatch(200, 25);
      made = native(text).cycles.map(c => ({ cycle: c, d: design(solver, c, null) }));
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
  assert.ok(spreads > 100, `${spreads} spreads among 200 circuits`);
  const got = native(batch(rows)).cycles;
  assert.equal(got.length, rows.length);
  got.forEach((c, i) => assert.deepEqual([rows[i][4], c.values.Vc.text, c.values.Ic.text, c.values.Ib.text], want[i],
    `entries ${rows[i].join(' ')}`));
});

test('the standard values: neighbours in E12, E24, E96, each cell what the native program prints', () => {
  const rows = [], want = [];
  let tables = 0;
  const series = {
    E12: '10 12 15 18 22 27 33 39 47 56 68 82', E24: '10 11 12 13 15 16 18 20 22 24 27 30 33 36 39 43 47 51 56 62 68 75 82 91',
  };
  for (const { cycle, d } of designs()) {
    for (const s of d.standards) {
      tables++;
      const v = Number(cycle.values[s.q].text);
      const values = s.rows.map(r => r[0]);
      assert.ok(values.length <= 2 && Number(values[0]) <= v && Number(values.at(-1)) >= v, `${values} around ${v}`);
      for (const name of s.series.split(' / ').filter(n => n in series))
        for (const x of values)
          assert.ok(series[name].split(' ').includes(String(Math.round(Number(x) / 10 ** Math.floor(Math.log10(Number(x)) - 1)))),
            `${x} in ${name}`);
      assert.deepEqual(s.hfes, [d.spread.min, cycle.values.Hfe.text, d.spread.max]);
      for (const r of s.rows) {
        s.hfes.forEach((h, k) => {
          rows.push(changed(cycle, { [s.q]: r[0], Vc: '999', Hfe: h }));
          want.push(r[k + 1]);
        });
      }
    }
  }
  assert.ok(tables > 30, `${tables} tables`);
  const got = native(batch(rows)).cycles;
  assert.equal(got.length, rows.length);
  got.forEach((c, i) => assert.equal(`${c.values.Vc.text} V / ${c.values.Ic.text} mA`, want[i],
    `entries ${rows[i].join(' ')}`));
});

test('the series: below and above, the value itself once when it is one', () => {
  assert.deepEqual(neighbours(725.01), [['E12', ['680', '820']], ['E24', ['680', '750']], ['E96', ['715', '732']]]);
  assert.deepEqual(neighbours(4.7), [['E12 / E24', ['4.7']], ['E96', ['4.64', '4.75']]]);
  assert.deepEqual(neighbours(0.01), [['E12 / E24 / E96', ['0.01']]]);
  assert.deepEqual(neighbours(99.99), [['E12', ['82', '100']], ['E24', ['91', '100']], ['E96', ['97.6', '100']]]);
  assert.deepEqual(neighbours(282.33), [['E12', ['270', '330']], ['E24', ['270', '300']], ['E96', ['280', '287']]]);
});

// A pasted table: random circuits, some rows broken on purpose (the cell
// broken first, or -1 for a count), written with tabs, commas or blanks.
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
      cells[i] = ['x', '+NAN', '-NAN', '-1', '4.7k', '１２', '', ...(i >= 4 ? ['0', '-0', '1e-50'] : [])][Math.floor(rnd() * (i >= 4 ? 10 : 7))];
      broken = i;
    }
    const sep = ['\t', ',', ' ', ', '][Math.floor(rnd() * 4)];
    return { cells, broken, line: cells.join(sep === ' ' && cells.includes('') ? '\t' : sep) };
  });
}

test('the table of circuits: each row solved as the native program solves it, a row it refuses marked', () => {
  const rows = pasted(200, 7);
  const solved = [...circuits(solver, rows.map(r => r.line).join('\r\n'))];
  assert.equal(solved.length, rows.length);
  const good = [];
  solved.forEach(([cells, r], i) => {
    assert.deepEqual(cells, rows[i].cells);
    if (rows[i].broken === null) {
      assert.ok(r.values, `row ${i} solved: ${rows[i].line}`);
      good.push([rows[i].cells, r.values]);
      return;
    }
    assert.equal(r.refused, rows[i].broken, `row ${i}: ${rows[i].line}: ${r.why}`);
    assert.match(r.why, rows[i].broken < 0 ? /セルが [57] 個/ : /(数として読めません|数ではありません|負の値|は 0 です)/);
    // (A cell such as 4.7k the console takes in two: 4.7, then k refused.)
    if (rows[i].broken >= 0 && rows[i].cells[rows[i].broken] !== '4.7k')
      assert.equal(native(rows[i].cells.join('\n') + '\n').cycles.length, 0, `the native program refuses ${rows[i].line}`);
  });
  assert.ok(good.length > 120 && good.length < 200, `${good.length} rows solved`);
  const want = native(batch(good.map(g => g[0]))).cycles;
  assert.equal(want.length, good.length);
  want.forEach((c, i) => assert.deepEqual(good[i][1], c.values, `row ${good[i][0].join(' ')}`));
});

// [entries, the notes' kinds]
const notes = [
  ['12 999 470 4.7 100 0.6', []],
  ['9 4.5 999 2.2 150 0.65', []],
  ['12 6 470 4.7 100 0.6', []],
  ['12 6 999 4.7 173 0.65', []],
  ['999 4.5 220 2.2 150 0.65', []],
  ['5 999 1000 1 100 0.7', []],
  ['999 999 470 4.7 100 0.6', ['markers']],
  ['12 13 999 4.7 100 0.6', ['vc', 'Rb']],
  ['12 0.5 470 4.7 100 0.6', ['vc']],
  ['0 999 470 4.7 100 0.6', ['vc', 'Vcc']],
  ['12 999 0 4.7 100 0.6', ['Rb', 'nan']],
  ['12 999 470 0 100 0.6', ['Rc', 'nan']],
  ['10 5 200 1 999 999', ['markers', 'vc', 'Hfe', 'vbe']],
  ['12 999 470 4700 100 0.6', ['ohms']],
  ['12 999 470 1000 100 0.6', ['ohms']],
  ['12 999 470 4.7 100 650', ['vc', 'vbe']],
  ['12 999 470 4.7 100 0.3', ['vbe']],
  ['12 999 470 4.7 100 0.95', ['vbe']],
  ['12 12 999 4.7 100 0.6', ['inf']],
  ['12 12 470 999 100 0.6', ['Rc', 'nan']],
  ['+INF 1 470 4.7 100 0.6', ['inf']],
];

test('the notes: each case, and none for a sound stage', () => {
  for (const [entries, kinds] of notes) {
    const [cycle] = native(entries.replace(/ /g, '\n') + '\n999\n').cycles;
    const d = design(solver, cycle, null);
    assert.deepEqual(d.notes.map(n => n[0]), kinds, entries);
    for (const [, ja, en] of d.notes)
      assert.ok(/[ぁ-んァ-ン一-龯]/.test(ja) && /^[\x20-\x7e–−∞Ωµμ]+$/.test(en.replace(/kΩ/g, '')), `${ja} / ${en}`);
  }
});

test('an entry too long to hand over again: told, not solved', () => {
  const [cycle] = native(`12\n999\n470.${'0'.repeat(70000)}\n4.7\n100\n0.6\n999\n`).cycles;
  const d = design(solver, cycle, null);
  assert.equal(d.spread, null);
  assert.match(d.why, /長すぎます/);
  const [[, r]] = [...circuits(solver, `12 999 470.${'0'.repeat(70000)} 4.7 100 0.6`)];
  assert.equal(r.refused, -1);
});

test('S at the design point, in the program\'s two decimals', () => {
  for (const { cycle, d } of designs().slice(0, 60)) {
    const [Rb, Rc, h] = ['Rb', 'Rc', 'Hfe'].map(q => Number(cycle.values[q].text));
    const S = Rb / (Rb + h * Rc);
    if (Number.isFinite(S) && Rb > 0.1 && Rc > 0.01 && h > 0.1 && Rb < 1e6 && Rc < 1e6 && h < 1e6)
      assert.ok(Math.abs(Number(d.S) - S) < 0.006 && Math.abs(Number(d.S10) - 10 * S) < 0.06, `${d.S} for ${S}`);
  }
  const [cycle] = native('12\n999\n470\n4.7\n100\n0.6\n999\n').cycles;
  assert.deepEqual([design(solver, cycle, null).S, design(solver, cycle, null).S10], ['0.50', '5.00']);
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

// Each table's caption and cells, "*" after a cell marked solved.
const tables = page => page.evaluate(() => [...document.querySelectorAll('#design table')].map(t => ({
  caption: t.caption.textContent,
  rows: [...t.rows].map(r => [...r.cells].map(c => c.textContent + (c.classList.contains('solved') ? '*' : ''))),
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
    const d = design(solver, c, null);
    assert.match(shown[0].caption, /hFE/);
    assert.deepEqual(shown[0].rows, [['hFE', 'Vc (V)', 'Ic (mA)', 'Ib (µA)'], ...d.spread.rows]);
    assert.deepEqual(shown.slice(1).map(t => t.caption.match(/E[0-9 /E]+/)[0].trim()), ['E12', 'E24', 'E96']);
    assert.deepEqual(shown[1].rows[0], ['Rb (KΩ)', 'hFE 99.88', 'hFE 173', 'hFE 299.64']);
    assert.deepEqual(shown[1].rows.slice(1), d.standards[0].rows);
    const plot = await page.evaluate(() => {
      const svg = document.querySelector('#design svg');
      return { name: document.getElementById(svg.getAttribute('aria-labelledby')).textContent, role: svg.getAttribute('role'),
        texts: [...svg.querySelectorAll('text')].map(t => t.textContent), marks: svg.querySelectorAll('circle').length };
    });
    assert.match(plot.name, /hFE/);
    assert.equal(plot.role, 'img');
    assert.ok(['hFE', 'Vc (V)', 'Ic (mA)'].every(t => plot.texts.includes(t)) && plot.marks === 2, plot.texts.join());
    const notes = () => page.evaluate(() => {
      const n = document.querySelector('[aria-label="注意"]');
      return [n.id, n.children.length, n.textContent, n.getBoundingClientRect().height];
    });
    assert.deepEqual(await notes(), ['design-notes', 0, '', 0]);
    assert.match(await page.$eval('#design-S', e => e.textContent), /= 0\.47：.*約 4\.71 %/);
    await page.screenshot({ path: `${artifacts}/design-${name}-desktop.png`, fullPage: true });
    const svg = await page.$('#design svg');
    await svg.screenshot({ path: `${artifacts}/design-${name}-plot.png` });

    // From the window by keys alone: Esc, then Shift+Tab through the circuit's switch.
    await page.keyboard.press('Escape');
    let reached = false;
    for (let i = 0; i < 12 && !reached; i++) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      reached = await page.evaluate(() => document.activeElement.closest('#design') !== null);
    }
    assert.ok(reached, 'the section reached by Shift+Tab');
    await page.click('#screen');

    // A note: Rc typed in ohms.
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await cycle(page, '12 999 470 4700 100 0.6');
    const [id, count, text] = await notes();
    assert.equal(id, 'design-notes');
    assert.equal(count, 1);
    assert.match(text, /1000 KΩ 以上.*ohms typed/);
    const note = await page.$('#design-notes');
    await note.screenshot({ path: `${artifacts}/design-${name}-note.png` });

    // The copy buttons: the table as tab-separated text.
    await page.click('#design-spread .copy');
    await page.waitForFunction(() => window.copied.length > 0);
    const tsv = (await page.evaluate(() => window.copied[0])).split('\n');
    assert.equal(tsv[0], 'hFE\tVc (V)\tIc (mA)\tIb (µA)');
    assert.equal(tsv.length, (await tables(page))[0].rows.length + 1);

    // A pasted table, typed into its own field (not into the window).
    const rows = pasted(40, 3);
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
    assert.equal(await solvedEvent, 40);
    const table = (await tables(page)).find(t => /回路の表/.test(t.caption));
    const expect = [...circuits(solver, rows.map(r => r.line).join('\n'))].map(([cells, r]) => r.values
      ? [...QUANTITIES.map(q => r.values[q].text + (r.values[q].solved ? '*' : '')), r.values.Ic.text, r.values.Ib.text, '']
      : [...QUANTITIES.map((q, i) => cells[i] ?? ''), '', '', r.why]);
    assert.deepEqual(table.rows.slice(1), expect);
    await page.click('#design-circuits .copy');
    await page.waitForFunction(() => window.copied.length > 1);
    const copied = (await page.evaluate(() => window.copied[1])).replace(/\n$/, '').split('\n').map(l => l.split('\t'));
    assert.deepEqual(copied, table.rows.map(r => r.map(c => c.replace(/\*$/, ''))), 'the table as TSV, plain numbers');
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
    const spread = (await tables(again.page))[0].rows.map(r => r[0]);
    assert.deepEqual([spread[1], spread.at(-1)], ['100', '300']);
    assert.deepEqual(await again.page.$$eval('#design input', f => f.map(e => e.value)), ['100', '300']);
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

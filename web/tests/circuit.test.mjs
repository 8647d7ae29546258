// The circuit beside the window, in the installed headless Chromium: typed
// at as a person would, read off the drawing and its text for screen
// readers.
//   SITE       the built site (build-web/web)
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { circuitBatch } from './circuits.mjs';
import { serve } from './serve.mjs';
import { closeAll, launch } from './browsers.mjs';
import { inactive, prompt, stopAtFirstFailure } from './screen.mjs';

const test = stopAtFirstFailure(eachTest);

const artifacts = process.env.ARTIFACTS;
mkdirSync(artifacts, { recursive: true });

let site, browser;
before(async () => {
  site = await serve(process.env.SITE);
  browser = await launch('chromium');
});
after(async () => {
  await closeAll([browser]);
  site?.close();
});

const { QUANTITIES } = await import(pathToFileURL(process.env.SITE + '/texts.js'));
const ALL = QUANTITIES.map(q => q.key);
const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// A context of its own for each test (its own storage), pages in it with
// the first prompt drawn.
const newContext = async viewport => Object.assign(await browser.createBrowserContext(), { viewport });
async function open(context) {
  const page = await context.newPage();
  await page.setViewport(context.viewport);
  await page.goto(site.url);
  await prompt(page, '電源電圧      (V)？');
  return page;
}


// Types lines, each ended with Enter, and waits for the menu after them.
async function typed(page, ...lines) {
  for (const l of lines) {
    await page.keyboard.type(l);
    await page.keyboard.press('Enter');
  }
  await prompt(page, '選択してください。');
}

// What the drawing shows at each quantity, "*" after a solved one, and
// the text for screen readers, once the frame after the last cycle is drawn.
async function shown(page) {
  await page.evaluate(() => new Promise(requestAnimationFrame));
  return page.evaluate(names => ({
    drawn: names.map(q => {
      const g = document.querySelector(`#circuit [data-q=${q}]`);
      return g.querySelector('.value').textContent + (g.classList.contains('solved') ? '*' : '');
    }).join(' | '),
    text: [...document.querySelectorAll('#circuit li')].map(li => li.textContent),
    caption: document.querySelector('#circuit .caption').textContent,
  }), ALL);
}

// Pairs of the drawing's labels (and its caption, its key) whose boxes
// cross, and those outside the drawing.
const crowded = page => page.evaluate(() => {
  const svg = document.querySelector('#circuit svg'), view = svg.viewBox.baseVal;
  const boxes = [...svg.querySelectorAll('.label, .caption, .key')].map(e => [e, e.getBBox()])
    .filter(([, b]) => b.width > 0);
  const bad = [];
  boxes.forEach(([e, a], i) => {
    if (a.x < view.x || a.y < view.y || a.x + a.width > view.x + view.width || a.y + a.height > view.y + view.height)
      bad.push(`${e.textContent} outside`);
    for (const [f, b] of boxes.slice(i + 1))
      if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
        bad.push(`${e.textContent} / ${f.textContent}`);
  });
  return bad;
});

test('before any cycle: the names, as the legend gives them', async () => {
  const context = await newContext(DESKTOP);
  const page = await open(context);
  await page.keyboard.type('12');  // one entry is not a cycle
  await page.keyboard.press('Enter');
  await prompt(page, 'コレクタ電圧  (V)？');
  const s = await shown(page);
  assert.equal(s.drawn, '電源電圧 | コレクタ電圧 | ベース抵抗 | コレクタ抵抗 | 電流増幅率 | ﾍﾞｰｽ･ｴﾐｯﾀ電圧 | コレクタ電流 | ベース電流');
  assert.deepEqual(s.text, ['電源電圧 VCC', 'コレクタ電圧 VC', 'ベース抵抗 RB', 'コレクタ抵抗 RC', '電流増幅率 hFE',
    'ﾍﾞｰｽ･ｴﾐｯﾀ電圧 VBE', 'コレクタ電流 IC', 'ベース電流 IB']);
  assert.equal(s.caption, '計算すると、ここに値が入ります');
  const ax = await page.accessibility.snapshot({ root: await page.$('#circuit svg') });
  assert.deepEqual([ax.role, ax.name], ['image', 'コレクタ帰還バイアス回路の図']);
  assert.deepEqual(await crowded(page), []);
  await page.screenshot({ path: artifacts + '/circuit-names.png' });
  await context.close();
});

// [what, lines typed, what the drawing shows]
const cycles = [
  ['the worked example', ['12', '999', '470', '4.7', '100', '0.6'],
    '12 V | 6.30 V* | 470 KΩ | 4.7 KΩ | 100 | 0.6 V | 1.21 mA* | 12.13 μA*'],
  ['a refused entry, then an accepted one', ['-1', '12', '999', '470', 'x', '4.7', '0', '100', '0.6'],
    '12 V | 6.30 V* | 470 KΩ | 4.7 KΩ | 100 | 0.6 V | 1.21 mA* | 12.13 μA*'],
  ['several numbers on one line, as typed', ['9 4.50 999', '2.2e0 150 .65'],
    '9 V | 4.50 V | 282.33 KΩ* | 2.2e0 KΩ | 150 | .65 V | 2.05 mA* | 13.64 μA*'],
  ['two solved in one cycle', ['999 999 470 4.7 100 0.6'],
    '1997.40 V* | 999.00 V* | 470 KΩ | 4.7 KΩ | 100 | 0.6 V | 212.43 mA* | 2124.26 μA*'],
  ['an infinite entry and result', ['+INF 1 470 4.7 100 0.6'],
    '+INF V | 1 V | 470 KΩ | 4.7 KΩ | 100 | 0.6 V | +INF mA* | 0.85 μA*'],
  ['a result that is not a number', ['12 12 470 999 100 0.6'],
    '12 V | 12 V | 470 KΩ | 0.00 KΩ* | 100 | 0.6 V | -NAN mA* | 24.26 μA*'],
  ['long entries and results stay in their places',
    ['1e30 999 0.000000000000000000000001 1 123456789012345678901234567890 0.5'],
    '1e30 V | 0.50 V* | 0.000000000000000000000… KΩ | 1 KΩ | 12345678901234567890123… | 0.5 V | '
    + '10000000150474662200000… mA* | 0.00 μA*'],
];

test('after a cycle: its entries as typed, its results as printed', async t => {
  const context = await newContext(DESKTOP);
  for (const [what, lines, drawn] of cycles) {
    await t.test(what, async () => {
      const page = await open(context);
      await typed(page, ...lines);
      const s = await shown(page);
      assert.equal(s.drawn, drawn);
      assert.equal(s.caption, '1回目の計算');
      assert.deepEqual(await crowded(page), []);
      if (what === 'the worked example') {
        assert.deepEqual(s.text, ['電源電圧 VCC: 12 V（入力値）', 'コレクタ電圧 VC: 6.30 V（計算値）',
          'ベース抵抗 RB: 470 KΩ（入力値）', 'コレクタ抵抗 RC: 4.7 KΩ（入力値）', '電流増幅率 hFE: 100（入力値）',
          'ﾍﾞｰｽ･ｴﾐｯﾀ電圧 VBE: 0.6 V（入力値）', 'コレクタ電流 IC: 1.21 mA（計算値）',
          'ベース電流 IB: 12.13 μA（計算値）']);
        await page.screenshot({ path: artifacts + '/circuit-desktop.png' });
      }
      if (what.startsWith('long'))
        await (await page.$('#circuit')).screenshot({ path: artifacts + '/circuit-long.png' });
      await page.close();
    });
  }
  await context.close();
});

test('the next cycle keeps the last one drawn until it is reported; a new run starts afresh', async () => {
  const context = await newContext(DESKTOP);
  const page = await open(context);
  await typed(page, '12 999 470 4.7 100 0.6');
  await page.keyboard.type('1 9 4.5 999');
  await page.keyboard.press('Enter');
  await prompt(page, 'コレクタ抵抗(KΩ)？');
  const drawn = (await shown(page)).drawn;
  assert.ok(drawn.startsWith('12 V | 6.30 V*'), drawn);
  await typed(page, '2.2 150 0.65');
  assert.ok((await shown(page)).drawn.startsWith('9 V | 4.5 V | 282.33 KΩ*'));
  assert.equal((await shown(page)).caption, '2回目の計算');
  await page.click('#restart');  // a run typed at: the first press asks for a second
  await page.click('#restart');
  await prompt(page, '電源電圧      (V)？');
  assert.ok((await shown(page)).drawn.startsWith('電源電圧 | コレクタ電圧'));
  await context.close();
});

test('a large batch pasted ahead: cycle by cycle the entries typed and the numbers the native program printed',
  async () => {
    const { text, cycles: typedEntries } = circuitBatch(300, 11);
    const native = spawnSync(process.env.NATIVE, {
      input: text, env: { LOCPATH: process.env.LOCALE_DIR, LC_ALL: 'ja_JP.SJIS' },
    });
    assert.equal(native.status, 0);
    const names = Object.fromEntries(QUANTITIES.map(q => [q.name, q.key]));
    const printed = new TextDecoder('shift_jis').decode(native.stdout).split('選択してください。').slice(0, -1)
      .map(part => Object.fromEntries([...part.matchAll(/(\S+)は[ 　]+([-+]?[0-9]+\.[0-9]+|[-+]INF|[-+]NAN)/g)]
        .map(m => [names[m[1]], m[2]])));
    const want = typedEntries.map((entries, i) => ALL.map((q, k) =>
      q in printed[i] ? printed[i][q] + '*' : entries[k]).join(' '));

    const context = await newContext(DESKTOP);
    const page = await open(context);
    await page.evaluate(() => {
      window.cycles = [];
      document.getElementById('circuit').addEventListener('cycle', e => window.cycles.push(e.detail));
    });
    await page.$eval('#keys', (e, t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      e.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    await inactive(page, 60000);
    const got = await page.evaluate(names => window.cycles.map(c =>
      names.map(q => c.values[q].text + (c.values[q].solved ? '*' : '')).join(' ')), ALL);
    assert.deepEqual(got, want);
    const last = (await shown(page)).drawn.split(' | ').map(v => v.replace(/ (V|KΩ|mA|μA)(\*?)$/, '$2'));
    assert.equal(last.join(' '), want[want.length - 1]);
    await context.close();
  });

test('a cycle read only in part: the quantities not read keep their names, and nothing throws', async () => {
  const context = await newContext(DESKTOP);
  const page = await open(context);
  const errors = [];
  page.on('pageerror', e => errors.push(String(e.message || e)));
  // A second drawing, given only the base current's line of the program's
  // output, which ends a cycle that holds nothing else.
  const drawn = await page.evaluate(async line => {
    const { CircuitView } = await import('./circuit.js');
    const { sjisBytes } = await import('./term.js');
    const view = new CircuitView(document.body.appendChild(document.createElement('div')));
    view.wrote(Uint8Array.from([...line].flatMap(ch => ch === '\n' ? [0x0a] : sjisBytes(ch))));
    await new Promise(requestAnimationFrame);
    await new Promise(requestAnimationFrame);
    return [...view.box.querySelectorAll('.label .value')].map(e => e.textContent).join(' | ');
  }, '     ベース電流は　  12.13μＡ　\n');
  assert.deepEqual(errors, []);
  assert.match(drawn, /^電源電圧 \| コレクタ電圧 \| .* \| コレクタ電流 \| 12\.13 μA/);
  await context.close();
});

test('on a phone: below the window, the width of the screen; the switch remembered', async () => {
  const context = await newContext(PHONE);
  let page = await open(context);
  await typed(page, '12 999 470 4.7 100 0.6');
  // In the page's own co-ordinates: a tap may scroll it.
  const boxes = () => page.evaluate(() => ['win', 'circuit'].map(id => {
    const b = document.getElementById(id).getBoundingClientRect().toJSON();
    return { ...b, top: b.top + scrollY, bottom: b.bottom + scrollY };
  }));
  const [win, circuit] = await boxes();
  assert.ok(circuit.top >= win.bottom, `${circuit.top} below ${win.bottom}`);
  assert.ok(circuit.left >= 0 && circuit.right <= 360 && circuit.width > 340, `${circuit.left}..${circuit.right}`);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360, 'nothing wider than the screen');
  assert.deepEqual(await crowded(page), []);
  await page.screenshot({ path: artifacts + '/circuit-phone.png', fullPage: true });

  await page.tap('#circuit summary');
  const [, folded] = await boxes();
  assert.ok(folded.height < 60 && folded.top === circuit.top, `hidden: ${folded.height} high`);  // its switch 44px high
  await page.waitForFunction(() => localStorage.getItem('biascalc.circuit') === 'hidden', { timeout: 5000 });
  await page.close();
  page = await open(context);
  assert.equal(await page.$eval('#circuit', e => e.open), false, 'still hidden on the next visit');
  await page.focus('#circuit summary');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#circuit', e => e.open), true, 'Enter shows it');
  await page.tap('#screen');
  await typed(page, '12 999 470 4.7 100 0.6');
  assert.ok((await shown(page)).drawn.startsWith('12 V | 6.30 V*'), 'drawn once shown');
  await page.waitForFunction(() => localStorage.getItem('biascalc.circuit') === 'shown', { timeout: 5000 });
  await page.close();
  page = await open(context);
  assert.equal(await page.$eval('#circuit', e => e.open), true, 'shown again on the next visit');
  await context.close();
});

test('on a desktop: beside the window', async () => {
  const context = await newContext(DESKTOP);
  const page = await open(context);
  const [win, circuit] = await page.evaluate(() => ['win', 'circuit'].map(id =>
    document.getElementById(id).getBoundingClientRect().toJSON()));
  assert.ok(circuit.left >= win.right && circuit.right <= 1280 && Math.abs(circuit.top - win.top) < 1,
    JSON.stringify([win, circuit]));
  await context.close();
});

test('keyboard alone: from the window, Esc and Tab reach the switch; Enter hides and shows it', async () => {
  const context = await newContext(DESKTOP);
  const page = await open(context);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'SUMMARY');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#circuit', e => e.open), false);
  await page.keyboard.press(' ');
  assert.equal(await page.$eval('#circuit', e => e.open), true);
  await context.close();
});

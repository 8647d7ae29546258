// The page end to end in the installed headless Chromium: typed at and read
// off #screen as a person would.
//   SITE       the built site (build-web/web)
//   NODE_DIR   where npm ci put playwright-core
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { circuits } from './circuits.mjs';
import { serve, chromiumArgs } from './serve.mjs';

const { chromium } = createRequire(process.env.NODE_DIR + '/')('playwright-core');
const artifacts = process.env.ARTIFACTS;
mkdirSync(artifacts, { recursive: true });

let site, browser;
before(async () => {
  site = await serve(process.env.SITE);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: chromiumArgs });
});
after(async () => {
  await browser?.close();
  site?.close();
});

const VCC = '　　 電源電圧      (V)？', VC = '     コレクタ電圧  (V)？', VBE = '     ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？';
const MENU = '        選択してください。';
const header = [
  '                ******   Velmorandiskarthen   *****',
  '',
  '     ＶCC = 電源電圧        ＶC  = コレクタ電圧',
  '     ＲB  = ベース抵抗      ＲC  = コレクタ抵抗',
  '     ｈFE = 電流増幅率      ＶBE = ﾍﾞｰｽ･ｴﾐｯﾀ電圧',
  '',
  '     知りたい項目以外の入力をしてください。（知りたい項目は999を入力）',
  '',
];
const firstCycle = [
  ...header,
  VCC + ' 12',
  VC + ' 999',
  '     ベース抵抗  (KΩ)？ 470',
  '     コレクタ抵抗(KΩ)？ 4.7',
  '     電流増幅率       ？ 100',
  VBE + ' 0.6',
  '',
  '     コレクタ電圧は  6.30Ｖ',
  '     コレクタ電流は  1.21ｍＡ　',
  '     ベース電流は　  12.13μＡ　',
  '',
  '',
  '        継続-----1',
  '        終了---999',
  MENU,
];

async function open(options = {}, hash = '') {
  const page = await browser.newPage(options);
  await page.goto(site.url + hash);
  await prompt(page, VCC);
  return page;
}

const rows = page => page.$eval('#screen', e => e.innerText.split('\n'));
const title = page => page.$eval('#title', e => e.textContent);

// Waits until the last row with anything on it ends with text (blanks after
// a prompt are not kept in the rows' text).
async function prompt(page, text) {
  await page.waitForFunction(t => {
    const r = document.getElementById('screen').innerText.split('\n').filter(l => l.trim() !== '');
    return r.length > 0 && r[r.length - 1].endsWith(t);
  }, text.trimEnd(), { timeout: 5000 });
}

// keyboard.type sends key events; insertText only the text, as a phone's
// on-screen keyboard does.
async function enter(page, entry, next, how = 'type') {
  await page.keyboard[how](entry);
  await page.keyboard.press('Enter');
  if (next)
    await prompt(page, next);
}

async function firstCycleTyped(page, how) {
  for (const [e, next] of [['12', VC], ['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
    ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU]])
    await enter(page, e, next, how);
}

// The character whose cell starts at 1-based (row, col), found by where the
// browser put it: every cell must sit on its column, whatever the font.
const cellAt = (page, row, col) => page.evaluate(([r, c]) => {
  const cells = [...document.getElementById('screen').children[r - 1].children];
  const w = document.querySelector('#screen i').getBoundingClientRect().width;
  const x0 = document.getElementById('screen').getBoundingClientRect().left;
  const el = cells.find(e => Math.abs(e.getBoundingClientRect().left - x0 - (c - 1) * w) < 0.5);
  return el ? el.textContent : null;
}, [row, col]);

const misplacedCells = page => page.evaluate(() => {
  const screen = document.getElementById('screen');
  const w = screen.querySelector('i').getBoundingClientRect().width;
  const x0 = screen.getBoundingClientRect().left;
  const bad = [];
  [...screen.children].forEach((row, r) => {
    let col = 0;
    for (const e of row.children) {
      const box = e.getBoundingClientRect(), n = e.tagName === 'B' ? 2 : 1;
      if (Math.abs(box.left - x0 - col * w) > 0.5 || Math.abs(box.width - n * w) > 0.5)
        bad.push(`${r + 1}:${col + 1} ${e.textContent}`);
      col += n;
    }
  });
  return bad;
});

test('the worked example, cell for cell', async () => {
  const page = await open();
  assert.equal(await title(page), site.url + 'biascalc.wasm');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  await firstCycleTyped(page);
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  assert.deepEqual(await misplacedCells(page), []);
  for (const [row, col, ch] of [[1, 17, '*'], [1, 26, 'V'], [1, 51, '*'], [3, 11, '='], [3, 34, '='],
    [5, 36, 'ﾍ'], [5, 45, '電'], [5, 47, '圧'], [7, 44, '（'], [9, 23, '？'], [9, 26, '1'], [11, 20, 'Ω'],
    [14, 15, '電'], [16, 22, '6'], [23, 9, '選']])
    assert.equal(await cellAt(page, row, col), ch, `row ${row} column ${col}`);
  await page.screenshot({ path: artifacts + '/first-cycle.png' });
  // Other fonts, even ones whose glyphs are not half an em wide.
  for (const font of ['VL Gothic', 'DejaVu Sans Mono', 'Noto Serif CJK JP', 'monospace']) {
    await page.addStyleTag({ content: `#win { font-family: "${font}" !important; }` });
    assert.deepEqual(await misplacedCells(page), [], font);
  }
  await page.close();
});

test('a refused entry, Backspace, a second cycle scrolling the first away', async () => {
  const page = await open();
  await enter(page, '-1', VCC);
  await page.keyboard.type('13');
  await page.keyboard.press('Backspace');
  await enter(page, '2', VC);
  let r = await rows(page);
  assert.deepEqual(r.slice(8, 12), [VCC + ' -1', '      入力値が不適です。', VCC + ' 12', VC]);
  for (const [e, next] of [['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
    ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU], ['1', VCC]])
    await enter(page, e, next);
  r = await rows(page);
  assert.equal(r.length, 25);
  const banner = r.indexOf(header[0]);
  assert.deepEqual(r.slice(banner - 5, banner + 9), [MENU, '1', '', '', '', ...header, VCC]);
  assert.equal(r.filter(l => l === header[0]).length, 1, 'the first banner is gone');
  await enter(page, '9 4.5 999 2.2 150 0.65', MENU);
  r = await rows(page);
  assert.equal(r.length, 25);
  assert.ok(!r.some(l => l.includes('6.30')), 'the first result is gone');
  assert.ok(r.includes('     ベース抵抗は    282.33KΩ '.trimEnd()), r.join('\n'));
  await page.close();
});

test('999 ends the run: the inactive stage; a new run starts afresh', async () => {
  const page = await open();
  await firstCycleTyped(page);
  await page.keyboard.type('999');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('title').textContent.startsWith('(Inactive'));
  assert.equal(await title(page), `(Inactive ${site.url}biascalc.wasm)`);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(100);
  assert.deepEqual(await rows(page), [...firstCycle, '999', '']);
  await page.click('#restart');
  await prompt(page, VCC);
  assert.equal(await title(page), site.url + 'biascalc.wasm');
  assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
  await enter(page, '12', VC);
  await page.close();
});

test('Ctrl+C at a prompt: the inactive stage, nothing more written', async () => {
  const page = await open();
  await enter(page, '12', VC);
  await page.keyboard.type('4');
  await page.keyboard.press('Control+c');
  await page.waitForFunction(() => document.getElementById('title').textContent.startsWith('(Inactive'));
  await page.waitForTimeout(100);
  const r = await rows(page);
  assert.deepEqual(r.slice(8, 11), [VCC + ' 12', VC + ' 4', '']);
  await page.close();
});

test('Ctrl+Z ends the line and the input', async () => {
  const page = await open();
  await page.keyboard.type('12');
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => document.getElementById('title').textContent.startsWith('(Inactive'));
  const r = await rows(page);
  assert.deepEqual(r.slice(8, 10), [VCC + ' 12' + VC, '']);
  await page.close();
});

test('a large batch pasted ahead gives the bytes of the native program', async () => {
  const batch = circuits(300, 9);
  const native = spawnSync(process.env.NATIVE, {
    input: batch, env: { LOCPATH: process.env.LOCALE_DIR, LC_ALL: 'ja_JP.SJIS' },
  });
  assert.equal(native.status, 0);
  const page = await open({}, '#record');
  await page.$eval('#keys', (e, text) => {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    e.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, batch);
  await page.waitForFunction(() => document.getElementById('title').textContent.startsWith('(Inactive'),
    null, { timeout: 60000 });
  const got = Buffer.from(await page.evaluate(() => window.recorded));
  assert.ok(native.stdout.length > 100000);
  assert.ok(got.equals(native.stdout), 'the same bytes');
  const r = await rows(page);
  assert.deepEqual(r.slice(-3), [MENU, '999', '']);
  await page.close();
});

test('on a phone: the window fits, keeps its proportions, a tap brings the keyboard', async () => {
  const page = await open({ viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
  const box = await page.$eval('#screen', e => e.getBoundingClientRect().toJSON());
  assert.ok(box.width <= 360 && box.width > 330, `width ${box.width}`);
  assert.ok(Math.abs(box.width / box.height - 40 / 31.25) < 0.02, `${box.width}x${box.height}`);
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('#screen');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  await firstCycleTyped(page, 'insertText');
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  assert.deepEqual(await misplacedCells(page), []);
  await page.screenshot({ path: artifacts + '/phone.png' });
  await page.close();
});

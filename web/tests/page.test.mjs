// The page end to end, typed at and read off #screen as a person would: the
// cycles in headless Chromium and in Firefox ESR alike, then, in Chromium,
// what its DevTools protocol can emulate (phones, zoom, an IME, offline).
//   SITE       the built site (build-web/web)
//   BIASCALC_BROWSER  chromium or firefox: that browser's tests alone
//   NATIVE     the native biascalc, LOCALE_DIR the Shift_JIS locale for it
//   ARTIFACTS  where the screenshots go
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { constants, inflateSync } from 'node:zlib';
import { circuits } from './circuits.mjs';
import { serve } from './serve.mjs';
import { closeAll, launch, selected, tested } from './browsers.mjs';
import { inactive, prompt, rows, stopAtFirstFailure } from './screen.mjs';
import { pixels, render, sizes } from '../icons.mjs';

// (A test not named for a browser is Chromium's.)
const test = selected(stopAtFirstFailure(eachTest), 'chromium');

const artifacts = process.env.ARTIFACTS, siteDir = process.env.SITE;
mkdirSync(artifacts, { recursive: true });

let site;
const browsers = {};
before(async () => {
  site = await serve(siteDir);
  // Chromium for Firefox's tests too: it decodes their screenshots, and its
  // faces are theirs to match.
  browsers.chromium = await launch('chromium');
  if (tested.includes('firefox'))
    browsers.firefox = await launch('firefox');
});
after(async () => {
  await closeAll(Object.values(browsers));  // the decoder's page with it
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
const DESKTOP = { width: 1280, height: 800 };

// A page of its own (its own cache and service worker), with the first
// prompt drawn; page.errors collects what the page left uncaught.
async function open(browser, { viewport = DESKTOP, url = site.url, hash = '', ready = VCC, setup } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(String(e.message || e)));
  if (browser === browsers.firefox)
    assert.equal(viewport, DESKTOP, 'Firefox pages keep the desktop size it started with');
  else
    await page.setViewport(viewport);
  if (setup)
    await setup(page);
  await page.goto(url + hash);
  if (ready)
    await prompt(page, ready);
  return page;
}
const close = page => page.browserContext().close();

const title = page => page.$eval('#title', e => e.textContent);
// A click on the page's grey background, below the window.
// A click on the page's own grey, where the layout leaves some in view
// (the fonts and the window's size decide where): from the bottom up.
const background = async page => {
  const [x, y] = await page.evaluate(() => {
    const grey = e => e === document.body || e === document.documentElement || e?.id === 'page';
    for (let y = innerHeight - 5; y > 0; y -= 10)
      for (let x = 5; x < innerWidth; x += 10)
        if (grey(document.elementFromPoint(x, y)))
          return [x, y];
    return [innerWidth / 2, innerHeight - 5];
  });
  await page.mouse.click(x, y);
};
// A page seen as at a zoom: in Chromium, a view of that many CSS pixels
// (200% on a screen of 1280x800 is 640x400); Firefox keeps the size it
// started with, and its text is made as much larger instead.
async function zoomed(at, name, zoom) {
  if (name === 'chromium')
    return at({ viewport: { width: Math.round(DESKTOP.width / zoom), height: Math.round(DESKTOP.height / zoom) } });
  const page = await at();
  await page.evaluate(z => { document.documentElement.style.fontSize = 100 * z + '%'; }, zoom);
  return page;
}
const focused = page => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
// The same, a control without an id named by the part it is in.
const where = page => page.evaluate(() => {
  const e = document.activeElement;
  return e.id || (e.closest('#circuit') ? 'circuit ' : e.closest('#design') ? 'design ' : '') + e.tagName;
});


async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// "type" sends key events; "sendCharacter" only the text, as a phone's
// on-screen keyboard does.
async function enter(page, entry, next, how = 'type') {
  if (how === 'type')
    await page.keyboard.type(entry);
  else
    for (const ch of entry)
      await page.keyboard.sendCharacter(ch);
  await page.keyboard.press('Enter');
  if (next)
    await prompt(page, next);
}

async function firstCycleTyped(page, how) {
  for (const [e, next] of [['12', VC], ['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
    ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU]])
    await enter(page, e, next, how);
}

// A real paste: the text copied from a field of the page with Ctrl+C, and
// pasted into the window with Ctrl+V.
async function paste(page, text) {
  await page.evaluate(t => {
    const clip = document.body.appendChild(document.createElement('textarea'));
    clip.id = 'clip';
    clip.value = t;
    clip.select();
  }, text);
  await chord(page, 'Control', 'c');
  await page.evaluate(() => {
    document.getElementById('clip').remove();
    document.getElementById('keys').focus();
  });
  await chord(page, 'Control', 'v');
}

// The character whose cell starts at 1-based (row, col), found by where the
// browser put it: every cell must sit on its column, whatever the font.
const cellAt = (page, row, col) => page.evaluate((r, c) => {
  const cells = [...document.getElementById('screen').children[r - 1].children];
  const w = document.querySelector('#screen i').getBoundingClientRect().width;
  const x0 = document.getElementById('screen').getBoundingClientRect().left;
  const el = cells.find(e => Math.abs(e.getBoundingClientRect().left - x0 - (c - 1) * w) < 0.5);
  return el ? el.textContent : null;
}, row, col);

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

// The box, in CSS pixels of the view, of the cell at 0-based (row, col),
// from the grid's own box: 80 cells across, 25 rows down.
const cellBox = (page, row, col) => page.evaluate((row, col) => {
  const s = document.getElementById('screen').getBoundingClientRect();
  const w = s.width / 80, h = s.height / 25;
  return { x: s.left + col * w, y: s.top + row * h, width: w, height: h };
}, row, col);
const box = (page, selector) => page.$eval(selector, e => e.getBoundingClientRect().toJSON());
function near(a, b, what, within = 0.6) {
  for (const k of ['x', 'y', 'width', 'height'])
    assert.ok(Math.abs(a[k] - b[k]) <= within, `${what}: ${k} ${a[k]} and ${b[k]}`);
}

// The RGBA pixels of a PNG, decoded in a blank page of Chromium.
let decoder = null;
async function decode(png) {
  decoder = decoder || await browsers.chromium.newPage();
  return decoder.evaluate(async png => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const g = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height })
      .getContext('2d');
    g.drawImage(img, 0, 0);
    return [img.width, [...g.getImageData(0, 0, img.width, img.height).data]];
  }, Buffer.from(png).toString('base64'));
}
const luminance = (d, i) => {
  const c = v => (v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  return 0.2126 * c(d[i]) + 0.7152 * c(d[i + 1]) + 0.0722 * c(d[i + 2]);
};

// A control's focus seen: the pixels round it (margin CSS px beyond its
// box) before and after focus(); those that changed by 3:1 or more must
// cover at least a ring 2 CSS px thick round the control's box.
async function focusSeen(page, what, focus, selector, margin, shot) {
  const b = await box(page, selector);
  const clip = { x: Math.max(0, b.x - margin), y: Math.max(0, b.y - margin), width: b.width + 2 * margin,
    height: b.height + 2 * margin };
  const still = () => page.evaluate(() => document.getAnimations().forEach(a => a.pause()));
  await still();
  const [, before] = await decode(await page.screenshot({ clip }));
  await focus();
  await still();
  await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
  const png = await page.screenshot({ clip });
  writeFileSync(`${artifacts}/${shot}.png`, png);
  const [width, after] = await decode(png);
  const scale = width / clip.width;
  let changed = 0;
  for (let i = 0; i < after.length; i += 4) {
    const [l1, l2] = [luminance(before, i), luminance(after, i)].sort((x, y) => y - x);
    changed += (l1 + 0.05) / (l2 + 0.05) >= 3;
  }
  const ring = 2 * 2 * (b.width + b.height);
  assert.ok(changed / scale / scale >= ring, `${what}: ${(changed / scale / scale).toFixed(0)} px changed 3:1, ` +
    `a ring of 2px is ${ring.toFixed(0)}`);
}

// The pages of a PDF, each as the text of its content streams, read with a
// small parse: its objects (Firefox keeps most in object streams), those of
// type Page, the streams they name.
function pdfPages(pdf) {
  const text = Buffer.from(pdf).toString('latin1'), objects = new Map();
  for (const m of text.matchAll(/(\d+) 0 obj\b([^]*?)\bendobj/g))
    objects.set(m[1], m[2]);
  const content = body => {
    const start = body.search(/stream\r?\n/), end = body.lastIndexOf('endstream');
    const raw = Buffer.from(body.slice(body.indexOf('\n', start) + 1, end), 'latin1');
    return /\/FlateDecode/.test(body) ? inflateSync(raw, { finishFlush: constants.Z_SYNC_FLUSH }).toString('latin1')
      : raw.toString('latin1');
  };
  for (const body of [...objects.values()].filter(b => /\/Type\s*\/ObjStm\b/.test(b))) {
    const data = content(body), first = Number(body.match(/\/First\s+(\d+)/)[1]);
    const head = data.slice(0, first).trim().split(/\s+/).map(Number);
    for (let i = 0; i < head.length; i += 2)
      objects.set(String(head[i]), data.slice(first + head[i + 1], i + 3 < head.length ? first + head[i + 3] : undefined));
  }
  const isPage = b => /\/Type\s*\/Page\b/.test(b) && !/\bstream\r?\n/.test(b);
  return [...objects.values()].filter(isPage).map(b => {
    const refs = b.match(/\/Contents\s*(\[[^\]]*\]|\d+ 0 R)/)[1];
    return [...refs.matchAll(/(\d+) 0 R/g)].map(r => content(objects.get(r[1]))).join('\n');
  });
}
// Whether a page's content shows any text.
const hasText = page => /\bT[jJ]\b/.test(page);

// The contrast of every text seen, from computed colours: its colour (an
// SVG text's fill) against the ground it is drawn on, the first ancestor
// with a background (for a value of the drawing, the pill it sits on).  Inside the
// design section only the text in the section's own colours is measured
// (the rest is design.css's).
const contrasts = page => page.evaluate(() => {
  const rgb = c => {
    const m = c.match(/[\d.]+/g)?.map(Number);
    return m && (m.length < 4 || m[3] > 0) ? m.slice(0, 3) : null;
  };
  const lum = ([r, g, b]) => [r, g, b].map(v => (v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
    .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
  const ground = e => {
    const pill = e instanceof SVGElement && e.closest('g')?.querySelector('.pill'), b = pill && e.getBBox();
    const under = pill && (p => p.x <= b.x + b.width / 2 && b.x + b.width / 2 <= p.x + p.width &&
      p.y <= b.y + b.height / 2 && b.y + b.height / 2 <= p.y + p.height)(pill.getBBox());
    if (under && rgb(getComputedStyle(pill).fill))
      return [pill, rgb(getComputedStyle(pill).fill)];
    for (let a = e; a; a = a.parentElement) {
      const c = a instanceof SVGElement ? null : rgb(getComputedStyle(a).backgroundColor);
      if (c)
        return [a, c];
    }
    return [document.documentElement, [255, 255, 255]];
  };
  const design = document.getElementById('design'), out = [];
  for (const e of document.querySelectorAll('body *')) {
    if (![...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim() !== '') || !e.checkVisibility({
      opacityProperty: true, visibilityProperty: true }) || e.closest('.unseen, #keys, title'))
      continue;
    const style = getComputedStyle(e), paint = e instanceof SVGElement ? style.fill : style.color;
    const color = rgb(paint), [on, bg] = ground(e);
    if (design.contains(e) && e.closest('summary') === null &&
        (on !== design || paint !== getComputedStyle(design).color))
      continue;
    const [l1, l2] = [lum(color), lum(bg)].sort((x, y) => y - x);
    out.push([e.id || e.className?.baseVal || e.className || e.tagName, e.textContent.trim().slice(0, 20),
      Math.round((l1 + 0.05) / (l2 + 0.05) * 100) / 100]);
  }
  return out;
});
const CONTRAST = 4.5;

// Every English line seen outside the design section (whose own rules are
// design.css's), 12px or more.
async function englishReadable(page, what) {
  const small = await page.evaluate(() => [...document.querySelectorAll('body *')].filter(e =>
    [...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim() !== '') && e.closest('[lang]').lang === 'en' &&
    e.closest('#design, .unseen') === null && e.checkVisibility({ visibilityProperty: true, opacityProperty: true }))
    .map(e => [e.textContent.trim().slice(0, 30), parseFloat(getComputedStyle(e).fontSize)]).filter(([, px]) => px < 12));
  assert.deepEqual(small, [], `${what}: English under 12px`);
  assert.ok(await page.$$eval('[lang=en]', es => es.some(e => e.closest('#design') === null && e.checkVisibility())),
    `${what}: some English seen`);
}

// The native program's bytes for a batch, in the Shift_JIS locale.
function native(input) {
  const r = spawnSync(process.env.NATIVE, { input, env: { LOCPATH: process.env.LOCALE_DIR, LC_ALL: 'ja_JP.SJIS' } });
  assert.equal(r.status, 0);
  return r.stdout;
}

// The cycles, in both browsers: the same keys, the same screens.
for (const name of ['chromium', 'firefox']) {
  const at = (options, ...rest) => open(browsers[name], options, ...rest);

  test(`${name}: the worked example, cell for cell`, async () => {
    const page = await at();
    assert.equal(await title(page), site.url + 'biascalc.wasm');
    assert.equal(await focused(page), 'keys');
    await firstCycleTyped(page);
    assert.deepEqual(await rows(page), [...firstCycle, '', '']);
    assert.deepEqual(await misplacedCells(page), []);
    for (const [row, col, ch] of [[1, 17, '*'], [1, 26, 'V'], [1, 51, '*'], [3, 11, '='], [3, 34, '='],
      [5, 36, 'ﾍ'], [5, 45, '電'], [5, 47, '圧'], [7, 44, '（'], [9, 23, '？'], [9, 26, '1'], [11, 20, 'Ω'],
      [14, 15, '電'], [16, 22, '6'], [23, 9, '選']])
      assert.equal(await cellAt(page, row, col), ch, `row ${row} column ${col}`);
    await page.screenshot({ path: `${artifacts}/${name}-first-cycle.png` });
    // Other fonts, even ones whose glyphs are not half an em wide.
    for (const font of ['VL Gothic', 'DejaVu Sans Mono', 'Noto Serif CJK JP', 'monospace']) {
      await page.$eval('#win', (e, f) => { e.style.fontFamily = `"${f}"`; }, font);
      assert.deepEqual(await misplacedCells(page), [], font);
    }
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  test(`${name}: a refused entry, Backspace, a second cycle scrolling the first away`, async () => {
    const page = await at();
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
    await close(page);
  });

  test(`${name}: 999 ends the run: the inactive stage; a new run starts afresh`, async () => {
    const page = await at();
    await firstCycleTyped(page);
    await enter(page, '999');
    await inactive(page);
    assert.equal(await title(page), `(Inactive ${site.url}biascalc.wasm)`);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual(await rows(page), [...firstCycle, '999', '']);
    await page.click('#restart');
    await prompt(page, VCC);
    assert.equal(await title(page), site.url + 'biascalc.wasm');
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    await enter(page, '12', VC);
    await close(page);
  });

  test(`${name}: Ctrl+C at a prompt: the inactive stage, nothing more written`, async () => {
    const page = await at();
    await enter(page, '12', VC);
    await page.keyboard.type('4');
    await chord(page, 'Control', 'c');
    await inactive(page);
    // The echo of 4 is drawn in the frame after its key, which the run's end
    // may come before.
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    const r = await rows(page);
    assert.deepEqual(r.slice(8, 11), [VCC + ' 12', VC + ' 4', '']);
    // A wait for a prompt that will not come ends at once, with the screen.
    await assert.rejects(prompt(page, VCC, 60000), /but the run ended; the screen:\n[^]*コレクタ電圧  \(V\)？ 4$/);
    await close(page);
  });

  test(`${name}: Ctrl+Z ends the line and the input`, async () => {
    const page = await at();
    await page.keyboard.type('12');
    await chord(page, 'Control', 'z');
    await inactive(page);
    const r = await rows(page);
    assert.deepEqual(r.slice(8, 10), [VCC + ' 12' + VC, '']);
    await close(page);
  });

  test(`${name}: a large batch pasted ahead gives the bytes of the native program`, async () => {
    const batch = circuits(300, 9);
    const want = native(batch);
    const page = await at({ hash: '#record' });
    await paste(page, batch);
    await inactive(page, 60000);
    const got = Buffer.from(await page.evaluate(() => window.recorded));
    assert.ok(want.length > 100000);
    assert.ok(got.equals(want), 'the same bytes');
    const r = await rows(page);
    assert.deepEqual(r.slice(-3), [MENU, '999', '']);
    await close(page);
  });

  test(`${name}: a row pasted from a spreadsheet, and a typed Tab, are blanks between entries`, async () => {
    const page = await at({ hash: '#record' });
    await paste(page, '12\t999\t470\t4.7\t100\t0.6\r\n');
    await prompt(page, MENU);
    assert.deepEqual((await rows(page)).slice(8, 12), [
      VCC + ' 12 999 470 4.7 100 0.6',
      VC + '      ベース抵抗  (KΩ)？      コレクタ抵抗(KΩ)？',
      '電流増幅率       ？      ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？',
      '     コレクタ電圧は  6.30Ｖ']);
    await enter(page, '1', VCC);
    for (const e of ['9', '4.5', '999', '2.2', '150']) {
      await page.keyboard.type(e);
      await page.keyboard.press('Tab');
    }
    await enter(page, '0.65', MENU);
    const got = Buffer.from(await page.evaluate(() => window.recorded));
    assert.ok(got.equals(native('12 999 470 4.7 100 0.6\n1\n9 4.5 999 2.2 150 0.65\n').subarray(0, got.length)));
    assert.ok((await rows(page)).includes('     ベース抵抗は    282.33KΩ'));
    await close(page);
  });

  test(`${name}: keyboard alone: Esc reaches 再実行 in a run, Tab leaves the window after it`, async () => {
    const page = await at({ setup: keysSeen });
    const how = await page.$eval('#restart', e => e.title);
    assert.match(how, /Esc/);
    await page.keyboard.type('12');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Enter');  // asks for a second press: 12 was typed
    await page.keyboard.press('Enter');  // a new run, which gets no key of this one
    await prompt(page, VCC);
    assert.equal(await focused(page), 'keys');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    // Shift+Tab leaves a run too; Space presses the button.
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press(' ');
    await prompt(page, VCC);
    assert.equal(await focused(page), 'keys');
    await enter(page, '12', VC);
    // Once the run has ended the keys are the browser's: Tab moves on.
    const takenFrom = () => page.evaluate(() => window.keysSeen.length);
    const taken = n => page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1]), n);
    await chord(page, 'Control', 'c');
    await inactive(page);
    let n = await takenFrom();
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'keys');
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Enter');
    await prompt(page, VCC);
    assert.deepEqual(await taken(n), []);
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    await chord(page, 'Control', 'c');
    await inactive(page);
    n = await takenFrom();
    await page.keyboard.press('Tab');
    assert.notEqual(await focused(page), 'keys');
    assert.deepEqual(await taken(n), []);
    await close(page);
  });

  test(`${name}: a Mac's Cmd keys are the browser's, and leave the run alone`, async () => {
    const page = await at({ setup: keysSeen });
    await page.keyboard.type('12');
    const n = await page.evaluate(() => window.keysSeen.length);
    for (const k of ['c', 'z', 'v', 'x', 'a'])
      await chord(page, 'Meta', k);
    assert.deepEqual(await page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1]), n), [], 'none taken');
    assert.equal(await title(page), site.url + 'biascalc.wasm');
    await enter(page, '', VC);
    assert.equal((await rows(page))[8], VCC + ' 12');
    await chord(page, 'Control', 'z');
    await inactive(page);
    await close(page);
  });

  // A run that stops on a fault is told of as a failure, never as the
  // inactive stage; 再実行 starts afresh.
  for (const [what, setup, after, why] of [
    ['the program aborts at its first read', abortAtRead, null,
      /プログラムが中断しました（Aborted[^]*the program aborted \(Aborted/],
    ['the page\'s script fails in a write', null, failingWrites,
      /ページのスクリプトでエラーが起きました（injected[^]*the page's script failed \(injected/],
  ]) {
    test(`${name}: ${what}: the window says the run failed, in both languages; 再実行 runs again`, async () => {
      const page = await at({ setup, ready: setup ? null : VCC });
      if (after) {
        await page.evaluate(after);
        await enter(page, '12');
      }
      await page.waitForSelector('#crashed:not([hidden])', { timeout: 5000 });
      const text = await page.$eval('#crashed', e => e.innerText);
      assert.match(text, /実行が異常終了しました[^]*再実行[^]*The run failed[^]*再実行/, what);
      assert.match(text, why, what);
      assert.equal(await title(page), site.url + 'biascalc.wasm', 'not the inactive stage');
      assert.equal(await page.$eval('#win', e => e.classList.contains('inactive')), false);
      if (name === 'chromium')
        await page.screenshot({ path: `${artifacts}/crashed-${setup ? 'abort' : 'page'}.png` });
      await page.evaluate(() => window.unfault?.());
      await page.click('#restart');
      await prompt(page, VCC);
      assert.equal(await page.$eval('#crashed', e => e.hidden), true);
      await enter(page, '12', VC);
      await close(page);
    });
  }

  // Chromium loads no module from file://; Firefox does, and runs the
  // program there.
  test(`${name}: opened from file://, the window says what to do, or runs`, async () => {
    const page = await at({ url: pathToFileURL(siteDir + '/index.html').href, ready: null });
    if (name === 'chromium') {
      await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
      const text = await page.$eval('#failed', e => e.innerText);
      assert.match(text, /file:\/\/[^]*python3 -m http\.server[^]*file:\/\/[^]*python3 -m http\.server/);
    } else {
      await prompt(page, VCC);
      await enter(page, '12', VC);
    }
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  test(`${name}: no keystroke lost: keys typed elsewhere on the page go to the window, which shows its focus`, async () => {
    const page = await at({ setup: keysSeen });
    const hollow = () => page.evaluate(() => {
      const c = getComputedStyle(document.getElementById('cursor')), w = getComputedStyle(document.getElementById('win'));
      return [c.borderTopStyle !== 'none' && c.animationName === 'none', w.borderTopColor === 'rgb(0, 0, 128)'];
    });
    assert.deepEqual(await hollow(), [false, true], 'the focus on the window: a cursor that blinks, a frame');
    await page.keyboard.type('1');
    // From 再実行, from the drawing's switch, from the page's background.
    for (const [from, key] of [['Escape', '2'], ['summary', '.'], ['background', '5']]) {
      if (from === 'Escape')
        await page.keyboard.press('Escape');
      else if (from === 'summary')
        await page.focus('#circuit summary');
      else
        await background(page);
      assert.notEqual(await focused(page), 'keys', from);
      assert.deepEqual(await hollow(), [true, false], `${from}: a hollow cursor, no frame`);
      await page.screenshot({ path: `${artifacts}/${name}-unfocused-${from}.png` });
      await page.keyboard.type(key);
      assert.equal(await focused(page), 'keys', from);
    }
    assert.deepEqual(await hollow(), [false, true]);
    // Enter and Backspace from nothing focused go to the window too; from a
    // button, Space and Enter stay its own.
    await background(page);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await background(page);
    await page.keyboard.press('Enter');
    await prompt(page, VC);
    assert.equal((await rows(page))[8], VCC + ' 12');
    await page.focus('#circuit summary');
    await page.keyboard.press(' ');
    assert.equal(await page.$eval('#circuit', e => e.open), false, 'Space toggled the drawing');
    await page.keyboard.press(' ');
    assert.equal(await focused(page), 'SUMMARY');
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  // Real keys, in a run at its menu, from each kind of control: what types
  // goes to the window (the echo after the menu) and takes the focus; each
  // control keeps its Enter and Space, a field and the table of circuits
  // every key.
  test(`${name}: where a key goes, from every kind of control`, async () => {
    const page = await at({ setup: keysSeen });
    await firstCycleTyped(page);
    await page.waitForFunction(() => document.querySelector('#design button.copy') !== null, { timeout: 10000 });
    await page.evaluate(() => {  // the page has no link of its own
      const a = document.getElementById('page').appendChild(document.createElement('a'));
      Object.assign(a, { id: 'probe', href: '#probe', textContent: 'probe' });
    });
    const echoRow = (await rows(page)).lastIndexOf(MENU) + 1;
    const echo = async () => {
      await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
      return (await rows(page))[echoRow];
    };
    // [kind, how the focus gets there, where it is then]
    const kinds = [
      ['the window', () => page.focus('#keys'), 'keys'],
      ['the background', () => background(page), 'BODY'],
      ['再実行', () => page.keyboard.press('Escape'), 'restart'],
      ['回路図', () => page.focus('#circuit summary'), 'circuit SUMMARY'],
      ['設計', () => page.focus('#design > summary'), 'design SUMMARY'],
      ['the section\'s button', () => page.focus('#design-solve'), 'design-solve'],
      ['a copy button', () => page.focus('#design button.copy'), 'design BUTTON'],
      ['a link', () => page.focus('#probe'), 'probe'],
    ];
    for (const [what, focus, at] of kinds) {
      await page.focus('#keys');
      await focus();
      assert.equal(await where(page), at, what);
      await page.keyboard.type('7');
      assert.equal(await echo(), '7', `${what}: a digit typed into the window`);
      assert.equal(await focused(page), 'keys', `${what}: the focus back on the window`);
      await page.keyboard.press('Backspace');
      assert.equal(await echo(), '', what);
    }
    // From the background, Enter and Backspace too.
    await page.keyboard.type('12');
    await background(page);
    await page.keyboard.press('Backspace');
    assert.equal(await echo(), '1', 'Backspace from the background');
    assert.equal(await focused(page), 'keys');
    await page.keyboard.press('Backspace');
    // A control's own Enter and Space: it is pressed, the window gets nothing.
    const n = await page.evaluate(() => window.keysSeen.length);
    for (const [what, focus, key, pressed, keeps] of [
      ['回路図', () => page.focus('#circuit summary'), 'Enter', () => page.$eval('#circuit', e => !e.open)],
      ['回路図', () => page.focus('#circuit summary'), ' ', () => page.$eval('#circuit', e => e.open)],
      ['設計', () => page.focus('#design > summary'), ' ', () => page.$eval('#design', e => !e.open)],
      ['設計', () => page.focus('#design > summary'), 'Enter', () => page.$eval('#design', e => e.open)],
      ['再実行', () => page.keyboard.press('Escape'), 'Enter',
        () => page.$eval('#note', e => /もう一度「再実行」を押すと/.test(e.textContent))],
      ['the section\'s button', () => page.focus('#design-solve'), ' ', () => true],
      // (Its copy may go through a field of its own, which takes the focus.)
      ['a copy button', () => page.focus('#design button.copy'), 'Enter', () => page.waitForFunction(() =>
        document.querySelector('#design button.copy').textContent === 'コピーしました', { timeout: 5000 }).then(() => true),
      false],
      ['a link', () => page.focus('#probe'), 'Enter', () => page.evaluate(() => location.hash === '#probe')],
    ]) {
      await page.focus('#keys');
      await focus();
      const at = await where(page);
      await page.keyboard.press(key);
      assert.ok(await pressed(), `${what}: ${JSON.stringify(key)} is its own`);
      assert.equal(await echo(), '', `${what}: ${JSON.stringify(key)} not typed`);
      if (keeps !== false)
        assert.equal(await where(page), at, `${what}: the focus kept`);
    }
    assert.deepEqual(await page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1] && k[0] !== 'Escape'), n), [],
      'none taken but the Esc to 再実行');
    // A field and the table of circuits keep every key they are typed.
    const typedIn = async (selector, keys, want) => {
      await page.focus(selector);
      const n = await page.evaluate(() => window.keysSeen.length);
      for (const k of keys)
        await (k.length === 1 ? page.keyboard.type(k) : page.keyboard.press(k));
      assert.equal(await page.$eval(selector, e => e.value), want, selector);
      assert.equal(await page.evaluate(() => document.activeElement.id), selector.slice(1), `${selector}: the focus kept`);
      assert.equal(await echo(), '', `${selector}: nothing typed into the window`);
      assert.deepEqual(await page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1]), n), [], `${selector}: none taken`);
    };
    await typedIn('#design-min', ['7', '5', ' ', 'Backspace', 'Backspace', 'Enter'], '7');
    await typedIn('#design-min', ['Backspace', 'Enter'], '');
    await typedIn('#design-paste', [...'12 6 999 4.7 173 0.65', 'Enter', ...'9 4.5 999 2.2 150 0.655', 'Backspace'],
      '12 6 999 4.7 173 0.65\n9 4.5 999 2.2 150 0.65');
    assert.deepEqual((await rows(page)).slice(0, echoRow), firstCycle, 'the window as it was');
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  // The way forward: out of the window by Esc, then Tab, to the controls
  // after it, never back into it by Tab; in again by Shift+Tab or a click.
  // The way out is shown beside the window while it has the focus.
  test(`${name}: forward out of the window: Esc, then Tab, to 回路図 and 設計, never back into it; the way out shown`, async () => {
    const page = await at({ setup: keysSeen });
    // The texts seen in or beside the window that tell of Esc: their
    // words, language and size.
    const wayOut = () => page.evaluate(() => {
      const w = document.getElementById('win').getBoundingClientRect();
      return [...document.querySelectorAll('body *')].filter(e => [...e.childNodes].some(n => n.nodeType === 3 &&
        /Esc/.test(n.textContent)) && e.checkVisibility({ visibilityProperty: true, opacityProperty: true }))
        .filter(e => {
          const b = e.getBoundingClientRect();
          return b.width > 0 && b.left >= w.left - 20 && b.right <= w.right + 20 && b.top >= w.top - 40 &&
            b.bottom <= w.bottom + 40;
        }).map(e => [e.textContent.replace(/\s+/g, ' ').trim(), e.closest('[lang]').lang, parseFloat(getComputedStyle(e).fontSize)]);
    });
    const shown = async what => {
      // (From the frame after the one that drew the first prompt.)
      await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => new Promise(requestAnimationFrame))
        .then(() => true));
      const texts = await wayOut();
      assert.ok(texts.some(([t, lang]) => /Esc/.test(t) && /窓から出/.test(t) && lang === 'ja'), `${what}: ${JSON.stringify(texts)}`);
      assert.ok(texts.some(([t, lang]) => /Esc leaves the window/.test(t) && lang === 'en'), `${what}: ${JSON.stringify(texts)}`);
      assert.deepEqual(texts.filter(([, , size]) => size < 12), [], `${what}: smaller than 12px`);
    };
    await shown('the first prompt');
    await page.screenshot({ path: `${artifacts}/${name}-way-out.png` });
    await background(page);
    assert.deepEqual(await wayOut(), [], 'not shown without the focus');
    await page.click('#screen');
    await shown('clicked');
    const screen = await rows(page);
    const n = await page.evaluate(() => window.keysSeen.length);
    await page.keyboard.press('Escape');
    assert.equal(await where(page), 'restart');
    assert.deepEqual(await wayOut(), [], 'not shown once out');
    await page.keyboard.press('Tab');
    assert.equal(await where(page), 'circuit SUMMARY', 'Tab after Esc');
    await page.keyboard.press('Tab');
    assert.equal(await where(page), 'design SUMMARY', 'the next Tab');
    // On past the page's end and into it again, never into the window: in
    // Chromium round the page, past 再実行 again; headless Firefox comes
    // back to the last control.
    const path = [];
    const done = () => path.filter(p => p === 'circuit SUMMARY').length === 2 ||
      (path.includes('BODY') && !['BODY', 'restart'].includes(path.at(-1)));
    while (!done() && path.length < 40) {
      await page.keyboard.press('Tab');
      path.push(await where(page));
    }
    assert.ok(path.includes('BODY') && !path.includes('keys') && path.length < 40, path.join(', '));
    if (name === 'chromium')
      assert.equal(path[path.indexOf('restart') + 1], 'circuit SUMMARY', path.join(', '));
    assert.deepEqual(await page.evaluate(n => window.keysSeen.slice(n).filter(k => k[0] === 'Tab' && k[1]), n), [],
      'no Tab taken');
    assert.deepEqual(await rows(page), screen, 'nothing typed');
    // Past the page's end the focus went to the browser's own bar, where
    // Firefox ESR 140 leaves it (the keys sent still reach the page, but it
    // gets no focus events); a click on the page's grey brings the focus
    // back into it, as a person's would.
    await background(page);
    // Shift+Tab from 回路図 goes back in; there Tab is a blank again.
    await page.focus('#circuit summary');
    await chord(page, 'Shift', 'Tab');
    assert.equal(await where(page), 'keys', 'Shift+Tab from 回路図');
    await shown('back by Shift+Tab');
    await page.keyboard.type('1');
    await page.keyboard.press('Tab');
    await page.keyboard.type('2');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.equal((await rows(page))[8], VCC + ' 1 2');
    // Out by Shift+Tab the same way; a click brings it back, and Tab types.
    await chord(page, 'Shift', 'Tab');
    assert.equal(await where(page), 'restart');
    await page.keyboard.press('Tab');
    assert.equal(await where(page), 'circuit SUMMARY', 'Tab after Shift+Tab');
    await page.keyboard.press('Escape');
    await page.click('#screen');
    assert.equal(await where(page), 'keys');
    await page.keyboard.press('Tab');
    await page.keyboard.type('4');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.equal((await rows(page))[8], VCC + ' 1 2 4');
    assert.equal(await where(page), 'keys', 'Tab in the window after a click');
    // Out, and 再実行 pressed: the new run has the window, and Tab in it types.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');  // asks: the run was typed at
    await page.keyboard.press('Enter');
    await prompt(page, VCC);
    assert.equal(await where(page), 'keys');
    await page.keyboard.press('Tab');
    await page.keyboard.type('3');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.equal((await rows(page))[8], VCC + '  3');
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  // What the page is, above it; the window's title bar the program's
  // address still; every English line of the page (the design section's
  // aside) 12px or more, in each state the page can show.
  test(`${name}: a heading says what the page is, in Japanese and English; English in 12px and more`, async () => {
    const page = await at();
    const headings = await page.$$eval('h1', es => es.map(e => [e.textContent.replace(/\s+/g, ' ').trim(),
      [...e.querySelectorAll('[lang=en]')].map(en => en.textContent.trim()), e.checkVisibility(),
      e.getBoundingClientRect().top]));
    assert.equal(headings.length, 1, JSON.stringify(headings));
    const [[text, english, seen, top]] = headings;
    assert.match(text, /コレクタ帰還バイアス/);
    assert.match(english.join(' '), /collector-feedback bias/i);
    assert.ok(seen && top >= 0 && top < (await box(page, '#win')).y, 'seen, above the window');
    const docTitle = await page.title();
    assert.ok(docTitle.includes(text.replace(english[0], '').trim()) && docTitle.includes(english[0]), docTitle);
    assert.equal(await title(page), site.url + 'biascalc.wasm', 'the title bar: the address');
    await englishReadable(page, 'the first prompt');
    await page.keyboard.type('12');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    await englishReadable(page, '再実行 asking again');
    await page.focus('#keys');
    await chord(page, 'Control', 'c');
    await inactive(page);
    await englishReadable(page, 'the run ended');
    await close(page);
    const broken = await serve(siteDir, { files: { '/biascalc.wasm': null } });
    const failed = await at({ url: broken.url, ready: null });
    await failed.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
    await englishReadable(failed, 'a failed load');
    await close(failed);
    broken.close();
  });

  test(`${name}: Tab from the page's background moves the focus, as on any page`, async () => {
    const page = await at({ setup: keysSeen });
    // A point of the page's own grey before the window (above it, where
    // the fonts decide): from the grey after it, beside or below the
    // drawing and the section, Tab goes on to them and out of the page, as
    // after the last control of any page.
    await page.waitForFunction(() => !document.getElementById('design').hidden, { timeout: 5000 });
    const [x, y] = await page.evaluate(() => {
      const top = document.getElementById('win').getBoundingClientRect().top;
      for (let y = 1; y < top; y += 4)
        for (let x = 5; x < innerWidth; x += 20)
          if (document.elementFromPoint(x, y)?.id === 'page')
            return [x, y];
      return [5, 1];
    });
    await page.mouse.click(x, y);
    assert.equal(await page.evaluate((x, y) => document.elementFromPoint(x, y).id, x, y), 'page');
    const n = await page.evaluate(() => window.keysSeen.length);
    // Each browser starts where it will (from the text nearest the place
    // clicked, which the layout beside it decides), until the window, where
    // a Tab is a blank.
    const path = [];
    while (path.at(-1) !== 'keys' && path.length < 20) {
      await page.keyboard.press('Tab');
      path.push(await focused(page));
    }
    assert.ok(path.length < 20 && !path.slice(0, -1).includes('BODY'), path.join(' '));
    assert.deepEqual(await page.evaluate(n => window.keysSeen.slice(n).filter(k => k[1]), n), [], 'no Tab taken');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    await close(page);
  });

  test(`${name}: a stray Enter on 再実行 keeps a run typed at; a second press, or one after the run, starts anew`, async () => {
    const page = await at();
    const note = () => page.$eval('#note', e => e.innerText.trim());
    assert.equal(await note(), '');
    // A run not yet typed at: one press.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    await prompt(page, VCC);
    assert.equal(await focused(page), 'keys');
    await enter(page, '12', VC);
    await page.keyboard.type('4');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual((await rows(page)).slice(8, 10), [VCC + ' 12', VC + ' 4'], 'the run kept');
    assert.match(await note(), /もう一度「再実行」を押すと[^]*Press 再実行 again/);
    assert.equal(await page.$eval('#note p:last-child', e => e.lang), 'en');
    await page.screenshot({ path: `${artifacts}/${name}-restart-asks.png` });
    // Typing again takes the question back; the next press asks again.
    await page.keyboard.type('.5');
    assert.equal(await focused(page), 'keys');
    assert.equal(await note(), '');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    assert.notEqual(await note(), '');
    await page.keyboard.press('Enter');
    await prompt(page, VCC);
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    // A click asks too, and a second click starts anew.
    await page.keyboard.type('7');
    await page.click('#restart');
    assert.notEqual(await note(), '');
    await page.click('#restart');
    await prompt(page, VCC);
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.deepEqual(await rows(page), [...header, VCC, ...Array(16).fill('')]);
    assert.deepEqual(page.errors, []);
    await close(page);
  });

  test(`${name}: the end said: the inactive title stays, and beside the window, in Japanese and English`, async () => {
    const page = await at();
    await enter(page, '12', VC);
    await chord(page, 'Control', 'c');
    await inactive(page);
    assert.equal(await title(page), `(Inactive ${site.url}biascalc.wasm)`);
    const [role, text, langs, shown] = await page.$eval('#note', e => [e.getAttribute('role'), e.innerText,
      [...e.children].map(p => p.lang), e.getBoundingClientRect().height > 0]);
    assert.equal(role, 'status');
    assert.match(text, /実行は終わりました。「再実行」を押すと、新しい実行を始めます。[^]*The run has ended\. Press 再実行 to start a new one\./);
    assert.deepEqual(langs, ['', 'en']);
    assert.ok(shown);
    await page.screenshot({ path: `${artifacts}/${name}-ended.png` });
    // One press starts anew, though the run was typed at; the note goes.
    await chord(page, 'Shift', 'Tab');
    assert.equal(await focused(page), 'restart');
    await page.keyboard.press('Enter');
    await prompt(page, VCC);
    assert.equal(await page.$eval('#note', e => e.innerText.trim()), '');
    await close(page);
  });

  test(`${name}: full-width digits, point, signs, exponent and blank are typed as ASCII`, async () => {
    const page = await at({ hash: '#record' });
    await paste(page, '１２\u3000９９９\r\n');
    await prompt(page, 'ベース抵抗  (KΩ)？');
    await paste(page, '４７０\r\n');
    await prompt(page, 'コレクタ抵抗(KΩ)？');
    await paste(page, '４．７Ｅ＋０\r\n');
    await prompt(page, '電流増幅率       ？');
    await enter(page, '100', VBE);
    await paste(page, '６ｅ－１\r\n');
    await prompt(page, MENU);
    const r = await rows(page);
    assert.deepEqual(r.slice(8, 14), [VCC + ' 12 999', VC + '      ベース抵抗  (KΩ)？ 470',
      '     コレクタ抵抗(KΩ)？ 4.7E+0', '     電流増幅率       ？ 100', VBE + ' 6e-1', '']);
    assert.ok(r.includes('     コレクタ電圧は  6.30Ｖ'), r.join('\n'));
    await close(page);
  });

  test(`${name}: window and drawing side by side where they fit at the zoom of the moment, else the drawing below`, async () => {
    const views = name === 'chromium'
      ? [[1280, 800, true], [1152, 864, true], [1024, 768, false], [640, 400, false], [853, 533, false]]
      : [[1, 1, true], [1.5, 1.5, false], [2, 2, false]];  // zooms, of the text
    for (const [w, h, beside] of views) {
      const page = name === 'chromium' ? await at({ viewport: { width: w, height: h } }) : await zoomed(at, name, w);
      const [win, circuit] = [await box(page, '#win'), await box(page, '#circuit')];
      assert.equal(Math.abs(circuit.y - win.y) < 1 && circuit.x > win.x + win.width, beside, `${w}x${h} beside`);
      if (!beside)
        assert.ok(circuit.y >= win.y + win.height, `${w}x${h}: the drawing below the window`);
      const fits = await page.evaluate(() => {
        const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
        return document.getElementById('win').getBoundingClientRect().width + 0.5 * rem + 20 * rem
          <= document.getElementById('page').clientWidth;
      });
      assert.equal(fits, beside, `${w}x${h}: the two fit`);
      await close(page);
    }
  });

  test(`${name}: at 200% zoom the cursor's cell stays in view after every write, both ways`, async () => {
    const page = await zoomed(at, name, 2);
    const seen = () => page.evaluate(async () => {
      await new Promise(requestAnimationFrame);  // the page scrolls in the frame after it drew
      await new Promise(requestAnimationFrame);
      const b = document.getElementById('at').getBoundingClientRect();
      return b.top >= 0 && b.bottom <= innerHeight && b.left >= 0 && b.right <= innerWidth;
    });
    assert.ok(await seen(), 'the first prompt');
    for (const [e, next] of [['12', VC], ['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
      ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU]]) {
      await enter(page, e, next);
      assert.ok(await seen(), `after ${e}`);
    }
    await page.keyboard.type('x'.repeat(75));  // the menu's answer starts a row
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.ok(await seen(), 'far right');
    assert.ok(await page.evaluate(() => scrollX > 0 && scrollY > 0), 'scrolled both ways');
    // Scrolled away to the top left, to the drawing at the bottom: a key brings the cursor back.
    for (const [x, y] of [[0, 0], [0, 99999]]) {
      await page.evaluate((x, y) => scrollTo(x, y), x, y);
      await page.keyboard.press('Backspace');
      await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
      assert.ok(await seen(), `back from ${x},${y}`);
    }
    await page.screenshot({ path: `${artifacts}/${name}-zoom-200-followed.png` });
    await close(page);
  });

  test(`${name}: one download: a first visit asks for each file once, and the worker keeps them all`, async () => {
    const log = [];
    const own = await serve(siteDir, { log });
    const page = await at({ url: own.url });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const files = [...readFileSync(siteDir + '/sw.js', 'utf8').matchAll(/^ {2}\['([^']+)'/gm)].map(m => '/' + m[1].replace('./', ''));
    const kept = await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys())
      .map(r => new URL(r.url).pathname));
    assert.deepEqual(kept.sort(), [...files].sort());
    assert.deepEqual(log.filter(p => p !== '/sw.js').sort(), [...files].sort(), 'each file once');
    await close(page);
    own.close();
  });

  test(`${name}: every control shows its focus, 3:1 and more against what was there`, async () => {
    const page = await at();
    await background(page);
    const checks = [
      ['window', () => page.focus('#keys'), '#win', 6],
      ['restart', () => page.keyboard.press('Escape'), '#restart', 0],
      ['circuit', () => page.keyboard.press('Tab'), '#circuit summary', 0],
      ['design', () => page.focus('#design > summary'), '#design > summary', 0],
    ];
    await page.waitForFunction(() => !document.getElementById('design').hidden, { timeout: 5000 });
    for (const [what, focus, selector, margin] of checks)
      await focusSeen(page, what, focus, selector, margin, `${name}-focus-${what}`);
    // 再実行 in the inactive stage's white title bar.
    await page.focus('#keys');
    await chord(page, 'Control', 'c');
    await inactive(page);
    await focusSeen(page, 'restart after the run', () => chord(page, 'Shift', 'Tab'), '#restart', 0,
      `${name}-focus-restart-inactive`);
    await close(page);
  });

  test(`${name}: the design section follows the window and its log, in the document as on the screen`, async () => {
    const page = await at();
    await page.waitForFunction(() => !document.getElementById('design').hidden, { timeout: 5000 });
    assert.ok(await page.evaluate(() => {
      const design = document.getElementById('design');
      return ['win', 'said'].every(id => document.getElementById(id).compareDocumentPosition(design) &
        Node.DOCUMENT_POSITION_FOLLOWING);
    }), 'after the window and its log in the document');
    const [win, design] = [await box(page, '#win'), await box(page, '#design')];
    assert.ok(design.x >= win.x + win.width || design.y >= win.y + win.height, 'after the window on the screen');
    await close(page);
  });

  // Printed after two cycles: every row the window showed, the first
  // cycle's scrolled away too, in place of its last 25; the drawing of the
  // last cycle, its values; the section's tables; nothing to press or fill;
  // each page with something on it, four pages at most (three or four, as
  // the fonts that the machine has break the section's tables: the worst
  // case, the spread, the standard values and their pairs, the amplifier).
  // Before a cycle: the window's rows alone, on one page.
  test(`${name}: printed: the whole run, the drawing with its values, the tables; no control; no empty page`, async () => {
    const page = await at();
    const printed = async (what, most) => {
      const pdf = await page.pdf({ format: 'A4' });
      writeFileSync(`${artifacts}/${name}-print-${what}.pdf`, pdf);
      const pages = pdfPages(pdf);
      assert.ok(pages.length >= 1 && pages.length <= most, `${what}: ${pages.length} pages, at most ${most}`);
      assert.deepEqual(pages.map(hasText), pages.map(() => true), `${what}: a page with no text`);
    };
    const transcript = () => page.$eval('#transcript', e => e.textContent.split('\n').map(l => l.trimEnd()));
    await printed('first-prompt', 1);
    assert.deepEqual(await transcript(), [...header, VCC.trimEnd()]);
    await firstCycleTyped(page);
    await enter(page, '1', VCC);
    await enter(page, '9 4.5 999 2.2 150 0.65', MENU);
    await page.waitForFunction(() => document.querySelector('#design table') !== null, { timeout: 10000 });
    await printed('two-cycles', 4);
    const second = ['     ベース抵抗は    282.33KΩ', '     コレクタ電流は  2.05ｍＡ', '     ベース電流は　  13.64μＡ'];
    const t = await transcript();
    assert.deepEqual(t.slice(0, firstCycle.length + 1), [...firstCycle.map(l => l.trimEnd()), '1']);
    assert.equal(t.filter(l => l === header[0]).length, 2, 'both banners');
    assert.deepEqual(t.slice(-8, -5), second.map(l => l.trimEnd()));
    assert.deepEqual(t.at(-1), MENU.trimEnd());
    if (name === 'chromium') {
      // What print shows, as Chromium lays it out for print.
      await page.emulateMediaType('print');
      const seen = sel => page.$$eval(sel, es => es.filter(e => e.checkVisibility()).map(e => e.id || e.tagName));
      assert.deepEqual(await seen('button, input, textarea, select'), [], 'no control, no field');
      assert.deepEqual((await seen('#screen, #transcript, #circuit, #design')).sort(), ['circuit', 'design', 'transcript']);
      assert.deepEqual(await page.$$eval('#circuit .solved .value', es => es.map(e => e.textContent)),
        ['282.33 KΩ', '2.05 mA', '13.64 μA']);
      assert.ok((await seen('#design table')).length >= 4, 'the section\'s tables');
      await page.emulateMediaType(null);
    }
    assert.deepEqual(page.errors, []);
    await close(page);
  });
}

// The program aborts at its first read, as std::abort() there would: the
// read's import calls the loader's abort, which the wasm imports for it
// (function _abort() { abort(""); } in Emscripten 3.1.6, an arrow function
// of that body in 3.1.69).  Only the first run aborts (window.unfault ends
// it).
async function abortAtRead(page) {
  await page.evaluateOnNewDocument(() => {
    const instantiate = WebAssembly.instantiate;
    let armed = true;
    window.unfault = () => { armed = false; };
    WebAssembly.instantiate = (module, imports) => {
      const env = Object.values(imports).find(m => Object.values(m).some(f => /web_wait/.test(String(f))));
      const abort = Object.values(env).find(f =>
        /^(function_abort)?\(\)(=>)?\{abort\(""\);?\}$/.test(String(f).replace(/\s/g, '')));
      for (const [k, f] of Object.entries(env))
        if (/web_wait/.test(String(f)))
          env[k] = (...a) => armed ? abort() : f(...a);
      return instantiate(module, imports);
    };
  });
}

// Every text the page decodes from now on throws, as a fault of its own
// would, in the write that the program's next output calls.
function failingWrites() {
  const decode = TextDecoder.prototype.decode;
  TextDecoder.prototype.decode = () => { throw new Error('injected'); };
  window.unfault = () => { TextDecoder.prototype.decode = decode; };
}

// Records each keydown as [key, whether the page took it from the browser].
async function keysSeen(page) {
  await page.evaluateOnNewDocument(() => {
    window.keysSeen = [];
    addEventListener('keydown', e => window.keysSeen.push([e.key, e.defaultPrevented]));
  });
}

const chromium = (options, ...rest) => open(browsers.chromium, options, ...rest);
// The same faces in both browsers: a line of Latin letters, kana and
// digits, as wide in Firefox as in Chromium in each part of the page that
// is set in a sans-serif (Firefox's own for Japanese may be fixed-pitch);
// in Chromium, a face that is not the window's fixed-pitch one.
test('firefox: the same faces in Chromium and Firefox: a Japanese sans-serif, not a fixed-pitch one', async () => {
  const places = ['#title', '#note', '#circuit summary', '#design', '#design > summary'];
  const widths = async page => {
    await page.waitForFunction(() => !document.getElementById('design').hidden, { timeout: 5000 });
    return page.evaluate(places => places.map((sel, i) => {
      const probe = document.querySelector(sel).appendChild(document.createElement('span'));
      probe.id = `probe-${i}`;
      probe.textContent = 'iiiillWWWWMM あいうアイウ 0123';
      return probe.getBoundingClientRect().width / parseFloat(getComputedStyle(probe).fontSize);
    }), places);
  };
  const c = await chromium(), f = await open(browsers.firefox);
  const [cw, fw] = [await widths(c), await widths(f)];
  places.forEach((p, i) => assert.ok(Math.abs(fw[i] / cw[i] - 1) < 0.015, `${p}: ${fw[i]} em in Firefox, ${cw[i]} in Chromium`));
  const cdp = await c.createCDPSession();
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument');
  for (const [i, sel] of places.entries()) {
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: `#probe-${i}` });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    assert.ok(fonts.length > 0 && fonts.every(x => !/mono/i.test(x.familyName)), `${sel}: ${JSON.stringify(fonts)}`);
  }
  await close(c);
  await close(f);
});

// A dark scheme: the page round the window, the drawing and the section's
// box dark, the window in the old console's colours; every text 4.5:1 or
// more, in the light scheme, the dark one and forced colours; in forced
// colours the cursor drawn still.
test('dark mode and forced colours: the window as it was, the page round it dark, every text readable', async () => {
  const page = await chromium();
  await firstCycleTyped(page);
  await page.waitForFunction(() => document.querySelector('#design table') !== null, { timeout: 10000 });
  const colours = () => page.evaluate(() => Object.fromEntries([['page', 'body'], ['screen', '#screen'], ['bar', '#bar'],
    ['circuit', '#circuit'], ['design', '#design']].map(([k, sel]) => [k, getComputedStyle(document.querySelector(sel)).backgroundColor])));
  const readable = async what => {
    const low = (await contrasts(page)).filter(([, , r]) => r < CONTRAST);
    assert.deepEqual(low, [], `${what}: text under ${CONTRAST}:1`);
    await page.screenshot({ path: `${artifacts}/${what}.png`, fullPage: true });
  };
  const light = await colours();
  assert.equal(light.page, 'rgb(128, 128, 128)');
  await readable('light');
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  const dark = await colours();
  assert.deepEqual([dark.screen, dark.bar], [light.screen, light.bar], 'the window keeps its colours');
  for (const k of ['page', 'circuit', 'design']) {
    const [r, g, b] = dark[k].match(/\d+/g).map(Number);
    assert.ok(r + g + b < 3 * 60, `${k} dark: ${dark[k]}`);
  }
  await readable('dark');
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
  assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
  await readable('forced-colours');
  assert.notEqual(await page.$eval('#cursor', e => getComputedStyle(e).backgroundColor), await page.$eval('#screen',
    e => getComputedStyle(e).backgroundColor), 'the cursor seen');
  await close(page);
});

const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const LANDSCAPE = { width: 740, height: 360, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// Whether the cursor's cell is on the screen: within the visual viewport
// (a phone's pinch-zoom and pan), clear of the keys at its foot and of the
// title bar at its top.
const cursorSeen = page => page.evaluate(async () => {
  await new Promise(requestAnimationFrame);  // the page scrolls in the frame after it drew
  await new Promise(requestAnimationFrame);
  const b = document.getElementById('at').getBoundingClientRect(), v = visualViewport;
  const pad = document.getElementById('pad').getBoundingClientRect();
  const bar = document.getElementById('bar').getBoundingClientRect();
  const foot = pad.height > 0 && pad.top < v.offsetTop + v.height ? pad.top : v.offsetTop + v.height;
  const top = bar.bottom > v.offsetTop && bar.top < v.offsetTop + v.height ? bar.bottom : v.offsetTop;
  return b.left >= v.offsetLeft - 0.5 && b.right <= v.offsetLeft + v.width + 0.5 && b.top >= top - 0.5 &&
    b.bottom <= foot + 0.5;
});
// Whether 再実行 is on the screen, within the visual viewport, and is what a
// tap at its middle reaches.
const restartSeen = page => page.evaluate(() => {
  const b = document.getElementById('restart').getBoundingClientRect(), v = visualViewport;
  const x = b.left + b.width / 2, y = b.top + b.height / 2;
  return b.top >= v.offsetTop - 0.5 && b.bottom <= v.offsetTop + v.height + 0.5 && b.left >= v.offsetLeft - 0.5 &&
    b.right <= v.offsetLeft + v.width + 0.5 && document.elementFromPoint(x, y)?.id === 'restart';
});

for (const [what, viewport] of [['portrait', PHONE], ['portrait 390x844', { ...PHONE, width: 390, height: 844 }],
  ['landscape', LANDSCAPE]]) {
  test(`a phone in ${what}: text of 12px and more, controls of 44px, keys for numbers, the cursor followed`, async () => {
    const page = await chromium({ viewport });
    // The window takes the screen's width at most; the page does not pan
    // sideways, the window's columns do.
    const win = await box(page, '#win');
    assert.ok(win.x >= 0 && win.x + win.width <= viewport.width, `${win.x}+${win.width}`);
    const small = await page.evaluate(() => [...document.querySelectorAll('#bar *, #screen i, #screen b, #note, #pad *, summary, #asking, #heading *')]
      .map(e => [e.id || e.tagName, parseFloat(getComputedStyle(e).fontSize)]).filter(([, size]) => size < 12));
    assert.deepEqual(small, [], 'text smaller than 12px');
    // Every control seen, the design section's too once it is in.
    await page.waitForFunction(() => !document.getElementById('design').hidden, { timeout: 5000 });
    const controls = await page.$$eval('button, summary, select, a[href]', es => es.map(e => [e.id || e.textContent,
      e.getBoundingClientRect().toJSON()]).filter(([, b]) => b.width > 0));
    assert.ok(controls.length >= 6, controls.map(([n]) => n).join(' '));
    for (const [what, b] of controls)
      assert.ok(b.width >= 44 && b.height >= 44, `${what} ${b.width}x${b.height}`);
    assert.deepEqual(await page.$eval('#keys', e => [e.inputMode, e.enterKeyHint]), ['decimal', 'enter']);
    near(await box(page, '#keys'), await cellBox(page, 8, 25), 'the input on the cursor');
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#screen');
    assert.equal(await focused(page), 'keys');
    // The keys a keyboard for numbers may lack: a minus (refused here, as
    // the program refuses it), an exponent, Enter; the focus stays.
    const pad = async k => {
      await page.tap(`#pad [data-key="${k}"]`);
      assert.equal(await focused(page), 'keys');
    };
    await pad('-');
    await page.keyboard.sendCharacter('1');
    await pad('Enter');
    await prompt(page, VCC);
    await page.keyboard.sendCharacter('1');
    await pad('E');
    await page.keyboard.sendCharacter('1');
    await pad('Enter');
    await prompt(page, VC);
    assert.deepEqual((await rows(page)).slice(8, 11), [VCC + ' -1', '      入力値が不適です。', VCC + ' 1E1']);
    assert.ok(await cursorSeen(page), 'the first prompts');
    // A cycle, and a line across the 80 columns: the cursor's cell stays in view.
    for (const [e, next] of [['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'], ['4.7', '電流増幅率       ？'],
      ['100', VBE], ['0.6', MENU]]) {
      await enter(page, e, next, 'sendCharacter');
      assert.ok(await cursorSeen(page), `after ${e}`);
    }
    assert.ok(await restartSeen(page), 'the title bar and 再実行 after a cycle');
    assert.deepEqual(await misplacedCells(page), []);
    for (const ch of '1'.repeat(75))
      await page.keyboard.sendCharacter(ch);
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.ok(await cursorSeen(page), 'at column 76');
    await page.screenshot({ path: `${artifacts}/phone-${what.replace(/ .*/, '')}${viewport.width}.png` });
    // Its keyboard up: half the height left.
    await page.setViewport({ ...viewport, height: Math.round(viewport.height / 2) });
    for (let i = 0; i < 70; i++)
      await page.keyboard.press('Backspace');
    await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
    assert.ok(await cursorSeen(page), 'the keyboard up');
    assert.ok(await restartSeen(page), '再実行 with the keyboard up');
    await page.screenshot({ path: `${artifacts}/phone-${what.replace(/ .*/, '')}${viewport.width}-keyboard.png` });
    assert.deepEqual(page.errors, []);
    await close(page);
  });
}

// Whether a text is drawn whole where it can be read without panning:
// within the visual viewport and every box that clips it, in 12px or more.
const readable = (page, text) => page.evaluate(text => {
  const v = visualViewport;
  const inside = (r, b) => r.left >= b.left - 0.5 && r.right <= b.right + 0.5 && r.top >= b.top - 0.5 &&
    r.bottom <= b.bottom + 0.5;
  const holders = [...document.querySelectorAll('body *')].filter(e => e.textContent.includes(text) &&
    ![...e.children].some(c => c.textContent.includes(text)) && e.checkVisibility({ visibilityProperty: true,
    opacityProperty: true }));
  return holders.some(e => {
    const nodes = [], walk = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    while (walk.nextNode())
      nodes.push(walk.currentNode);
    const at = i => {
      for (const n of nodes) {
        if (i <= n.length)
          return [n, i];
        i -= n.length;
      }
    };
    const start = e.textContent.indexOf(text), range = document.createRange();
    range.setStart(...at(start));
    range.setEnd(...at(start + text.length));
    const rects = [...range.getClientRects()].filter(r => r.width > 0);
    const clips = [{ left: v.offsetLeft, right: v.offsetLeft + v.width, top: v.offsetTop, bottom: v.offsetTop + v.height }];
    for (let a = e; a !== null; a = a.parentElement)
      if (getComputedStyle(a).overflowX !== 'visible')
        clips.push(a.getBoundingClientRect());
    return rects.length > 0 && rects.every(r => clips.every(c => inside(r, c))) &&
      parseFloat(getComputedStyle(e).fontSize) >= 12;
  });
}, text);

// On a phone the window's 80 columns pan: what the program asks, and its
// rule for the one to find, are readable all the same.
test('a phone of 390x844: the prompt being answered and the rule for the one to find, readable without panning', async () => {
  const page = await chromium({ viewport: { ...PHONE, width: 390, height: 844 } });
  const RULE = '（知りたい項目は999を入力）';
  assert.ok(header.some(l => l.includes(RULE)), 'the rule, as the window writes it');
  assert.ok(await readable(page, RULE), 'the rule at the first prompt');
  assert.ok(await readable(page, VCC.trim()), 'the first prompt');
  // The desktop's line of the way out takes no room here, before the first
  // prompt or after it.
  const room = () => page.$eval('#win', w => [...w.children].filter(e => /Esc/.test(e.textContent))
    .map(e => e.getBoundingClientRect().height));
  assert.deepEqual((await room()).filter(h => h > 0), [], 'the way out\'s line');
  await enter(page, '12', VC, 'sendCharacter');
  for (const ch of '1'.repeat(50))
    await page.keyboard.sendCharacter(ch);
  assert.ok(await cursorSeen(page), 'the cursor followed: the columns panned');
  assert.ok(await page.$eval('#view', e => e.scrollLeft > 0), 'panned');
  assert.ok(await readable(page, VC.trim()), 'the prompt being answered, its row panned off');
  assert.ok(await readable(page, RULE), 'the rule, its row panned off');
  await page.screenshot({ path: `${artifacts}/phone-asking.png` });
  assert.deepEqual((await room()).filter(h => h > 0), [], 'the way out\'s line, later');
  for (let i = 0; i < 50; i++)
    await page.keyboard.press('Backspace');
  for (const [e, next] of [['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'], ['4.7', '電流増幅率       ？'],
    ['100', VBE]]) {
    await enter(page, e, next, 'sendCharacter');
    assert.ok(await readable(page, next.trim()), next);
  }
  await enter(page, '0.6', MENU, 'sendCharacter');
  assert.ok(await readable(page, MENU.trim()), 'the menu');
  assert.deepEqual(page.errors, []);
  await close(page);
});

test('a phone: English in 12px and more, a failed load\'s too', async () => {
  const page = await chromium({ viewport: { ...PHONE, width: 390, height: 844 } });
  await englishReadable(page, 'the first prompt');
  await page.screenshot({ path: `${artifacts}/phone-heading.png` });
  await close(page);
  const broken = await serve(siteDir, { files: { '/biascalc.wasm': null } });
  const failed = await chromium({ url: broken.url, ready: null, viewport: { ...PHONE, width: 390, height: 844 } });
  await failed.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
  await englishReadable(failed, 'a failed load');
  await close(failed);
  broken.close();
  const aborted = await chromium({ setup: abortAtRead, ready: null, viewport: { ...PHONE, width: 390, height: 844 } });
  await aborted.waitForSelector('#crashed:not([hidden])', { timeout: 5000 });
  await englishReadable(aborted, 'a run that failed');
  await close(aborted);
});

test('an IME: the text composed is drawn at the cursor, underlined; its commit is typed', async () => {
  const page = await chromium();
  const ime = await page.createCDPSession();
  near(await box(page, '#keys'), await cellBox(page, 8, 25), 'the input');
  await ime.send('Input.imeSetComposition', { text: 'じゅうに', selectionStart: 4, selectionEnd: 4 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === 'じゅうに');
  const drawn = await page.$$eval('#compose i, #compose b', cells => cells.map(c => [
    c.textContent, c.getBoundingClientRect().toJSON(), getComputedStyle(c).textDecorationLine]));
  assert.deepEqual(drawn.map(([ch]) => ch), [...'じゅうに']);
  for (const [i, [ch, cell, line]] of drawn.entries()) {
    const want = await cellBox(page, 8, 25 + 2 * i);
    near(cell, { ...want, width: 2 * want.width }, ch);
    assert.equal(line, 'underline');
  }
  assert.equal(await page.$eval('#cursor', e => getComputedStyle(e).display), 'none');
  await page.screenshot({ path: artifacts + '/ime-composing.png' });
  // A commit goes into the line, in full-width digits as an IME in its
  // full-width mode commits them: the line takes them as ASCII.
  await ime.send('Input.imeSetComposition', { text: '１２', selectionStart: 2, selectionEnd: 2 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === '１２');
  await page.screenshot({ path: artifacts + '/ime-full-width.png' });
  await ime.send('Input.insertText', { text: '１２' });
  await page.waitForFunction(() => document.getElementById('compose').textContent === '');
  await page.keyboard.press('Enter');
  await prompt(page, VC);
  assert.equal((await rows(page))[8], VCC + ' 12');
  // A long composition wraps as its echo would, a wide character whole.
  await page.keyboard.type('1'.repeat(53));
  await ime.send('Input.imeSetComposition', { text: 'あい', selectionStart: 2, selectionEnd: 2 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === 'あい');
  near(await box(page, '#compose span:last-child b'), { ...(await cellBox(page, 10, 0)), width: 2 * (await cellBox(page, 0, 0)).width }, 'い');
  await ime.send('Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 });
  assert.deepEqual(page.errors, []);
  await close(page);
});

test('at 200% browser zoom the text is twice as large, and the page scrolls to all of it', async () => {
  // Browser zoom halves the view in CSS pixels and doubles the device pixels
  // of each.
  const rowHeight = async page => {
    const [h, dpr] = await page.$eval('#screen', e => [e.getBoundingClientRect().height / 25, devicePixelRatio]);
    return h * dpr;
  };
  const plain = await chromium();
  const zoomed = await chromium({ viewport: { width: 640, height: 400, deviceScaleFactor: 2 } });
  assert.equal(await rowHeight(zoomed), 2 * await rowHeight(plain));
  assert.ok(await rowHeight(plain) >= 24, 'a readable size at 100%');
  const [sw, sh, cw, ch] = await zoomed.evaluate(() => {
    const e = document.scrollingElement;
    return [e.scrollWidth, e.scrollHeight, e.clientWidth, e.clientHeight];
  });
  const win = await zoomed.$eval('#win', e => {
    const b = e.getBoundingClientRect();
    return { x: b.x + scrollX, y: b.y + scrollY, width: b.width, height: b.height };
  });
  assert.ok(win.x >= 0 && win.y >= 0, 'nothing cut off at the left or top');
  assert.ok(sw >= win.x + win.width && sh >= win.y + win.height && sw > cw && sh > ch, 'scrolls both ways');
  await firstCycleTyped(zoomed);
  await zoomed.screenshot({ path: artifacts + '/zoom-200.png' });
  await zoomed.evaluate(() => scrollTo(9999, 9999));
  await zoomed.screenshot({ path: artifacts + '/zoom-200-scrolled.png' });
  await close(plain);
  await close(zoomed);
});

test('screen readers: one reading: the output once, as text, in a hidden live region they can walk; the grid hidden', async () => {
  const page = await chromium();
  // The program's live region, the hidden one, and the page's note (empty
  // now, of no height); the grid is in none.
  assert.deepEqual(await page.$$eval('[aria-live], [role=log], [role=status], [role=alert]:not([hidden])',
    e => e.map(r => [r.id, r.getAttribute('role'), r.getAttribute('aria-live'), r.getBoundingClientRect().height <= 1])),
  [['note', 'status', null, true], ['said', 'log', 'polite', true]]);
  assert.ok((await box(page, '#said')).width <= 1);
  // One reading: the window's text is the transcript's alone, the grid
  // hidden from the accessibility tree, cell by cell (it held 462 texts of
  // one character).
  const texts = async () => {
    const all = [];
    const walk = (n, path) => {
      if (n.role === 'StaticText' || n.role === 'text')
        all.push([n.name, path]);
      for (const c of n.children || [])
        walk(c, n.role === 'log' ? 'log' : path);
    };
    walk(await page.accessibility.snapshot({ interestingOnly: false, root: await page.$('#win') }), '');
    return all;
  };
  const banner = (await texts()).filter(([t]) => t.includes('Velmorandiskarthen'));
  assert.deepEqual(banner.map(([, path]) => path), ['log'], 'the banner read once, in the transcript');
  assert.deepEqual((await texts()).filter(([t]) => t.length === 1), [], 'no text of one character');
  assert.equal(await page.$eval('#said', e => e.getAttribute('aria-label')), 'やりとりの記録');
  // What a screen reader is given for the input and the button.
  const ax = async selector => {
    const { name, description } = await page.accessibility.snapshot({ root: await page.$(selector) });
    return [name, description];
  };
  assert.deepEqual(await ax('#keys'), ['入力', '数値を入力して Enter。Tab は空白になります。Ctrl+C で実行を終えます。 ' +
    'Esc：この窓から出て「再実行」へ。続く Tab で回路図・設計へ進みます。 Esc leaves the window for 再実行; Tab then goes on to ' +
    '回路図 and 設計.']);
  assert.match((await ax('#restart')).join(' '), /^再実行 新しい実行を始めます。.*Esc/);
  assert.match(await page.title(), /^biascalc — コレクタ帰還バイアスの計算 \/ Collector-feedback bias calculator$/);
  const said = () => page.$$eval('#said > *', e => e.map(p => p.textContent.replace(/ +$/gm, '')));
  assert.deepEqual(await said(), [[...header, VCC].join('\n')]);
  await page.keyboard.type('1');
  await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
  assert.equal((await said()).length, 1, 'a key is not announced');
  await enter(page, '2', VC);
  assert.deepEqual((await said()).slice(1), ['12', VC]);
  for (const [e, next] of [['999', 'ベース抵抗  (KΩ)？'], ['470', 'コレクタ抵抗(KΩ)？'],
    ['4.7', '電流増幅率       ？'], ['100', VBE], ['0.6', MENU]])
    await enter(page, e, next);
  assert.deepEqual((await said()).slice(-2), ['0.6', firstCycle.slice(15).join('\n')]);
  // A second cycle scrolls the grid; only what is new is told.
  const n = (await said()).length;
  await enter(page, '1', VCC);
  assert.deepEqual((await said()).slice(n), ['1', [...header, VCC].join('\n')]);
  await enter(page, '12 999 470 4.7 100 0.6', MENU);
  await enter(page, '999');
  await inactive(page);
  assert.equal((await said()).at(-1), await title(page));
  await close(page);
});

test('under a strict Content-Security-Policy: no violation, the window as it should be', async () => {
  const csp = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
  const strict = await serve(siteDir, { headers: { 'Content-Security-Policy': csp } });
  const page = await chromium({ url: strict.url, setup: p => p.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', e => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  }) });
  const messages = [];
  page.on('console', m => messages.push(m.text()));
  await firstCycleTyped(page);
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  const ime = await page.createCDPSession();
  await ime.send('Input.imeSetComposition', { text: 'あ', selectionStart: 1, selectionEnd: 1 });
  await page.waitForFunction(() => document.getElementById('compose').textContent === 'あ');
  near(await box(page, '#compose b'), { ...(await cellBox(page, 23, 0)), width: 2 * (await cellBox(page, 0, 0)).width }, 'あ');
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  assert.deepEqual(messages.filter(m => /Content.Security/i.test(m)), []);
  const [style, height, width] = await page.$eval('#screen', e => [getComputedStyle(e).fontStyle,
    e.getBoundingClientRect().height, e.getBoundingClientRect().width]);
  assert.equal(style, 'normal');
  assert.ok(Math.abs(height / width - 31.25 / 40) < 0.01, `${width}x${height}`);
  assert.deepEqual(page.errors, []);
  await close(page);
  strict.close();
});

test('a program that cannot be loaded: the window says what failed and what to do', async () => {
  const wasm = readFileSync(siteDir + '/biascalc.wasm');
  for (const [what, files, why] of [
    ['missing', { '/biascalc.wasm': null }, /biascalc\.wasm がありません（HTTP 404）[^]*biascalc\.wasm is missing \(HTTP 404\)/],
    ['broken', { '/biascalc.wasm': wasm.subarray(0, 1000) }, /biascalc\.wasm が壊れています[^]*biascalc\.wasm is broken/],
    ['no loader', { '/biascalc.js': null }, /biascalc\.js[^]*its loader \(biascalc\.js\) is missing/],
    ['no page script', { '/term.js': null }, /page\.js、term\.js[^]*could not be loaded/],
  ]) {
    const broken = await serve(siteDir, { files });
    const page = await chromium({ url: broken.url, ready: null });
    await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
    const text = await page.$eval('#failed', e => e.innerText);
    assert.match(text, why, what);
    assert.match(text, /python3 -m http\.server/, what);
    assert.deepEqual(page.errors, [], what);
    if (what === 'missing')
      await page.screenshot({ path: artifacts + '/failed.png' });
    await close(page);
    broken.close();
  }
  // A network error; once it is gone the button tries again.
  const page = await chromium({ ready: null, setup: async p => {
    await p.setRequestInterception(true);
    p.on('request', r => p.offline && r.url().endsWith('.wasm') ? r.abort() : r.continue());
    p.offline = true;
  } });
  await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
  assert.match(await page.$eval('#failed', e => e.innerText), /ネットワーク[^]*network/);
  page.offline = false;
  await page.click('#restart');
  await prompt(page, VCC);
  assert.equal(await page.$eval('#failed', e => e.hidden), true);
  await enter(page, '12', VC);
  assert.deepEqual(page.errors, []);
  await close(page);
});

test('offline: the service worker keeps the site, named by its build; a new build replaces it', async () => {
  const sw = readFileSync(siteDir + '/sw.js', 'utf8');
  const version = sw.match(/'(biascalc-[0-9a-f]{16})'/)[1];
  const own = await serve(siteDir);
  const page = await chromium({ url: own.url });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  const cached = () => page.evaluate(async () => {
    const names = await caches.keys();
    return [names, (await (await caches.open(names[0])).keys()).map(r => new URL(r.url).pathname).sort()];
  });
  const [names, paths] = await cached();
  assert.deepEqual(names, [version]);
  assert.deepEqual(paths, ['/', '/biascalc.js', '/biascalc.wasm', '/biasdesign.wasm', '/circuit.css', '/circuit.js',
    '/cycle.js', '/design-amp.js', '/design-model.js', '/design-netlist.js', '/design-plot.js', '/design-records.js',
    '/design-series.js', '/design-solver.js', '/design.css',
    '/design.js', '/fail.js', '/icon-192.png', '/icon-512.png', '/icon.svg', '/keys.js',
    '/manifest.webmanifest', '/page.css', '/page.js', '/term.js', '/texts.js']);
  // No network at all: the server gone, the browser offline.
  own.close();
  await page.setOfflineMode(true);
  await page.reload();
  await prompt(page, VCC);
  await firstCycleTyped(page);
  assert.deepEqual(await rows(page), [...firstCycle, '', '']);
  assert.deepEqual(page.errors, []);
  await page.setOfflineMode(false);
  // A build that changes the site names its cache anew ...
  const dir = mkdtempSync(join(tmpdir(), 'biascalc-site-'));
  cpSync(siteDir, dir, { recursive: true });
  const siteFiles = [...sw.matchAll(/^ {2}\['([^']+)', '[0-9a-f]{64}'\],$/gm)].map(m => m[1] === './' ? 'index.html' : m[1]);
  assert.deepEqual(siteFiles.map(f => f === 'index.html' ? '/' : '/' + f).sort(), paths);
  const stamp = () => {
    const r = spawnSync('cmake', [`-DSITE=${dir}`, `-DIN=${fileURLToPath(new URL('../sw.js.in', import.meta.url))}`,
      `-DNAMES=${siteFiles.join(',')}`, '-P', fileURLToPath(new URL('../sw.cmake', import.meta.url))]);
    assert.equal(r.status, 0, String(r.stderr));
    return readFileSync(dir + '/sw.js', 'utf8');
  };
  assert.equal(stamp(), sw, 'the same files, the same name');
  writeFileSync(dir + '/page.css', readFileSync(dir + '/page.css', 'utf8') + '\n');
  const next = stamp();
  const nextVersion = next.match(/'(biascalc-[0-9a-f]{16})'/)[1];
  assert.notEqual(nextVersion, version);
  // ... and its worker, served where the old one was, drops the old cache,
  // downloading only what changed.
  const movedLog = [];
  const moved = await serve(dir, { port: Number(new URL(own.url).port), log: movedLog });
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
  await page.waitForFunction(v => caches.keys().then(k => k.length === 1 && k[0] === v), { timeout: 10000 }, nextVersion);
  assert.deepEqual(movedLog.sort(), ['/page.css', '/sw.js']);
  assert.equal(await page.evaluate(v => caches.open(v).then(c => c.match('page.css')).then(r => r.text()), nextVersion),
    readFileSync(dir + '/page.css', 'utf8'));
  moved.close();
  await close(page);
});

test('installable: the manifest, its icons of our own drawing', async () => {
  // Chromium installs nothing from a private context (those of the other
  // tests): this page is in the browser's own, at an origin of its own.
  const own = await serve(siteDir);
  const page = await browsers.chromium.newPage();
  await page.goto(own.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  const cdp = await page.createCDPSession();
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const { errors, data } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.short_name, 'biascalc');
  assert.match(manifest.name, /^biascalc/);
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.start_url, './');
  const bar = await page.$eval('#bar', e => getComputedStyle(e).backgroundColor);
  assert.equal(bar, 'rgb(0, 0, 128)');
  assert.equal(manifest.theme_color, '#000080');
  assert.equal(await page.$eval('meta[name=theme-color]', e => e.content), manifest.theme_color);
  const loaded = await page.evaluate(icons => Promise.all(icons.map(async i => {
    const img = new Image();
    img.src = i.src;
    await img.decode();
    return [i.sizes, `${img.naturalWidth}x${img.naturalHeight}`];
  })), manifest.icons);
  assert.deepEqual(loaded.filter(([s]) => s !== 'any').map(([s, n]) => s === n), [true, true]);
  // The PNGs are the SVG's rendering (web/icons.mjs makes them).
  const svg = readFileSync(siteDir + '/icon.svg', 'latin1');
  const blank = await browsers.chromium.newPage();
  for (const size of sizes) {
    const drawn = await render(blank, svg, size);
    const png = readFileSync(`${siteDir}/icon-${size}.png`).toString('base64');
    const kept = await pixels(blank, 'data:image/png;base64,' + png, size);
    let off = 0;
    kept.forEach((v, i) => { off += Math.abs(v - drawn[i]) > 8; });
    assert.ok(off < drawn.length / 1000, `icon-${size}.png: ${off} of ${drawn.length} values differ`);
  }
  await blank.close();
  await page.close();
  own.close();
});

test('reduced motion: the cursor stops blinking', async () => {
  const page = await chromium();
  assert.equal(await page.$eval('#cursor', e => getComputedStyle(e).animationName), 'blink');
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  assert.equal(await page.$eval('#cursor', e => getComputedStyle(e).animationName), 'none');
  await close(page);
});

// The tests' own driver (driver.mjs), on small pages of its own, in each
// browser: what the page tests take of it to mean what it means in
// puppeteer.
//   BIASCALC_BROWSER  chromium or firefox: that browser's tests alone
import { test as eachTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from './serve.mjs';
import { launch, selected, tested } from './browsers.mjs';

const test = selected(eachTest);

// A field that notes each keydown; a button that notes where a click hit;
// a page taller than the view; one that names itself when loaded.
const PAGES = {
  '/keys.html': `<!DOCTYPE html><meta charset="utf-8"><input id="i"><script>
    window.keys = [];
    addEventListener('keydown', e => keys.push([e.key, e.code, e.ctrlKey, e.shiftKey]));
  </script>`,
  '/click.html': `<!DOCTYPE html><meta charset="utf-8"><style>body { margin: 0; height: 1000px; }
    button { position: absolute; left: 100px; top: 50px; width: 80px; height: 40px; }</style>
    <button id="b">b</button><script>
    window.hits = [];
    document.getElementById('b').addEventListener('click', e => hits.push([e.clientX, e.clientY]));
  </script>`,
  '/later.html': `<!DOCTYPE html><meta charset="utf-8"><title>A</title><script>
    setTimeout(() => { document.title = 'B'; }, 300);
  </script>`,
};

let site;
const browsers = {};
before(async () => {
  site = await serve('/nonexistent', { files: Object.fromEntries(Object.entries(PAGES).map(([k, v]) => [k, Buffer.from(v)])) });
  for (const name of tested)
    browsers[name] = await launch(name);
});
after(async () => {
  for (const b of Object.values(browsers))
    await b.close();
  site?.close();
});

// The size of a PNG, from its header.
const size = png => {
  assert.equal(png.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n');
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
};

for (const name of ['chromium', 'firefox']) {
  const page = async path => {
    const context = await browsers[name].createBrowserContext();
    const p = await context.newPage();
    await p.setViewport({ width: 400, height: 300 });
    await p.goto(site.url + path);
    return p;
  };

  test(`${name}: values to and from the page, as puppeteer passes them; what the page throws`, async () => {
    const p = await page('keys.html');
    assert.deepEqual(await p.evaluate((n, s, a, o) => [typeof n, n, s, a, o], 1.5, 'é', [1, null], { k: [true] }),
      ['number', 1.5, 'é', [1, null], { k: [true] }]);
    for (const [what, fn, want] of [['NaN', () => NaN, NaN], ['-0', () => -0, -0], ['undefined', () => undefined, undefined],
      ['a promise', () => new Promise(r => setTimeout(r, 10, 'kept')), 'kept'], ['Infinity', () => -Infinity, -Infinity]])
      assert.ok(Object.is(await p.evaluate(fn), want), what);
    await assert.rejects(p.evaluate(() => { throw new Error('thrown here'); }), { message: 'thrown here' });
    await assert.rejects(p.$eval('#none', e => e), { message: 'failed to find element matching selector "#none"' });
    assert.equal(await p.$('#none'), null);
    assert.equal(await p.$eval('#i', (e, v) => e.tagName + v, '!'), 'INPUT!');
    assert.deepEqual(await p.$$eval('input, script', es => es.map(e => e.tagName)), ['INPUT', 'SCRIPT']);
    assert.equal(await (await p.$('#i')).evaluate(e => e.id), 'i');
    assert.deepEqual(await Promise.all((await p.$$('input, script')).map(e => e.evaluate(e => e.tagName))),
      ['INPUT', 'SCRIPT']);
    assert.equal(await p.url(), site.url + 'keys.html');
    await p.browserContext().close();
  });

  test(`${name}: keys as a keyboard gives them: a character each, Shift, Ctrl, Enter; text no key gives`, async () => {
    const p = await page('keys.html');
    await p.focus('#i');
    await p.keyboard.type('aB1.');
    await p.keyboard.down('Shift');
    await p.keyboard.press('a');
    await p.keyboard.up('Shift');
    await p.keyboard.down('Control');
    await p.keyboard.press('c');
    await p.keyboard.up('Control');
    await p.keyboard.press('Enter');
    await p.keyboard.press('Backspace');
    assert.deepEqual(await p.evaluate(() => window.keys), [['a', 'KeyA', false, false], ['B', 'KeyB', false, false],
      ['1', 'Digit1', false, false], ['.', 'Period', false, false], ['Shift', 'ShiftLeft', false, true],
      ['A', 'KeyA', false, true], ['Control', 'ControlLeft', true, false], ['c', 'KeyC', true, false],
      // (WebDriver's Enter, which puppeteer sends too, is the keypad's.)
      ['Enter', name === 'firefox' ? 'NumpadEnter' : 'Enter', false, false], ['Backspace', 'Backspace', false, false]]);
    assert.equal(await p.$eval('#i', e => e.value), 'aB1.');
    // Full-width digits, as an IME commits them, and a character alone.
    await p.keyboard.type('１２');
    await p.keyboard.sendCharacter('ｅ');
    assert.equal(await p.$eval('#i', e => e.value), 'aB1.１２ｅ');
    await p.$eval('#i', e => { e.value = ''; e.blur(); });
    await p.type('#i', 'x1', { delay: 5 });
    assert.equal(await p.$eval('#i', e => e.value), 'x1');
    await p.browserContext().close();
  });

  test(`${name}: a wait: its value, on into the next document, and its timeout; a call cut off by the next`, async () => {
    const p = await page('keys.html');
    await p.evaluate(() => setTimeout(() => { window.done = 'yes'; }, 100));
    assert.equal(await (await p.waitForFunction(() => window.done)).jsonValue(), 'yes');
    const later = p.waitForFunction(() => document.title === 'B' && document.title, { timeout: 10000 });
    const cut = assert.rejects(p.evaluate(() => new Promise(() => {})), /navigated|context|document has gone/);
    await p.goto(site.url + 'later.html');
    assert.equal(await (await later).jsonValue(), 'B');
    await cut;
    const t0 = Date.now();
    await assert.rejects(p.waitForFunction(() => false, { timeout: 300 }),
      { name: 'TimeoutError', message: 'Waiting failed: 300ms exceeded' });
    assert.ok(Date.now() - t0 < 3000, `a wait of 300 ms took ${Date.now() - t0} ms`);
    await assert.rejects(p.waitForSelector('#none', { timeout: 200 }), { name: 'TimeoutError', message: /#none/ });
    assert.notEqual(await p.waitForSelector('title'), null);
    await p.browserContext().close();
  });

  test(`${name}: a click where the element is; screenshots of the view, a part, an element, the whole page`, async () => {
    const p = await page('click.html');
    await p.click('#b');
    await p.mouse.click(110, 60);
    await p.hover('#b');
    assert.equal(await p.$eval('#b', e => e.matches(':hover')), true);
    await p.mouse.move(120, 80);
    await p.mouse.down();
    await p.mouse.up();
    assert.deepEqual(await p.evaluate(() => window.hits), [[140, 70], [110, 60], [120, 80]]);
    assert.deepEqual(size(await p.screenshot()), [400, 300]);
    assert.deepEqual(size(await p.screenshot({ clip: { x: 10.4, y: 20, width: 30, height: 40 } })), [30, 40]);
    assert.deepEqual(size(await (await p.$('#b')).screenshot()), [80, 40]);
    // (the page's width: the view's, less Firefox's scroll bar)
    assert.deepEqual(size(await p.screenshot({ fullPage: true })),
      await p.evaluate(() => [document.documentElement.scrollWidth, 1000]));
    assert.equal(Buffer.from(await p.pdf({ format: 'A4' })).subarray(0, 5).toString('latin1'), '%PDF-');
    await p.browserContext().close();
  });
}

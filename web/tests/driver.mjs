// The page's tests' own driver of the installed browsers: Chromium over its
// DevTools protocol, on a pipe (fds 3 and 4: no WebSocket), and Firefox ESR
// over WebDriver BiDi, on a WebSocket of Debian's node-ws.  It offers the
// part of puppeteer's API that the tests use, meaning what it means there:
// real key, mouse and touch events, values passed and returned as puppeteer
// passes them, waits that poll at each frame and fail with TimeoutError,
// screenshots and PDFs as Buffers.
//
//   launch({ browser: 'chromium' | 'firefox', executablePath, args,
//            userDataDir, env })            -> Browser
//   Browser        newPage, createBrowserContext, close, process
//   BrowserContext newPage, close
//   Page           goto, reload, close, url, evaluate, evaluateOnNewDocument,
//                  $, $$, $eval, $$eval, waitForFunction, waitForSelector,
//                  click, tap, focus, hover, type, title, screenshot, pdf,
//                  setViewport, on, browserContext; keyboard (down, up,
//                  press, type, sendCharacter), mouse (move, down, up,
//                  click); in Chromium also
//                  createCDPSession, setOfflineMode, emulateMediaType,
//                  emulateMediaFeatures, setRequestInterception, accessibility
//   ElementHandle  click, tap, focus, hover, type, screenshot, evaluate,
//                  boundingBox
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

export class TimeoutError extends Error {
  name = 'TimeoutError';
}

// No answer to a command in this long is a browser that hangs (puppeteer's
// bound too).
const COMMAND_TIMEOUT = 180000;

const bounded = (promise, ms, error) => {
  if (!Number.isFinite(ms))
    return promise;
  let timer;
  return Promise.race([promise, new Promise((_, reject) => { timer = setTimeout(() => reject(error()), ms); })])
    .finally(() => clearTimeout(timer));
};

// The last lines a browser wrote to its standard error, for the message of
// a start that failed.
function stderrTail(child) {
  let tail = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', s => { tail = (tail + s).slice(-4000); });
  return () => tail.trim().split('\n').slice(-12).join('\n');
}

const pause = ms => ms > 0 ? new Promise(r => setTimeout(r, ms)) : Promise.resolve();
const functionText = fn => typeof fn === 'function' ? String(fn) : `() => (${fn})`;

// In the page: an element scrolled into view unless all of it is in view
// already, as puppeteer does before a click or a screenshot.
const INTO_VIEW = `e => {
  const r = e.getBoundingClientRect();
  if (!(r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth))
    e.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
}`;
// The middle of the first of an element's boxes with an area, within the view.
const CLICK_POINT = `e => {
  (${INTO_VIEW})(e);
  const rects = [...e.getClientRects()].map(r => {
    const x = Math.max(r.left, 0), y = Math.max(r.top, 0);
    return { x, y, w: Math.min(r.right, innerWidth) - x, h: Math.min(r.bottom, innerHeight) - y };
  }).filter(r => r.w * r.h > 1);
  if (!rects.length)
    throw new Error('Node is either not clickable or not an Element');
  return [rects[0].x + rects[0].w / 2, rects[0].y + rects[0].h / 2];
}`;
// Its box in the document's co-ordinates, once in view.
const DOCUMENT_BOX = `e => {
  (${INTO_VIEW})(e);
  const r = e.getBoundingClientRect(), v = visualViewport;
  return { x: r.x + v.pageLeft, y: r.y + v.pageTop, width: r.width, height: r.height };
}`;
// A clip in whole pixels, as puppeteer rounds it.
function roundClip({ x, y, width, height }) {
  const rx = Math.round(x), ry = Math.round(y);
  return { x: rx, y: ry, width: Math.round(width + x - rx), height: Math.round(height + y - ry) };
}

// ---- Keys ----
// The US keyboard, as puppeteer knows it: each key's name, its code, its
// Windows key code and its text; a printable key under Shift gives another
// character.  A character that no key gives is sent as text alone (an IME's,
// say: full-width digits).
const KEYS = {};
const key = (name, code, keyCode, extra = {}) => { KEYS[name] = { key: name, code, keyCode, ...extra }; };
for (const [name, code, keyCode, text] of [['Enter', 'Enter', 13, '\r'], ['Tab', 'Tab', 9], ['Backspace', 'Backspace', 8],
  ['Escape', 'Escape', 27], ['Delete', 'Delete', 46], ['Insert', 'Insert', 45], ['Home', 'Home', 36], ['End', 'End', 35],
  ['PageUp', 'PageUp', 33], ['PageDown', 'PageDown', 34], ['ArrowLeft', 'ArrowLeft', 37], ['ArrowUp', 'ArrowUp', 38],
  ['ArrowRight', 'ArrowRight', 39], ['ArrowDown', 'ArrowDown', 40]])
  key(name, code, keyCode, text ? { text } : {});
for (const [name, code, keyCode] of [['Shift', 'ShiftLeft', 16], ['Control', 'ControlLeft', 17], ['Alt', 'AltLeft', 18],
  ['Meta', 'MetaLeft', 91]])
  key(name, code, keyCode, { location: 1 });
KEYS['\r'] = KEYS['\n'] = KEYS.Enter;
KEYS['\t'] = KEYS.Tab;
key(' ', 'Space', 32);
for (const c of 'abcdefghijklmnopqrstuvwxyz') {
  const C = c.toUpperCase();
  key(c, 'Key' + C, C.charCodeAt(0), { shiftKey: C });
  key(C, 'Key' + C, C.charCodeAt(0));
}
const digits = [...'0123456789'].map((d, i) => [d, ')!@#$%^&*('[i], 'Digit' + d, 48 + i]);
for (const [plain, shifted, code, keyCode] of digits.concat([['-', '_', 'Minus', 189], ['=', '+', 'Equal', 187], ['[', '{', 'BracketLeft', 219], [']', '}', 'BracketRight', 221],
    ['\\', '|', 'Backslash', 220], [';', ':', 'Semicolon', 186], ["'", '"', 'Quote', 222], [',', '<', 'Comma', 188],
    ['.', '>', 'Period', 190], ['/', '?', 'Slash', 191], ['`', '~', 'Backquote', 192]])) {
  key(plain, code, keyCode, { shiftKey: shifted });
  key(shifted, code, keyCode);
}
const MODIFIER_BITS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

// WebDriver's code points of the keys that are not characters.
const WEBDRIVER_KEYS = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D',
  '\r': '\uE007', '\n': '\uE007', '\t': '\uE004',
};
const webdriverKey = k => {
  if (k in WEBDRIVER_KEYS)
    return WEBDRIVER_KEYS[k];
  if ([...k].length !== 1)
    throw new Error(`Unknown key: "${k}"`);
  return k;
};

// ---- What both browsers share ----

class Handle {
  constructor(page, ref) {
    this.page = page;
    this.ref = ref;  // Chromium: { objectId }; Firefox: { sharedId } or { handle }
  }
  async dispose() {}
}
export class ElementHandle extends Handle {
  evaluate(fn, ...args) {
    return this.page.call(functionText(fn), [this, ...args]);
  }
  focus() {
    return this.evaluate(e => e.focus());
  }
  async boundingBox() {
    return this.evaluate(e => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }
  async click() {
    const [x, y] = await this.page.call(CLICK_POINT, [this]);
    await this.page.mouse.click(x, y);
  }
  async tap() {
    const [x, y] = await this.page.call(CLICK_POINT, [this]);
    await this.page.touchTap(x, y);
  }
  async hover() {
    const [x, y] = await this.page.call(CLICK_POINT, [this]);
    await this.page.mouse.move(x, y);
  }
  async type(text, options) {
    await this.focus();
    await this.page.keyboard.type(text, options);
  }
  async screenshot(options = {}) {
    const clip = await this.page.call(DOCUMENT_BOX, [this]);
    return this.page.screenshot({ ...options, clip });
  }
}
// What a wait answers: its value, which jsonValue gives back.
class ValueHandle {
  constructor(value) {
    this.value = value;
  }
  async jsonValue() {
    return this.value;
  }
  async dispose() {}
}

// Whether an evaluation failed because the page went on to another document
// (a wait then starts again in the next), not by what it ran.
const gone = e => !e.thrownInPage && /context|destroyed|navigat|realm|no such frame|detached/i.test(e.message);
const thrown = message => Object.assign(new Error(message), { thrownInPage: true });

class Page extends EventEmitter {
  constructor(context) {
    super();
    this.context = context;
  }
  browserContext() {
    return this.context;
  }
  evaluate(fn, ...args) {
    return this.call(functionText(fn), args);
  }
  $(selector) {
    return this.call('s => document.querySelector(s)', [selector], false);
  }
  async $$(selector) {
    const handles = [];
    for (let i = 0; ; i++) {
      const e = await this.call('(s, i) => document.querySelectorAll(s)[i] ?? null', [selector, i], false);
      if (!e)
        return handles;
      handles.push(e);
    }
  }
  url() {
    return this.evaluate(() => location.href);
  }
  $eval(selector, fn, ...args) {
    return this.call(`async (s, ...a) => {
      const e = document.querySelector(s);
      if (!e)
        throw new Error('failed to find element matching selector "' + s + '"');
      return (${functionText(fn)})(e, ...a);
    }`, [selector, ...args]);
  }
  $$eval(selector, fn, ...args) {
    return this.call(`async (s, ...a) => (${functionText(fn)})([...document.querySelectorAll(s)], ...a)`,
      [selector, ...args]);
  }
  async element(selector) {
    const e = await this.$(selector);
    if (!e)
      throw new Error(`No element found for selector: ${selector}`);
    return e;
  }
  async click(selector) {
    await (await this.element(selector)).click();
  }
  async tap(selector) {
    await (await this.element(selector)).tap();
  }
  async focus(selector) {
    await (await this.element(selector)).focus();
  }
  async hover(selector) {
    await (await this.element(selector)).hover();
  }
  async type(selector, text, options) {
    await (await this.element(selector)).type(text, options);
  }
  title() {
    return this.evaluate(() => document.title);
  }
  // Polls in the page, at each frame from the next (or every `polling` ms),
  // until the function answers something true; a slice of a second at a
  // time, so that a wait goes on in the next document after a navigation
  // (and each slice bounded, should a browser not answer for a document
  // that has gone).
  async waitForFunction(fn, { timeout = 30000, polling = 'raf' } = {}, ...args) {
    const poll = `async (slice, every, ...a) => {
      const f = ${functionText(fn)}, end = performance.now() + slice;
      for (;;) {
        await new Promise(r => typeof every === 'number' ? setTimeout(r, every) : requestAnimationFrame(() => r()));
        const v = await f(...a);
        if (v)
          return { v };
        if (performance.now() > end)
          return null;
      }
    }`;
    const deadline = timeout ? Date.now() + timeout : Infinity;
    const timedOut = () => new TimeoutError(`Waiting failed: ${timeout}ms exceeded`);
    for (;;) {
      const left = deadline - Date.now();
      if (left <= 0)
        throw timedOut();
      const slice = Math.min(left, 1000), sliceOver = new Error('no answer: the document has gone');
      let got;
      try {
        got = await bounded(this.call(poll, [slice, polling, ...args]), Math.min(left, slice + 1000),
          () => left <= slice + 1000 ? timedOut() : sliceOver);
      } catch (e) {
        if (e instanceof TimeoutError || (e !== sliceOver && !gone(e)))
          throw e;
        await new Promise(r => setTimeout(r, 20));
        continue;
      }
      if (got)
        return new ValueHandle(got.v);
    }
  }
  async waitForSelector(selector, { timeout = 30000 } = {}) {
    try {
      await this.waitForFunction(s => document.querySelector(s) !== null, { timeout }, selector);
    } catch (e) {
      if (e instanceof TimeoutError)
        e.message = `Waiting for selector \`${selector}\` failed: ${timeout}ms exceeded`;
      throw e;
    }
    return this.$(selector);
  }
  async screenshot({ path, clip, fullPage = false } = {}) {
    const png = Buffer.from(await this.capture(clip && roundClip(clip), fullPage), 'base64');
    if (path)
      writeFileSync(path, png);
    return png;
  }
  async pdf({ path, format = 'letter' } = {}) {
    const size = { letter: [8.5, 11], a4: [8.27, 11.7] }[format.toLowerCase()];
    if (!size)
      throw new Error('Unknown paper format: ' + format);
    await this.evaluate(() => document.fonts.ready.then(() => undefined));
    const pdf = Buffer.from(await this.print(...size), 'base64');
    if (path)
      writeFileSync(path, pdf);
    return pdf;
  }
  unsupported(what) {
    throw new Error(`${what} is driven in Chromium only`);
  }
  createCDPSession() { return this.unsupported('createCDPSession'); }
  setOfflineMode() { return this.unsupported('setOfflineMode'); }
  emulateMediaType() { return this.unsupported('emulateMediaType'); }
  emulateMediaFeatures() { return this.unsupported('emulateMediaFeatures'); }
  setRequestInterception() { return this.unsupported('setRequestInterception'); }
  touchTap() { return this.unsupported('tap'); }
  get accessibility() { return this.unsupported('accessibility'); }
}

class BrowserContext {
  constructor(browser, id) {
    this.browser = browser;
    this.id = id;
  }
  newPage() {
    return this.browser.openPage(this);
  }
  close() {
    if (this.id === null)
      throw new Error('the default context cannot be closed');
    return this.browser.closeContext(this);
  }
}

class Browser {
  constructor(child) {
    this.child = child;
    this.defaultContext = new BrowserContext(this, null);
    this.exited = new Promise(r => child.once('exit', r));
  }
  process() {
    return this.child;
  }
  newPage() {
    return this.defaultContext.newPage();
  }
  async createBrowserContext() {
    return new BrowserContext(this, await this.newContextId());
  }
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null)
      await Promise.race([this.quit().catch(() => {}), this.exited]);
    await this.exited;
  }
}

// ---- Chromium: the DevTools protocol ----

// One pipe, each message JSON ended by a NUL; commands of the browser and of
// each page's session ("flat" sessions) on it.
class CdpConnection extends EventEmitter {
  constructor(child) {
    super();
    this.out = child.stdio[3];
    this.next = 1;
    this.pending = new Map();
    let chunks = [];
    child.stdio[4].on('data', data => {
      let at;
      while ((at = data.indexOf(0)) >= 0) {
        chunks.push(data.subarray(0, at));
        this.receive(JSON.parse(Buffer.concat(chunks).toString('utf8')));
        chunks = [];
        data = data.subarray(at + 1);
      }
      if (data.length)
        chunks.push(data);
    });
    child.stdio[4].on('error', () => {});
    this.out.on('error', () => {});
    this.ended = false;
    child.once('exit', () => {
      this.ended = true;
      this.fail(null, 'the browser has ended');
    });
  }
  receive(m) {
    if (m.id !== undefined) {
      const p = this.pending.get(m.id);
      this.pending.delete(m.id);
      if (m.error)
        p?.reject(new Error(`${p.method}: ${m.error.message}${m.error.data ? ' ' + m.error.data : ''}`));
      else
        p?.resolve(m.result);
    } else {
      this.emit(m.sessionId || '', m.method, m.params);
      if (m.method === 'Target.detachedFromTarget') {
        this.fail(m.params.sessionId, 'the page has closed');
        this.removeAllListeners(m.params.sessionId);
      }
    }
  }
  fail(sessionId, why) {
    for (const [id, p] of this.pending)
      if (sessionId === null || p.sessionId === sessionId) {
        this.pending.delete(id);
        p.reject(new Error(`${p.method}: ${why}`));
      }
  }
  send(method, params = {}, sessionId = undefined) {
    if (this.ended)
      return Promise.reject(new Error(`${method}: the browser has ended`));
    const id = this.next++;
    const answer = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method, sessionId }));
    this.out.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
    return bounded(answer, COMMAND_TIMEOUT, () => new Error(`${method}: no answer from Chromium in ${COMMAND_TIMEOUT / 1000} s`));
  }
}

class CdpSession extends EventEmitter {
  constructor(connection, id) {
    super();
    this.connection = connection;
    this.id = id;
    connection.on(id, (method, params) => this.emit(method, params));
  }
  send(method, params) {
    return this.connection.send(method, params, this.id);
  }
  async detach() {
    await this.connection.send('Target.detachFromTarget', { sessionId: this.id });
  }
}

// A value as the protocol returns it by value.
function cdpValue(r) {
  if ('unserializableValue' in r) {
    const u = r.unserializableValue;
    return u.endsWith('n') ? BigInt(u.slice(0, -1)) : { NaN, Infinity, '-Infinity': -Infinity, '-0': -0 }[u];
  }
  return r.value;
}
function cdpArgument(a) {
  if (a instanceof Handle)
    return { objectId: a.ref.objectId };
  if (a === undefined)
    return {};
  if (typeof a === 'bigint')
    return { unserializableValue: `${a}n` };
  if (typeof a === 'number' && (!Number.isFinite(a) || Object.is(a, -0)))
    return { unserializableValue: Object.is(a, -0) ? '-0' : String(a) };
  return { value: a };
}
// An exception thrown in the page, as an Error with its message.
function pageError(details) {
  const ex = details.exception;
  let message = ex?.description ?? (ex && 'value' in ex ? String(ex.value) : details.text);
  if (ex?.subtype === 'error' && ex.description) {
    message = ex.description.split(/\n {4}at /)[0];
    const name = ex.className || 'Error';
    if (message.startsWith(name + ': '))
      message = message.slice(name.length + 2);
  }
  return thrown(message);
}

class ChromiumPage extends Page {
  constructor(context, targetId, session) {
    super(context);
    this.targetId = targetId;
    this.session = session;
    this.contextId = null;
    this.contextWaiters = [];
    this.loaderId = null;
    this.loads = new Set();
    this.loadWaiters = [];
    this.viewport = null;
    this.keyboard = new CdpKeyboard(session);
    this.mouse = new CdpMouse(session, this.keyboard);
    session.on('Runtime.executionContextCreated', ({ context: c }) => {
      if (c.auxData?.isDefault && c.auxData.frameId === targetId) {
        this.contextId = c.id;
        this.contextWaiters.splice(0).forEach(r => r());
      }
    });
    session.on('Runtime.executionContextDestroyed', ({ executionContextId }) => {
      if (executionContextId === this.contextId)
        this.contextId = null;
    });
    session.on('Runtime.executionContextsCleared', () => { this.contextId = null; });
    session.on('Page.frameNavigated', ({ frame }) => {
      if (frame.id === targetId)
        this.loaderId = frame.loaderId;
    });
    session.on('Page.lifecycleEvent', ({ frameId, loaderId, name }) => {
      if (frameId === targetId && name === 'load') {
        this.loads.add(loaderId);
        this.loadWaiters.splice(0).forEach(r => r());
      }
    });
    session.on('Runtime.exceptionThrown', ({ exceptionDetails }) => this.emit('pageerror', pageError(exceptionDetails)));
    session.on('Runtime.consoleAPICalled', ({ type, args }) => {
      const text = args.map(a => 'value' in a ? String(a.value) : a.unserializableValue ?? a.description ?? '').join(' ');
      this.emit('console', { type: () => type, text: () => text });
    });
    session.on('Log.entryAdded', ({ entry }) => this.emit('console', { type: () => entry.level, text: () => entry.text }));
    session.on('Fetch.requestPaused', e => this.emit('request', {
      url: () => e.request.url,
      method: () => e.request.method,
      abort: () => session.send('Fetch.failRequest', { requestId: e.requestId, errorReason: 'Failed' }),
      continue: () => session.send('Fetch.continueRequest', { requestId: e.requestId }),
    }));
  }
  async init() {
    await Promise.all([this.session.send('Page.enable'), this.session.send('Page.setLifecycleEventsEnabled', { enabled: true }),
      this.session.send('Runtime.enable'), this.session.send('Log.enable')]);
    // A page starts 800x600, as puppeteer's do.
    await this.setViewport({ width: 800, height: 600 });
  }
  async executionContext() {
    if (this.contextId === null)
      await bounded(new Promise(r => this.contextWaiters.push(r)), 30000,
        () => new Error('Execution context was destroyed: no document to run in'));
    return this.contextId;
  }
  async call(declaration, args, byValue = true) {
    const r = await this.session.send('Runtime.callFunctionOn', {
      functionDeclaration: declaration, executionContextId: await this.executionContext(),
      arguments: args.map(cdpArgument), returnByValue: byValue, awaitPromise: true, userGesture: true,
    });
    if (r.exceptionDetails)
      throw pageError(r.exceptionDetails);
    if (byValue)
      return cdpValue(r.result);
    return r.result.subtype === 'null' || r.result.type === 'undefined' ? null
      : new ElementHandle(this, { objectId: r.result.objectId });
  }
  async loaded(loaderId) {
    while (!this.loads.has(loaderId))
      await new Promise(r => this.loadWaiters.push(r));
  }
  async goto(url, { timeout = 30000 } = {}) {
    const r = await this.session.send('Page.navigate', { url });
    if (r.errorText && r.errorText !== 'net::ERR_HTTP_RESPONSE_CODE_FAILURE')  // (an error status loads a page)
      throw new Error(`${r.errorText} at ${url}`);
    if (r.loaderId)  // (none for a move within the document)
      await bounded(this.loaded(r.loaderId), timeout, () => new TimeoutError(`Navigation timeout of ${timeout} ms exceeded`));
  }
  async reload({ timeout = 30000 } = {}) {
    const before = this.loaderId;
    await this.session.send('Page.reload');
    const next = async () => {
      while (this.loaderId === before || !this.loads.has(this.loaderId))
        await new Promise(r => this.loadWaiters.push(r));
    };
    await bounded(next(), timeout, () => new TimeoutError(`Navigation timeout of ${timeout} ms exceeded`));
  }
  async close() {
    await this.context.browser.connection.send('Target.closeTarget', { targetId: this.targetId });
  }
  async evaluateOnNewDocument(fn, ...args) {
    await this.session.send('Page.addScriptToEvaluateOnNewDocument',
      { source: `(${functionText(fn)})(...${JSON.stringify(args)})` });
  }
  async setViewport(v) {
    const mobile = v.isMobile || false, touch = v.hasTouch || false;
    const reload = this.viewport !== null && (this.viewport.mobile !== mobile || this.viewport.touch !== touch);
    this.viewport = { mobile, touch };
    await Promise.all([
      this.session.send('Emulation.setDeviceMetricsOverride', { mobile, width: v.width, height: v.height,
        deviceScaleFactor: v.deviceScaleFactor ?? 1,
        screenOrientation: v.isLandscape ? { angle: 90, type: 'landscapePrimary' } : { angle: 0, type: 'portraitPrimary' } }),
      this.session.send('Emulation.setTouchEmulationEnabled', { enabled: touch }),
    ]);
    if (reload)  // (puppeteer's too: a page takes the mobile view when it loads)
      await this.reload();
  }
  async capture(clip, fullPage) {
    const { data } = await this.session.send('Page.captureScreenshot', { format: 'png', fromSurface: true,
      captureBeyondViewport: Boolean(clip || fullPage), ...(clip ? { clip: { ...clip, scale: 1 } } : {}) });
    return data;
  }
  async print(width, height) {
    const { data } = await this.session.send('Page.printToPDF', { landscape: false, displayHeaderFooter: false,
      printBackground: false, scale: 1, paperWidth: width, paperHeight: height, marginTop: 0, marginBottom: 0,
      marginLeft: 0, marginRight: 0, pageRanges: '', preferCSSPageSize: false, generateTaggedPDF: true,
      generateDocumentOutline: false });
    return data;
  }
  touchTap(x, y) {
    return this.mouse.tap(x, y);
  }
  async createCDPSession() {
    const { sessionId } = await this.context.browser.connection.send('Target.attachToTarget',
      { targetId: this.targetId, flatten: true });
    return new CdpSession(this.context.browser.connection, sessionId);
  }
  async setOfflineMode(offline) {
    await this.session.send('Network.enable');
    await this.session.send('Network.emulateNetworkConditions',
      { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }
  async emulateMediaType(type) {
    await this.session.send('Emulation.setEmulatedMedia', { media: type || '' });
  }
  async emulateMediaFeatures(features) {
    await this.session.send('Emulation.setEmulatedMedia', { features: features || [] });
  }
  async setRequestInterception(on) {
    await this.session.send(on ? 'Fetch.enable' : 'Fetch.disable', on ? { patterns: [{ urlPattern: '*' }] } : {});
  }
  get accessibility() {
    return { snapshot: options => axSnapshot(this, options) };
  }
}

class CdpKeyboard {
  constructor(session) {
    this.session = session;
    this.modifiers = 0;
    this.pressed = new Set();
  }
  describe(name) {
    const k = KEYS[name];
    if (!k)
      throw new Error(`Unknown key: "${name}"`);
    const shift = this.modifiers & 8;
    const d = { key: shift && k.shiftKey || k.key, code: k.code, keyCode: k.keyCode, location: k.location ?? 0 };
    d.text = k.text ?? (d.key.length === 1 ? d.key : '');
    if (this.modifiers & ~8)  // a character is typed with Shift alone
      d.text = '';
    return d;
  }
  async down(name) {
    const d = this.describe(name);
    const autoRepeat = this.pressed.has(d.code);
    this.pressed.add(d.code);
    this.modifiers |= MODIFIER_BITS[d.key] ?? 0;
    await this.session.send('Input.dispatchKeyEvent', { type: d.text ? 'keyDown' : 'rawKeyDown',
      modifiers: this.modifiers, windowsVirtualKeyCode: d.keyCode, code: d.code, key: d.key, text: d.text,
      unmodifiedText: d.text, autoRepeat, location: d.location, isKeypad: d.location === 3 });
  }
  async up(name) {
    const d = this.describe(name);
    this.modifiers &= ~(MODIFIER_BITS[d.key] ?? 0);
    this.pressed.delete(d.code);
    await this.session.send('Input.dispatchKeyEvent', { type: 'keyUp', modifiers: this.modifiers, key: d.key,
      windowsVirtualKeyCode: d.keyCode, code: d.code, location: d.location });
  }
  async press(name, { delay = 0 } = {}) {
    await this.down(name);
    await pause(delay);
    await this.up(name);
  }
  async type(text, { delay = 0 } = {}) {
    for (const ch of text) {
      if (KEYS[ch])
        await this.press(ch, { delay });
      else
        await pause(delay).then(() => this.sendCharacter(ch));
    }
  }
  async sendCharacter(ch) {
    await this.session.send('Input.insertText', { text: ch });
  }
}

// The left button alone.
class CdpMouse {
  constructor(session, keyboard) {
    this.session = session;
    this.keyboard = keyboard;
    this.x = 0;
    this.y = 0;
    this.pressed = false;
  }
  event(type, extra = {}) {
    return this.session.send('Input.dispatchMouseEvent', { type, x: this.x, y: this.y,
      modifiers: this.keyboard.modifiers, button: this.pressed || type !== 'mouseMoved' ? 'left' : 'none',
      buttons: this.pressed ? 1 : 0, ...extra });
  }
  move(x, y) {
    [this.x, this.y] = [x, y];
    return this.event('mouseMoved');
  }
  down() {
    this.pressed = true;
    return this.event('mousePressed', { clickCount: 1 });
  }
  up() {
    this.pressed = false;
    return this.event('mouseReleased', { clickCount: 1 });
  }
  async click(x, y, { delay = 0 } = {}) {
    await this.move(x, y);
    await this.down();
    await pause(delay);
    await this.up();
  }
  async tap(x, y) {
    const point = { x: Math.round(x), y: Math.round(y), radiusX: 0.5, radiusY: 0.5, force: 0.5 };
    for (const type of ['touchStart', 'touchEnd'])
      await this.session.send('Input.dispatchTouchEvent', { type, touchPoints: [point], modifiers: this.keyboard.modifiers });
  }
}

// What a screen reader is told, as puppeteer's accessibility.snapshot gives
// it: the page's tree of Chromium's roles and names, from `root` (an
// element) down; only the nodes a reader would stop at, unless
// interestingOnly is false.
const CONTROLS = new Set(['button', 'checkbox', 'ColorWell', 'combobox', 'DisclosureTriangle', 'listbox', 'menu', 'menubar',
  'menuitem', 'menuitemcheckbox', 'menuitemradio', 'radio', 'scrollbar', 'searchbox', 'slider', 'spinbutton', 'switch',
  'tab', 'textbox', 'tree', 'treeitem']);
const LANDMARKS = new Set(['banner', 'complementary', 'contentinfo', 'form', 'main', 'navigation', 'region', 'search']);
const LEAF_ROLES = new Set(['doc-cover', 'graphics-symbol', 'img', 'image', 'Meter', 'scrollbar', 'slider', 'separator',
  'progressbar']);
const TEXT_ROLES = new Set(['LineBreak', 'text', 'InlineTextBox', 'StaticText']);

async function axSnapshot(page, { interestingOnly = true, root = null } = {}) {
  const { nodes } = await page.session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map(p => {
    const props = Object.fromEntries((p.properties || []).map(q => [q.name, q.value.value]));
    return [p.nodeId, { p, props, role: p.role?.value ?? 'Unknown', name: p.name?.value ?? '', children: [] }];
  }));
  for (const n of byId.values())
    for (const c of n.p.childIds || [])
      if (byId.has(c))
        n.children.push(byId.get(c));
  const top = byId.values().next().value;
  if (!top)
    return null;
  const focusableBelow = n => n.children.some(c => c.props.focusable || focusableBelow(c));
  const isLeaf = n => !n.children.length || (('editable' in n.props && n.props.editable !== 'richtext') ||
    n.role === 'textbox' || n.role === 'searchbox') || TEXT_ROLES.has(n.role) || LEAF_ROLES.has(n.role) ||
    (!focusableBelow(n) && n.role === 'heading' && n.name !== '');
  const interesting = (n, inControl) => {
    if (n.role === 'Ignored' || n.props.hidden || n.p.ignored)
      return false;
    if (LANDMARKS.has(n.role) || n.props.focusable || n.props.editable === 'richtext' || n.props.busy ||
      (n.props.live && n.props.live !== 'off') || n.props.modal || 'errormessage' in n.props || 'details' in n.props ||
      n.props.roledescription || CONTROLS.has(n.role))
      return true;
    return !inControl && isLeaf(n) && (n.name !== '' || Boolean(n.p.description?.value));
  };
  let start = top;
  if (root) {
    const { node } = await page.session.send('DOM.describeNode', { objectId: root.ref.objectId });
    const find = n => n.p.backendDOMNodeId === node.backendNodeId ? n : n.children.map(find).find(Boolean);
    start = find(top);
    if (!start)
      return null;
  }
  let kept = null;
  if (interestingOnly) {
    kept = new Set();
    const collect = (n, inControl) => {
      if (interesting(n, inControl))
        kept.add(n);
      if (!isLeaf(n))
        n.children.forEach(c => collect(c, inControl || CONTROLS.has(n.role)));
    };
    collect(top, false);
  }
  const serialize = n => {
    const children = n.children.flatMap(serialize);
    if (kept && !kept.has(n))
      return children;
    const out = { role: n.role };
    for (const [k, v] of [['name', n.p.name?.value], ['value', n.p.value?.value], ['description', n.p.description?.value]])
      if (v !== undefined)
        out[k] = v;
    for (const k of ['disabled', 'expanded', 'focused', 'modal', 'multiline', 'multiselectable', 'readonly', 'required',
      'selected'])
      if (k in n.props && !(k === 'focused' && n.role === 'RootWebArea'))
        out[k] = Boolean(n.props[k]);
    for (const k of ['invalid', 'live', 'haspopup', 'autocomplete', 'orientation'])
      if (n.props[k] && n.props[k] !== 'false')
        out[k] = n.props[k];
    if (children.length)
      out.children = children;
    return [out];
  };
  return serialize(start)[0] ?? null;
}

class ChromiumBrowser extends Browser {
  constructor(child) {
    super(child);
    this.connection = new CdpConnection(child);
  }
  async newContextId() {
    return (await this.connection.send('Target.createBrowserContext')).browserContextId;
  }
  async closeContext(context) {
    await this.connection.send('Target.disposeBrowserContext', { browserContextId: context.id });
  }
  async openPage(context) {
    const { targetId } = await this.connection.send('Target.createTarget',
      { url: 'about:blank', ...(context.id ? { browserContextId: context.id } : {}) });
    const { sessionId } = await this.connection.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new ChromiumPage(context, targetId, new CdpSession(this.connection, sessionId));
    await page.init();
    return page;
  }
  quit() {
    return this.connection.send('Browser.close');
  }
}

// puppeteer's switches for a browser under test: no background work of its
// own, no throttling of the pages that are not in front, sRGB screenshots,
// tagged PDFs.
const CHROMIUM_ARGS = ['--allow-pre-commit-input', '--disable-background-networking', '--disable-background-timer-throttling',
  '--disable-backgrounding-occluded-windows', '--disable-breakpad', '--disable-client-side-phishing-detection',
  '--disable-component-extensions-with-background-pages', '--disable-crash-reporter', '--disable-default-apps',
  '--disable-dev-shm-usage', '--disable-hang-monitor', '--disable-infobars', '--disable-ipc-flooding-protection',
  '--disable-popup-blocking', '--disable-prompt-on-repost', '--disable-renderer-backgrounding',
  '--disable-search-engine-choice-screen', '--disable-sync', '--enable-automation', '--export-tagged-pdf',
  '--force-color-profile=srgb', '--generate-pdf-document-outline', '--metrics-recording-only', '--no-first-run',
  '--password-store=basic', '--use-mock-keychain',
  '--disable-features=Translate,AcceptCHFrame,MediaRouter,OptimizationHints,WebUIReloadButton,' +
    'ProcessPerSiteUpToMainFrameThreshold,IsolateSandboxedIframes',
  '--enable-features=PdfOopif', '--headless', '--hide-scrollbars', '--mute-audio', '--disable-extensions'];

async function launchChromium({ executablePath, args = [], userDataDir, env }) {
  const child = spawn(executablePath, [...CHROMIUM_ARGS, `--user-data-dir=${userDataDir}`, '--remote-debugging-pipe',
    ...args, 'about:blank'], { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  const tail = stderrTail(child);
  const browser = new ChromiumBrowser(child);
  const failed = new Promise((_, reject) => {
    child.once('error', e => reject(new Error(`Chromium did not start (${executablePath}): ${e.message}`)));
    child.once('exit', (code, signal) => setTimeout(() =>
      reject(new Error(`Chromium ended as it started (${signal || 'status ' + code}):\n${tail()}`)), 100));
  });
  try {
    // (An answer that fails as the browser ends: what it said before it did.)
    const answer = browser.connection.send('Browser.getVersion')
      .catch(e => bounded(failed, 1000, () => e));
    await bounded(Promise.race([answer, failed]), 60000,
      () => new Error(`Chromium did not answer in 60 s:\n${tail()}`));
  } catch (e) {
    child.kill('SIGKILL');
    throw e;
  }
  failed.catch(() => {});
  return browser;
}

// ---- Firefox: WebDriver BiDi ----

class BidiConnection extends EventEmitter {
  constructor(socket) {
    super();
    this.socket = socket;
    this.next = 1;
    this.pending = new Map();
    socket.on('message', data => {
      const m = JSON.parse(data.toString('utf8'));
      if (m.id !== undefined && this.pending.has(m.id)) {
        const p = this.pending.get(m.id);
        this.pending.delete(m.id);
        if (m.type === 'error')
          p.reject(new Error(`${p.method}: ${m.error}: ${m.message}`));
        else
          p.resolve(m.result);
      } else if (m.type === 'event') {
        this.emit(m.method, m.params);
      }
    });
    this.ended = false;
    socket.on('close', () => {
      this.ended = true;
      for (const p of this.pending.values())
        p.reject(new Error(`${p.method}: the browser has ended`));
      this.pending.clear();
    });
    socket.on('error', () => {});
  }
  send(method, params = {}) {
    if (this.ended)
      return Promise.reject(new Error(`${method}: the browser has ended`));
    const id = this.next++;
    const answer = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
    this.socket.send(JSON.stringify({ id, method, params }));
    return bounded(answer, COMMAND_TIMEOUT, () => new Error(`${method}: no answer from Firefox in ${COMMAND_TIMEOUT / 1000} s`));
  }
}

// Values to and from the page, as WebDriver BiDi writes them.
function bidiArgument(a) {
  if (a instanceof Handle)
    return a.ref;
  if (a === undefined)
    return { type: 'undefined' };
  if (a === null)
    return { type: 'null' };
  switch (typeof a) {
  case 'string': return { type: 'string', value: a };
  case 'boolean': return { type: 'boolean', value: a };
  case 'bigint': return { type: 'bigint', value: String(a) };
  case 'number':
    return { type: 'number', value: Object.is(a, -0) ? '-0' : Number.isFinite(a) ? a : String(a) };
  }
  if (Array.isArray(a))
    return { type: 'array', value: a.map(bidiArgument) };
  return { type: 'object', value: Object.entries(a).map(([k, v]) => [k, bidiArgument(v)]) };
}
function bidiValue(r) {
  switch (r.type) {
  case 'undefined': return undefined;
  case 'null': return null;
  case 'string': case 'boolean': return r.value;
  case 'bigint': return BigInt(r.value);
  case 'number':
    return typeof r.value === 'number' ? r.value : { NaN, Infinity, '-Infinity': -Infinity, '-0': -0 }[r.value];
  case 'array': case 'set': return r.value.map(bidiValue);
  case 'object': case 'map':
    return Object.fromEntries(r.value.map(([k, v]) => [typeof k === 'string' ? k : bidiValue(k), bidiValue(v)]));
  case 'date': return new Date(r.value);
  case 'regexp': return new RegExp(r.value.pattern, r.value.flags);
  default: return undefined;  // (a node, a window, a function: no value)
  }
}

class FirefoxPage extends Page {
  constructor(context, id) {
    super(context);
    this.id = id;
    this.bidi = context.browser.connection;
    this.keyboard = new BidiKeyboard(this);
    this.mouse = new BidiMouse(this);
    this.running = new Set();  // how to end each call under way
  }
  // Firefox never answers a call whose document has gone: it fails as its
  // document goes, as in Chromium.
  documentGone() {
    for (const fail of this.running)
      fail(new Error('script.callFunction: the document has gone (its realm destroyed)'));
    this.running.clear();
  }
  async call(declaration, args, byValue = true) {
    let fail;
    const left = new Promise((_, reject) => { fail = reject; });
    this.running.add(fail);
    const r = await Promise.race([left, this.bidi.send('script.callFunction', {
      functionDeclaration: declaration, arguments: args.map(bidiArgument), target: { context: this.id },
      awaitPromise: true, resultOwnership: byValue ? 'none' : 'root', userActivation: true,
      serializationOptions: { maxDomDepth: 0 },
    })]).finally(() => this.running.delete(fail));
    if (r.type === 'exception')
      throw thrown(r.exceptionDetails.text.replace(/^Error: /, ''));
    if (byValue)
      return bidiValue(r.result);
    if (r.result.type === 'null' || r.result.type === 'undefined')
      return null;
    return new ElementHandle(this, r.result.sharedId ? { sharedId: r.result.sharedId } : { handle: r.result.handle });
  }
  async goto(url) {
    await this.bidi.send('browsingContext.navigate', { context: this.id, url, wait: 'complete' });
  }
  async reload() {
    await this.bidi.send('browsingContext.reload', { context: this.id, wait: 'complete' });
  }
  async close() {
    await this.bidi.send('browsingContext.close', { context: this.id });
  }
  async evaluateOnNewDocument(fn, ...args) {
    await this.bidi.send('script.addPreloadScript', {
      functionDeclaration: `() => { (${functionText(fn)})(...${JSON.stringify(args)}); }`, contexts: [this.id] });
  }
  async setViewport(v) {
    await this.bidi.send('browsingContext.setViewport', { context: this.id, viewport: { width: v.width, height: v.height },
      devicePixelRatio: v.deviceScaleFactor ?? null });
  }
  async capture(clip, fullPage) {
    const { data } = await this.bidi.send('browsingContext.captureScreenshot', { context: this.id,
      origin: clip || fullPage ? 'document' : 'viewport', format: { type: 'image/png' },
      ...(clip ? { clip: { type: 'box', ...clip } } : {}) });
    return data;
  }
  async print(width, height) {
    const { data } = await this.bidi.send('browsingContext.print', { context: this.id, background: false,
      margin: { top: 0, bottom: 0, left: 0, right: 0 }, orientation: 'portrait',
      page: { width: width * 2.54, height: height * 2.54 }, pageRanges: [], scale: 1, shrinkToFit: true });
    return data;
  }
  actions(source) {
    return this.bidi.send('input.performActions', { context: this.id, actions: [source] });
  }
  // The page in front with the focus, as a person's click leaves it.  Tab
  // past a page's end takes the focus to the browser's own bar; there
  // Firefox ESR 140 leaves it, whatever is clicked in the page (the actions
  // are played in the page's process, the browser's focus is not).  A tab
  // opened and closed again gives it back.
  async front() {
    if (await this.evaluate(() => document.hasFocus()))
      return;
    const { context } = await this.bidi.send('browsingContext.create', { type: 'tab', referenceContext: this.id });
    await this.bidi.send('browsingContext.activate', { context: this.id });
    await this.bidi.send('browsingContext.close', { context });
  }
}

class BidiKeyboard {
  constructor(page) {
    this.page = page;
  }
  keys(actions) {
    return this.page.actions({ type: 'key', id: 'keyboard', actions });
  }
  down(k) {
    return this.keys([{ type: 'keyDown', value: webdriverKey(k) }]);
  }
  up(k) {
    return this.keys([{ type: 'keyUp', value: webdriverKey(k) }]);
  }
  press(k, { delay = 0 } = {}) {
    const value = webdriverKey(k);
    return this.keys([{ type: 'keyDown', value }, { type: 'pause', duration: delay }, { type: 'keyUp', value }]);
  }
  type(text, { delay = 0 } = {}) {
    return this.keys([...text].map(webdriverKey).flatMap(value => [{ type: 'keyDown', value }, { type: 'keyUp', value },
      { type: 'pause', duration: delay }]));
  }
  sendCharacter(ch) {
    return this.page.evaluate(c => { document.execCommand('insertText', false, c); }, ch);
  }
}

class BidiMouse {
  constructor(page) {
    this.page = page;
  }
  pointer(actions) {
    return this.page.actions({ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions });
  }
  move(x, y) {
    return this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }]);
  }
  async down() {
    await this.page.front();
    return this.pointer([{ type: 'pointerDown', button: 0 }]);
  }
  up() {
    return this.pointer([{ type: 'pointerUp', button: 0 }]);
  }
  async click(x, y, { delay = 0 } = {}) {
    await this.page.front();
    return this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 },
      { type: 'pause', duration: delay }, { type: 'pointerUp', button: 0 }]);
  }
}

// Firefox ESR 140 runs a page's preload scripts in each document, and at
// times runs those of a document just replaced (the blank one a tab opens
// with) in the next: there its own array of arguments is another origin's,
// and applying the script to it fails before the script starts.  Firefox
// logs that as an error of the new document, in which the scripts have run
// as they should; it has no stack, as every error of the page's own has.
const preloadMissed = e => e.text === 'Error: Permission denied to access property "length"' && !e.stackTrace;

class FirefoxBrowser extends Browser {
  constructor(child, connection) {
    super(child);
    this.connection = connection;
    this.pages = new Map();
    this.realms = new Map();  // each document's realm, and its page's context
    connection.on('script.realmCreated', r => {
      if (r.type === 'window' && !r.sandbox)
        this.realms.set(r.realm, r.context);
    });
    connection.on('script.realmDestroyed', ({ realm }) => {
      this.pages.get(this.realms.get(realm))?.documentGone();
      this.realms.delete(realm);
    });
    connection.on('log.entryAdded', e => {
      const page = this.pages.get(e.source?.context);
      if (page && e.type === 'javascript' && !preloadMissed(e))
        page.emit('pageerror', new Error(e.text));
      else if (page && e.type === 'console')
        page.emit('console', { type: () => e.method, text: () => e.text });
    });
  }
  async newContextId() {
    return (await this.connection.send('browser.createUserContext')).userContext;
  }
  async closeContext(context) {
    await this.connection.send('browser.removeUserContext', { userContext: context.id });
  }
  async openPage(context) {
    const { context: id } = await this.connection.send('browsingContext.create',
      { type: 'tab', userContext: context.id ?? 'default' });
    const page = new FirefoxPage(context, id);
    this.pages.set(id, page);
    page.once('close', () => this.pages.delete(id));
    return page;
  }
  quit() {
    return this.connection.send('browser.close');
  }
}

// The preferences of a Firefox under test (the remote agent adds its own
// for automation): no first-run pages, updates, reports or checks over the
// network; the window's focus as if it were in front; no hang dialogs; files
// that may load their neighbours (the site opened from file://); one content
// process, whose mouse events come from the top frame; and online whatever
// the network says (the tests run without one).
const FIREFOX_PREFS = {
  'app.normandy.enabled': false, 'app.update.disabledForTesting': true, 'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage': 'about:blank', 'browser.startup.page': 0, 'browser.sessionstore.resume_from_crash': false,
  'browser.startup.homepage_override.mstone': 'ignore', 'datareporting.policy.dataSubmissionEnabled': false,
  'datareporting.healthreport.uploadEnabled': false, 'extensions.update.enabled': false,
  'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
  'focusmanager.testmode': true, 'dom.max_script_run_time': 0, 'hangmonitor.timeout': 0,
  'dom.ipc.reportProcessHangs': false, 'security.fileuri.strict_origin_policy': false,
  'fission.webContentIsolationStrategy': 0, 'network.manage-offline-status': false,
  'toolkit.cosmeticAnimations.enabled': false, 'toolkit.startup.max_resumed_crashes': -1,
};

async function launchFirefox({ executablePath, args = [], userDataDir, env }) {
  // Debian's node-ws (node 18 and 20 have no WebSocket of their own), where
  // Debian puts it if node does not look there itself (nodesource's).
  const require = createRequire(import.meta.url);
  let ws;
  try {
    ws = require('ws');
  } catch {
    ws = require('/usr/share/nodejs/ws');
  }
  const { WebSocket } = ws;
  const { mkdirSync } = await import('node:fs');
  mkdirSync(userDataDir, { recursive: true });
  writeFileSync(`${userDataDir}/user.js`, Object.entries(FIREFOX_PREFS)
    .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
  const child = spawn(executablePath, ['--profile', userDataDir, '--headless', ...args, '--remote-debugging-port=0',
    'about:blank'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const tail = stderrTail(child);
  try {
    const url = await bounded(new Promise((resolve, reject) => {
      let seen = '';
      child.stderr.on('data', s => {
        seen += s;
        const m = seen.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
        if (m)
          resolve(m[1]);
      });
      child.once('error', e => reject(new Error(`Firefox did not start (${executablePath}): ${e.message}`)));
      child.once('exit', (code, signal) => reject(new Error(`Firefox ended as it started (${signal || 'status ' + code}):\n${tail()}`)));
    }), 60000, () => new Error(`Firefox did not open its WebDriver BiDi port in 60 s:\n${tail()}`));
    const socket = new WebSocket(url + '/session', { perMessageDeflate: false, maxPayload: 1 << 30 });
    await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
    const connection = new BidiConnection(socket);
    await connection.send('session.new', { capabilities: { alwaysMatch: { acceptInsecureCerts: false,
      unhandledPromptBehavior: { default: 'ignore' }, webSocketUrl: true } } });
    const browser = new FirefoxBrowser(child, connection);
    await connection.send('session.subscribe', { events: ['log.entryAdded', 'browsingContext.contextDestroyed',
      'script.realmCreated', 'script.realmDestroyed'] });
    connection.on('browsingContext.contextDestroyed', ({ context }) => browser.pages.get(context)?.emit('close'));
    return browser;
  } catch (e) {
    child.kill('SIGKILL');
    throw e;
  }
}

export function launch({ browser = 'chromium', ...options }) {
  return browser === 'firefox' ? launchFirefox(options) : launchChromium(options);
}

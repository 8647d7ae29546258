// The page: draws the window (term.js) into #screen once a frame, takes the
// keys for its line input and runs the program (biascalc.js, .wasm) in it,
// one run after another.
//
// Promises:
//  - #screen holds the 25 rows as text, #title the window's title: the
//    program file's address, at most 79 characters; "(Inactive TITLE)" once
//    the run has ended, after which the window takes no more keys.
//  - Where each key goes is keys.js's rule (route), given the kind of
//    control with the focus and the run's state; here it is done.
//  - While the focus is on the window, typed keys, pastes (key by key), a
//    phone's on-screen keyboard and an IME's commits reach the line input;
//    Tab enters a blank; Ctrl+C and Ctrl+Break end the run, Ctrl+Z the
//    input.  A Mac's Cmd keys, Alt keys and function keys are the
//    browser's, and so are the arrows, Page Up/Down, Home and End (they
//    never reach the program).  Esc and Shift+Tab take the focus out, to
//    the title bar's button, which starts a new run; from there the next
//    Tab goes on past the window (to the drawing's switch, the design
//    section), never back into it: a click, Shift+Tab from the switch or
//    a key that types bring it back.  While the window has the focus in a
//    run, #way-out beside it says so, in Japanese and English, and the
//    input's description tells screen readers.  Once a run has ended,
//    every key is the browser's (Tab moves on, Enter or Space press the
//    button).
//  - During a run, a key that types, pressed while the focus is elsewhere
//    on the page (on nothing, a button, the drawing's switch, a link), goes
//    into the window and takes the focus back to it; a field keeps its
//    keys, a button its Enter and Space, and Tab moves the focus as on any
//    page.  Without the focus the window's cursor is a hollow box, with it
//    the window has a navy frame.
//  - The button asks for a second press before it discards a run that has
//    been typed at (#note says why); after the run, one press starts anew.
//  - #note, beside the window, says in Japanese and English that the run has
//    ended and that the button starts a new one.
//  - After each drawing the page scrolls the cursor's cell into view, both
//    ways, at any zoom.
//  - On a touch screen #pad gives the keys that a keyboard for numbers may
//    lack: minus, the exponent's E, Enter (out of the Tab order); and
//    #asking, under the window, what the program last asked (a prompt with
//    the rule for the one to find, or its menu), read off its output with
//    the texts of texts.js: the window's columns pan, and may hold them
//    beyond the screen's edge.
//  - What an IME is composing is drawn at the cursor, in the window's
//    cells, underlined; the window's input sits on the cursor's cell, so
//    that the IME opens its candidates there.
//  - #said, which only screen readers see, gets the program's output write
//    by write and each line entered, as text: a transcript they can walk.
//    The grid is hidden from them.
//  - A program that cannot be loaded is told of in the window (#failed),
//    in Japanese and English; the button tries again.  So is a run that
//    stopped on a fault (#crashed): the program's abort, or an error of the
//    page's own scripts; it is never shown as the inactive stage.
//  - Printed, the page gives the whole run as the window showed it
//    (#transcript: the rows gone off its top, the last 100,000 of them, and
//    those it shows), in place of the window's 25 rows.
//  - The site is kept for offline use by its service worker (sw.js).
//  - With "#record" in the address, every byte the program writes is also
//    kept in window.recorded (for tests).
import { Screen, LineInput, ROWS, COLS, sjisBytes } from './term.js';
import { CircuitView } from './circuit.js';  // circuit drawing
import { route, pasteGoes, FOCUS } from './keys.js';
import { QUANTITIES, MENU, RULE } from './texts.js';

const $ = id => document.getElementById(id);
const win = $('win'), screenEl = $('screen'), at = $('at'), keys = $('keys');
const composeEl = $('compose'), said = $('said'), restart = $('restart'), noteEl = $('note'), askingEl = $('asking');
const title = new URL('biascalc.wasm', location.href).href.slice(0, 79);
const record = location.hash === '#record';
win.classList.add('started');  // fail.js: page.js did run
const circuit = new CircuitView(win);  // circuit drawing

// The rows are lines of one preformatted text, so that its innerText is
// theirs joined by line ends, empty rows included.
const rowEls = [];
for (let r = 0; r < ROWS; r++) {
  if (r > 0)
    screenEl.append('\n');
  rowEls.push(screenEl.appendChild(document.createElement('span')));
}

const escapes = { '<': '&lt;', '>': '&gt;', '&': '&amp;' };
function rowHtml(cells) {
  let end = cells.length;
  while (end > 0 && cells[end - 1] === ' ')
    end--;
  let h = '';
  for (let c = 0; c < end; c++) {
    const ch = cells[c];
    if (ch === null)
      continue;
    const e = escapes[ch] || ch;
    h += c + 1 < cells.length && cells[c + 1] === null ? '<b>' + e + '</b>' : '<i>' + e + '</i>';
  }
  return h;
}

// A run's states: RUNNING from its start (the program loaded, then its
// dialogue); ENDED once the dialogue has ended (the inactive stage); FAILED
// when the program could not be loaded or the run stopped on a fault (told
// in the window); LEFT once a new run has the window, after which nothing
// it does is shown.  Keys reach a RUNNING run only.
const RUNNING = 'running', ENDED = 'ended', FAILED = 'failed', LEFT = 'left';
let run = null;
let frame = 0;
let composing = '';

function draw() {
  frame = 0;
  const s = run.screen;
  for (let r = 0; r < ROWS; r++) {
    if (s.dirty[r]) {
      rowEls[r].innerHTML = rowHtml(s.rows[r]);
      s.dirty[r] = false;
    }
  }
  at.style.left = s.col * 0.5 + 'em';
  at.style.top = s.row * 1.25 + 'em';
  const asking = run.state !== RUNNING || run.asked === null ? ''
    : run.asked === MENU ? MENU.trim() : run.asked.trim() + '　' + RULE.trim();
  if (askingEl.textContent !== asking)
    askingEl.textContent = asking;
  drawComposition(s);
  follow();
}

// The cursor's cell scrolled into view, in the frame after the drawing's,
// so that the layout it needs never holds up that frame.
let following = 0;
function follow() {
  following = following || requestAnimationFrame(() => {
    following = 0;
    at.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  });
}

// The composed text from the cursor on, laid out as its echo would be: a
// character of two cells never split across rows.  (Its rows are placed
// through their style, which a strict Content-Security-Policy allows where
// it forbids style attributes in markup.)
function drawComposition(s) {
  win.classList.toggle('composing', composing !== '');
  composeEl.replaceChildren();
  let row = s.row, col = s.col, cells = [];
  const flush = () => {
    if (cells.length === 0)
      return;
    const span = composeEl.appendChild(document.createElement('span'));
    span.style.left = (col - cells.length) * 0.5 + 'em';
    span.style.top = row * 1.25 + 'em';
    span.innerHTML = rowHtml(cells);
    cells = [];
  };
  for (const ch of composing) {
    const width = (sjisBytes(ch) || [0, 0]).length;
    if (col + width > COLS) {
      flush();
      row++, col = 0;
    }
    if (row >= ROWS)
      break;
    cells.push(ch);
    if (width === 2)
      cells.push(null);
    col += width;
  }
  flush();
}

const schedule = () => { frame = frame || requestAnimationFrame(draw); };

// What the program last asked, read off its output: one of its prompts, or
// its menu.  The tail kept is long enough for one that comes in pieces.
const ASKS = [...QUANTITIES.filter(q => q.prompt !== null).map(q => q.prompt), MENU];
const TAIL = 2 * Math.max(...ASKS.map(a => a.length));
function heard(me, text) {
  let tail = (me.tail + text).slice(-TAIL), end = -1;
  for (const a of ASKS) {
    const i = tail.lastIndexOf(a);
    if (i >= 0 && i + a.length > end)
      end = i + a.length, me.asked = a;
  }
  me.tail = end < 0 ? tail : tail.slice(end);
}

// What screen readers are told: text that the window shows, a block at a
// time, the last hundred kept.
function say(text) {
  text = text.replace(/\r\n?/g, '\n').replace(/[\x00-\x09\x0b-\x1f\x7f]/g, '').replace(/^\n+|\n+$/g, '');
  if (text.trim() === '')
    return;
  const p = document.createElement('div');
  p.textContent = text;
  said.append(p);
  while (said.childElementCount > 100)
    said.firstElementChild.remove();
}

// The run's rows gone off the window's top, as text, for the printout: the
// last KEPT of them (trimmed now and then, not at every row), and how many
// were dropped before those.
const KEPT = 100000;
function scrolled(me) {
  me.gone.push(me.screen.rowText(0));
  if (me.gone.length >= 2 * KEPT)
    me.dropped += me.gone.splice(0, me.gone.length - KEPT).length;
}

addEventListener('beforeprint', () => {
  if (run === null)
    return;
  const over = Math.max(0, run.gone.length - KEPT), dropped = run.dropped + over;
  const said = dropped === 0 ? [] : [`（これより前の ${dropped} 行は省きました。 / ${dropped} earlier rows left out.）`];
  $('transcript').textContent = [...said, ...run.gone.slice(over), run.screen.text().replace(/\n+$/, '')].join('\n');
});

function setTitle(t) {
  $('title').textContent = t;
}

// A load that failed, in both languages: [Japanese, English].
function reason(e) {
  if (e.status)
    return [`biascalc.wasm がありません（HTTP ${e.status}）。`, `biascalc.wasm is missing (HTTP ${e.status}).`];
  if (e instanceof WebAssembly.CompileError || e instanceof WebAssembly.LinkError)
    return [`biascalc.wasm が壊れています（${e.message}）。`, `biascalc.wasm is broken (${e.message}).`];
  if (location.protocol === 'file:')
    return ['file:// から開いたページは、プログラムを読み込めません。',
      'a page opened from file:// cannot load the program.'];
  return ['ネットワークから届きませんでした。つながってから「再実行」を押してください。',
    'it did not come through the network; once connected, press 再実行.'];
}

// A fault that stopped a run, in both languages: the program's abort (a
// RuntimeError of its wasm) or an error of the page's scripts.
function fault(e) {
  const what = String(e instanceof Error ? e.message : e).replace(/\. Build with .*/, '');  // the loader's hint
  if (e instanceof WebAssembly.RuntimeError)
    return [`プログラムが中断しました（${what}）。`, `the program aborted (${what}).`];
  return [`ページのスクリプトでエラーが起きました（${what}）。`, `the page's script failed (${what}).`];
}

// Tells why the run failed in the box given: #failed, a load; #crashed, a
// fault.
function failed(me, [ja, en], box = 'failed') {
  if (me.state !== RUNNING)
    return;
  me.state = FAILED;
  const [jaEl, enEl] = box === 'failed' ? ['why-ja', 'why-en'] : ['crash-ja', 'crash-en'];
  $(jaEl).textContent = ja;
  $(enEl).textContent = en;
  $(box).hidden = false;
  win.classList.add('failed');
  schedule();  // #asking emptied
}
const crashed = (me, e) => failed(me, fault(e), 'crashed');

// What stopped a run: exit() and _exit() (the dialogue's end, Ctrl+C) throw
// the loader's ExitStatus, which is the run's end wherever it comes out;
// anything else is a fault.
const stopped = (me, e) => e?.name === 'ExitStatus' ? end(me) : crashed(me, e);

// The program is compiled once; each run is a fresh instance of it.
let compiled = null;
function compile() {
  return fetch('biascalc.wasm').then(r => {
    if (!r.ok)
      throw Object.assign(new Error(`HTTP ${r.status}`), { status: r.status });
    return r.arrayBuffer();
  }).then(b => WebAssembly.compile(b));
}

// The design section, once the page has loaded: the first prompt comes first.
const designed = new Promise(loaded => addEventListener('load', loaded))
  .then(() => import('./design.js')).then(m => new m.DesignView(circuit).styled);

// The site's files kept for offline use by the service worker, registered
// in the frame that draws the first prompt (after its drawing), so that the
// worker's fetches never delay the page's own, and once the design
// section's files are in too: the worker asks for every file of the site,
// and one that the page was still fetching would be fetched twice.
let kept = !('serviceWorker' in navigator) || location.protocol === 'file:';
function keepOffline() {
  if (kept)
    return;
  kept = true;
  designed.finally(() => requestAnimationFrame(() => navigator.serviceWorker.register('sw.js').catch(() => {})));
}

// The way out beside the window, shown in the frame after the one that
// draws the first prompt: laid out before, it delays the program's start.
let wayOut = false;
function showWayOut() {
  if (wayOut)
    return;
  wayOut = true;
  requestAnimationFrame(() => requestAnimationFrame(() => { $('way-out').hidden = false; }));
}

function end(me) {
  if (me.state !== RUNNING)
    return;
  me.state = ENDED;
  schedule();  // #asking emptied
  win.classList.add('inactive');
  setTitle('(Inactive ' + title + ')');
  say($('title').textContent);
  note();
}

function start() {
  if (run !== null)
    run.state = LEFT;
  const screen = new Screen();
  const input = new LineInput(screen);
  const me = { screen, input, state: RUNNING, gone: [], dropped: 0, tail: '', asked: null };
  const output = new TextDecoder('shift_jis'), lines = new TextDecoder('shift_jis');
  run = me;
  if (record)
    window.recorded = [];
  screen.onscroll = () => scrolled(me);
  screen.onbell = () => {
    win.classList.add('bell');
    setTimeout(() => win.classList.remove('bell'), 100);
  };
  win.classList.remove('inactive', 'failed');
  $('failed').hidden = $('crashed').hidden = true;
  said.replaceChildren();
  arm(false);
  setTitle(title);
  screen.dirty.fill(true);
  schedule();
  circuit.start();  // circuit drawing
  if (typeof createBiascalc !== 'function') {
    failed(me, ['プログラムの読み込み役（biascalc.js）がありません。', 'its loader (biascalc.js) is missing.']);
    return;
  }
  const conio = {
    take(dst) {
      const r = input.take();
      if (typeof r === 'number')
        return r;
      say(lines.decode(r));
      dst.set(r);
      circuit.read(r);  // circuit drawing
      return r.length;
    },
    wait: () => {
      keepOffline();
      showWayOut();
      return input.wait();
    },
    write(bytes) {
      if (me.state !== RUNNING)
        return;
      if (record)
        for (const b of bytes)
          window.recorded.push(b);
      screen.write(bytes);
      const text = output.decode(bytes, { stream: true });
      say(text);
      heard(me, text);
      circuit.wrote(bytes);  // circuit drawing
      schedule();
    },
    wouldWait: () => true,  // a line's echo must follow the output before it
  };
  const instantiateWasm = (imports, done) => {
    compiled = compiled || compile();
    compiled.then(m => WebAssembly.instantiate(m, imports).then(i => done(i, m)))
      .catch(e => {
        compiled = null;  // the button tries again
        failed(me, reason(e));
      });
    return {};
  };
  // Main is an async call, so that its return, after reads that waited,
  // still runs the exit handlers (the console's last flush) through exit().
  // exit() and _exit() throw an ExitStatus out of that call with every
  // Emscripten; the loader's quit and onExit are not used, as 3.1.69 takes
  // no quit, and calls no onExit while an async call is under way (Ctrl+C).
  createBiascalc({ conio, instantiateWasm })
    .then(m => m.ccall('main', 'number', [], [], { async: true })
      .then(status => m._exit(status)))
    .catch(e => stopped(me, e));
}

// An error that no part of the page caught (in a frame's drawing, say) has
// stopped part of it: the run is told to have failed.
addEventListener('error', e => run !== null && stopped(run, e.error ?? e.message));
addEventListener('unhandledrejection', e => run !== null && stopped(run, e.reason));

// The line input of the running program, if any; its echo is drawn in the
// next frame.
function typing() {
  if (run === null || run.state !== RUNNING)
    return null;
  schedule();
  return run.input;
}

// The kind of control that has the focus, for the page's rule of keys
// (keys.js).
function focusKind() {
  const t = document.activeElement;
  if (t === keys)
    return FOCUS.window;
  if (t === null || t === document.body || t === document.documentElement)
    return FOCUS.page;
  if (t.isContentEditable || t.closest('textarea'))
    return FOCUS.text;
  if (t.closest('input, select'))
    return FOCUS.field;
  if (t === restart)
    return FOCUS.restart;
  if (t.closest('summary'))
    return FOCUS.summary;
  if (t.closest('a[href]'))
    return FOCUS.link;
  return t.closest('button, [tabindex]') ? FOCUS.button : FOCUS.page;
}

// Once out of the window by Esc or Shift+Tab, the next Tab from 再実行 goes
// on past it: the window's input is out of the order for that one move.
let out = false;
function past() {
  keys.tabIndex = -1;
  restart.addEventListener('blur', () => keys.removeAttribute('tabindex'), { once: true });
}

document.addEventListener('keydown', e => {
  const running = run !== null && run.state === RUNNING;
  const to = route(e.key, { ctrl: e.ctrlKey, alt: e.altKey, shift: e.shiftKey, meta: e.metaKey, composing: e.isComposing },
    focusKind(), { running, selected: e.ctrlKey && String(getSelection()) !== '', out });
  if (to.to === 'browser')
    return;
  if (to.to === 'past') {
    past();
    return;  // the browser moves the focus on
  }
  e.preventDefault();
  if (to.to === 'restart') {
    out = true;
    restart.focus();
    return;
  }
  if (document.activeElement !== keys)
    keys.focus({ preventScroll: true });
  const input = typing();
  if (input === null)
    return;
  if (to.key === 'Break')
    input.brk();
  else
    input.key(to.key);
});

// Text that comes without a key of its own: on-screen keyboards, IMEs.
keys.addEventListener('beforeinput', e => {
  if (e.isComposing)
    return;
  e.preventDefault();
  const input = typing();
  if (input === null)
    return;
  if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph')
    input.key('Enter');
  else if (e.inputType === 'deleteContentBackward')
    input.key('Backspace');
  else if (e.data)
    input.paste(e.data);
});

// An IME's text is drawn while it is composed, and typed when committed.
keys.addEventListener('compositionupdate', e => {
  composing = typing() !== null && e.data || '';
});
keys.addEventListener('compositionend', e => {
  keys.value = '';
  composing = '';
  const input = typing();
  if (input !== null && e.data)
    input.paste(e.data);
});

document.addEventListener('paste', e => {
  if (pasteGoes(focusKind()) === 'browser')
    return;  // a field's own
  e.preventDefault();
  const input = typing();
  if (input !== null)
    input.paste(e.clipboardData.getData('text/plain'));
});

// A tap or click on the window brings the keyboard, unless it selected text.
$('view').addEventListener('click', () => {
  if (String(getSelection()) === '')
    keys.focus();
});

// The window shows whether it has the focus; the focus back on it, the
// button asks again for a second press.
keys.addEventListener('focus', () => {
  out = false;
  win.classList.add('focused');
  arm(false);
});
keys.addEventListener('blur', () => win.classList.remove('focused'));

// What #note says, in both languages: [Japanese, English].
const SAID_ENDED = ['実行は終わりました。「再実行」を押すと、新しい実行を始めます。',
  'The run has ended. Press 再実行 to start a new one.'];
const SAID_ARMED = ['入力したものは消えます。もう一度「再実行」を押すと、新しい実行を始めます。',
  'What you typed will be lost. Press 再実行 again to start a new run.'];
let armed = false;
function note() {
  const text = run !== null && run.state === ENDED ? SAID_ENDED : armed ? SAID_ARMED : [];
  noteEl.replaceChildren(...text.map((t, i) => {
    const p = document.createElement('p');
    p.textContent = t;
    if (i === 1)
      p.lang = 'en';
    return p;
  }));
}
function arm(on) {
  armed = on;
  win.classList.toggle('armed', on);
  note();
}

// A stray press must not discard what was typed: during a run that has
// been typed at, the first press only asks for a second one.
restart.addEventListener('click', () => {
  if (!armed && run !== null && run.state === RUNNING && run.input.typed) {
    arm(true);
    restart.focus();  // a browser that does not focus a clicked button
    return;
  }
  start();
  keys.focus();
});
restart.addEventListener('blur', () => arm(false));

// The keys a phone's keyboard for numbers may lack, typed without taking
// the focus from the window (so that its keyboard stays up).
const pad = $('pad');
pad.addEventListener('pointerdown', e => e.preventDefault());
pad.addEventListener('mousedown', e => e.preventDefault());
pad.addEventListener('click', e => {
  const k = e.target.closest('button')?.dataset.key;
  const input = k && typing();
  if (!input)
    return;
  keys.focus({ preventScroll: true });
  input.key(k);
});

start();
keys.focus();

// The page: draws the window (term.js) into #screen once a frame, takes the
// keys for its line input and runs the program (biascalc.js, .wasm) in it,
// one run after another.
//
// Promises:
//  - #screen holds the 25 rows as text, #title the window's title: the
//    program file's address, at most 79 characters; "(Inactive TITLE)" once
//    the run has ended, after which the window takes no more keys.
//  - Typed keys, pastes (key by key) and a phone's on-screen keyboard reach
//    the line input; Ctrl+C and Ctrl+Break end the run; the arrows, Page
//    Up/Down, Home and End reach nothing.  The title bar's button starts a
//    new run.
//  - With "#record" in the address, every byte the program writes is also
//    kept in window.recorded (for tests).
import { Screen, LineInput, ROWS } from './term.js';
import { CircuitView } from './circuit.js';  // circuit drawing

const $ = id => document.getElementById(id);
const win = $('win'), screenEl = $('screen'), cursorEl = $('cursor'), keys = $('keys');
const title = new URL('biascalc.wasm', location.href).href.slice(0, 79);
const record = location.hash === '#record';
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

let run = null;
let frame = 0;

function draw() {
  frame = 0;
  const s = run.screen;
  for (let r = 0; r < ROWS; r++) {
    if (s.dirty[r]) {
      rowEls[r].innerHTML = rowHtml(s.rows[r]);
      s.dirty[r] = false;
    }
  }
  cursorEl.style.left = s.col * 0.5 + 'em';
  cursorEl.style.top = s.row * 1.25 + 1.05 + 'em';
  keys.style.left = cursorEl.style.left;
  keys.style.top = s.row * 1.25 + 'em';
}

const schedule = () => { frame = frame || requestAnimationFrame(draw); };

function setTitle(t) {
  $('title').textContent = t;
  document.title = t;
}

// The program is compiled once; each run is a fresh instance of it.
let compiled = null;
function instantiate(imports, done) {
  compiled = compiled || fetch('biascalc.wasm').then(r => r.arrayBuffer()).then(b => WebAssembly.compile(b));
  compiled.then(m => WebAssembly.instantiate(m, imports).then(i => done(i, m)));
  return {};
}

function end(me) {
  if (!me.active)
    return;
  me.active = false;
  if (run === me) {
    win.classList.add('inactive');
    setTitle('(Inactive ' + title + ')');
  }
}

function start() {
  if (run !== null)
    end(run);
  const screen = new Screen();
  const input = new LineInput(screen);
  const me = { screen, input, active: true };
  run = me;
  if (record)
    window.recorded = [];
  screen.onbell = () => {
    win.classList.add('bell');
    setTimeout(() => win.classList.remove('bell'), 100);
  };
  win.classList.remove('inactive');
  setTitle(title);
  screen.dirty.fill(true);
  schedule();
  circuit.start();  // circuit drawing
  const conio = {
    take(dst) {
      const r = input.take();
      if (typeof r === 'number')
        return r;
      dst.set(r);
      circuit.read(r);  // circuit drawing
      return r.length;
    },
    wait: () => input.wait(),
    write(bytes) {
      if (!me.active)
        return;
      if (record)
        for (const b of bytes)
          window.recorded.push(b);
      screen.write(bytes);
      circuit.wrote(bytes);  // circuit drawing
      if (run === me)
        schedule();
    },
    wouldWait: () => true,  // a line's echo must follow the output before it
  };
  // Main is an async call, so that its return, after reads that waited,
  // still runs the exit handlers (the console's last flush) through exit().
  const quit = () => end(me);
  createBiascalc({ conio, instantiateWasm: instantiate, onExit: quit, quit })
    .then(m => m.ccall('main', 'number', [], [], { async: true })
      .then(status => m._exit(status)))
    .catch(quit);
}

// The line input of the running program, if any; its echo is drawn in the
// next frame.
function typing() {
  if (run === null || !run.active)
    return null;
  schedule();
  return run.input;
}

// Keys anywhere on the page: focus may have gone to the text selected.
document.addEventListener('keydown', e => {
  const k = e.key, input = typing();
  const ctrl = e.ctrlKey || e.metaKey, letter = k.toLowerCase();
  if (e.isComposing || k === 'Unidentified' || k === 'Process')
    return;  // a phone's keyboard or an IME: an input event brings the text
  if (ctrl && letter === 'c' && String(getSelection()) !== '')
    return;  // copy what is selected
  const brk = k === 'Cancel' || (ctrl && (letter === 'c' || k === 'Pause'));
  const eof = ctrl && letter === 'z';
  if ((ctrl || e.altKey || /^F[0-9]+$/.test(k)) && !brk && !eof)
    return;  // the browser's own: paste, reload, ...
  e.preventDefault();  // the arrows, Page Up/Down, Home, End and Tab included
  if (input === null)
    return;
  if (brk)
    input.brk();
  else if (eof)
    input.key('CtrlZ');
  else if (k === 'Enter' || k === 'Backspace' || k.length === 1)
    input.key(k);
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
keys.addEventListener('compositionend', e => {
  keys.value = '';
  const input = typing();
  if (input !== null && e.data)
    input.paste(e.data);
});

document.addEventListener('paste', e => {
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
$('restart').addEventListener('click', () => {
  start();
  keys.focus();
});

start();
keys.focus();

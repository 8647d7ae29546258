// Where a key goes, as a table: the key, its modifiers, the kind of control
// with the focus and the run's state in; the window's line input, 再実行,
// past the window or the browser out.  (term.test.mjs runs it with the
// window's tables.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';

// The site's copy, a module to node as the site's package.json says.
const { route, pasteGoes, FOCUS } = await import(pathToFileURL(process.env.SITE + '/keys.js'));

const { window: W, page: P, restart: R, summary: S, button: B, link: L, field: F, text: T } = FOCUS;
const RUN = { running: true, selected: false, out: false };
const OUT = { ...RUN, out: true };  // left the window by Esc or Shift+Tab
const SELECTED = { ...RUN, selected: true };
const ENDED = { running: false, selected: false, out: false };
const ENDED_OUT = { ...ENDED, out: true };
const win = key => ({ to: 'window', key }), browser = { to: 'browser' }, restart = { to: 'restart' };
const ctrl = { ctrl: true }, shift = { shift: true };

// [what, key, modifiers, focus, run, where it goes]
const keys = [
  // In the window: what the line input takes, the way out, the browser's own.
  ['a digit', '5', {}, W, RUN, win('5')],
  ['a blank', ' ', {}, W, RUN, win(' ')],
  ['a shifted letter', 'E', shift, W, RUN, win('E')],
  ['Enter', 'Enter', {}, W, RUN, win('Enter')],
  ['Backspace', 'Backspace', {}, W, RUN, win('Backspace')],
  ['Tab is a blank', 'Tab', {}, W, RUN, win('\t')],
  ['Tab is a blank, out or not', 'Tab', {}, W, OUT, win('\t')],
  ['Shift+Tab leaves the window', 'Tab', shift, W, RUN, restart],
  ['Esc leaves the window', 'Escape', {}, W, RUN, restart],
  ['Ctrl+C ends the run', 'c', ctrl, W, RUN, win('Break')],
  ['Ctrl+C with Shift', 'C', { ctrl: true, shift: true }, W, RUN, win('Break')],
  ['Ctrl+C copies what is selected', 'c', ctrl, W, SELECTED, browser],
  ['Ctrl+Break', 'Cancel', ctrl, W, RUN, win('Break')],
  ['Ctrl+Pause', 'Pause', ctrl, W, RUN, win('Break')],
  ['Ctrl+Z ends the input', 'z', ctrl, W, RUN, win('CtrlZ')],
  ['Ctrl+V is the paste event\'s', 'v', ctrl, W, RUN, browser],
  ['Ctrl+R reloads', 'r', ctrl, W, RUN, browser],
  ['Alt and a letter', 'f', { alt: true }, W, RUN, browser],
  ['a function key', 'F5', {}, W, RUN, browser],
  ['an arrow', 'ArrowLeft', {}, W, RUN, browser],
  ['Home', 'Home', {}, W, RUN, browser],
  ['Page Down', 'PageDown', {}, W, RUN, browser],
  ['Shift alone', 'Shift', shift, W, RUN, browser],
  ['Cmd+C, a Mac\'s copy', 'c', { meta: true }, W, RUN, browser],
  ['Cmd+V', 'v', { meta: true }, W, RUN, browser],
  ['an IME composing', 'a', { composing: true }, W, RUN, browser],
  ['an IME\'s key', 'Process', {}, W, RUN, browser],
  ['a phone\'s keyboard', 'Unidentified', {}, W, RUN, browser],
  ['after the run a digit', '5', {}, W, ENDED, browser],
  ['after the run Tab moves on', 'Tab', {}, W, ENDED, browser],
  ['after the run Shift+Tab moves back', 'Tab', shift, W, ENDED, browser],
  ['after the run Enter', 'Enter', {}, W, ENDED, browser],
  ['after the run Esc still reaches 再実行', 'Escape', {}, W, ENDED, restart],
  // From the background: what types, and Enter and Backspace, go to the window.
  ['a digit', '5', {}, P, RUN, win('5')],
  ['a blank', ' ', {}, P, RUN, win(' ')],
  ['Enter', 'Enter', {}, P, RUN, win('Enter')],
  ['Backspace', 'Backspace', {}, P, RUN, win('Backspace')],
  ['Tab moves the focus', 'Tab', {}, P, RUN, browser],
  ['Tab moves the focus, out or not', 'Tab', {}, P, OUT, browser],
  ['Esc', 'Escape', {}, P, RUN, browser],
  ['Ctrl+C copies, or nothing', 'c', ctrl, P, RUN, browser],
  ['Ctrl+Z', 'z', ctrl, P, RUN, browser],
  ['an arrow scrolls', 'ArrowDown', {}, P, RUN, browser],
  ['after the run a digit', '5', {}, P, ENDED, browser],
  // 再実行: what types goes to the window; the button keeps Enter and Space;
  // Tab, once out of the window, goes on past it.
  ['a digit', '5', {}, R, RUN, win('5')],
  ['a digit, out', '5', {}, R, OUT, win('5')],
  ['Enter presses it', 'Enter', {}, R, RUN, browser],
  ['Space presses it', ' ', {}, R, OUT, browser],
  ['Backspace', 'Backspace', {}, R, RUN, browser],
  ['Tab, out of the window: past it', 'Tab', {}, R, OUT, { to: 'past' }],
  ['Tab, not come from the window: into it', 'Tab', {}, R, RUN, browser],
  ['Shift+Tab, out: back, off the page', 'Tab', shift, R, OUT, browser],
  ['Tab after the run: into the window, as anywhere', 'Tab', {}, R, ENDED_OUT, browser],
  ['Esc', 'Escape', {}, R, OUT, browser],
  ['Ctrl+C', 'c', ctrl, R, RUN, browser],
  ['after the run a digit', '5', {}, R, ENDED, browser],
  // The title bars of 回路図 and 設計, the section's buttons, a copy button,
  // a link: what types goes to the window, each keeps Enter and Space.
  ...[[S, 'a title bar'], [B, 'a button'], [L, 'a link']].flatMap(([f, what]) => [
    [`${what}: a digit`, '5', {}, f, RUN, win('5')],
    [`${what}: a letter`, 'e', {}, f, OUT, win('e')],
    [`${what}: Enter`, 'Enter', {}, f, RUN, browser],
    [`${what}: Space`, ' ', {}, f, RUN, browser],
    [`${what}: Backspace`, 'Backspace', {}, f, RUN, browser],
    [`${what}: Tab`, 'Tab', {}, f, OUT, browser],
    [`${what}: Shift+Tab`, 'Tab', shift, f, OUT, browser],
    [`${what}: Esc`, 'Escape', {}, f, RUN, browser],
    [`${what}: Ctrl+C`, 'c', ctrl, f, RUN, browser],
    [`${what}: after the run, a digit`, '5', {}, f, ENDED, browser],
  ]),
  // The section's fields and its table of circuits keep every key.
  ...[[F, 'a field'], [T, 'the table of circuits']].flatMap(([f, what]) => [
    [`${what}: a digit`, '5', {}, f, RUN, browser],
    [`${what}: a minus`, '-', {}, f, RUN, browser],
    [`${what}: a blank`, ' ', {}, f, RUN, browser],
    [`${what}: Enter`, 'Enter', {}, f, RUN, browser],
    [`${what}: Backspace`, 'Backspace', {}, f, RUN, browser],
    [`${what}: Tab`, 'Tab', {}, f, OUT, browser],
    [`${what}: Esc`, 'Escape', {}, f, RUN, browser],
    [`${what}: Ctrl+C`, 'c', ctrl, f, RUN, browser],
    [`${what}: Ctrl+Z`, 'z', ctrl, f, RUN, browser],
    [`${what}: Ctrl+V`, 'v', ctrl, f, RUN, browser],
  ]),
];

test('where a key goes, for every kind of control', async t => {
  for (const [what, key, mods, focus, run, want] of keys)
    await t.test(`${focus}: ${what}`, () => assert.deepEqual(route(key, mods, focus, run), want));
});

test('every kind of control is in the table, and no other', () => {
  assert.deepEqual([...new Set(keys.map(k => k[3]))].sort(), Object.values(FOCUS).sort());
});

test('a paste is the window\'s wherever a key that types is; a field keeps its own', () => {
  const want = { [W]: 'window', [P]: 'window', [R]: 'window', [S]: 'window', [B]: 'window', [L]: 'window',
    [F]: 'browser', [T]: 'browser' };
  assert.deepEqual(Object.fromEntries(Object.values(FOCUS).map(f => [f, pasteGoes(f)])), want);
});

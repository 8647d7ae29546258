// Where a key goes, for every key pressed on the page: the one rule that
// page.js follows, with no page of its own, so that node can try it.
//
// route(key, mods, focus, run) answers:
//   { to: 'window', key }  the run's line input takes it (key: a character,
//                          'Enter', 'Backspace', '\t', 'CtrlZ' or 'Break'),
//                          and the window takes the focus if it had not;
//   { to: 'restart' }      the way out of the window: the focus to 再実行;
//   { to: 'past' }         a Tab from 再実行, once out of the window by Esc
//                          or Shift+Tab: the focus goes on past the window,
//                          to the controls after it;
//   { to: 'browser' }      the browser's own (the page takes nothing).
// key is the event's key; mods { ctrl, alt, shift, meta, composing };
// focus the kind of control that has the focus (FOCUS); run { running,
// selected (text is selected on the page), out (the focus left the window
// by Esc or Shift+Tab, and has not been back) }.
//
// pasteGoes(focus) answers 'window' or 'browser': a paste is the window's
// wherever a key that types would be.

// The kinds of control the focus may be on.
export const FOCUS = {
  window: 'window',  // the window's input
  page: 'page',  // nothing, or what is no control (the background)
  restart: 'restart',  // 再実行, in the window's title bar
  summary: 'summary',  // a section's title bar (回路図, 設計)
  button: 'button',  // any other button, or what takes the focus as one
  link: 'link',
  field: 'field',  // an input or a list: it keeps every key
  text: 'text',  // a text area or editable text: it keeps every key
};

const BROWSER = { to: 'browser' };

export function route(key, mods, focus, run) {
  const { ctrl = false, alt = false, shift = false, meta = false, composing = false } = mods;
  if (composing || key === 'Unidentified' || key === 'Process' || meta)
    return BROWSER;  // an IME or a phone's keyboard brings its text by input events; Cmd+C copies ...
  if (focus !== FOCUS.window) {
    if (focus === FOCUS.restart && key === 'Tab' && !shift && run.running && run.out)
      return { to: 'past' };
    // During a run a key that types goes to the window; from no control,
    // Enter and Backspace too.  A field keeps every key, a control its
    // Enter and Space; Tab and the rest are the browser's.
    if (!run.running || ctrl || alt || focus === FOCUS.field || focus === FOCUS.text)
      return BROWSER;
    const control = focus !== FOCUS.page;
    const types = key.length === 1 && !(control && key === ' ');
    const edits = !control && (key === 'Enter' || key === 'Backspace');
    if (!types && !edits)
      return BROWSER;
  }
  if (key === 'Escape')
    return { to: 'restart' };
  if (!run.running)
    return BROWSER;  // the run has ended: Tab moves on, as anywhere
  if (key === 'Tab' && shift)
    return { to: 'restart' };
  const letter = key.toLowerCase();
  if (ctrl && letter === 'c' && run.selected)
    return BROWSER;  // copy what is selected
  const brk = key === 'Cancel' || (ctrl && (letter === 'c' || key === 'Pause'));
  const eof = ctrl && letter === 'z';
  if (brk)
    return { to: 'window', key: 'Break' };
  if (eof)
    return { to: 'window', key: 'CtrlZ' };
  if (ctrl || alt || /^F[0-9]+$/.test(key))
    return BROWSER;  // paste, reload, ...
  if (key === 'Tab')
    return { to: 'window', key: '\t' };
  if (key === 'Enter' || key === 'Backspace' || key.length === 1)
    return { to: 'window', key };
  return BROWSER;  // the arrows, Page Up/Down, Home, End, ...
}

export const pasteGoes = focus => focus === FOCUS.field || focus === FOCUS.text ? 'browser' : 'window';

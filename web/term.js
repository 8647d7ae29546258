// The old console's window without the page: 80x25 cells that take the
// program's Shift_JIS bytes, and the line input that collects what it reads.
//
// Screen promises:
//  - write(bytes) takes the bytes one by one: printable ASCII and 0xA1-0xDF
//    (and the other single bytes) one cell; a lead byte (0x81-0x9F,
//    0xE0-0xFC) and the byte after it one character of two cells, moved
//    whole to the next row when it would start in the last column, even
//    when its two bytes come in different writes.  LF ends the row, CR goes
//    to column 1, TAB blanks up to the next multiple of 8, BS moves one
//    column left and blanks it, BEL calls onbell; every other control byte
//    shows nothing.  Past the last column the cursor wraps; past the last
//    row the rows move up and the top one is gone, onscroll called just
//    before it goes.
//  - rows[r][c] is the character in a cell, " " for a blank, null for the
//    right half of a two-cell character; text() is the 25 rows, trailing
//    blanks dropped, joined by "\n"; dirty[r] marks rows changed since the
//    page last drew them.
//  - The characters come from the browser's own Shift_JIS decoder.
//
// LineInput promises (keys: one character, or "Enter", "Backspace",
// "CtrlZ"; anything else is ignored):
//  - key(k) queues a key, up to 64 waiting; paste(text) types text key by
//    key as the queue has room, losing none.
//  - take() is a read: it edits queued keys into the line with echo on the
//    screen and answers the line's bytes (with "\n" after Enter) once it
//    ends, 0 at the end of the input, -2 after Ctrl+C (brk()), or -1 when
//    the line is not ended yet; wait() is then a promise kept when take()
//    has more to say.  Keys are echoed only while a read is under way, so
//    their echo follows the output written before it.
//  - A line holds at most 510 bytes; Backspace removes the last character,
//    both bytes of a two-byte one, and its cells; Ctrl+Z ends the line and
//    leaves the input at its end for the rest of the run.
//  - A tab, typed or pasted, enters one blank: the cells of a row copied
//    from a spreadsheet stay apart.  In a paste CR LF and CR end a line as
//    LF does.  Every other control character is ignored.
//  - The full-width forms of ASCII (U+FF01-FF5E, and the full-width blank
//    U+3000), which a Japanese IME commits in its full-width mode, are
//    taken and echoed as their ASCII forms: "１２．５" is the number 12.5.
//  - typed is true once a key or a paste has reached the input.
export const COLS = 80, ROWS = 25;
export const TYPE_AHEAD = 64, LINE_MAX = 510;

const decoder = new TextDecoder('shift_jis');
const glyphs = new Map();

function glyph(code, bytes) {
  let g = glyphs.get(code);
  if (g === undefined) {
    g = decoder.decode(new Uint8Array(bytes));
    g = g.length > 0 && g.length <= 2 && !/[\x00-\x1f\x7f-\x9f]/.test(g) ? g : '\u30fb';
    glyphs.set(code, g);
  }
  return g;
}

const isLead = b => (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);

const blankRow = () => new Array(COLS).fill(' ');

export class Screen {
  constructor() {
    this.rows = Array.from({ length: ROWS }, blankRow);
    this.dirty = new Array(ROWS).fill(true);
    this.row = 0;
    this.col = 0;
    this.lead = -1;  // a lead byte whose trail byte has not come yet
    this.scrolled = 0;  // rows gone off the top so far
    this.onbell = () => {};
    this.onscroll = () => {};
  }

  write(bytes) {
    for (const b of bytes) {
      if (this.lead >= 0) {
        this.put(glyph(this.lead << 8 | b, [this.lead, b]), 2);
        this.lead = -1;
      } else if (b >= 0x20 && b !== 0x7f) {
        if (isLead(b))
          this.lead = b;
        else
          this.put(b < 0x7f ? String.fromCharCode(b) : glyph(b, [b]), 1);
      } else if (b === 0x0a) {
        this.newline();
      } else if (b === 0x0d) {
        this.col = 0;
      } else if (b === 0x09) {
        const stop = (this.col >> 3) + 1 << 3;
        while (this.col < stop && this.col < COLS)
          this.set(this.col++, ' ');
        if (this.col >= COLS)
          this.newline();
      } else if (b === 0x08) {
        if (this.col > 0)
          this.set(--this.col, ' ');
      } else if (b === 0x07) {
        this.onbell();
      }
    }
  }

  newline() {
    this.col = 0;
    if (++this.row < ROWS)
      return;
    this.row = ROWS - 1;
    this.onscroll();
    this.rows.shift();
    this.rows.push(blankRow());
    this.scrolled++;
    this.dirty.fill(true);
  }

  // One cell of the cursor's row, splitting no two-cell character: the
  // other half of one that it overwrites is blanked.
  set(c, ch) {
    const r = this.rows[this.row];
    if (r[c] === null)
      r[c - 1] = ' ';
    if (c + 1 < COLS && r[c + 1] === null)
      r[c + 1] = ' ';
    r[c] = ch;
    this.dirty[this.row] = true;
  }

  put(ch, width) {
    if (this.col + width > COLS)
      this.newline();
    this.set(this.col, ch);
    if (width === 2) {
      this.set(this.col + 1, ' ');
      this.rows[this.row][this.col + 1] = null;
    }
    this.col += width;
    if (this.col >= COLS)
      this.newline();
  }

  // Blanks the cells from (row, col) up to the cursor and puts the cursor
  // there; row counts from the top as it was when `scrolled` was `at`.
  erase(row, col, at) {
    row -= this.scrolled - at;
    if (row < 0)
      row = 0, col = 0;
    while (this.row > row || (this.row === row && this.col > col)) {
      if (this.col === 0)
        this.row--, this.col = COLS;
      this.set(--this.col, ' ');
    }
  }

  rowText(r) {
    return this.rows[r].filter(ch => ch !== null).join('').replace(/ +$/, '');
  }

  text() {
    return this.rows.map((_, r) => this.rowText(r)).join('\n');
  }
}

// Shift_JIS bytes of a typed character, found through the decoder the first
// time a character beyond ASCII is typed; null when it has none.
let encoding = null;
export function sjisBytes(ch) {
  const u = ch.codePointAt(0);
  if (u >= 0x20 && u < 0x7f)
    return [u];
  if (encoding === null) {
    encoding = new Map();
    const add = bytes => {
      const s = decoder.decode(new Uint8Array(bytes));
      if (s.length === 1 && s !== '\ufffd' && !encoding.has(s))
        encoding.set(s, bytes);
    };
    for (let b = 0xa1; b <= 0xdf; b++)
      add([b]);
    for (let l = 0x81; l <= 0xfc; l++)
      if (isLead(l))
        for (let t = 0x40; t <= 0xfc; t++)
          if (t !== 0x7f)
            add([l, t]);
  }
  return encoding.get(ch) || null;
}

// A full-width form of ASCII as its ASCII form; any other character as it is.
export function narrow(ch) {
  const u = ch.codePointAt(0);
  if (u === 0x3000)
    return ' ';
  return u >= 0xff01 && u <= 0xff5e ? String.fromCharCode(u - 0xfee0) : ch;
}

export class LineInput {
  constructor(screen) {
    this.screen = screen;
    this.queue = [];  // keys typed, not yet read
    this.feed = [];  // the rest of a paste
    this.line = [];  // bytes of the line being edited
    this.chars = [];  // per character of it: bytes, where its echo began
    this.ended = null;  // the ended line, not yet taken
    this.reading = false;  // a read is under way
    this.eof = false;
    this.broken = false;
    this.wake = null;
    this.typed = false;
  }

  key(k) {
    this.typed = true;
    if (this.queue.length < TYPE_AHEAD)
      this.queue.push(k);
    this.pump();
  }

  paste(text) {
    this.typed = this.typed || text !== '';
    for (const ch of text.replace(/\r\n?/g, '\n'))
      this.feed.push(ch === '\n' ? 'Enter' : ch);
    this.pump();
  }

  brk() {
    this.broken = true;
    this.pump();
  }

  take() {
    if (this.broken)
      return -2;
    this.reading = true;
    this.edit();
    if (this.ended !== null) {
      const line = this.ended;
      this.ended = null;
      this.reading = false;
      return line.length > 0 ? Uint8Array.from(line) : 0;
    }
    if (this.eof)
      return 0;
    return -1;
  }

  wait() {
    return new Promise(resolve => { this.wake = resolve; });
  }

  // While a read is under way: keys are edited, and the read is woken when
  // the line ends or the run is broken off.
  pump() {
    if (this.wake === null)
      return;
    if (!this.broken)
      this.edit();
    if (this.ended !== null || this.eof || this.broken) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  }

  edit() {
    while (this.reading && this.ended === null && !this.eof) {
      while (this.queue.length < TYPE_AHEAD && this.feed.length > 0)
        this.queue.push(this.feed.shift());
      if (this.queue.length === 0)
        return;
      this.edit1(this.queue.shift());
    }
  }

  edit1(k) {
    const s = this.screen;
    if (k === '\t')
      k = ' ';
    if (k === 'Enter') {
      s.write([0x0d, 0x0a]);
      this.end([...this.line, 0x0a]);
    } else if (k === 'CtrlZ') {
      this.eof = true;
      this.end(this.line);
    } else if (k === 'Backspace') {
      const c = this.chars.pop();
      if (c !== undefined) {
        this.line.length -= c.n;
        s.erase(c.row, c.col, c.at);
      }
    } else if ([...k].length === 1) {
      const bytes = sjisBytes(narrow(k));
      if (bytes === null || this.line.length + bytes.length > LINE_MAX)
        return;
      this.chars.push({ n: bytes.length, row: s.row, col: s.col, at: s.scrolled });
      this.line.push(...bytes);
      s.write(bytes);
    }
  }

  end(line) {
    this.ended = line;
    this.line = [];
    this.chars = [];
  }
}

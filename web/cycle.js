// A run's cycles read off the program's own bytes: what it wrote (Shift_JIS)
// and the lines it read, passed on in the order they came.  Nothing here
// converts or computes a value: an entry is the text that the program's
// number scanner took from the typed line, a result the digits it printed.
//
// Promises:
//  - wrote(bytes) and read(bytes) take the two streams; a write may end
//    anywhere, even inside a character or a text.
//  - oncycle(cycle) is called once per cycle, when its base current line is
//    printed, with cycle.values: for each quantity of QUANTITIES (texts.js)
//    { text, solved }, text the accepted entry as typed (a refused one never
//    shows) or, when solved, the digits printed (resistors in kilo-ohms, as
//    printed); Ic and Ib as { text, solved: true }; and cycle.number, 1 for
//    the first.
//  - Which part of a line answered which prompt follows the scanner: white
//    space (line ends too) skipped, a sign, digits, one point, an exponent
//    only when a digit follows the e or E and its sign, INF or NAN only
//    directly after a sign; where no digit comes the rest of the line is
//    dropped.  A conversion is taken as ended once anything is written
//    after its prompt, and its bytes had all been read by then.
import { QUANTITIES, BANNER, REFUSED, MENU } from './texts.js';

// The texts as decoded, without their line ends.
const line = s => s.replace(/^\n+|\n+$/g, '');
const PROMPTS = new Map(QUANTITIES.filter(q => q.prompt !== null).map(q => [q.prompt, q.key]));
const NUMBER = '([-+]?[0-9]+\\.[0-9]+|[-+]INF|[-+]NAN)';
const [BANNER_LINE, REFUSED_LINE, MENU_LINE] = [BANNER, REFUSED, MENU].map(line);
const RESULTS = QUANTITIES.map(q => ({
  key: q.key,
  pattern: new RegExp('^' + line(q.result).split('%.2f').map(s => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))
    .join(NUMBER) + '$'),
}));
const LAST = QUANTITIES[QUANTITIES.length - 1].key;  // the base current: its line ends a cycle

const isSpace = c => c === 0x20 || (c >= 0x09 && c <= 0x0d);
const isDigit = c => c >= 0x30 && c <= 0x39;
const isSign = c => c === 0x2b || c === 0x2d;

// One conversion at bytes[pos]: "%f" when real, else "%d".  Answers the
// entry's text (null when no number was there, or the input ended first)
// and where the next conversion starts.
export function scan(bytes, pos, real) {
  const at = i => i < bytes.length ? bytes[i] : -1;
  while (isSpace(at(pos)))
    pos++;
  const start = pos;
  const text = () => String.fromCharCode(...bytes.slice(start, pos));
  if (at(pos) < 0)
    return { entry: null, next: pos };
  const signed = isSign(at(pos));
  if (signed)
    pos++;
  if (real && signed) {
    for (const word of ['INF', 'NAN']) {
      if ([...word].every((ch, i) => at(pos + i) === ch.charCodeAt(0))) {
        pos += word.length;
        return { entry: text(), next: pos };
      }
    }
  }
  let digits = 0;
  for (; isDigit(at(pos)); pos++)
    digits++;
  if (real && at(pos) === 0x2e)
    for (pos++; isDigit(at(pos)); pos++)
      digits++;
  if (digits === 0) {
    const nl = bytes.indexOf(0x0a, pos);
    return { entry: null, next: nl < 0 ? bytes.length : nl + 1 };
  }
  if (real && (at(pos) === 0x65 || at(pos) === 0x45)) {
    const k = isSign(at(pos + 1)) ? 2 : 1;
    if (isDigit(at(pos + k)))
      for (pos += k; isDigit(at(pos)); pos++)
        ;
  }
  return { entry: text(), next: pos };
}

export class CycleReader {
  constructor(oncycle) {
    this.oncycle = oncycle;
    this.decoder = new TextDecoder('shift_jis');
    this.text = '';  // written, not yet cut into lines and prompts
    this.input = [];  // bytes read and not yet taken by a conversion, from `at`
    this.at = 0;
    this.pending = null;  // the conversion under way: a quantity, or 'sel'
    this.number = 0;
    this.values = {};
  }

  read(bytes) {
    for (const b of bytes)
      this.input.push(b);
  }

  wrote(bytes) {
    this.text += this.decoder.decode(bytes, { stream: true });
    // A piece ends at a line end, or after a prompt.
    for (;;) {
      const nl = this.text.indexOf('\n'), row = nl < 0 ? this.text : this.text.slice(0, nl);
      let end = nl;
      for (const p of PROMPTS.keys()) {
        const at = row.indexOf(p);
        if (at >= 0 && (end < 0 || at + p.length < end))
          end = at + p.length;
      }
      if (end < 0)
        break;
      const piece = this.text.slice(0, end).replace(/\x1b/g, '');
      this.text = this.text.slice(end === nl ? end + 1 : end);
      this.piece(piece);
    }
  }

  piece(s) {
    if (this.pending !== null)
      this.ended(s === REFUSED_LINE);
    if (PROMPTS.has(s)) {
      this.pending = PROMPTS.get(s);
    } else if (s === MENU_LINE) {
      this.pending = 'sel';
    } else if (s === BANNER_LINE) {
      this.values = {};
    } else {
      for (const { key, pattern } of RESULTS) {
        const m = pattern.exec(s);
        if (m === null)
          continue;
        this.values[key] = { text: m[1], solved: true };
        if (key === LAST) {
          this.oncycle({ number: ++this.number, values: this.values });
          this.values = {};
        }
        break;
      }
    }
  }

  // The conversion under way has ended: what it took is in the input.
  ended(refused) {
    const q = this.pending;
    const { entry, next } = scan(this.input, this.at, q !== 'sel');
    this.at = next;
    if (this.at > 4096) {
      this.input = this.input.slice(this.at);
      this.at = 0;
    }
    this.pending = null;
    if (q !== 'sel' && entry !== null && !refused)
      this.values[q] = { text: entry, solved: false };
  }
}

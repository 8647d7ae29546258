// A run's cycles read off the program's own bytes: what it wrote (Shift_JIS)
// and the lines it read, passed on in the order they came.  Nothing here
// converts or computes a value: an entry is the text that the program's
// number scanner took from the typed line, a result the digits it printed.
//
// Promises:
//  - wrote(bytes) and read(bytes) take the two streams; a write may end
//    anywhere, even inside a character or a text.
//  - oncycle(cycle) is called once per cycle, when its base current line is
//    printed, with cycle.values: for each of QUANTITIES { text, solved },
//    text the accepted entry as typed (a refused one never shows) or, when
//    solved, the digits printed (resistors in kilo-ohms, as printed); Ic and
//    Ib as { text, solved: true }; and cycle.number, 1 for the first.
//  - Which part of a line answered which prompt follows the scanner: white
//    space (line ends too) skipped, a sign, digits, one point, an exponent
//    only when a digit follows the e or E and its sign, INF or NAN only
//    directly after a sign; where no digit comes the rest of the line is
//    dropped.  A conversion is taken as ended once anything is written
//    after its prompt, and its bytes had all been read by then.
export const QUANTITIES = ['Vcc', 'Vc', 'Rb', 'Rc', 'Hfe', 'Vbe'];

// The dialogue's texts, as decoded, without their line ends.
const PROMPTS = new Map([
  ['　　 電源電圧      (V)？ ', 'Vcc'],
  ['     コレクタ電圧  (V)？ ', 'Vc'],
  ['     ベース抵抗  (KΩ)？ ', 'Rb'],
  ['     コレクタ抵抗(KΩ)？ ', 'Rc'],
  ['     電流増幅率       ？ ', 'Hfe'],
  ['     ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？ ', 'Vbe'],
]);
const BANNER = '                ******   Velmorandiskarthen   *****';
const REFUSED = '      入力値が不適です。';
const MENU = '        選択してください。';
const NUMBER = '([-+]?[0-9]+\\.[0-9]+|[-+]INF|[-+]NAN)';
const SOLVED = new RegExp('^     (電源電圧|コレクタ電圧|ベース抵抗|コレクタ抵抗|電流増幅率|ﾍﾞｰｽ･ｴﾐｯﾀ電圧)は +'
  + NUMBER + '(?:Ｖ|KΩ)? $');
const SOLVED_NAMES = { 電源電圧: 'Vcc', コレクタ電圧: 'Vc', ベース抵抗: 'Rb', コレクタ抵抗: 'Rc', 電流増幅率: 'Hfe',
  ﾍﾞｰｽ･ｴﾐｯﾀ電圧: 'Vbe' };
const IC = new RegExp('^     コレクタ電流は  ' + NUMBER + 'ｍＡ　$');
const IB = new RegExp('^     ベース電流は　  ' + NUMBER + 'μＡ　$');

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
    // A piece ends at a line end, or after a prompt's question mark and blank.
    for (;;) {
      const nl = this.text.indexOf('\n'), q = this.text.indexOf('？ ');
      if (nl < 0 && q < 0)
        break;
      const end = q >= 0 && (nl < 0 || q < nl) ? q + 2 : nl;
      const piece = this.text.slice(0, end).replace(/\x1b/g, '');
      this.text = this.text.slice(end === nl ? end + 1 : end);
      this.piece(piece);
    }
  }

  piece(s) {
    if (this.pending !== null)
      this.ended(s === REFUSED);
    if (PROMPTS.has(s)) {
      this.pending = PROMPTS.get(s);
    } else if (s === MENU) {
      this.pending = 'sel';
    } else if (s === BANNER) {
      this.values = {};
    } else {
      let m;
      if ((m = SOLVED.exec(s)))
        this.values[SOLVED_NAMES[m[1]]] = { text: m[2], solved: true };
      else if ((m = IC.exec(s)))
        this.values.Ic = { text: m[1], solved: true };
      else if ((m = IB.exec(s))) {
        this.values.Ib = { text: m[1], solved: true };
        this.oncycle({ number: ++this.number, values: this.values });
        this.values = {};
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

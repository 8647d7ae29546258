// The window's rules and its line input, as tables: bytes in, cells out;
// keys in, lines and echo out.  With them, where the page sends a key
// (keys.test.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import './keys.test.mjs';

// The site's copy, a module to node as the site's package.json says.
const { Screen, LineInput, COLS, ROWS } = await import(pathToFileURL(process.env.SITE + '/term.js'));

const sjis = { 'Ω': [0x83, 0xb6], 'あ': [0x82, 0xa0], '電': [0x93, 0x64], 'ﾍ': [0xcd] };
const bytes = (...parts) => parts.flatMap(p => typeof p === 'number' ? [p]
  : [...p].flatMap(ch => sjis[ch] || [ch.charCodeAt(0)]));
const a = n => 'a'.repeat(n);
const lines = n => Array.from({ length: n }, (_, i) => `L${i}\n`).join('');

// [what, writes, expected rows from the top (the rest blank), cursor [row, col]]
const screens = [
  ['one- and two-cell characters', [bytes('aﾍ電Ω')], ['aﾍ電Ω'], [0, 6]],
  ['a two-cell character never splits across rows', [bytes(a(79), 'Ω')], [a(79), 'Ω'], [1, 2]],
  ['its two bytes may come in two writes', [bytes(0x83), bytes(0xb6)], ['Ω'], [0, 2]],
  ['a full row wraps', [bytes(a(80), 'b')], [a(80), 'b'], [1, 1]],
  ['tab to the next multiple of 8', [bytes('a\tb\t\tc')], ['a       b               c'], [0, 25]],
  ['tab from a stop goes to the next one', [bytes(a(8), '\tb')], [a(8) + '        b'], [0, 17]],
  ['tab past column 80 wraps', [bytes(a(78), '\tb')], [a(78), 'b'], [1, 1]],
  ['backspace moves left and blanks', [bytes('abc\bd')], ['abd'], [0, 3]],
  ['backspace at column 1 stays', [bytes('\b\bx')], ['x'], [0, 1]],
  ['backspace into a two-cell character blanks it whole', [bytes('xΩ\b')], ['x'], [0, 2]],
  ['overwriting half of a two-cell character blanks the other', [bytes('Ω\ra')], ['a'], [0, 1]],
  ['carriage return goes to column 1', [bytes('abc\rX')], ['Xbc'], [0, 1]],
  ['line feed ends the row', [bytes('ab\ncd')], ['ab', 'cd'], [1, 2]],
  ['other controls show nothing', [bytes('a', 0, 1, 0x1b, '[2J', 0x7f, 0x0b, 0x0c, 'b')], ['a[2Jb'], [0, 5]],
  ['at the bottom the rows move up, the top is gone', [bytes(lines(30))],
    Array.from({ length: 24 }, (_, i) => `L${i + 6}`), [24, 0]],
  ['a wrap on the last row scrolls too', [bytes(lines(24), a(81))],
    [...Array.from({ length: 23 }, (_, i) => `L${i + 1}`), a(80), 'a'], [24, 1]],
];

test('the window', async t => {
  for (const [what, writes, rows, cursor] of screens) {
    await t.test(what, () => {
      const s = new Screen();
      let bells = 0;
      s.onbell = () => bells++;
      writes.forEach(w => s.write(w));
      const want = Array.from({ length: ROWS }, (_, r) => rows[r] || '');
      assert.deepEqual(s.text().split('\n'), want);
      assert.deepEqual([s.row, s.col], cursor);
      assert.equal(s.rows.length, ROWS);
      assert.equal(bells, 0);
      for (const row of s.rows)
        assert.equal(row.length, COLS);
    });
  }
  await t.test('each row is told of just before it goes off the top: with the rows left, all written', () => {
    const s = new Screen();
    const gone = [];
    s.onscroll = () => gone.push(s.rowText(0));
    s.write(bytes(lines(30), a(81)));
    assert.deepEqual(gone, Array.from({ length: 7 }, (_, i) => `L${i}`));
    assert.deepEqual([...gone, ...s.text().split('\n')], [...lines(30).split('\n').slice(0, -1), a(80), 'a']);
  });
  await t.test('bell sounds and takes no cell', () => {
    const s = new Screen();
    let bells = 0;
    s.onbell = () => bells++;
    s.write(bytes('a', 7, 'b'));
    assert.equal(bells, 1);
    assert.equal(s.text().split('\n')[0], 'ab');
  });
  await t.test('a two-cell character takes two cells', () => {
    const s = new Screen();
    s.write(bytes('Ωa'));
    assert.deepEqual(s.rows[0].slice(0, 3), ['Ω', null, 'a']);
  });
});

// Keys typed at a read.  [what, keys (a string is one key a character), the
// lines the reads answer, the screen's top rows afterwards, and what the
// program wrote before the read, if anything]
const E = 'Enter', B = 'Backspace', Z = 'CtrlZ';
const many = (k, n) => Array(n).fill(k);
const inputs = [
  ['echo, and Enter ends the line', ['1', '2', E, '3', E], ['12\n', '3\n'], ['12', '3']],
  ['Backspace removes the last character', ['1', '2', B, '5', E], ['15\n'], ['15']],
  ['Backspace removes both bytes of a two-byte one', ['a', 'Ω', B, E], ['a\n'], ['a']],
  ['Backspace over a character wrapped to the next row',
    [...many('a', 79), 'Ω', B, 'b', E], [a(79) + 'b\n'], [a(79) + 'b']],
  ['Backspace on an empty line does nothing', [B, B, '7', E], ['7\n'], ['7']],
  ['typed characters beyond ASCII go as Shift_JIS', ['あ', 'ﾍ', E], [[...sjis['あ'], ...sjis['ﾍ'], 0x0a]], ['あﾍ']],
  ['a tab enters one blank', ['1', '\t', '2', '\t', '\t', E], ['1 2  \n'], ['1 2']],
  ['a tab at the end of a row wraps as a blank does', [...many('a', 79), '\t', '\t', 'b', E],
    [a(79) + '  b\n'], [a(79), ' b']],
  ['other control keys are ignored', ['1', '\x1b', '\x00', '\x7f', 'F5', 'ArrowUp', '2', E], ['12\n'], ['12']],
  ['a line holds at most 510 bytes', [...many('1', 600), E], ['1'.repeat(510) + '\n'],
    ['1'.repeat(80), '1'.repeat(80), '1'.repeat(80), '1'.repeat(80), '1'.repeat(80), '1'.repeat(80), '1'.repeat(30)]],
  ['a two-byte character that does not fit is refused', [...many('1', 509), 'Ω', '2', E],
    ['1'.repeat(509) + '2\n'], null],
  ['Ctrl+Z ends the line and the input', ['1', '2', Z, '3', E], ['12', 0, 0], ['12']],
  ['Ctrl+Z on an empty line is the end at once', [Z], [0], ['']],
  ['full-width digits, point, signs, exponent and blank are their ASCII forms',
    [...'１２．５', '\u3000', ...'－３Ｅ＋２', '\u3000', ...'ｅ－１', E], ['12.5 -3E+2 e-1\n'], ['12.5 -3E+2 e-1']],
  ['the first and last full-width forms of ASCII, and none beyond them (the yen sign, the long vowel mark)',
    [...'！～￥ー', E], [[0x21, 0x7e, 0x81, 0x8f, 0x81, 0x5b, 0x0a]], ['!~￥ー']],
  // On the bottom row the 80th character scrolls the rows up: the cells to
  // blank are a row higher than where they were typed.
  ['Backspace across a wrap on the bottom row, once the rows have moved up', [...many('a', 81), B, B, E],
    [a(79) + '\n'], [...Array.from({ length: 23 }, (_, i) => `L${i + 1}`), a(79), ''], lines(24)],
  ['Backspace over a whole line wrapped on the bottom row', [...many('a', 81), ...many(B, 81), '7', E],
    ['7\n'], [...Array.from({ length: 23 }, (_, i) => `L${i + 1}`), '7', ''], lines(24)],
  ['Backspace over a two-cell character that wrapped from the bottom row', [...many('a', 79), 'Ω', B, B, E],
    [a(78) + '\n'], [...Array.from({ length: 23 }, (_, i) => `L${i + 1}`), a(78), ''], lines(24)],
];

// Text pasted at a read.  [what, the text, the lines the reads answer, the
// screen's top rows afterwards]
const pastes = [
  ['a row of spreadsheet cells: the tabs are blanks', '12\t999\t470\t4.7\t100\t0.6\r\n',
    ['12 999 470 4.7 100 0.6\n'], ['12 999 470 4.7 100 0.6', '']],
  ['an empty cell is two blanks', '12\t\t470\n', ['12  470\n'], ['12  470']],
  ['CR LF, CR and LF each end one line', '1\r\n2\r3\n\r\n4\n',
    ['1\n', '2\n', '3\n', '\n', '4\n'], ['1', '2', '3', '', '4', '']],
  ['a CR LF split by nothing else is one line end, not two', '1\r\n\r\n2\n', ['1\n', '\n', '2\n'], ['1', '', '2']],
  ['other control characters in a paste are ignored', '1\x1b[2\x00J\x0c3\n', ['1[2J3\n'], ['1[2J3']],
  ['Ctrl+Z in a paste is only a control character', '1\x1a2\n', ['12\n'], ['12']],
  ['full-width entries pasted are ASCII', '１２\u3000９９９\r\n', ['12 999\n'], ['12 999']],
];

// Reads the way the program does: a take() that may have to wait.
async function readLines(input, count) {
  const got = [];
  while (got.length < count) {
    const r = input.take();
    if (r === -1) {
      await input.wait();
      continue;
    }
    got.push(typeof r === 'number' ? r : [...r]);
  }
  return got;
}
const asBytes = l => typeof l === 'string' ? [...Buffer.from(l, 'latin1')] : l;

test('the line input', async t => {
  for (const [what, keys, want, rows, written] of inputs) {
    await t.test(what, async () => {
      const s = new Screen();
      if (written)
        s.write(bytes(written));
      const input = new LineInput(s);
      const reading = readLines(input, want.length);
      keys.forEach(k => input.key(k));  // typed while the program waits
      const got = await reading;
      assert.deepEqual(got, want.map(asBytes));
      if (rows !== null)
        assert.deepEqual(s.text().split('\n').slice(0, rows.length), rows);
    });
  }
  await t.test('keys typed while the program is busy wait unechoed, up to 64', async () => {
    const s = new Screen();
    const input = new LineInput(s);
    [...many('1', 70), E].forEach(k => input.key(k));
    assert.equal(s.text().trim(), '');
    assert.equal(input.take(), -1);  // the Enter was lost with the six keys past 64
    assert.equal(s.text().split('\n')[0], '1'.repeat(64));
    input.key(E);
    assert.deepEqual([...input.take()], asBytes('1'.repeat(64) + '\n'));
  });
  await t.test('a paste is typed key by key and loses nothing', async () => {
    const s = new Screen();
    const input = new LineInput(s);
    input.paste('12 999 470\r\n' + '4'.repeat(100) + '\n');
    assert.deepEqual(await readLines(input, 2), ['12 999 470\n', '4'.repeat(100) + '\n'].map(asBytes));
  });
  for (const [what, text, want, rows] of pastes) {
    await t.test(what, async () => {
      const s = new Screen();
      const input = new LineInput(s);
      input.paste(text);
      assert.deepEqual(await readLines(input, want.length), want.map(asBytes));
      assert.deepEqual(s.text().split('\n').slice(0, rows.length), rows);
    });
  }
  await t.test('Ctrl+C ends a waiting read and every later one', async () => {
    const input = new LineInput(new Screen());
    input.key('1');
    const reading = readLines(input, 1);
    input.brk();
    assert.deepEqual(await reading, [-2]);
    input.key(E);
    assert.equal(input.take(), -2);
  });
});

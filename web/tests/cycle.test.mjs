// The cycles read off the program's bytes, as tables: the scanner's rules
// on their own, then the web build's program run on typed input, its reads
// and writes handed to the reader as they come, against the entries typed
// and the numbers that the native program printed.
//   SITE    the built site (build-web/web)
//   NATIVE  the native biascalc, LOCALE_DIR the Shift_JIS locale for it
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { runBatch } from './batch.mjs';
import { circuitBatch } from './circuits.mjs';

// The reader as the site has it, with the texts made from the program's sources.
const { CycleReader, scan } = await import(pathToFileURL(process.env.SITE + '/cycle.js'));
const { QUANTITIES } = await import(pathToFileURL(process.env.SITE + '/texts.js'));
const KEYS = QUANTITIES.map(q => q.key);

const ascii = s => [...s].map(ch => ch.charCodeAt(0));

// What the program's conversions take of an input, the table that its own
// tests read (tests/scan_cases.tsv): [input, conversion, the entry taken
// (null: none), what is left].
const ESCAPED = { n: '\n', r: '\r', t: '\t', v: '\v', f: '\f', '\\': '\\' };
const unescaped = s => s.replace(/\\(x[0-9a-fA-F]{2}|.)/g, (_, e) =>
  e.length === 3 ? String.fromCharCode(parseInt(e.slice(1), 16)) : ESCAPED[e]);
const scans = readFileSync(new URL('../../tests/scan_cases.tsv', import.meta.url), 'utf8').split('\n')
  .filter(row => row !== '' && !row.startsWith('#')).map(row => {
    const [conv, input, taken, rest] = row.split('\t');
    return [unescaped(input), conv, taken === '-' ? null : taken, unescaped(rest)];
  });

test('the scanner', () => {
  assert.ok(scans.length > 0);
  for (const [input, conv, entry, rest] of scans) {
    const bytes = ascii(input);
    const got = scan(bytes, 0, conv === '%f');
    assert.deepEqual([got.entry, String.fromCharCode(...bytes.slice(got.next))], [entry, rest],
      `${conv} on ${JSON.stringify(input)}`);
  }
});

// A cycle in short: the six values in order, a solved one with "*", then
// Ic and Ib.
const short = c => KEYS.map(q => c.values[q].text + (c.values[q].solved ? '*' : ''))
  .join(' ');

// Runs the web build on input, the reader tapping its reads and writes;
// split cuts every write into single bytes.
async function cyclesOf(input, split = false) {
  const cycles = [];
  const reader = new CycleReader(c => cycles.push(c));
  const tap = split ? { read: b => reader.read(b), wrote: b => b.forEach(x => reader.wrote(Uint8Array.of(x))) } : reader;
  const { status } = await runBatch(process.env.SITE, Buffer.from(input), tap);
  assert.equal(status, 0);
  return cycles;
}

// [what, input, cycles in short]
const dialogues = [
  ['the worked example', '12\n999\n470\n4.7\n100\n0.6\n999\n', ['12 6.30* 470 4.7 100 0.6 1.21* 12.13*']],
  ['nothing read before the first cycle ends', '12\n999\n', []],
  ['refused entries, then accepted ones', '-1\n12\n999\n470\nx 5\n4.7\n0\n-0\n+NAN\n100\n-INF\n0.6\n999\n',
    ['12 6.30* 470 4.7 100 0.6 1.21* 12.13*']],
  ['several numbers on one line, a word dropping the rest of its', '9 4.5 999 y 3\n2.2 150 .65e0\n1\n'
    + '12 6 999 999 100 0.6\n999\n',
  ['9 4.5 282.33* 2.2 150 .65e0 2.05* 13.64*', '12 6 89910.00* 999.00* 100 0.6 0.01* 0.06*']],
  ['an e with no digit after it is the next entry', '12e 7\n6 470 4.7 100 0.6 2\n',
    ['12 6 470 4.7 100 0.6 1.28* 11.49*']],
  ['two solved, a negative result', '10 5 200 1 999 999\n0\n', ['10 5 200 1 -1.01* 999.00* 5.00* -4970.00*']],
  ['the selection 1.5: its ".5" answers the supply', '12 6 470 4.7 100 0.6\n1.5 999 470 4.7 100 0.6\n999\n',
    ['12 6 470 4.7 100 0.6 1.28* 11.49*', '.5 0.55* 470 4.7 100 0.6 -0.01* -0.11*']],
  ['infinities and NaN as printed', '+INF 1 470 4.7 100 0.6\n1\n12 12 470 999 100 0.6\n1\n0 0 0 0 1 1\n999\n',
    ['+INF 1 470 4.7 100 0.6 +INF* 0.85*', '12 12 470 0.00* 100 0.6 -NAN* 24.26*',
      '0 0 0 0 1 1 -NAN* -INF*']],
  ['the input ends inside a cycle', '12 999 470 4.7 100 0.6\n1\n12 999', ['12 6.30* 470 4.7 100 0.6 1.21* 12.13*']],
];

test('a run read cycle by cycle', async t => {
  for (const [what, input, want] of dialogues) {
    await t.test(what, async () => {
      assert.deepEqual((await cyclesOf(input)).map(short), want);
      assert.deepEqual((await cyclesOf(input, true)).map(short), want, 'written byte by byte');
      assert.deepEqual((await cyclesOf(input.replace(/\n/g, '\r\n'))).map(short), want, 'with CRLF line ends');
    });
  }
});

// The numbers that the native program printed, cycle by cycle, each with the
// name before its "は".
const NAMES = Object.fromEntries(QUANTITIES.map(q => [q.name, q.key]));
function printed(stdout) {
  const text = new TextDecoder('shift_jis').decode(stdout);
  return text.split('選択してください。').slice(0, -1).map(part =>
    Object.fromEntries([...part.matchAll(/(\S+)は[ 　]+([-+]?[0-9]+\.[0-9]+|[-+]INF|[-+]NAN)/g)]
      .map(m => [NAMES[m[1]], m[2]])));
}

test('a batch of random circuits: the entries typed, the numbers the native program printed', async () => {
  const { text, cycles: typed } = circuitBatch(400, 5);
  const native = spawnSync(process.env.NATIVE, {
    input: text, env: { LOCPATH: process.env.LOCALE_DIR, LC_ALL: 'ja_JP.SJIS' },
  });
  assert.equal(native.status, 0);
  const numbers = printed(native.stdout);
  assert.equal(numbers.length, typed.length);
  const want = typed.map((entries, i) => KEYS.map((q, k) =>
    q in numbers[i] ? numbers[i][q] + '*' : entries[k]).join(' '));
  assert.ok(want.some(c => c.includes('INF')) && want.some(c => c.includes('NAN')), 'odd circuits among them');
  assert.deepEqual((await cyclesOf(text)).map(short), want);
  assert.deepEqual((await cyclesOf(text, true)).map(short), want, 'written byte by byte');
});

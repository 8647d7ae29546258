// The page's table of texts, made from the calculator's sources: what it
// holds for the real ones, and a source it cannot read stopping the build.
//   SITE   the built site, with its texts.js
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const src = fileURLToPath(new URL('../../src', import.meta.url));
const make = fileURLToPath(new URL('../make-texts.mjs', import.meta.url));
const { QUANTITIES, BANNER, REFUSED, MENU, RULE } = await import(pathToFileURL(join(process.env.SITE, 'texts.js')));

test('each quantity with its name, its prompt and its result line, in the order asked, then the currents', () => {
  assert.deepEqual(QUANTITIES.map(q => [q.key, q.name, q.prompt !== null, q.result.split('%.2f').length]), [
    ['Vcc', '電源電圧', true, 2], ['Vc', 'コレクタ電圧', true, 2], ['Rb', 'ベース抵抗', true, 2],
    ['Rc', 'コレクタ抵抗', true, 2], ['Hfe', '電流増幅率', true, 2], ['Vbe', 'ﾍﾞｰｽ･ｴﾐｯﾀ電圧', true, 2],
    ['Ic', 'コレクタ電流', false, 2], ['Ib', 'ベース電流', false, 2]]);
  assert.equal(QUANTITIES[1].prompt, '     コレクタ電圧  (V)？ ');
  // Each symbol as the legend writes it, each unit as its line prints it.
  assert.deepEqual(QUANTITIES.map(q => q.letter + '_' + q.sub + ' ' + q.unit),
    ['V_CC V', 'V_C V', 'R_B KΩ', 'R_C KΩ', 'h_FE ', 'V_BE V', 'I_C mA', 'I_B μA']);
  assert.equal(QUANTITIES[7].result, '     ベース電流は　  %.2fμＡ　\n');
  assert.deepEqual([BANNER, REFUSED, MENU, RULE], ['                ******   Velmorandiskarthen   *****\n\n',
    '      入力値が不適です。\n', '        選択してください。\n', '（知りたい項目は999を入力）\n\n']);
});

// A copy of the sources with one file changed: what make-texts.mjs says of it.
function makeFrom(file, change, what) {
  const dir = mkdtempSync(join(tmpdir(), 'biascalc-src-'));
  try {
    cpSync(src, dir, { recursive: true });
    const path = join(dir, file), before = readFileSync(path, 'utf8');
    writeFileSync(path, change(before));
    assert.notEqual(readFileSync(path, 'utf8'), before, what);
    const r = spawnSync(process.execPath, [make, dir, join(dir, 'texts.js')], { encoding: 'utf8' });
    return { ...r, texts: r.status === 0 ? readFileSync(join(dir, 'texts.js'), 'utf8') : null };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// [what, the change to src/dialogue.cpp or src/solve.cpp]: the code around
// the texts, not their words.
const reshaped = [
  ['the ESC before the banner gone (it shows nothing)', 'dialogue.cpp', s => s.replace('con_printf("%c", 27);', '')],
  ['the entries no longer a table', 'dialogue.cpp', s => s.replace(/\{&c\.(\w+), /g, '{&c.$1 + 0, ')],
  ['the selection read elsewhere', 'dialogue.cpp', s => s.replace('if (con_scanf("%d", &sel)', 'if (0 && con_scanf("%d", &sel)')],
  ['the results printed from other names', 'solve.cpp', s => s.replace(/static_cast<double>\((c\.)?(\w+)\)/g, 'double($2x)')],
];

test('the code around the texts changed: the same table', () => {
  const made = readFileSync(join(process.env.SITE, 'texts.js'), 'utf8');
  for (const [what, file, change] of reshaped) {
    const r = makeFrom(file, change, what);
    assert.equal(r.status, 0, `${what}: ${r.stderr}`);
    assert.equal(r.texts, made, what);
  }
});

// [what, the change to src/dialogue.cpp or src/solve.cpp, what the error names]
const broken = [
  ['the banner without its asterisks', 'dialogue.cpp', s => s.replace(/\*{5,}/g, '====='), /no banner/],
  ['a prompt that the legend does not name', 'dialogue.cpp', s => s.replace('ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？', 'ﾍﾞｰｽ電圧     (V)？'),
    /legend names no ﾍﾞｰｽ電圧/],
  ['the rule for the one to find reworded', 'dialogue.cpp', s => s.replace('999を入力', '999を入れる'),
    /no rule for the one to find/],
  ['a text continued on a second literal', 'dialogue.cpp',
    s => s.replace('con_printf("      入力値が不適です。\\n");', 'con_printf("      入力値が" "不適です。\\n");'),
    /no invalid-input message/],
  ['an escape not read here', 'solve.cpp', s => s.replace('%.2fＶ \\n', '%.2f\\x56 \\n'), /escape \\x/],
];

test('a source it cannot read: the build stops, saying what it did not find', () => {
  for (const [what, file, change, why] of broken) {
    const r = makeFrom(file, change, what);
    assert.equal(r.status, 1, what);
    assert.match(r.stderr, why, what);
  }
});

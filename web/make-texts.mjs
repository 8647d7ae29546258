// Makes the page's table of the dialogue's texts (texts.js) from the
// calculator's own sources, where the texts are written once: the literals
// of src/dialogue.cpp and src/solve.cpp, each found by its own words and
// never by the code around it, each quantity named by the legend's symbol
// for it.  What it cannot find there stops the build with a line that says
// so.
//   node make-texts.mjs SRC_DIR OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const LITERAL = '"(?<text>(?:[^"\\\\\\n]|\\\\.)*)"';
const ESCAPES = { n: '\n', t: '\t', '"': '"', '\\': '\\' };

function unquote(body, where) {
  return body.replace(/\\(.)/g, (_, c) => {
    if (!(c in ESCAPES))
      throw new Error(`${where}: the escape \\${c} is not read here`);
    return ESCAPES[c];
  });
}

// Every literal of a source, in order.
function literals(source, file) {
  return [...source.matchAll(new RegExp(LITERAL, 'g'))].map(m => unquote(m.groups.text, file));
}

// The one literal of the texts that holds words; it must be there.
function the(texts, file, what, words) {
  const found = texts.filter(t => t.includes(words));
  if (found.length !== 1)
    throw new Error(`${file}: ${found.length === 0 ? 'no' : 'more than one'} ${what} found (the text with "${words}")`);
  return found[0];
}

function makeTexts(src) {
  const dialogue = literals(readFileSync(join(src, 'dialogue.cpp'), 'utf8'), 'dialogue.cpp');
  const solve = literals(readFileSync(join(src, 'solve.cpp'), 'utf8'), 'solve.cpp');
  // The legend names each quantity by its symbol: "ＶCC = 電源電圧" is Vcc.
  const legend = new Map(), symbols = new Map();
  for (const t of dialogue) {
    const m = /^ *(\S+?) *= (\S+)/.exec(t);
    if (m) {
      const symbol = m[1].normalize('NFKC');
      const key = symbol[0].toUpperCase() + symbol.slice(1).toLowerCase();
      legend.set(m[2], key);
      symbols.set(key, [symbol[0], symbol.slice(1)]);
    }
  }
  if (legend.size === 0)
    throw new Error('dialogue.cpp: no legend found');
  const keyOf = (name, file) => {
    // A current is named after the resistor that it runs through:
    // コレクタ電流, the current of コレクタ抵抗 (Rc), is Ic.
    const resistor = name.endsWith('電流') ? legend.get(name.replace(/電流$/, '抵抗')) : undefined;
    const key = resistor ? 'I' + resistor.slice(1) : legend.get(name);
    if (key === undefined)
      throw new Error(`${file}: the legend names no ${name}`);
    return key;
  };
  // The prompts: the texts that end in "？ ", in the order asked, each named
  // as in the legend.
  const prompts = dialogue.filter(t => t.endsWith('？ ')).map(text => {
    const name = /^[ 　]*(.+?) *(?:\([^)]*\))?？ $/.exec(text)[1];
    return { key: keyOf(name, 'dialogue.cpp'), text };
  });
  if (prompts.length === 0)
    throw new Error('dialogue.cpp: no prompts found');
  const banner = the(dialogue, 'dialogue.cpp', 'banner', '*****');
  const refused = the(dialogue, 'dialogue.cpp', 'invalid-input message', '入力値が不適です');
  const menu = the(dialogue, 'dialogue.cpp', 'continue menu', '選択してください');
  const rule = the(dialogue, 'dialogue.cpp', 'rule for the one to find', '999を入力');
  // The result lines: the texts with a number, each named before its は.
  const results = solve.filter(t => t.includes('%.2f'));
  if (results.length === 0)
    throw new Error('solve.cpp: no result lines found');
  const quantities = results.map(text => {
    const name = /^\n? *([^ 　]+)は/.exec(text);
    if (!name)
      throw new Error(`solve.cpp: the result line ${JSON.stringify(text)} names nothing before its は`);
    const key = keyOf(name[1], 'solve.cpp');
    const prompt = prompts.find(p => p.key === key);
    // The symbol as the legend writes it, a current's as its resistor's
    // (I for R); the unit as the result line prints it after the number.
    const [letter, sub] = symbols.get(key) ?? ['I', symbols.get('R' + key.slice(1))[1]];
    const unit = text.slice(text.indexOf('%.2f') + 4).normalize('NFKC').trim();
    return { key, name: name[1], prompt: prompt ? prompt.text : null, result: text, letter, sub, unit };
  });
  // The entries first, as asked, then the currents, as printed.
  const entered = prompts.map(p => quantities.find(q => q.key === p.key));
  if (entered.includes(undefined))
    throw new Error('solve.cpp: an entry has no result line');
  const table = [...entered, ...quantities.filter(q => q.prompt === null)];
  const js = v => JSON.stringify(v);
  return `// Made from the calculator's sources (src/dialogue.cpp, src/solve.cpp) when
// the site is built (make-texts.mjs): the dialogue's texts as it writes them.
//  - QUANTITIES: the six entries in the order asked, then the two currents
//    as printed; each { key, name, prompt (null for a current), result,
//    letter, sub, unit }, the result being the line's format, "%.2f" where
//    its number goes; the symbol's letter and subscript as the legend
//    writes them (a current's as its resistor's), the unit as the result
//    line prints it.
//  - BANNER, REFUSED (the invalid-input message), MENU (the continue
//    menu's last row), RULE (the legend's rule for the one to find), each
//    with its line ends.
export const QUANTITIES = [
${table.map(q => `  { key: ${js(q.key)}, name: ${js(q.name)}, prompt: ${js(q.prompt)}, result: ${js(q.result)}, ` +
  `letter: ${js(q.letter)}, sub: ${js(q.sub)}, unit: ${js(q.unit)} },`).join('\n')}
];
export const BANNER = ${js(banner)};
export const REFUSED = ${js(refused)};
export const MENU = ${js(menu)};
export const RULE = ${js(rule)};
`;
}

try {
  writeFileSync(process.argv[3], makeTexts(process.argv[2]));
} catch (e) {
  console.error(`make-texts.mjs: ${e.message}`);
  process.exit(1);
}

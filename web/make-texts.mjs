// Makes the page's table of the dialogue's texts (texts.js) from the
// calculator's own sources, where the texts are written once: the literals
// of src/dialogue.cpp and src/solve.cpp, each quantity named by the code
// beside its text (the entry it is read into, the value it prints).  What
// it cannot find there stops the build with a line that says so.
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

// The texts of the pattern's literal in a source, each with the key that
// the pattern names; at least one must be there.
function find(source, file, what, pattern) {
  const found = [...source.matchAll(new RegExp(pattern.replace('LITERAL', LITERAL), 'g'))];
  if (found.length === 0)
    throw new Error(`${file}: no ${what} found`);
  return found.map(m => ({ text: unquote(m.groups.text, file), key: m.groups.key }));
}

function makeTexts(src) {
  const dialogue = readFileSync(join(src, 'dialogue.cpp'), 'utf8');
  const solve = readFileSync(join(src, 'solve.cpp'), 'utf8');
  // {&c.Vcc, true, con_plain<"prompt">()}: the entries, in the order asked.
  const prompts = find(dialogue, 'dialogue.cpp', 'prompts',
    '\\{&c\\.(?<key>\\w+),\\s*\\w+,\\s*con_plain<LITERAL>\\(\\)\\}');
  const [refused] = find(dialogue, 'dialogue.cpp', 'invalid-input message', 'void err\\(\\)\\s*\\{\\s*con_printf\\(LITERAL\\)');
  const [banner] = find(dialogue, 'dialogue.cpp', 'banner', 'con_printf\\("%c", 27\\);\\s*con_printf\\(LITERAL\\)');
  const [menu] = find(dialogue, 'dialogue.cpp', 'continue menu', 'con_printf\\(LITERAL\\);\\s*if \\(con_scanf\\("%d"');
  // con_printf("…%.2f…", static_cast<double>(c.Vcc)): each result line, named
  // by the value it prints.
  const results = find(solve, 'solve.cpp', 'result lines', 'con_printf\\(LITERAL,[^;]*?\\b(?:c\\.)?(?<key>\\w+)\\)+;');
  const quantities = results.map(({ key, text }) => {
    const name = /^\n? *([^ 　]+)は/.exec(text);
    if (!name)
      throw new Error(`solve.cpp: the result line of ${key} names nothing before its は`);
    const prompt = prompts.find(p => p.key === key);
    return { key, name: name[1], prompt: prompt ? prompt.text : null, result: text };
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
//    as printed; each { key, name, prompt (null for a current), result },
//    the result being the line's format, "%.2f" where its number goes.
//  - BANNER, REFUSED (the invalid-input message), MENU (the continue
//    menu's last row), each with its line ends.
export const QUANTITIES = [
${table.map(q => `  { key: ${js(q.key)}, name: ${js(q.name)}, prompt: ${js(q.prompt)}, result: ${js(q.result)} },`).join('\n')}
];
export const BANNER = ${js(banner.text)};
export const REFUSED = ${js(refused.text)};
export const MENU = ${js(menu.text)};
`;
}

try {
  writeFileSync(process.argv[3], makeTexts(process.argv[2]));
} catch (e) {
  console.error(`make-texts.mjs: ${e.message}`);
  process.exit(1);
}

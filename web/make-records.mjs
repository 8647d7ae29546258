// Makes the page's reader and writer of the design module's records and
// inputs (design-records.js) from the one place they are declared,
// design-records.h, when the site is built; and reads the table of the
// notes (design-notes.cpp) for the tests.  What it cannot find stops the
// build with a line that says so.
//   node make-records.mjs WEB_DIR OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const LITERAL = /"((?:[^"\\\n]|\\.)*)"/g;

// The text between `start` and the first "};" after it.
function block(source, start, file) {
  const at = source.indexOf(start);
  if (at < 0)
    throw new Error(`${file}: no ${start.trim()} found`);
  return source.slice(at + start.length, source.indexOf('\n};', at));
}

// A table's rows: each brace at the top level of the block, without its
// comments.
function rows(text) {
  const out = [];
  let depth = 0, from = 0;
  text = text.replace(/\/\/[^\n]*/g, '');
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '"') {
      i = text.indexOf('"', i + 1 + (text[i + 1] === '\\'));
      while (text[i - 1] === '\\')
        i = text.indexOf('"', i + 1);
    } else if (text[i] === '{' && depth++ === 0) {
      from = i + 1;
    } else if (text[i] === '}' && --depth === 0) {
      out.push(text.slice(from, i));
    }
  }
  return out;
}

// A row's fields: adjacent literals joined, as the compiler joins them.
function fields(row) {
  const out = [];
  for (const part of row.split(/,(?=(?:[^"]*"[^"]*")*[^"]*$)/)) {
    const lits = [...part.matchAll(LITERAL)];
    out.push(lits.length ? lits.map(m => m[1].replace(/\\(.)/g, '$1')).join('') : part.trim());
  }
  return out;
}

export function parseRecords(source, file = 'design-records.h') {
  const records = {}, inputs = {};
  for (const r of rows(block(source, 'constexpr record_kind RECORDS[] = {', file))) {
    const [, name, names] = fields(r);
    records[name] = names === '' ? [] : names.split(' ');
  }
  for (const r of rows(block(source, 'constexpr input_kind INPUTS[] = {', file))) {
    const [call, names, repeated] = fields(r);
    inputs[call] = { fields: names.split(' '), repeated: repeated === '' ? [] : repeated.split(' ') };
  }
  if (Object.keys(records).length === 0 || Object.keys(inputs).length === 0)
    throw new Error(`${file}: no records or no inputs declared`);
  return { records, inputs };
}

// The notes' table: [{ kind, brief, lo, hi, as, ja, en }], a threshold
// null where the note has none.
export function parseNotes(source, file = 'design-notes.cpp') {
  const notes = rows(block(source, 'const note_kind NOTES[] = {', file)).map(r => {
    const [kind, brief, lo, hi, as, ja, en] = fields(r);
    const num = t => t === 'NONE' ? null : Math.fround(Number(t.replace(/f$/, '')));
    return { kind, brief, lo: num(lo), hi: num(hi), as, ja, en };
  });
  if (notes.length === 0 || notes.some(n => !n.ja || !n.en))
    throw new Error(`${file}: no table of notes found`);
  return notes;
}

function makeRecords(web) {
  const { records, inputs } = parseRecords(readFileSync(join(web, 'design-records.h'), 'utf8'));
  const js = v => JSON.stringify(v);
  return `// Made from design-records.h when the site is built (make-records.mjs):
// the design module's records and inputs, as declared there.
//  - RECORDS: each record's name and its fields' names, in order.
//  - INPUTS: each call's fields, and those that may repeat.
export const RECORDS = ${js(records)};
export const INPUTS = ${js(inputs)};
`;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    writeFileSync(process.argv[3], makeRecords(process.argv[2]));
  } catch (e) {
    console.error(`make-records.mjs: ${e.message}`);
    process.exit(1);
  }
}

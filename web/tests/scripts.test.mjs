// The page's scripts and the web suite's, as the oldest engine they are
// meant for reads them (Debian 12's node 18, Firefox ESR 140): the syntax
// of ES2022 at most, and every identifier in ASCII, for which characters
// count as letters of an identifier changes with the engine's Unicode (･,
// U+FF65, has been one only since Unicode 15.1); a text is a quoted string.
//   SITE   the built site, whose texts.js is checked too
//   acorn  from Debian's node-acorn (NODE_PATH=/usr/share/nodejs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const acorn = createRequire(import.meta.url)('acorn');
const web = fileURLToPath(new URL('..', import.meta.url));
const scripts = dir => readdirSync(dir).filter(f => /\.m?js$/.test(f)).map(f => join(dir, f));
const files = [...scripts(web), ...scripts(join(web, 'tests')), join(process.env.SITE, 'texts.js')];

// The identifiers of a script outside ASCII, as "line:column name".
function foreign(source, module) {
  const found = [];
  const tokens = acorn.tokenizer(source, { ecmaVersion: 2022, sourceType: module ? 'module' : 'script', locations: true });
  for (const t of tokens)
    if ((t.type === acorn.tokTypes.name || t.type === acorn.tokTypes.privateId) && /[^\x00-\x7f]/.test(t.value))
      found.push(`${t.loc.start.line}:${t.loc.start.column + 1} ${t.value}`);
  return found;
}

test('ES2022 syntax at most, identifiers in ASCII', () => {
  assert.ok(files.length > 10, files.join(' '));
  const bad = [];
  for (const f of files) {
    // A classic script where the page loads it so (fail.js), else a module.
    const module = !f.endsWith('/fail.js');
    try {
      const source = readFileSync(f, 'utf8');
      acorn.parse(source, { ecmaVersion: 2022, sourceType: module ? 'module' : 'script' });
      bad.push(...foreign(source, module).map(n => `${f}:${n}`));
    } catch (e) {
      bad.push(`${f}: ${e.message}`);
    }
  }
  assert.deepEqual(bad, []);
});

test('the check finds an identifier outside ASCII; a quoted one passes', () => {
  assert.deepEqual(foreign("const t = { ﾍﾞｰｽ電圧: 'Vbe' };\nlet 値 = 1;", true), ['1:13 ﾍﾞｰｽ電圧', '2:5 値']);
  assert.deepEqual(foreign("const t = { 'ﾍﾞｰｽ･ｴﾐｯﾀ電圧': 'Vbe' }; // 値", true), []);
  // An engine of an older Unicode does not take ･ in a name at all.
  assert.throws(() => foreign("const t = { ﾍﾞｰｽ･ｴﾐｯﾀ電圧: 'Vbe' };", true), SyntaxError);
});

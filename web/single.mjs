// The page as one file that opens from disk (file://) with no server:
// biascalc-page.html, made from the built site when it is built.  The
// site's own files are left as they are; this file holds them all:
//  - the style sheets and the loader (biascalc.js) inline, the icon as a
//    data: address;
//  - the ES modules (page.js and all it imports, design.js's graph too),
//    which a browser loads from file:// only from addresses of the page's
//    own making: each becomes a blob: address when the page opens, its
//    imports of the site's modules pointed at theirs;
//  - biascalc.wasm and biasdesign.wasm, which the page fetches by name, and
//    design.css, which design.js links by name: the page's fetch and a
//    link's href take those names to the bytes held here;
//  - fail.js, run once page.js has run or failed, as the site runs it.
// The service worker is not registered from file:// (page.js).  Anything
// else that index.html would load from the site stops the build here, so
// that no file is left out unseen.
//
// usage: node single.mjs SITE_DIR OUT.html   (NODE_PATH holding acorn)
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [site, out] = process.argv.slice(2);
const acorn = createRequire(import.meta.url)('acorn');
const read = name => readFileSync(join(site, name));
const text = name => read(name).toString('utf8');
const fail = why => { console.error(`single.mjs: ${why}`); process.exit(1); };

// The files that the page's scripts ask for by name.
const FETCHED = { 'biascalc.wasm': 'application/wasm', 'biasdesign.wasm': 'application/wasm' };
const LINKED = { 'design.css': 'text/css' };

// Each module's text cut at its imports of the site's modules: text, name,
// text, ..., text.
const modules = {};
function gather(name) {
  if (name in modules)
    return;
  const source = text(name);
  const parts = [];
  let at = 0;
  const found = [];
  const visit = node => {
    if (!node || typeof node.type !== 'string')
      return;
    const from = node.type === 'ImportDeclaration' || node.type === 'ExportAllDeclaration' ||
      (node.type === 'ExportNamedDeclaration' && node.source) || node.type === 'ImportExpression'
      ? node.source : null;
    if (from) {
      if (from.type !== 'Literal' || !/^\.\/[\w.-]+\.js$/.test(from.value))
        fail(`${name} imports ${source.slice(from.start, from.end)}, not a module of the site by name`);
      found.push(from);
    }
    for (const v of Object.values(node))
      for (const child of Array.isArray(v) ? v : [v])
        if (child && typeof child === 'object')
          visit(child);
  };
  visit(acorn.parse(source, { ecmaVersion: 2022, sourceType: 'module' }));
  modules[name] = parts;
  for (const s of found.sort((a, b) => a.start - b.start)) {
    const dep = s.value.slice(2);
    parts.push(source.slice(at, s.start), dep);
    at = s.end;
    gather(dep);
  }
  parts.push(source.slice(at));
}

const html = text('index.html');
const entry = /<script type="module" src="([^"]+)"><\/script>\n?/.exec(html);
if (!entry)
  fail('index.html has no <script type="module" src=...>');
gather(entry[1]);

const base64 = name => read(name).toString('base64');
const inline = s => s.replace(/<\/(script|style)/gi, '<\\/$1');
const classic = /<script src="([^"]+)"( defer)?><\/script>\n?/g;
const deferred = [];
let page = html
  .replace(/<link rel="(manifest|modulepreload|preload|apple-touch-icon)"[^>]*>\n?/g, '')
  .replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, f) => `<style>\n${inline(text(f))}</style>`)
  .replace(/<link rel="icon" href="([^"]+)" type="([^"]+)">/g,
    (_, f, type) => `<link rel="icon" href="data:${type};base64,${base64(f)}" type="${type}">`)
  .replace(entry[0], '\u0000')
  .replace(classic, (_, f, defer) => {
    if (defer) {
      deferred.push(text(f));
      return '';
    }
    return `<script>\n${inline(text(f))}</script>\n`;
  });

// What the page's own script does before page.js: the names served from
// here, the modules made into blob: addresses, page.js started as a module
// script (which, as the site's, delays the page's load event), and the
// deferred scripts once it has run.
const files = {};
for (const [name, type] of Object.entries({ ...FETCHED, ...LINKED }))
  files[name] = [type, base64(name)];
const boot = `<script>
(() => {
  const files = ${JSON.stringify(files)};
  const modules = ${inline(JSON.stringify(modules))};
  const deferred = ${inline(JSON.stringify(deferred))};
  const bytes = b64 => Uint8Array.from(atob(b64), c => c.charCodeAt(0));
  const fetched = ${JSON.stringify(Object.keys(FETCHED))}, linked = ${JSON.stringify(Object.keys(LINKED))};
  const own = window.fetch.bind(window);
  window.fetch = (what, init) => {
    const name = typeof what === 'string' && fetched.includes(what) ? what : null;
    if (name === null)
      return own(what, init);
    const [type, b64] = files[name];
    return Promise.resolve(new Response(new Blob([bytes(b64)], { type }), { headers: { 'Content-Type': type } }));
  };
  const set = Element.prototype.setAttribute;
  HTMLLinkElement.prototype.setAttribute = function (key, value) {
    if (key === 'href' && linked.includes(value))
      value = 'data:' + files[value][0] + ';base64,' + files[value][1];
    return set.call(this, key, value);
  };
  const urls = {};
  const url = name => urls[name] = urls[name] || URL.createObjectURL(new Blob(
    modules[name].map((part, i) => i % 2 ? JSON.stringify(url(part)) : part), { type: 'text/javascript' }));
  const script = document.createElement('script');
  script.type = 'module';
  script.src = url(${JSON.stringify(entry[1])});
  script.onload = script.onerror = () => {
    for (const source of deferred) {
      const s = document.createElement('script');
      s.textContent = source;
      document.body.append(s);
    }
  };
  document.body.append(script);
})();
</script>
`;
page = page.replace('\u0000', () => boot);

// Nothing left that the page would fetch from beside it.
const left = /<(?:script|link|img)\b[^>]*\b(?:src|href)="(?!data:)([^"]+)"/.exec(page);
if (left)
  fail(`index.html loads ${left[1]}, which this page does not hold`);
writeFileSync(out, page);

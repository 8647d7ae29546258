// The design section beside the circuit (設計): for the last cycle the
// window reported, the stage at its worst over temperature, hFE and the
// resistors' tolerance, across a spread of hFE, from a collector current
// wanted, the standard resistors next to each, notes where an entry cannot
// be a real stage, and a table of circuits pasted from a spreadsheet.  The
// figures are design-model.js's; this is the page's view of them.
//
// Promises:
//  - new DesignView(circuit) fills the section (index.html's #design) from
//    the cycles that the circuit drawing reports (circuit.js), in the
//    frames after each; its fold is remembered, and so are the fields
//    typed (the target current's not).  A field refused says why beside
//    it (its description), and the tables keep what they showed.  What is
//    drawn again is changed in place, so that the control with the focus
//    keeps it.
//  - tsv(table): a table as tab-separated text, its caption the first line
//    (what the numbers are of), a cell's data-copy in place of its text
//    where it has one (a tab in it parts two cells: one number a cell, the
//    unit in the head).
import { ENTRIES, NAMES, DEFAULTS, TOLERANCES, FIELD_NAMES, WHICH, design, circuits, fields } from './design-model.js';
import { Solver, short } from './design-solver.js';
import { plot } from './design-plot.js';
import { amplifier, ampPart } from './design-amp.js';

const KEY = 'biascalc.design', RANGE = 'biascalc.design.hfe', WORST = 'biascalc.design.worst';
const FIELDS = Object.keys(DEFAULTS);

// Why a current may show more digits than the program prints.
const DIGITS = 'Ic と Ib は有効数字 3 桁以上で示します。小数 2 桁に丸めるとプログラムの表示になります（0.7349 は 0.73）。';
const DIGITS_EN = 'Ic and Ib are given to three figures or more: rounded to two decimals they are what the program prints ' +
  '(0.7349 is 0.73).';

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;  // no storage: nothing remembered
  }
}

function store(key, value) {
  try {
    if (value === null)
      localStorage.removeItem(key);
    else
      localStorage.setItem(key, value);
  } catch {
    // not remembered
  }
}

function el(name, attrs = {}, text = null, parent = null) {
  const e = document.createElement(name);
  for (const [k, v] of Object.entries(attrs))
    e.setAttribute(k, v);
  if (text !== null)
    e.textContent = text;
  parent?.append(e);
  return e;
}

const line = t => t.replace(/[\t\r\n]+/g, ' ').replace(/ {2,}/g, ' ').trim();

export function tsv(table) {
  const caption = table.caption ? line(table.caption.textContent) + '\n' : '';
  return caption + [...table.rows].map(r => [...r.cells].map(c => c.dataset.copy?.replace(/[\r\n]+/g, ' ') ??
    c.textContent.replace(/[\t\r\n]+/g, ' ').trim()).join('\t')).join('\n') + '\n';
}

// A table with its caption, head and body, and a button that copies it,
// named for it.  With roles, each element also says what it is, for a
// table whose style lays it out as blocks (the table of circuits).
function table(parent, caption, name, head, rows, cls = '', roles = false) {
  const wrap = el('div', { class: 'table ' + cls }, null, parent);
  const t = el('table', roles ? { role: 'table' } : {}, null, wrap);
  el('caption', {}, caption, t);
  const tr = el('tr', roles ? { role: 'row' } : {}, null, el('thead', roles ? { role: 'rowgroup' } : {}, null, t));
  for (const h of head)
    el('th', roles ? { scope: 'col', role: 'columnheader' } : { scope: 'col' }, h, tr);
  const body = el('tbody', roles ? { role: 'rowgroup' } : {}, null, t);
  for (const r of rows)
    row(body, r, null, roles);
  // Outside the table's scrolling box; the section's one listener copies.
  el('button', { type: 'button', class: 'copy', 'aria-label': `${COPY}：${name}` }, COPY, parent);
  return t;
}

function row(body, cells, cls = null, roles = false) {
  const tr = el('tr', { ...(cls ? { class: cls } : {}), ...(roles ? { role: 'row' } : {}) }, null, body);
  cells.forEach((c, i) => el(i === 0 ? 'th' : 'td', i > 0 ? roles ? { role: 'cell' } : {}
    : roles ? { scope: 'row', role: 'rowheader' } : { scope: 'row' }, c, tr));
  return tr;
}

const COPY = 'TSV でコピー';
const timers = new WeakMap();  // each button's and the live region's last

// A copy, said on its button and to screen readers: done, or failed where
// neither the clipboard nor the older command took it.  Their live region
// (design-said) is made at the first copy, and each message put in a
// moment after it is emptied, so that the same message is heard again.
function copy(text, button) {
  const said = document.getElementById('design-said') ??
    el('p', { id: 'design-said', class: 'unseen', role: 'status' }, null, button.closest('#design'));
  const tell = (ok, name) => {
    button.textContent = ok ? 'コピーしました' : 'コピーできませんでした';
    button.classList.toggle('failed', !ok);
    said.textContent = '';
    clearTimeout(timers.get(said));
    timers.set(said, setTimeout(() => {
      said.textContent = ok ? `${name}をコピーしました。 / Copied.` : `${name}をコピーできませんでした。` +
        '表を選んでコピーしてください。 / The copy failed: select the table and copy it.';
    }, 100));
    clearTimeout(timers.get(button));
    timers.set(button, setTimeout(() => { button.textContent = COPY; button.classList.remove('failed'); }, 1500));
  };
  const name = (button.getAttribute('aria-label') ?? '').replace(`${COPY}：`, '');
  const fallback = () => {
    const area = el('textarea', { class: 'unseen' }, null, document.body);
    area.value = text;
    area.select();
    let ok = false;
    try {
      ok = document.execCommand('copy') === true;
    } catch {
      ok = false;
    }
    area.remove();
    tell(ok, name);
  };
  if (navigator.clipboard?.writeText)
    navigator.clipboard.writeText(text).then(() => tell(true, name), fallback);
  else
    fallback();
}

// The notes of a stage, as a list: each in Japanese and English.
function noteList(list, notes) {
  list.replaceChildren();
  for (const [kind, , ja, en] of notes) {
    const li = el('li', { 'data-kind': kind }, null, list);
    el('p', {}, ja, li);
    el('p', { lang: 'en' }, en, li);
  }
}

// The table of circuits' last cell: the row's notes, their kinds in short
// after 注, the whole text on focus (and as its title), both in the copy;
// or why the row was not solved as typed.  Its copy is two cells, the
// entry solved (its symbol) and the notes.
const REFUSED = '入力できません', UNSOLVED = '入力どおりには解いていません';
function noteCell(td, notes, solved = '') {
  td.replaceChildren();
  td.dataset.copy = `${solved}\t`;
  if (notes.length === 0)
    return;
  const brief = notes.map(n => n[1]).join('・'), whole = notes.map(n => n[2]).join(' ');
  td.tabIndex = 0;
  td.title = whole;
  td.dataset.copy = `${solved}\t${brief}：${whole}`;
  td.classList.add('noted');
  el('span', { class: 'brief' }, `注：${brief}`, td);
  el('span', { class: 'whole' }, whole, td);
}

function reasonCell(td, why) {
  td.textContent = `${REFUSED}：${why}`;
  td.dataset.copy = `\t${td.textContent}`;
  td.classList.add('reason');
}

// A solved value: said so in its text (a mark, and words for a screen
// reader), its number alone in the copy.
function solvedCell(td) {
  td.classList.add('solved');
  td.dataset.copy = td.textContent;
  el('span', { class: 'mark', 'aria-hidden': 'true' }, '*', td);
  el('span', { class: 'unseen' }, '（求めた値）', td);
}

// The standard values' tables: each hFE column named min, design or max;
// in each cell Vc over Ic, copied as two numbers under two heads; the row
// whose Vc comes nearest the design's said so in words, with the reasons
// for any cell that the program refused.
const WHICH_HFE = ['最小', '設計', '最大'];
function standardTables(parent, list, what, name, stage) {
  for (const s of list) {
    const heads = s.hfes.map((h, k) => `hFE ${WHICH_HFE[k]} ${h}`);
    const rows = s.rows.map((r, i) => [r[0], ...r.slice(1).map(() => ''),
      [i === s.nearest ? '最も近い' : '', ...r.slice(1).filter(c => c.why).map(c => c.why)].filter(t => t).join('。')]);
    const t = table(parent, `${NAMES[s.q][0]} ${NAMES[s.q][1]} ${what(s.q)} の近くの ${s.series} の値（${stage(s.q)}）`,
      `${name}${NAMES[s.q][1]} ${s.series} の表`, [`${NAMES[s.q][1]} (KΩ)`, ...heads, '設計の Vc に'], rows, 'standard');
    t.tBodies[0].rows[s.nearest]?.classList.add('nearest');
    heads.forEach((h, k) => { t.tHead.rows[0].cells[k + 1].dataset.copy = `${h} Vc (V)\t${h} Ic (mA)`; });
    s.rows.forEach((r, i) => r.slice(1).forEach((c, k) => {
      const td = t.tBodies[0].rows[i].cells[k + 1];
      td.dataset.copy = c.why ? '\t' : `${c.vc}\t${c.ic}`;
      if (c.why)
        td.textContent = '—';
      else
        td.append(el('span', {}, `${c.vc} V`), el('span', { class: 'sep' }, ' / '), el('span', {}, `${c.ic} mA`));
    }));
  }
}

// The pairs of standard values: a table for each series, each pair's Vc
// and Ic at the design hFE and its worst-case range; the pair nearest the
// design (the current wanted, or the design's Vc) said so in words.
function pairTables(parent, list, name) {
  for (const p of list) {
    if (p.rows.length === 0)
      continue;
    const by = p.by === 'ic' ? '目標の Ic に最も近い' : '設計の Vc に最も近い';
    const t = table(parent, `Rb と Rc の組（${p.series}）：設計の hFE での Vc と Ic、最悪の場合の幅`, `${name}Rb と Rc の組 ${p.series} の表`,
      ['Rb (KΩ)', 'Rc (KΩ)', 'Vc (V)', 'Ic (mA)', 'Vc 最低 (V)', 'Vc 最高 (V)', 'Ic 最小 (mA)', 'Ic 最大 (mA)', '設計に'],
      p.rows.map((r, i) => [r.Rb, r.Rc, r.Vc, r.Ic, r.vc_low, r.vc_high, r.ic_low, r.ic_high, i === p.nearest ? by : '']),
      'pairs');
    t.tBodies[0].rows[p.nearest]?.classList.add('nearest');
  }
}

// Each table's box marked where it scrolls sideways (a phone), so that its
// style shows that it does; a box that scrolls is reached by Tab, to scroll
// it by keys.  Marked again whenever the box or its table changes size
// (the screen turned, the fonts in).
function mark(box) {
  const wide = box.scrollWidth > box.clientWidth + 1;
  box.classList.toggle('scrolls', wide);
  if (wide)
    box.tabIndex = 0;
  else
    box.removeAttribute('tabindex');
}
// (In the next frame: a mark changes the box's height, which marked within
// the observer's own delivery would be a loop it reports as an error.)
const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(seen => {
  const boxes = new Set(seen.map(e => e.target.closest('.table')));
  requestAnimationFrame(() => boxes.forEach(b => b?.isConnected && mark(b)));
});
function scrolling(parent) {
  for (const box of parent.querySelectorAll('.table')) {
    mark(box);
    sizes?.observe(box);
    sizes?.observe(box.querySelector('table'));
  }
}

// The live children of `live` made like those of `fresh`, node by node:
// what is the same kind of node is kept and changed, so that a control
// with the focus keeps it.
function morph(live, fresh) {
  const want = [...fresh.childNodes];
  want.forEach((n, i) => {
    const o = live.childNodes[i];
    if (!o)
      live.append(n);
    else if (o.nodeType !== n.nodeType || o.nodeName !== n.nodeName)
      live.replaceChild(n, o);
    else if (n.nodeType !== Node.ELEMENT_NODE) {
      if (o.nodeValue !== n.nodeValue)
        o.nodeValue = n.nodeValue;
    } else {
      for (const a of [...o.attributes])
        if (!n.hasAttribute(a.name))
          o.removeAttribute(a.name);
      for (const a of n.attributes)
        if (o.getAttribute(a.name) !== a.value)
          o.setAttribute(a.name, a.value);
      morph(o, n);
    }
  });
  while (live.childNodes.length > want.length)
    live.lastChild.remove();
}

export class DesignView {
  constructor(circuit) {
    const box = this.box = document.getElementById('design');
    // Shown once its style is in, so that it never shows unstyled; styled
    // settles then (or when the style cannot be had).
    const style = el('link', { rel: 'stylesheet', href: 'design.css' }, null, document.head);
    this.styled = new Promise(done => {
      style.addEventListener('load', () => { box.hidden = false; done(); });
      style.addEventListener('error', () => done());
    });
    box.open = stored(KEY) !== 'hidden';
    box.addEventListener('toggle', () => {
      store(KEY, box.open ? 'shown' : 'hidden');
      if (box.open)
        this.schedule();
    });
    this.$ = id => document.getElementById('design-' + id);
    this.solver = null;
    // A cycle read whole, all six entries and both currents: one read only
    // in part is not a stage to design.
    const whole = c => c && [...ENTRIES, 'Ic', 'Ib'].every(q => c.values[q] !== undefined);
    this.cycle = whole(circuit.cycle) ? circuit.cycle : null;
    this.pending = false;
    circuit.box.addEventListener('cycle', e => {
      if (!whole(e.detail))
        return;
      this.cycle = e.detail;
      this.schedule();
    });
    const tolerances = el('datalist', { id: 'design-tolerances' }, null, box);
    for (const t of TOLERANCES)
      el('option', { value: t }, null, tolerances);
    this.$('tol').setAttribute('list', 'design-tolerances');
    const saved = { ...JSON.parse(stored(WORST) || '{}') };
    const range = stored(RANGE);
    // The spread as typed, and the design hFE of the stage it was typed for.
    this.rangeHfe = null;
    if (range)
      [saved.min, saved.max, this.rangeHfe = null] = JSON.parse(range);
    for (const f of FIELDS) {
      // Named as its errors name it (温度の下限, not the label's 温度).
      this.$(f).setAttribute('aria-label', FIELD_NAMES[f][0]);
      this.$(f).value = saved[f] ?? DEFAULTS[f];
      this.$(f).addEventListener('change', () => this.fieldsChanged());
    }
    this.opts = fields(this.texts()).values ?? fields({}).values;
    this.why = el('p', { id: 'design-why', class: 'why', role: 'status' });
    this.$('solve').addEventListener('click', () => this.table());
    box.addEventListener('click', e => {
      const b = e.target.closest?.('button.copy');
      if (b)
        copy(tsv(b.previousElementSibling.querySelector('table')), b);
    });
    this.schedule();
  }

  texts() {
    return Object.fromEntries(FIELDS.map(f => [f, this.$(f).value]));
  }

  load() {
    this.loading = this.loading || fetch('biasdesign.wasm').then(r => {
      if (!r.ok)
        throw new Error(`HTTP ${r.status}`);
      return Solver.load(r);
    }).then(s => { this.solver = s; }, e => {
      this.loading = null;
      this.$('state').textContent = `設計の計算を読み込めませんでした（${e.message}）。 / The design solver could not be loaded.`;
      throw e;
    });
    return this.loading;
  }

  // In the frames after the cycle: its drawing and prompt first.
  schedule() {
    if (this.pending)
      return;
    this.pending = true;
    requestAnimationFrame(() => setTimeout(() => {
      this.pending = false;
      if (this.cycle && this.box.open)
        this.load().then(() => this.draw(), () => {});
    }));
  }

  // The fields read again: one refused says why beside it, and nothing is
  // drawn again; all taken, they are remembered (the spread's two emptied:
  // its default) and the section drawn with them.
  fieldsChanged() {
    const f = fields(this.texts());
    for (const name of FIELDS) {
      this.$(name).setAttribute('aria-invalid', String(name === f.field));
      if (name === f.field)
        this.$(name).setAttribute('aria-describedby', 'design-why');
      else
        this.$(name).removeAttribute('aria-describedby');
    }
    if (f.why) {
      this.why.replaceChildren(f.why, el('span', { lang: 'en' }, f.en));
      this.$(f.field).closest('p').after(this.why);
      return;
    }
    this.why.remove();
    this.opts = f.values;
    this.rangeHfe = f.values.min === '' ? null : this.cycle?.values.Hfe.text ?? null;
    this.storeRange();
    store(WORST, JSON.stringify(Object.fromEntries(['tmin', 'tmax', 'tol', 'drift', 'xtb', 'theta', 'supply', 'vbe', 'rs', 'rl', 'vcesat']
      .map(k => [k, f.values[k]]))));
    this.schedule();
  }

  storeRange() {
    store(RANGE, this.opts.min === '' ? null : JSON.stringify([this.opts.min, this.opts.max, this.rangeHfe]));
  }

  draw() {
    this.started = performance.now();
    const d = design(this.solver, this.cycle, { ...this.opts, hfe: this.rangeHfe });
    this.shown = d;
    // A spread typed for another stage that does not hold this one's hFE:
    // gone, the default back in its fields.
    if (d.spread && this.opts.min !== '' && !d.kept && d.spread.min !== this.opts.min) {
      this.opts = { ...this.opts, min: '', max: '' };
      this.$('min').value = this.$('max').value = '';
      this.rangeHfe = null;
      this.storeRange();
    }
    this.$('state').textContent = `${this.cycle.number}回目の計算：` +
      ENTRIES.map(q => `${NAMES[q][1]} ${short(this.cycle.values[q].text)}`).join('、');
    noteList(this.$('notes'), d.notes);
    if (this.opts.min === '' && d.spread) {
      this.$('min').placeholder = d.spread.min;
      this.$('max').placeholder = d.spread.max;
    }
    this.box.classList.toggle('alone', d.alone);
    this.box.classList.toggle('none', d.none !== null);
    this.$('none').textContent = d.none ?? '';
    // Drawn off the page, then the page's parts made like it.
    const ids = ['worst', 'spread', 'target', 'standards', 'S', 'G', 'amp'];
    const fresh = ids.map(() => document.createElement('div'));
    if (!d.alone && d.none === null) {
      this.parts(d, ...fresh);
      ampPart(fresh[6], amplifier(this.solver, d, this.opts), d, this.opts);
    }
    ids.forEach((id, i) => morph(this.$(id), fresh[i]));
    scrolling(this.box);
    this.done();
  }

  parts(d, worstEl, spreadEl, targetEl, std, S, G) {
    if (d.sens) {
      S.textContent = `hFE 感度 (ΔIc/Ic)/(ΔhFE/hFE) = Rb/(Rb + hFE·Rc) = ${d.sens.S}：hFE が 10 % 変わると、` +
        `Ic は約 ${d.sens.S10} % 変わります（小さいほど、帰還が hFE のばらつきを抑えています）。`;
      G.textContent = `Vbe 感度 ΔIc/(−ΔVbe) = hFE/(Rb + hFE·Rc) = ${d.sens.G} mA/V：Vbe が 10 mV 下がると、` +
        `Ic は約 ${d.sens.G10} µA 増えます（温度が上がると Vbe が下がり、Ic はこの感度で増えます）。`;
    }
    if (d.why) {
      el('p', {}, d.why, spreadEl);
      return;
    }
    const e = d.entries, o = this.opts, R = d.resistors;
    // The model's coefficients as used, for the captions: printed and
    // copied with the tables, where the fields are not.
    const model = `Vbe の温度係数 ${o.drift} mV/K、XTB ${o.xtb}`;
    const w = d.worst;
    if (d.kept)
      el('p', { class: 'kept' }, `hFE 最小〜最大（${d.spread.min}〜${d.spread.max}）は前の段で入れた値のままです。この段の hFE ` +
        `${e[4]} を含むので使っています。 / The hFE range typed for another stage is kept, as it holds this stage's hFE.`, worstEl);
    if (w?.why)
      el('p', {}, w.why, worstEl);
    else if (w) {
      const supply = Number(o.supply) > 0, cols = ['T', 'Tj', ...supply ? ['Vcc'] : [], 'hFE', 'Vbe', 'Rb', 'Rc', 'Vc', 'Ic', 'Ib', 'P'];
      const HEAD = { T: 'T (°C)', Tj: 'Tj (°C)', Vcc: 'Vcc (V)', hFE: 'hFE', Vbe: 'Vbe (V)', Rb: 'Rb (KΩ)', Rc: 'Rc (KΩ)',
        Vc: 'Vc (V)', Ic: 'Ic (mA)', Ib: 'Ib (µA)', P: 'P (mW)' };
      const more = [Number(o.theta) > 0 ? `θJA ${o.theta} K/W` : '自己発熱なし', supply ? `電源 ±${o.supply} %` : '',
        Number(o.vbe) > 0 ? `Vbe ±${o.vbe} mV` : ''].filter(t => t).join('、');
      const t = table(worstEl, `最悪：T ${o.tmin}〜${o.tmax} °C、hFE ${d.spread.min}〜${d.spread.max}（25 °C）、` +
        `抵抗 ±${o.tol} %、${more}、${model}（Vcc ${e[0]} V、Rb ${R.Rb}、Rc ${R.Rc}、Vbe ${e[5]} V）`, '最悪の場合の表',
        ['組み合わせ', ...cols.map(c => HEAD[c])], w.rows.map(r => [r.which.map(k => WHICH[k]).join('・'), ...cols.map(c => r[c])]),
        'worst');
      t.tBodies[0].rows[0]?.classList.add('design');
      const g = w.range;
      el('p', { class: 'range' }, `Vc ${g.vc[0]}〜${g.vc[1]} V、Ic ${g.ic[0]}〜${g.ic[1]} mA。余裕は Vc 最低の角で ` +
        `Vc − Vbe = ${g.low} V、Vc 最高の角で Vcc − Vc = ${g.high} V。`, worstEl);
      if (w.heat)
        el('p', { class: 'range' }, `トランジスタの電力（Vce·Ic + Vbe·Ib、Ic はコレクタ電流 = プログラムの Ic − Ib）：設計点で ` +
          `${w.heat.P} mW、接合温度 Tj ${w.heat.Tj} °C（25 °C で）。 / The transistor's power, Vce·Ic + Vbe·Ib with Ic the ` +
          `collector current (the program's Ic less Ib): ${w.heat.P} mW at the design point, its junction at ${w.heat.Tj} °C.`,
        worstEl);
      el('p', { class: 'hint' }, `${DIGITS} / ${DIGITS_EN}`, worstEl);
    }
    // The spread, and beside each row the band the plot shades; the
    // reason for a row that the program refused in a column of its own.
    const band = new Map((w?.band ?? []).map(b => [b[0], b.slice(1)]));
    const refused = d.spread.rows.some(r => r.length > 4);
    const head = ['hFE', 'Vc (V)', 'Ic (mA)', 'Ib (µA)', ...band.size ? ['Vc 最低 (V)', 'Vc 最高 (V)', 'Ic 最小 (mA)',
      'Ic 最大 (mA)'] : [], ...refused ? ['注'] : []];
    const t = table(spreadEl, `hFE ${d.spread.min}〜${d.spread.max} での動作点（25 °C。Vcc ${e[0]} V、Rb ${R.Rb}、` +
      `Rc ${R.Rc}、Vbe ${e[5]} V）` + (band.size ? `。最低・最高・最小・最大は、その hFE での T ${o.tmin}〜${o.tmax} °C と` +
      `抵抗 ±${o.tol} % の最悪の幅（${model}）` : ''), 'hFE のばらつきの表', head,
    d.spread.rows.map(r => [...r.slice(0, 4), ...band.size ? band.get(r[0]) ?? ['', '', '', ''] : [],
      ...refused ? [r[4] ?? ''] : []]), 'spread');
    t.id = 'design-spread-table';
    if (refused)
      [...t.tBodies[0].rows].forEach(tr => tr.lastElementChild.classList.add('reason'));
    t.querySelectorAll('tbody tr').forEach((tr, i) => {
      if (d.spread.rows[i][0] === d.spread.design)
        tr.classList.add('design');
    });
    plot(spreadEl, d.spread, w?.band ?? [], e[0], t);
    if (d.target) {
      const g = d.target;
      if (g.why) {
        const p = el('p', { class: 'why' }, g.why, targetEl);
        if (g.en)
          el('span', { lang: 'en' }, g.en, p);
      } else {
        el('p', { class: 'result' }, `Ic ${g.ic} mA：Rc = (Vcc − Vc)/Ic = ${g.said.Rc}、Rb = ${g.said.Rb}` +
          `（Vcc ${e[0]} V、Vc ${e[1]} V、hFE ${e[4]}、Vbe ${e[5]} V）。このとき Ic ${g.Ic} mA、Ib ${g.Ib} µA。` +
          `プログラムには ${g.cells.join(' ')} と入れた計算です。`, targetEl);
        if (g.notes.length)
          noteList(el('ul', { class: 'notes', 'aria-label': '目標の Ic の注意' }, null, targetEl), g.notes);
        standardTables(targetEl, g.standards, q => g.said[q], '目標の Ic の ', q => `目標の Ic ${g.ic} mA。Vcc ${e[0]} V、` +
          `Vc ${e[1]} V、${q === 'Rb' ? `Rc ${g.said.Rc}` : `Rb ${g.said.Rb}`}、Vbe ${e[5]} V`);
        pairTables(targetEl, g.pairs ?? [], '目標の Ic の ');
      }
    }
    standardTables(std, d.standards, q => R[q], '', q => `Vcc ${e[0]} V、設計の Vc ${e[1]} V、` +
      `${q === 'Rb' ? `Rc ${R.Rc}` : `Rb ${R.Rb}`}、Vbe ${e[5]} V`);
    pairTables(std, d.pairs, '');
  }

  done() {
    this.box.classList.add('reported');
    // How long it took, for the benchmark.
    this.box.dispatchEvent(new CustomEvent('drawn', { detail: { ms: performance.now() - this.started } }));
  }

  // The pasted table, a slice at a time, so that the page keeps drawing.
  table() {
    const text = this.$('paste').value;
    const out = this.$('circuits');
    out.replaceChildren();  // the table and its button
    const head = [...ENTRIES.map(q => NAMES[q][1] + (NAMES[q][2] ? ` (${NAMES[q][2]})` : '')), 'Ic (mA)',
      'Ib (µA)', '注'];
    const t = table(out, '回路の表（* と青地は求めた値）', '回路の表', head, [], 'circuits', true);
    t.tHead.rows[0].lastElementChild.dataset.copy = '求めた値\t注';
    const body = t.tBodies[0], status = this.$('progress');
    const job = this.job = {};
    this.load().then(() => {
      const rows = circuits(this.solver, text, this.opts);
      let n = 0, bad = 0, noted = 0, header = false;
      // The rows, and the count, go into the page a few times a second, not
      // at every slice: each frame that changes the page costs the browser
      // in proportion to all the rows there, and a slice's worth a frame
      // made 10,000 rows quadratic.
      let frag = document.createDocumentFragment(), shown = performance.now();
      const slice = () => {
        if (this.job !== job)
          return;
        const until = performance.now() + 12;
        let next;
        while (performance.now() < until && !(next = rows.next()).done) {
          const [cells, r] = next.value;
          if (r.header) {
            header = true;
            continue;
          }
          n++;
          if (r.values && r.alone) {
            // More than one 999: the first solved with the others taken as
            // the value 999, which is no stage as typed; its entries as
            // typed, no currents, and its note.
            noted++;
            const tr = row(frag, [...cells, '', '', ''], 'alone', true);
            noteCell(tr.cells[8], r.notes);
            tr.cells[8].querySelector('.brief').textContent = `${UNSOLVED}：${r.notes.map(n => n[1]).join('・')}`;
            tr.cells[8].dataset.copy = `\t${UNSOLVED}：${tr.cells[8].dataset.copy.slice(1)}`;
          } else if (r.values) {
            const tr = row(frag, [...ENTRIES.map(q => r.values[q].text), r.fine.Ic, r.fine.Ib, ''], null, true);
            ENTRIES.forEach((q, i) => r.values[q].solved && solvedCell(tr.cells[i]));
            noted += r.notes.length > 0;
            noteCell(tr.cells[8], r.notes, ENTRIES.filter(q => r.values[q].solved).map(q => NAMES[q][1]).join('、'));
          } else {
            bad++;
            reasonCell(row(frag, [...ENTRIES.map((q, i) => cells[i] ?? ''), '', '', ''], 'refused', true).cells[8], r.why);
          }
        }
        if (next?.done || performance.now() - shown > 250) {
          body.append(frag);
          frag = document.createDocumentFragment();
          shown = performance.now();
          status.textContent = `${n} 行（うち入力できない行 ${bad}、注のある行 ${noted}）` +
            (header ? '。見出しの行は飛ばしました' : '') + (next?.done ? '' : ' …');
        }
        if (next?.done) {
          scrolling(out);
          out.dispatchEvent(new CustomEvent('solved', { detail: { rows: n } }));
          return;
        }
        setTimeout(slice);
      };
      slice();
    }, () => {});
  }
}

// The design section's part 増幅器として: the stage as an amplifier at its
// design point and at the worst case's corners, each figure design-amp.cpp's
// (through design_amp), and its SPICE netlist (design-netlist.js), shown,
// copied and downloaded.
//
// Promises:
//  - amplifier(solver, d, f) answers, for what design() (design-model.js)
//    answered with the fields f: null where the section draws nothing for
//    the cycle; { why, en } where a note makes the stage no amplifier; or
//    { figures, part, corners, range, lines }: figures and part the design
//    point's amp and part records, corners each run of the netlist ({
//    which, T, hFE, Vbe, Rb, Rc, figures, part }, the 最悪 rows with their
//    Vc and Ic too; for a corner with no figures, its why), range the lowest and highest Av and Zin and the
//    least swing over the corners, lines the netlist.
//  - ampPart(parent, amp, d, f) draws it into parent.
import { ENTRIES } from './design-solver.js';
import { WHICH } from './design-model.js';
import { netlist, FILE } from './design-netlist.js';

// A stage's run of design_amp: its records by name, or its why.
function run(solver, cells, T, f) {
  const [Vcc, Vc, Rb, Rc, Hfe, Vbe] = cells;
  const done = solver.amp({ Vcc, Vc, Rb, Rc, Hfe, Vbe, T, Rs: f.rs, RL: f.rl === '' ? '+INF' : f.rl, vce_sat: f.vcesat,
    xtb: f.xtb, drift: f.drift });
  if (done === null)
    return null;
  const of = name => done.records.find(r => r.record === name);
  return done.r === 1 ? { figures: of('amp'), part: of('part') } : { why: of('not_amp').ja, en: of('not_amp').en };
}

export function amplifier(solver, d, f) {
  if (d.alone || d.none !== null)
    return null;
  // The cycle as typed; one with nothing solved, whose six values need not
  // make one stage, with Vc solved from the others, as the worst case has it.
  const cells = ENTRIES.map((q, i) => d.solved.includes(q) ? '999' : d.entries[i]);
  if (d.solved.length === 0)
    cells[1] = '999';
  const point = run(solver, cells, '25', f);
  if (point === null || point.why)
    return point;
  const corners = [{ which: ['nominal'], T: '25', hFE: d.entries[4], Vbe: d.entries[5], Rb: d.entries[2], Rc: d.entries[3],
    Vc: point.figures.Vc, ...point }];
  // The worst case's corners, read by their fields' names; a corner's own
  // supply where the worst case gives one.
  // Each at its junction's temperature, where its hFE and Vbe are.
  for (const r of d.worst?.rows ?? []) {
    const which = r.which;
    if (which.includes('nominal'))
      continue;
    const at = run(solver, [r.Vcc, '999', r.Rb, r.Rc, r.hFE, r.Vbe], r.Tj, f);
    if (at !== null)
      corners.push({ which, T: r.Tj, hFE: r.hFE, Vbe: r.Vbe, Rb: r.Rb, Rc: r.Rc, Vc: r.Vc, Ic: r.Ic, ...at });
  }
  const sound = corners.filter(c => c.figures);
  const ends = key => {
    const v = sound.map(c => c.figures[key]), n = v.map(Number);
    return [v[n.indexOf(Math.min(...n))], v[n.indexOf(Math.max(...n))]];
  };
  const amp = { figures: point.figures, part: point.part, corners, range: { Av: ends('Av'), Zin: ends('Zin'),
    swing: ends('swing')[0] } };
  amp.lines = netlist(amp, cells, f);
  return amp;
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

// A cell in Japanese with its English line under it.
function both(parent, ja, en) {
  el('span', {}, ja, parent);
  el('span', { lang: 'en' }, en, parent);
}

const minus = t => String(t).replace(/^-/, '−');

function copied(button, text) {
  const done = () => {
    button.textContent = 'コピーしました';
    setTimeout(() => { button.textContent = 'ネットリストをコピー'; }, 1500);
  };
  if (navigator.clipboard?.writeText)
    navigator.clipboard.writeText(text).then(done, () => {});
}

export function ampPart(parent, amp, d, f) {
  if (amp === null)
    return;
  if (amp.why) {
    el('p', { class: 'why' }, amp.why, parent);
    el('p', { lang: 'en', class: 'why' }, amp.en, parent);
    return;
  }
  const a = amp.figures, rs = `Rs ${f.rs} KΩ`, rl = f.rl === '' ? '負荷なし' : `RL ${f.rl} KΩ`;
  const rlEn = f.rl === '' ? 'no load' : `RL ${f.rl} kΩ`;
  const rows = [
    ['gm', a.gm, 'mS', `相互コンダクタンス Ic/VT（コレクタ電流 Ic ${a.Ic} mA、VT = kT/q = ${a.VT} mV、25 °C）`,
      `transconductance Ic/VT (collector current ${a.Ic} mA, VT = kT/q = ${a.VT} mV at 25 °C)`],
    ['rπ', a.rpi, 'KΩ', `ベース・エミッタ間の小信号抵抗 β/gm（β = hFE − 1 = ${a.beta}）`,
      `base-emitter small-signal resistance β/gm (β = hFE − 1 = ${a.beta})`],
    ['Av', minus(a.Av), 'V/V', `ベースからコレクタへの電圧利得 vc/vb、${a.Av_dB} dB（Rb の帰還を含む。${rl}）`,
      `voltage gain vc/vb, base to collector, ${a.Av_dB} dB (the feedback through Rb included; ${rlEn})`],
    ['Zin', a.Zin, 'KΩ', `ベースの入力インピーダンス rπ ∥ Rb/(1 − Av)（Rb のミラー分 ${a.miller} KΩ）`,
      `input impedance at the base, rπ ∥ Rb/(1 − Av) (Rb's Miller part ${a.miller} kΩ)`],
    ['Zout', a.Zout, 'KΩ', `コレクタの出力インピーダンス（信号源抵抗 ${rs} のとき。負荷は含まない）`,
      `output impedance at the collector, driven from Rs ${f.rs} kΩ (the load not included)`],
    ['vout/vs', minus(a.Avs), 'V/V', `信号源からの利得 Av·Zin/(Rs + Zin)、${a.Avs_dB} dB（${rs}、${rl}）`,
      `overall gain from the source, Av·Zin/(Rs + Zin), ${a.Avs_dB} dB (Rs ${f.rs} kΩ, ${rlEn})`],
    ['飽和側', a.sat, 'V', `出力の振幅（ピーク）の上限、下向き：Vc − Vce(sat)（Vce(sat) ${f.vcesat} V）`,
      `peak output swing downwards, Vc − Vce(sat) (Vce(sat) ${f.vcesat} V)`],
    ['遮断側', a.cut, 'V', `上向き：Ic が 0 になるまで、Ic × 交流負荷 |Av|/gm = ${a.Rac} KΩ`,
      `upwards, until the collector current is gone: Ic times the AC load |Av|/gm = ${a.Rac} kΩ`],
    ['ひずまない振幅', a.swing, 'V', '設計点での出力の最大振幅（ピーク）：両者の小さい方',
      'the largest undistorted peak output swing at the design point: the lesser of the two'],
  ];
  const wrap = el('div', { class: 'table' }, null, parent);
  const t = el('table', { class: 'amp' }, null, wrap);
  el('caption', {}, `増幅器としての値（設計点、25 °C、1 kHz）`, t);
  const head = el('tr', {}, null, el('thead', {}, null, t));
  for (const h of ['記号', '値', '単位', '意味'])
    el('th', { scope: 'col' }, h, head);
  const body = el('tbody', {}, null, t);
  for (const [sym, v, unit, ja, en] of rows) {
    const tr = el('tr', {}, null, body);
    el('th', { scope: 'row' }, sym, tr);
    el('td', {}, v, tr);
    el('td', { class: 'unit' }, unit, tr);
    both(el('td', { class: 'meaning' }, null, tr), ja, en);
  }

  // At the worst case's corners.
  if (amp.corners.length > 1) {
    const w = el('div', { class: 'table' }, null, parent);
    const ct = el('table', { class: 'amp-corners' }, null, w);
    el('caption', {}, '最悪の場合の角で', ct);
    const hr = el('tr', {}, null, el('thead', {}, null, ct));
    for (const h of ['組み合わせ', 'T (°C)', 'Av (V/V)', 'Zin (KΩ)', '飽和側 (V)', '遮断側 (V)'])
      el('th', { scope: 'col' }, h, hr);
    const cb = el('tbody', {}, null, ct);
    for (const c of amp.corners) {
      const tr = el('tr', c.which.includes('nominal') ? { class: 'design' } : {}, null, cb);
      el('th', { scope: 'row' }, c.which.map(k => WHICH[k]).join('・'), tr);
      el('td', {}, c.T, tr);
      if (c.figures) {
        for (const v of [minus(c.figures.Av), c.figures.Zin, c.figures.sat, c.figures.cut])
          el('td', {}, v, tr);
      } else {
        el('td', { colspan: '4', class: 'reason' }, c.why, tr);
      }
    }
    const g = amp.range;
    const p = el('p', { class: 'range' }, null, parent);
    both(p, `角での Av ${minus(g.Av[0])}〜${minus(g.Av[1])}、Zin ${g.Zin[0]}〜${g.Zin[1]} KΩ、ひずまない振幅は最小 ${g.swing} V。`,
      `Over the corners Av ${minus(g.Av[0])} to ${minus(g.Av[1])}, Zin ${g.Zin[0]} to ${g.Zin[1]} kΩ; ` +
      `the undistorted swing ${g.swing} V at least.`);
  }

  // The netlist: its text, a copy and a download.
  const text = amp.lines.join('\n') + '\n';
  const box = el('div', { class: 'netlist' }, null, parent);
  const title = el('p', {}, null, box);
  both(title, `SPICE のネットリスト（${FILE}）：同じ理想化した部品で、設計点と最悪の場合の角を ngspice -b ${FILE} で確かめられます。`,
    `A SPICE netlist (${FILE}) of the same idealised part: ngspice -b ${FILE} runs the design point and the worst corners.`);
  el('pre', { tabindex: '0', 'aria-label': 'SPICE のネットリスト' }, text, box);
  const buttons = el('p', {}, null, box);
  const b = el('button', { type: 'button', class: 'netlist-copy' }, 'ネットリストをコピー', buttons);
  // (A node that the redraw keeps keeps its listener: it reads the text
  // shown at the click.)
  b.addEventListener('click', e => copied(e.currentTarget,
    e.currentTarget.closest('.netlist').querySelector('pre').textContent));
  buttons.append(' ');
  el('a', { href: 'data:application/x-spice;charset=utf-8,' + encodeURIComponent(text), download: FILE,
    class: 'netlist-download' }, `${FILE} をダウンロード`, buttons);
}

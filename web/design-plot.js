// The design section's plot: Vc and Ic against hFE on a log scale, the 25 °C
// lines and, shaded around them, the worst-case band over temperature and
// tolerance.  Vc runs from 0 to Vcc and Ic from 0, so that a change is drawn
// at its true size; both share one grid of round values, each labelled on
// its own side.  The hFE points are the grid's verticals, three of them
// labelled; Vcc and the design point are labelled with the program's
// digits, the point ringed.
//
// Promises: plot(parent, spread, band, vcc, table) draws the spread's rows
// ([hFE, Vc, Ic, Ib]) and the band's ([hFE, Vc low, Vc high, Ic low, Ic
// high]; may be empty) into a new svg in parent, up to the supply vcc (the
// entry's text); table is the table that holds the same values, which the
// svg names in its description and points at as its details.
import { svgEl } from './circuit.js';
import { finite } from './design-model.js';

// The smallest round step (1, 2, 2.5 or 5 times a power of ten) of at
// least x.
function round(x) {
  const k = Math.floor(Math.log10(x));
  for (const e of [k, k + 1])
    for (const m of [1, 2, 2.5, 5])
      if (m * 10 ** e >= x * (1 - 1e-9))
        return m * 10 ** e;
  return 10 ** (k + 2);
}

// An axis over lo..hi in n steps of a round size, from a multiple of it;
// its values in as many decimals as the step has.
function axis(lo, hi, n) {
  let s = round((hi - lo || Math.abs(hi) || 1) / n), from = Math.floor(lo / s) * s;
  while (from + n * s < hi * (1 - 1e-9))
    from = Math.floor(lo / (s = round(s * 1.01))) * s;
  const e = Math.floor(Math.log10(s) + 1e-9), places = Math.max(0, -e + (Math.abs(s / 10 ** e - 2.5) < 1e-9 ? 1 : 0));
  return { from, to: from + n * s, ticks: Array.from({ length: n + 1 }, (_, i) => (from + i * s).toFixed(places)) };
}

export function plot(parent, s, band, vcc, table) {
  const rows = s.rows.filter(r => finite(r[1]) && finite(r[2]));
  const bands = band.filter(b => b.slice(1).every(finite));
  const svg = svgEl('svg', { viewBox: '0 0 400 250', role: 'img', 'aria-labelledby': 'design-plot-name',
    'aria-describedby': 'design-plot-desc', 'aria-details': table.id, class: 'plot' }, parent);
  svgEl('title', { id: 'design-plot-name' }, svg, 'hFE に対する Vc と Ic のグラフ（hFE ' + s.min + '〜' + s.max +
    (bands.length ? '、網掛けは温度と許容差による最悪の幅' : '') + '）');
  svgEl('desc', { id: 'design-plot-desc' }, svg, '描いた値はすべて、この下の表「' +
    table.caption.textContent + '」にあります。');
  if (rows.length < 2)
    return;
  const L = 60, R = 330, T = 30, B = 200;
  const x0 = Math.log(Number(rows[0][0])), x1 = Math.log(Number(rows[rows.length - 1][0]));
  const X = h => L + (R - L) * (Math.log(Number(h)) - x0) / (x1 - x0 || 1);
  // Vc from 0 (or below, where it is) to Vcc; Ic from 0 in as many steps.
  const vcs = [...rows.map(r => r[1]), ...bands.flatMap(b => [b[1], b[2]])].map(Number);
  const ics = [...rows.map(r => r[2]), ...bands.flatMap(b => [b[3], b[4]])].map(Number);
  const top = Math.max(Number(vcc), ...vcs), bottom = Math.min(0, ...vcs), span = top - bottom || 1;
  const n = Math.min(6, Math.max(3, Math.ceil(span / round(span / 6) - 1e-9)));
  const vc = axis(bottom, top, n), ic = axis(Math.min(0, ...ics), Math.max(...ics), n);
  const Y = a => t => B - (B - T) * (Number(t) - a.from) / (a.to - a.from);
  const vy = Y(vc), iy = Y(ic);
  const label = (x, y, anchor, text, cls) => svgEl('text', { x, y, 'text-anchor': anchor, class: cls }, svg, text);
  // The grid: a line for each round value, labelled on each side.
  vc.ticks.forEach((t, i) => {
    const y = vy(t).toFixed(1);
    svgEl('path', { class: 'grid', d: `M${L} ${y} H${R}` }, svg);
    label(L - 4, Number(y) + 4, 'end', t, 'vc tick');
    label(R + 4, Number(y) + 4, 'start', ic.ticks[i], 'ic tick');
  });
  for (const r of rows)
    svgEl('path', { class: 'grid', d: `M${X(r[0]).toFixed(1)} ${T} V${B}` }, svg);
  // Three hFE points labelled: the ends and the one nearest the middle.
  const mid = rows.reduce((m, r) => Math.abs(X(r[0]) - (L + R) / 2) < Math.abs(X(m[0]) - (L + R) / 2) ? r : m);
  for (const r of new Set([rows[0], mid, rows[rows.length - 1]]))
    label(X(r[0]).toFixed(1), B + 14, 'middle', r[0], 'tick');
  label((L + R) / 2, B + 34, 'middle', 'hFE', 'title');
  svgEl('text', { x: 14, y: (T + B) / 2, 'text-anchor': 'middle', class: 'title vc',
    transform: `rotate(-90 14 ${(T + B) / 2})` }, svg, 'Vc (V)');
  svgEl('text', { x: 388, y: (T + B) / 2, 'text-anchor': 'middle', class: 'title ic',
    transform: `rotate(90 388 ${(T + B) / 2})` }, svg, 'Ic (mA)');
  const area = (sc, lo, hi, cls) => svgEl('polygon', { class: cls, points: [...bands.map(b => [b[0], b[hi]]),
    ...bands.map(b => [b[0], b[lo]]).reverse()].map(([h, t]) => `${X(h).toFixed(1)},${sc(t).toFixed(1)}`).join(' ') }, svg);
  if (bands.length > 1) {
    area(vy, 1, 2, 'vc band');
    area(iy, 3, 4, 'ic band');
  }
  svgEl('path', { class: 'axis', d: `M${L} ${T} V${B} H${R} V${T}` }, svg);
  if (Number.isFinite(Number(vcc))) {
    const y = vy(vcc).toFixed(1);
    svgEl('path', { class: 'vc supply', d: `M${L} ${y} H${R}` }, svg);
    label(L + 4, Number(y) + 12, 'start', 'Vcc ' + vcc + ' V', 'vc');
  }
  const line = (sc, col, cls) => svgEl('polyline', { class: cls,
    points: rows.map(r => `${X(r[0]).toFixed(1)},${sc(r[col]).toFixed(1)}`).join(' ') }, svg);
  line(vy, 1, 'vc line');
  line(iy, 2, 'ic line');
  const d = rows.find(r => r[0] === s.design);
  if (d) {
    const x = X(d[0]);
    svgEl('path', { class: 'design', d: `M${x.toFixed(1)} ${T} V${B}` }, svg);
    svgEl('circle', { class: 'vc point', cx: x.toFixed(1), cy: vy(d[1]).toFixed(1), r: 4 }, svg);
    svgEl('circle', { class: 'ic point', cx: x.toFixed(1), cy: iy(d[2]).toFixed(1), r: 4 }, svg);
    label(Math.min(Math.max(x, 150), 240), T - 8, 'middle', `設計点 hFE ${d[0]}：Vc ${d[1]} V、Ic ${d[2]} mA`, 'design-label');
  }
}

// The design section's plot: Vc and Ic against hFE on a log scale, each
// with its own axis, the 25 °C line and, shaded around it, the worst-case
// band over temperature and tolerance; the ends of each axis labelled with
// the program's digits, the design point ringed.
//
// Promises: plot(parent, spread, band) draws the spread's rows ([hFE, Vc,
// Ic, Ib]) and the band's ([hFE, Vc low, Vc high, Ic low, Ic high]; may be
// empty) into a new svg in parent.
import { svgEl } from './circuit.js';
import { finite } from './design-model.js';

export function plot(parent, s, band) {
  const rows = s.rows.filter(r => finite(r[1]) && finite(r[2]));
  const bands = band.filter(b => b.slice(1).every(finite));
  const svg = svgEl('svg', { viewBox: '0 0 360 220', role: 'img', 'aria-labelledby': 'design-plot-name',
    class: 'plot' }, parent);
  svgEl('title', { id: 'design-plot-name' }, svg, 'hFE に対する Vc と Ic のグラフ（hFE ' + s.min + '〜' + s.max +
    (bands.length ? '、網掛けは温度と許容差による最悪の幅' : '') + '）');
  if (rows.length < 2)
    return;
  const L = 56, R = 304, T = 22, B = 176;
  const x0 = Math.log(Number(rows[0][0])), x1 = Math.log(Number(rows[rows.length - 1][0]));
  const X = h => L + (R - L) * (Math.log(Number(h)) - x0) / (x1 - x0 || 1);
  // Each axis from the lowest to the highest of its digits, line and band.
  const scale = values => {
    const sorted = values.sort((a, b) => Number(a) - Number(b));
    const lo = Number(sorted[0]), hi = Number(sorted[sorted.length - 1]);
    return { lo: sorted[0], hi: sorted[sorted.length - 1],
      Y: t => hi === lo ? (T + B) / 2 : B - (B - T) * (Number(t) - lo) / (hi - lo) };
  };
  const vc = scale([...rows.map(r => r[1]), ...bands.flatMap(b => [b[1], b[2]])]);
  const ic = scale([...rows.map(r => r[2]), ...bands.flatMap(b => [b[3], b[4]])]);
  const area = (sc, lo, hi, cls) => svgEl('polygon', { class: cls, points: [...bands.map(b => [b[0], b[hi]]),
    ...bands.map(b => [b[0], b[lo]]).reverse()].map(([h, t]) => `${X(h).toFixed(1)},${sc.Y(t).toFixed(1)}`).join(' ') }, svg);
  if (bands.length > 1) {
    area(vc, 1, 2, 'vc band');
    area(ic, 3, 4, 'ic band');
  }
  svgEl('path', { class: 'axis', d: `M${L} ${T} V${B} H${R} V${T}` }, svg);
  const label = (x, y, anchor, text, cls) => svgEl('text', { x, y, 'text-anchor': anchor, class: cls }, svg, text);
  label(L - 4, B, 'end', vc.lo, 'vc');
  label(L - 4, T + 8, 'end', vc.hi, 'vc');
  label(R + 4, B, 'start', ic.lo, 'ic');
  label(R + 4, T + 8, 'start', ic.hi, 'ic');
  label(L, B + 14, 'middle', rows[0][0], '');
  label(R, B + 14, 'middle', rows[rows.length - 1][0], '');
  label((L + R) / 2, B + 36, 'middle', 'hFE', 'title');
  svgEl('text', { x: 14, y: (T + B) / 2, 'text-anchor': 'middle', class: 'title vc',
    transform: `rotate(-90 14 ${(T + B) / 2})` }, svg, 'Vc (V)');
  svgEl('text', { x: 348, y: (T + B) / 2, 'text-anchor': 'middle', class: 'title ic',
    transform: `rotate(90 348 ${(T + B) / 2})` }, svg, 'Ic (mA)');
  const line = (sc, col, cls) => svgEl('polyline', { class: cls,
    points: rows.map(r => `${X(r[0]).toFixed(1)},${sc.Y(r[col]).toFixed(1)}`).join(' ') }, svg);
  line(vc, 1, 'vc line');
  line(ic, 2, 'ic line');
  const d = rows.find(r => r[0] === s.design);
  if (d) {
    const x = X(d[0]);
    svgEl('path', { class: 'design', d: `M${x.toFixed(1)} ${T} V${B}` }, svg);
    svgEl('circle', { class: 'vc point', cx: x.toFixed(1), cy: vc.Y(d[1]).toFixed(1), r: 4 }, svg);
    svgEl('circle', { class: 'ic point', cx: x.toFixed(1), cy: ic.Y(d[2]).toFixed(1), r: 4 }, svg);
    label(x, T - 6, 'middle', '設計点 hFE ' + d[0], 'design-label');
  }
}

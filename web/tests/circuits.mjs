// A batch of random circuits as typed at the prompts, the same for a seed:
// ordinary values, the solve marker in one or more places, zeros, huge and
// tiny magnitudes, infinities, and refused entries (negative, zero gain, a
// word) each followed by an accepted one; each cycle answered 1 to go on,
// the last 999.
export function circuits(count, seed = 1) {
  return circuitBatch(count, seed).text;
}

// The same batch, with each cycle's accepted entries by quantity.
export function circuitBatch(count, seed = 1) {
  let s = seed >>> 0;
  const rnd = () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  const pick = a => a[Math.floor(rnd() * a.length)];
  const value = zeroOk => {
    const r = rnd();
    if (r < 0.25)
      return '999';
    if (r < 0.32)
      return pick(['+INF', '1e39', '1e-40', '3.625', '0.875', '.5', '1e3', '999.5', '2.625e-2',
        ...(zeroOk ? ['0', '-0'] : [])]);
    const v = (rnd() * 10 ** Math.floor(rnd() * 6)).toFixed(Math.floor(rnd() * 4));
    return zeroOk || Number(v) > 0 ? v : '0.65';
  };
  const lines = [], cycles = [];
  for (let i = 0; i < count; i++) {
    const entries = [], accepted = [];
    for (let q = 0; q < 6; q++) {
      const zeroOk = q < 4;
      if (rnd() < 0.06)
        entries.push(pick(['-1', '-0.25', '-INF', '+NAN', ...(zeroOk ? [] : ['0', '-0'])]));
      if (rnd() < 0.02) {  // a word drops the rest of its line
        entries.push('x');
        lines.push(entries.splice(0).join(' '));
      }
      accepted.push(value(zeroOk));
      entries.push(accepted[q]);
    }
    cycles.push(accepted);
    lines.push(rnd() < 0.5 ? entries.join(' ') : entries.join('\n'));
    lines.push(i + 1 < count ? '1' : '999');
  }
  return { text: lines.join('\n') + '\n', cycles };
}

// A batch of stages that a transistor makes, as typed: a supply of 3 to
// 30 V, Rb of 20 kΩ to 2.2 MΩ, Rc of 0.2 to 22 kΩ, hFE of 30 to 500, Vbe of
// 0.55 to 0.75 V, in two or three figures; one quantity marked, most often
// Vc; each cycle answered 1 to go on, the last 999.
export function stageBatch(count, seed = 1) {
  let s = seed >>> 0;
  const rnd = () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  const log = (lo, hi) => lo * (hi / lo) ** rnd();
  const fig = x => String(Number(x.toPrecision(rnd() < 0.5 ? 2 : 3)));
  const lines = [], cycles = [];
  for (let i = 0; i < count; i++) {
    const vcc = log(3, 30), rb = log(20, 2200), rc = log(0.2, 22), h = log(30, 500), vbe = 0.55 + 0.2 * rnd();
    const vc = (vcc * rb + rc * h * vbe) / (rc * h + rb);
    const entries = [fig(vcc), fig(vc), fig(rb), fig(rc), fig(h), fig(vbe)];
    entries[rnd() < 0.6 ? 1 : [0, 2, 3, 4][Math.floor(rnd() * 4)]] = '999';
    cycles.push(entries);
    lines.push(entries.join(' '), i + 1 < count ? '1' : '999');
  }
  return { text: lines.join('\n') + '\n', cycles };
}

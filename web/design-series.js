// The standard resistor values of the design section: the E12 and E24
// series as IEC 60063 lists them, and E96 (three figures each), in kilo-ohms
// as typed at the program's prompts.
//
// Promises:
//  - SERIES: each series' values of one decade, as integers of two (E12,
//    E24) or three (E96) figures.
//  - neighbours(v): the values of each series just below and just above v
//    (kilo-ohms, above zero), v itself alone where it is one, as decimals
//    written as a person types them: [[names, [values]]], series that give
//    the same values together ("E12 / E24").
export const SERIES = {
  E12: [10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82],
  E24: [10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91],
  E96: [100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143, 147, 150, 154, 158,
    162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255, 261,
    267, 274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432,
    442, 453, 464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665, 681, 698, 715,
    732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976],
};

// m x 10^k as a decimal, as typed.
function decimal(m, k) {
  if (k >= 0)
    return String(m) + '0'.repeat(k);
  const d = String(m).padStart(1 - k, '0');
  return (d.slice(0, d.length + k) + '.' + d.slice(d.length + k)).replace(/\.?0+$/, '');
}

export function neighbours(v) {
  const groups = [];
  for (const [name, list] of Object.entries(SERIES)) {
    const e = Math.floor(Math.log10(v)) - String(list[0]).length + 1;
    const all = [];
    for (let k = e - 1; k <= e + 1; k++)
      for (const m of list)
        all.push(decimal(m, k));
    const below = all.filter(x => Number(x) <= v).pop(), above = all.find(x => Number(x) >= v);
    const pair = [...new Set([below, above].filter(x => x !== undefined))];
    const same = groups.find(g => g[1].join() === pair.join());
    if (same)
      same[0] += ' / ' + name;
    else
      groups.push([name, pair]);
  }
  return groups;
}

// The stage as a SPICE netlist, for ngspice (`ngspice -b biascalc-stage.cir`):
// the same idealised part as the design section's, its model line from
// design-amp.cpp's figures (the part records), the design point and the
// worst case's corners run one after another in a .control block.  Nothing
// is worked out here: each number is one that design.cpp wrote.
//
// Promises:
//  - netlist(amp, cells, f) answers the netlist's lines for an amplifier
//    that amplifier() (design-amp.js) answered with its figures; cells are
//    the cycle's six as typed (999 the one solved), f the section's fields.
//  - Each run prints, after a line "== WHICH T TEMP" (WHICH the worst
//    case's kinds joined by commas, nominal for the design point), the
//    vectors vc (V), ic (mA, the collector's), gm (mS), then av (vc/vb),
//    zin (kΩ) and avs (vout/vs).
import { WHICH } from './design-model.js';

export const FILE = 'biascalc-stage.cir';

// A large coupling capacitor: 1 F is 0.16 mΩ at 1 kHz.
const COUPLING = '1';

function run(lines, c, vout) {
  lines.push(`* ${c.which.map(k => WHICH[k]).join('・')}（T ${c.T} °C、hFE ${c.hFE}、Vbe ${c.Vbe} V、Rb ${c.Rb} KΩ、` +
    `Rc ${c.Rc} KΩ）`);
  const a = c.figures;
  lines.push(`* the section: Vc ${c.Vc} V${c.Ic ? `, Ic ${c.Ic} mA` : ''}, gm ${a.gm} mS, Av ${a.Av}, Zin ${a.Zin} kΩ, ` +
    `vout/vs ${a.Avs}`);
  lines.push(`echo "== ${c.which.join(',')} T ${c.T}"`);
  lines.push(`set temp = ${c.T}`);
  lines.push(`alter vcc = ${c.part.Vcc}`, `alter rb = ${c.part.Rb}`, `alter rc = ${c.part.Rc}`,
    `altermod qbias bf = ${c.part.BF}`);
  lines.push('op', 'let vc = v(c)', 'let ic = @q1[ic] * 1000', 'let gm = @q1[gm] * 1000', 'print vc ic gm', 'ac lin 1 1k 1k',
    'let av = real(v(c) / v(b))', 'let zin = real(-v(b) / i(vs)) / 1000', `let avs = real(${vout} / v(in))`,
    'print av zin avs');
}

export function netlist(amp, cells, f) {
  const p = amp.part, rs = Number(f.rs) > 0, rl = f.rl !== '';
  const vout = rl ? 'v(out)' : 'v(c)';
  const lines = [
    `* biascalc: the stage ${cells.join(' ')} (Vcc Vc Rb Rc hFE Vbe) as an amplifier, and its worst corners`,
    '* The design section\'s idealised part: no Early effect (no VAF), no base spreading',
    '* resistance (no RB); 1 kHz, the coupling capacitors large. Run: ngspice -b ' + FILE,
    `VCC vcc 0 DC ${p.Vcc}`,
    `RC vcc c ${p.Rc}`,
    `RB c b ${p.Rb}`,
    'Q1 c b 0 qbias',
    'VS in 0 DC 0 AC 1',
    ...rs ? [`RS in s ${p.Rs}`, `CIN s b ${COUPLING}`] : [`CIN in b ${COUPLING}`],
    ...rl ? [`COUT c out ${COUPLING}`, `RL out 0 ${p.RL}`] : [],
    `.model qbias NPN (IS=${p.IS} BF=${p.BF} XTB=${f.xtb} XTI=0 EG=${p.EG} TNOM=25)`,
    '.options TNOM=25 TEMP=25',
    '.control',
  ];
  for (const c of amp.corners.filter(c => c.part))
    run(lines, c, vout);
  // (Its status 0: ngspice -b ends 1 when no analysis of its own ran.)
  lines.push('quit 0', '.endc', '.end');
  return lines;
}

// The circuit drawn beside the window: the collector-feedback stage, with
// each quantity's name as the legend gives it until a cycle has been
// reported, then the values of the last cycle reported (cycle.js): the
// entries as typed, the solved quantities and the two currents marked as
// the program's results, with the digits it printed.
//
// Promises:
//  - new CircuitView(beside) puts the drawing, under a switch that shows or
//    hides it (remembered across visits), in the page just after the
//    element `beside`, where the page's style shows it, so that Tab goes
//    from that element's last control to the switch.
//  - start() at each new run: the names again; read(bytes) and wrote(bytes)
//    take the run's reads and writes as the program made them.
//  - The drawing is an image named by its title; the same values are kept
//    as text in a list beside it for screen readers.  Each cycle reported
//    is also sent as a "cycle" event on the switch's element (for tests).
import { CycleReader } from './cycle.js';
import { QUANTITIES } from './texts.js';

const ALL = QUANTITIES.map(q => q.key);

// Symbol, its subscript, the unit: the program's (texts.js), as its legend
// and its result lines write them.
const LABELS = Object.fromEntries(QUANTITIES.map(q => [q.key, [q.letter, q.sub, q.unit]]));
const NAMES = Object.fromEntries(QUANTITIES.map(q => [q.key, q.name]));

// Where each label stands: x, y of its symbol's baseline, the anchor, and the
// width its value may take before it is narrowed to fit.
const PLACES = {
  Vcc: [212, 22, 'start', 100],
  Rc: [188, 88, 'end', 110],
  Ic: [240, 88, 'start', 74],
  Vc: [212, 162, 'start', 100],
  Rb: [82, 210, 'start', 104],
  Ib: [82, 256, 'start', 104],
  Hfe: [230, 294, 'start', 84],
  Vbe: [128, 322, 'middle', 150],
};

const LONGEST = 24;  // characters of a value drawn; the tooltip and the text list keep all

// The stage: supply at the top, Rc down to the collector, Rb from the
// collector round to the base, the NPN transistor's emitter to ground; Ic
// down through Rc, Ib along the base lead.
const DRAWING = `
<circle class="envelope" cx="190" cy="300" r="27"/>
<path class="wire" d="M200 30 V66 M200 122 V272 L178 288 M200 170 H60 V190 M60 246 V300 H178
  M178 310 L200 326 V352"/>
<circle class="terminal" cx="200" cy="26" r="4"/>
<rect class="part" x="191" y="66" width="18" height="56"/>
<rect class="part" x="51" y="190" width="18" height="56"/>
<circle class="node" cx="200" cy="170" r="3.5"/>
<circle class="node" cx="128" cy="300" r="3.5"/>
<path class="bar" d="M178 282 V318"/>
<path class="emitter" d="M196.7 323.6 L187.1 321.5 L191.8 315.1 Z"/>
<path class="wire" d="M186 352 H214 M191 358 H209 M196 364 H204"/>
<path class="arrow" d="M228 78 V112"/><path class="head" d="M223 110 H233 L228 122 Z"/>
<path class="arrow" d="M82 290 H112"/><path class="head" d="M110 285 V295 L122 290 Z"/>
<g class="key"><rect class="pill" x="96" y="392" width="44" height="16" rx="3"/>
<text class="value" x="118" y="404" text-anchor="middle">計算値</text>
<text class="value" x="182" y="404" text-anchor="middle">入力値</text></g>
`;

const SVG = 'http://www.w3.org/2000/svg';
const KEY = 'biascalc.circuit';

function remembered() {
  try {
    return localStorage.getItem(KEY) !== 'hidden';
  } catch {
    return true;  // no storage: shown, and not remembered
  }
}

function remember(open) {
  try {
    localStorage.setItem(KEY, open ? 'shown' : 'hidden');
  } catch {
    // not remembered, still shown or hidden
  }
}

// An SVG element with its attributes (and its text), appended to parent.
export function svgEl(name, attrs, parent, text = null) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs))
    e.setAttribute(k, v);
  if (text !== null)
    e.textContent = text;
  parent.append(e);
  return e;
}

export class CircuitView {
  constructor(beside) {
    const box = this.box = document.createElement('details');
    box.id = 'circuit';
    box.open = remembered();
    box.innerHTML = `<summary>回路図</summary>
<svg viewBox="0 0 320 412" role="img" aria-labelledby="circuit-name">
<title id="circuit-name">コレクタ帰還バイアス回路の図</title>${DRAWING}</svg>
<ul class="unseen"></ul>`;
    beside.after(box);
    const svg = box.querySelector('svg'), list = box.querySelector('ul');
    this.labels = {};
    for (const q of ALL) {
      const [x, y, anchor, width] = PLACES[q], [sym, sub] = LABELS[q];
      const g = svgEl('g', { class: 'label', 'data-q': q }, svg);
      const tip = svgEl('title', {}, g);
      const symbol = svgEl('text', { x, y, 'text-anchor': anchor, class: 'symbol' }, g);
      symbol.textContent = sym;
      svgEl('tspan', { dy: 4, class: 'sub' }, symbol).textContent = sub;
      const pill = svgEl('rect', { class: 'pill', rx: 3 }, g);
      const value = svgEl('text', { x, y: y + 20, 'text-anchor': anchor, class: 'value' }, g);
      this.labels[q] = { g, tip, pill, value, width, item: list.appendChild(document.createElement('li')) };
    }
    this.caption = svgEl('text', { x: 160, y: 384, 'text-anchor': 'middle', class: 'caption' }, svg);
    box.addEventListener('toggle', () => {
      remember(box.open);
      this.schedule();
    });
    this.frame = 0;
    this.start();
    document.fonts.ready.then(() => this.schedule());  // the blue boxes measured in the font drawn
  }

  start() {
    this.reader = new CycleReader(cycle => {
      this.cycle = cycle;
      this.box.dispatchEvent(new CustomEvent('cycle', { detail: cycle }));
      this.schedule();
    });
    this.cycle = null;
    this.schedule();
  }

  // Drawn once a frame at most, so that a batch of cycles costs one drawing.
  schedule() {
    this.frame = this.frame || requestAnimationFrame(() => this.draw());
  }

  read(bytes) { this.reader.read(bytes); }

  wrote(bytes) { this.reader.wrote(bytes); }

  draw() {
    this.frame = 0;
    const c = this.cycle;
    for (const q of ALL) {
      const { g, tip, pill, value, width, item } = this.labels[q];
      const [sym, sub, unit] = LABELS[q], name = NAMES[q];
      const v = c === null ? null : c.values[q] ?? null;  // a quantity not read stays named
      const shown = v === null ? name : (v.text.length > LONGEST ? v.text.slice(0, LONGEST - 1) + '…' : v.text)
        + (unit ? ' ' + unit : '');
      value.textContent = shown;
      g.classList.toggle('solved', v !== null && v.solved);
      g.classList.toggle('named', v === null);
      item.textContent = tip.textContent = `${name} ${sym}${sub}` + (v === null ? ''
        : `: ${v.text}${unit ? ' ' + unit : ''}（${v.solved ? '計算値' : '入力値'}）`);
      if (v === null || !this.box.open)
        continue;  // the names fit; not laid out: measured when shown
      value.removeAttribute('textLength');
      if (value.getComputedTextLength() > width) {
        value.setAttribute('textLength', width);
        value.setAttribute('lengthAdjust', 'spacingAndGlyphs');
      }
      const b = value.getBBox();
      for (const [k, n] of Object.entries({ x: b.x - 3, y: b.y - 1, width: b.width + 6, height: b.height + 2 }))
        pill.setAttribute(k, n);
    }
    this.caption.textContent = c === null ? '計算すると、ここに値が入ります' : `${c.number}回目の計算`;
    this.box.classList.toggle('reported', c !== null);
  }
}

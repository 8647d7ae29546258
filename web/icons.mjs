// The PNG icons of the manifest (icon-192.png, icon-512.png), rendered from
// icon.svg by the installed Chromium.  They are kept in the source tree, so
// that building the site needs no renderer; run this after changing
// icon.svg (the web suite checks that they are its rendering):
//   node web/icons.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { launch } from './tests/browsers.mjs';

export const sizes = [192, 512];
const here = fileURLToPath(new URL('.', import.meta.url));

// The SVG drawn into a canvas of size x size, in the page's own renderer;
// answers its pixels, RGBA.
export const render = (page, svg, size) => page.evaluate(async (svg, size) => {
  const img = new Image();
  img.src = 'data:image/svg+xml;base64,' + btoa(svg);
  await img.decode();
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size;
  const g = canvas.getContext('2d');
  g.drawImage(img, 0, 0, size, size);
  return [...g.getImageData(0, 0, size, size).data];
}, svg, size);

// A PNG of RGBA pixels: no filter, deflated as hard as zlib can, which
// keeps these icons (400 colours, flat but anti-aliased) a third smaller
// than a browser's own encoder does.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  for (let k = 0; k < 8; k++)
    n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
  return n >>> 0;
});
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  let crc = 0xffffffff;
  for (const b of body)
    crc = crcTable[(crc ^ b) & 0xff] ^ (crc >>> 8);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE((crc ^ 0xffffffff) >>> 0, body.length + 4);
  return out;
}
export function png(pixels, size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits a sample, RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++)
    rows.set(pixels.slice(y * size * 4, (y + 1) * size * 4), y * (size * 4 + 1) + 1);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const browser = await launch('chromium');
  const page = await browser.newPage();
  const svg = readFileSync(here + 'icon.svg', 'latin1');
  for (const size of sizes)
    writeFileSync(`${here}icon-${size}.png`, png(await render(page, svg, size), size));
  await browser.close();
}

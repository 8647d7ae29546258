// The PNG icons of the manifest (icon-192.png, icon-512.png) and the Windows
// program's icon (cmake/win64/biascalc.ico), rendered from icon.svg by the
// installed Chromium.  They are kept in the source tree, so that building
// the site or the program needs no renderer; run this after changing
// icon.svg (the web suite checks that they are its rendering):
//   node web/icons.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { launch } from './tests/browsers.mjs';

export const sizes = [192, 512];
// The sizes that Windows asks an icon for: the small ones 32-bit bitmaps,
// 256 a PNG, as Windows' own icons are made.
export const icoSizes = [16, 24, 32, 48, 256];
const here = fileURLToPath(new URL('.', import.meta.url));
export const icoPath = here + '../cmake/win64/biascalc.ico';

// An image (its address) drawn into a canvas of size x size, in the page's
// own renderer; answers its pixels, RGBA.
export const pixels = (page, url, size) => page.evaluate(async (url, size) => {
  const img = new Image();
  img.src = url;
  await img.decode();
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size;
  const g = canvas.getContext('2d');
  g.drawImage(img, 0, 0, size, size);
  return [...g.getImageData(0, 0, size, size).data];
}, url, size);

// The SVG (its text, one byte a character) so drawn.
export const render = (page, svg, size) => pixels(page, 'data:image/svg+xml;base64,' + Buffer.from(svg, 'latin1')
  .toString('base64'), size);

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

// A bitmap entry of an icon: its header (the height counts the AND mask
// too), the BGRA rows bottom up, and an AND mask of zeros (the alpha decides).
function bitmap(pixels, size) {
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(size * 2, 8);
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(32, 14);
  const rows = Buffer.alloc(size * size * 4);
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      const from = (y * size + x) * 4, to = ((size - 1 - y) * size + x) * 4;
      rows.set([pixels[from + 2], pixels[from + 1], pixels[from], pixels[from + 3]], to);
    }
  const mask = Buffer.alloc(Math.ceil(size / 32) * 4 * size);
  return Buffer.concat([header, rows, mask]);
}

// An .ico of the images, each [size, bytes] (a bitmap entry or a PNG).
export function ico(images) {
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(images.length, 4);
  let at = head.length;
  images.forEach(([size, data], i) => {
    const e = 6 + 16 * i;
    head.writeUInt8(size % 256, e);
    head.writeUInt8(size % 256, e + 1);
    head.writeUInt16LE(1, e + 4);
    head.writeUInt16LE(32, e + 6);
    head.writeUInt32LE(data.length, e + 8);
    head.writeUInt32LE(at, e + 12);
    at += data.length;
  });
  return Buffer.concat([head, ...images.map(([, data]) => data)]);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const browser = await launch('chromium');
  const page = await browser.newPage();
  const svg = readFileSync(here + 'icon.svg', 'latin1');
  for (const size of sizes)
    writeFileSync(`${here}icon-${size}.png`, png(await render(page, svg, size), size));
  const images = [];
  for (const size of icoSizes) {
    const drawn = await render(page, svg, size);
    images.push([size, size === 256 ? png(drawn, size) : bitmap(drawn, size)]);
  }
  writeFileSync(icoPath, ico(images));
  await browser.close();
}

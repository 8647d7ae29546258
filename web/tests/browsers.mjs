// The installed browsers, driven by puppeteer-core (which downloads none):
// Chromium over the DevTools protocol, Firefox ESR over WebDriver BiDi.
//   CHROMIUM, FIREFOX   where they are, if not /usr/bin/chromium and
//                       /usr/bin/firefox-esr
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

// Chromium's background requests are refused here, at every start, by a
// closed network; as root it only starts without its sandbox.
export const chromiumArgs = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-gpu',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

// Firefox's window is sized when it starts (its view a toolbar less high),
// and its pages are left that size: puppeteer's setViewport sends
// emulation.setScreenOrientationOverride too, which Firefox ESR 140 does
// not know.
const FIREFOX_SIZE = { width: 1280, height: 800 };

// Each browser keeps its profile, and its own temporary files, in a short
// folder of its own under /tmp, removed once it has ended: Chromium's
// socket lies there, and a socket's path may be no longer than 107 bytes,
// which in a deep checkout the suite's TMPDIR alone exceeds.
export async function launch(name, nodeModules) {
  const puppeteer = createRequire(resolve(nodeModules) + '/')('puppeteer-core');
  const dir = mkdtempSync('/tmp/biascalc-');
  const own = { userDataDir: join(dir, 'profile'), env: { ...process.env, TMPDIR: dir } };
  const gone = () => rmSync(dir, { recursive: true, force: true });
  try {
    const browser = name === 'firefox'
      ? await puppeteer.launch({ ...own, browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
        defaultViewport: null, args: [`--width=${FIREFOX_SIZE.width}`, `--height=${FIREFOX_SIZE.height}`] })
      : await puppeteer.launch({ ...own, executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: chromiumArgs });
    browser.process().once('exit', gone);
    return browser;
  } catch (e) {
    gone();
    throw e;
  }
}

// The installed browsers, driven by puppeteer-core (which downloads none):
// Chromium over the DevTools protocol, Firefox ESR over WebDriver BiDi.
//   CHROMIUM, FIREFOX   where they are, if not /usr/bin/chromium and
//                       /usr/bin/firefox-esr
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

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

export function launch(name, nodeModules) {
  const puppeteer = createRequire(resolve(nodeModules) + '/')('puppeteer-core');
  if (name === 'firefox')
    return puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      defaultViewport: null, args: [`--width=${FIREFOX_SIZE.width}`, `--height=${FIREFOX_SIZE.height}`] });
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: chromiumArgs });
}

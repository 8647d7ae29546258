// The installed browsers, driven by the tests' own driver (driver.mjs):
// Chromium over the DevTools protocol, Firefox ESR over WebDriver BiDi.
//   CHROMIUM, FIREFOX   where they are, if not /usr/bin/chromium and
//                       /usr/bin/firefox-esr
//   BIASCALC_BROWSER    chromium or firefox: that browser's tests alone;
//                       none: the tests in node alone; unset: all of them
//
// `node browsers.mjs NAME` starts that browser and ends it: status 0 where
// it runs; where Chromium has no sandbox to run in, it says so, naming the
// Debian package, and exits 77.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch as start } from './driver.mjs';

const ALL = ['chromium', 'firefox'];
const chosen = process.env.BIASCALC_BROWSER;
if (chosen !== undefined && chosen !== 'none' && !ALL.includes(chosen))
  throw new Error(`BIASCALC_BROWSER is ${chosen}: chromium, firefox or none`);
// The browsers whose tests run, and whether those in node do.
export const tested = chosen === undefined ? ALL : ALL.filter(b => b === chosen);
export const inNode = chosen === undefined || chosen === 'none';

// node:test's test for a file that holds several kinds: a test whose name
// starts "chromium: " or "firefox: " is that browser's; any other is of
// `rest` (node, or the one browser that the file's other tests use).
export const selected = (test, rest = 'node') => (name, ...more) => {
  const of = name.match(/^(chromium|firefox): /)?.[1] ?? rest;
  if (of === 'node' ? inNode : tested.includes(of))
    test(name, ...more);
};

// Chromium's sandbox is a user namespace of its own, or else the setuid
// helper of chromium-sandbox.  As root it will not start with it; where
// neither can be had (a build's chroot, namespaces turned off) it runs
// without: it loads only the site that the tests serve here.
const CHROMIUM_SANDBOX = '/usr/lib/chromium/chrome-sandbox';
function sandboxed() {
  if (process.getuid?.() === 0)
    return false;
  if (spawnSync('unshare', ['--user', 'true'], { stdio: 'ignore' }).status === 0)
    return true;
  try {
    const s = statSync(CHROMIUM_SANDBOX);
    return s.uid === 0 && (s.mode & 0o4000) !== 0;
  } catch {
    return false;
  }
}

// Chromium's background requests are refused here, at every start, by a
// closed network.
export const chromiumArgs = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-gpu', ...(sandboxed() ? [] : ['--no-sandbox'])];

// Firefox's window is sized when it starts (its view a toolbar less high),
// and the page tests' pages are left that size.
const FIREFOX_SIZE = { width: 1280, height: 800 };

// Each browser keeps its profile, and its own temporary files, in a short
// folder of its own under /tmp, removed once it has ended: Chromium's
// socket lies there, and a socket's path may be no longer than 107 bytes,
// which in a deep checkout the suite's TMPDIR alone exceeds.
// Each browser closed, and one that will not close (after a test that
// failed half-way) ended: the suite must end.  (It started them all.)
export async function closeAll(browsers) {
  for (const b of browsers.filter(Boolean)) {
    const closed = b.close().then(() => true, () => false);
    if (!await Promise.race([closed, new Promise(r => setTimeout(r, 10000, false).unref())]))
      b.process()?.kill('SIGKILL');
  }
}

export async function launch(name) {
  const dir = mkdtempSync('/tmp/biascalc-');
  const own = { userDataDir: join(dir, 'profile'), env: { ...process.env, TMPDIR: dir } };
  const gone = () => rmSync(dir, { recursive: true, force: true });
  try {
    const browser = name === 'firefox'
      ? await start({ ...own, browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
        args: [`--width=${FIREFOX_SIZE.width}`, `--height=${FIREFOX_SIZE.height}`] })
      : await start({ ...own, executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: chromiumArgs });
    browser.process().once('exit', gone);
    return browser;
  } catch (e) {
    gone();
    throw e;
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const name = process.argv[2];
  try {
    await (await launch(name)).close();
  } catch (e) {
    if (name === 'chromium' && /No usable sandbox/.test(e.message)) {
      console.log('SKIP: Chromium finds no sandbox here, and runs with none only where it needs none (Debian package chromium-sandbox)');
      console.error(e.message);
      process.exit(77);
    }
    console.error(e.message);
    process.exit(1);
  }
}

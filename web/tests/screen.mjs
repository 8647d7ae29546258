// Waiting for the window to show what a test expects, bounded by what it
// waits for: a wait ends as soon as the run has ended or failed instead
// (the text will never come), or at a short deadline, and then fails with
// the screen in its message.
export const rows = page => page.$eval('#screen', e => e.innerText.split('\n'));

// In the page: true once the window shows what is waited for (text at the
// end of the last row with anything on it, blanks after a prompt not being
// kept in the rows' text; or, for null, the inactive stage); false while it
// may still come; else why it never will.
function shows(text) {
  const win = document.getElementById('win');
  const r = document.getElementById('screen').innerText.split('\n').filter(l => l.trim() !== '');
  if (text === null ? win.classList.contains('inactive') : r.length > 0 && r[r.length - 1].endsWith(text))
    return true;
  if (win.classList.contains('failed'))
    return 'the run failed: ' + [...document.querySelectorAll('#failed, #crashed')].filter(e => !e.hidden)
      .map(e => e.innerText).join(' ');
  return win.classList.contains('inactive') && 'the run ended';
}

async function until(page, what, text, timeout) {
  let got;
  try {
    got = await (await page.waitForFunction(shows, { timeout }, text)).jsonValue();
  } catch (e) {
    if (e.name !== 'TimeoutError')
      throw e;
    got = `nothing more came within ${timeout / 1000} s`;
  }
  if (got !== true) {
    const screen = await rows(page).then(r => r.join('\n').trimEnd(), e => `(not read: ${e.message})`);
    throw new Error(`waited for ${what}, but ${got}; the screen:\n${screen}`);
  }
}

export const prompt = (page, text, timeout = 5000) =>
  until(page, `a row ending "${text.trimEnd()}"`, text.trimEnd(), timeout);

export const inactive = (page, timeout = 10000) => until(page, 'the inactive stage', null, timeout);

// node:test's test, in a suite that stops at its first failure: the tests
// after it are skipped, so that a build that shows a screen wrong is told
// of in seconds rather than once every test has failed in its turn.
export function stopAtFirstFailure(test) {
  let failed = null;
  return (name, fn) => test(name, async t => {
    if (failed !== null)
      return t.skip(`not run: "${failed}" failed`);
    try {
      await fn(t);
    } catch (e) {
      failed = name;
      throw e;
    }
  });
}

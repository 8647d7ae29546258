// Runs after page.js would have run (a deferred script after a module):
// when it has not, because its module could not be loaded (from file://,
// which most browsers refuse modules, or with one of its modules missing),
// says so in the window.  page.js tells of the failures it sees itself.
if (!document.getElementById('win').classList.contains('started')) {
  const file = location.protocol === 'file:';
  document.getElementById('why-ja').textContent = file
    ? 'file:// から開いたページには、このブラウザーはスクリプトを読み込ませません。'
    : 'ページのスクリプト（page.js、term.js、circuit.js、cycle.js、texts.js）を読み込めませんでした。';
  document.getElementById('why-en').textContent = file
    ? 'this browser lets no page opened from file:// load its scripts.'
    : 'the page\'s scripts (page.js, term.js, circuit.js, cycle.js, texts.js) could not be loaded.';
  document.getElementById('failed').hidden = false;
  document.getElementById('win').classList.add('failed');
}

// The browser's program waits for a line by unwinding the calls on the way
// from main to its read (Asyncify), and is built on the promise that none of
// them goes through a function pointer (-sASYNCIFY_IGNORE_INDIRECT): such a
// call would not be instrumented, and a read behind it would break the run.
// This reads the program's text form (wasm-dis of a build with function
// names), finds every function from which a call leads to one of the
// waiting imports named (those of EM_ASYNC_JS), and reports those that call
// through a pointer.
//
// usage: node read_path.mjs FILE.wat IMPORT...  (exit status 1 on a fault)
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

export function readPath(wat, waitingNames) {
  const calls = new Map();  // function -> the functions it calls directly
  const indirect = new Set();
  const waiting = new Set();
  let current = null;
  for (const line of wat.split('\n')) {
    const imp = /^ \(import "[^"]*" "[^"]*" \(func \$([^\s()]+)/.exec(line);
    if (imp) {
      if (waitingNames.includes(imp[1]))
        waiting.add(imp[1]);
      continue;
    }
    const fn = /^ \(func \$([^\s()]+)/.exec(line);
    if (fn) {
      current = fn[1];
      calls.set(current, new Set());
      continue;
    }
    if (current === null)
      continue;
    if (/\(call_indirect\b/.test(line))
      indirect.add(current);
    for (const m of line.matchAll(/\(call \$([^\s()]+)/g))
      calls.get(current).add(m[1]);
  }
  // Every function from which a chain of direct calls reaches a waiting import.
  const onPath = new Set(waiting);
  for (let grew = true; grew;) {
    grew = false;
    for (const [f, callees] of calls)
      if (!onPath.has(f) && [...callees].some(c => onPath.has(c))) {
        onPath.add(f);
        grew = true;
      }
  }
  const path = [...onPath].filter(f => !waiting.has(f)).sort();
  return { waiting: [...waiting], path, faults: path.filter(f => indirect.has(f)) };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { waiting, path, faults } = readPath(readFileSync(process.argv[2], 'utf8'), process.argv.slice(3));
  if (waiting.length === 0 || !path.includes('main')) {
    console.log(`no read found on the way from main (waiting imports: ${waiting.join(', ') || 'none'})`);
    process.exit(1);
  }
  console.log(`on the way to a read: ${path.join(', ')}`);
  if (faults.length > 0) {
    console.log(`calls through a pointer on the way to a read, in: ${faults.join(', ')}`);
    process.exit(1);
  }
}

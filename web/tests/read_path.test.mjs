// The check of the read path, on small programs in wasm-dis's text form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readPath } from './read_path.mjs';

const program = body => ` (import "a" "d" (func $web_wait))
 (import "a" "a" (func $web_write (param i32 i32)))
${body}`;

test('direct calls from main to the read are the path', () => {
  const r = readPath(program(` (func $main (result i32)
  (call $fill)
  (call_indirect (type $0) (i32.const 1))
 )
 (func $fill
  (call $web_wait)
 )
 (func $report
  (call_indirect (type $0) (i32.const 2))
  (call $web_write (i32.const 0) (i32.const 0))
 )`), ['web_wait']);
  assert.deepEqual(r.path, ['fill', 'main']);
  assert.deepEqual(r.faults, ['main']);  // main calls through a pointer, and is on the way
});

test('a pointer call off the path is no fault', () => {
  const r = readPath(program(` (func $main (result i32)
  (call $\\28anonymous\\29::fill\\28\\29)
  (call $report)
 )
 (func $\\28anonymous\\29::fill\\28\\29
  (call $web_wait)
 )
 (func $report
  (call_indirect (type $0) (i32.const 2))
 )`), ['web_wait']);
  assert.deepEqual(r.path, ['\\28anonymous\\29::fill\\28\\29', 'main']);
  assert.deepEqual(r.faults, []);
});

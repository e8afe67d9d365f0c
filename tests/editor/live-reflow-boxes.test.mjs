// Live reflow's flow boxes: the per-slice page limits and time budgets by
// document length and direction, shared by the forward push and the
// underflow pull.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules, plain } from './load.mjs';
import { domGlobals } from './dom.mjs';

const load = () => loadModules(['OrlixDocumentLiveReflow'], domGlobals());

describe('slice limits', () => {
  const scope = load();
  const CASES = [
    // pages, direction, expected {pages, budgetMs}
    [1, 'overflow', { pages: 80, budgetMs: 24 }],
    [29, 'overflow', { pages: 80, budgetMs: 24 }],
    [30, 'overflow', { pages: 4, budgetMs: 7 }],
    [100, 'overflow', { pages: 2, budgetMs: 7 }],
    [29, 'underflow', { pages: 80, budgetMs: 24 }],
    [30, 'underflow', { pages: 4, budgetMs: 10 }],
    [79, 'underflow', { pages: 4, budgetMs: 10 }],
    [80, 'underflow', { pages: 2, budgetMs: 7 }],
  ];
  for (const [pages, direction, expected] of CASES) {
    it(`${direction} with ${pages} pages`, () => {
      assert.deepEqual(plain(scope.OrlixDocumentLiveReflowBoxes.sliceLimits(pages, direction)), expected);
    });
  }
  it('rejects an unknown direction with the value in the message', () => {
    assert.throws(() => scope.OrlixDocumentLiveReflowBoxes.sliceLimits(10, 'sideways'), /sideways/);
  });
  it('are the ones live reflow hands on', () => {
    assert.equal(scope.OrlixDocumentLiveReflow.sliceLimits, scope.OrlixDocumentLiveReflowBoxes.sliceLimits);
  });
});

// Project schema module: identity checks, version reading and migration steps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from './load.mjs';

const scope = loadEditorScripts(['editor/assets/js/orlix-office/schema.js']);
const schema = scope.OrlixTesselSchema;

test('the version member is read as the format version', () => {
  const invalid = 'Invalid Orlix Write project version.';
  const cases = [
    [undefined, 1], [null, 1], ['', 1], [1, 1], ['1', 1],
    [1.5, invalid], [0, invalid], [-1, invalid], ['abc', invalid], [true, invalid], [[1], invalid],
    [2, 'Orlix Write project was created by a newer version of Orlix Tessel (format 2; supported 1).'],
  ];
  for (const [version, expected] of cases) {
    const content = { html: '<p>x</p>' };
    if (version !== undefined) content.version = version;
    if (typeof expected === 'number') {
      const result = schema.migrate('write', content);
      assert.equal(result.fromVersion, expected, JSON.stringify(version));
      assert.equal(result.content.version, 1);
    } else {
      assert.throws(() => schema.migrate('write', content), { message: expected }, JSON.stringify(version));
    }
  }
});

test('the identity of the content is checked before anything else', () => {
  const cases = [
    ['write', null, 'Orlix Write project content is invalid.'],
    ['write', [], 'Orlix Write project content is invalid.'],
    ['write', 'text', 'Orlix Write project content is invalid.'],
    ['write', { schema: 'orlix.sheet.workbook' }, 'Unsupported Orlix Write content schema.'],
    ['write', { projectType: 'workbook' }, 'Unsupported Orlix Write project type.'],
    ['Paint', {}, 'Unknown Orlix Tessel schema: Paint'],
  ];
  for (const [app, content, message] of cases) {
    assert.throws(() => schema.migrate(app, content), { message }, message);
  }
});

test('migration forces the identity members and leaves the input alone', () => {
  const input = { title: 'Essay', html: '<p>a</p>', nested: { list: [1, 2] } };
  const result = plain(schema.migrate('WRITE', input));
  assert.deepEqual(result.content, {
    title: 'Essay', html: '<p>a</p>', nested: { list: [1, 2] },
    schema: 'orlix.write.document', projectType: 'document', version: 1,
  });
  assert.equal(result.migrated, false);
  assert.deepEqual(result.steps, []);
  assert.equal(result.descriptor.schema, 'orlix.write.document');
  assert.deepEqual(input, { title: 'Essay', html: '<p>a</p>', nested: { list: [1, 2] } });
  assert.deepEqual(plain(schema.normalize('write', input)), result.content);
  assert.equal(schema.describe('write').projectType, 'document');
});

test('registered steps run in order on copies; a gap in the steps is reported', () => {
  const seen = [];
  const registry = schema.createRegistry([{
    app: 'write', label: 'Orlix Write', schema: 'orlix.write.document', projectType: 'document',
    versionField: 'version', currentVersion: 3,
    steps: {
      1: (content) => { seen.push(content.version); content.renamed = content.old; delete content.old; return content; },
      2: (content) => { seen.push(content.version); return { ...content, third: true }; },
    },
  }]);
  const input = { old: 'value' };
  const result = plain(registry.migrate('write', input));
  assert.deepEqual(result.steps, ['1->2', '2->3']);
  assert.equal(result.migrated, true);
  assert.deepEqual(seen, [undefined, 2]);
  assert.deepEqual(result.content, {
    renamed: 'value', third: true, version: 3, schema: 'orlix.write.document', projectType: 'document',
  });
  assert.deepEqual(input, { old: 'value' });

  const gappy = scope.OrlixTesselSchema.createRegistry([{
    app: 'write', label: 'Orlix Write', schema: 's', projectType: 'document', versionField: 'version',
    currentVersion: 3, steps: { 1: (content) => content },
  }]);
  assert.throws(() => gappy.migrate('write', {}), { message: 'Orlix Write project format 2 cannot be migrated to 3.' });
});

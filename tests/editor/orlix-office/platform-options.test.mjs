// The platform configuration: defaults, extensions and the primary format.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadEditorScripts, plain } from '../load.mjs';
import { PLATFORM_SCRIPTS } from './platform-fakes.mjs';

function load(globals = {}) {
  return loadEditorScripts(PLATFORM_SCRIPTS, globals);
}

const P = load().OrlixPlatformOptions;

test('normalizeConfig fills defaults, cleans extensions and puts the primary format first', () => {
  const cases = [
    [undefined, { appName: 'Orlix', appId: 'orlix-app', extension: 'json', primaryFormat: 'json', supportedFormats: ['json'] }],
    [{ extension: '.OWRITE' }, { extension: 'owrite', primaryFormat: 'owrite', supportedFormats: ['owrite'] }],
    [{ formats: ['.ODT', 'Pdf', 'odt'] }, { primaryFormat: 'odt', supportedFormats: ['odt', 'pdf'] }],
    [{ formats: { supported: ['a', 'b'], primary: '.B' } }, { primaryFormat: 'b', supportedFormats: ['a', 'b'] }],
    [{ formats: { supported: ['a'], primary: 'c' } }, { primaryFormat: 'c', supportedFormats: ['c', 'a'] }],
    [{ primaryFormat: '.X', formats: ['a'] }, { primaryFormat: 'x', supportedFormats: ['x', 'a'] }],
    [{ extension: 'txt', formats: [] }, { primaryFormat: 'txt', supportedFormats: ['txt'] }],
  ];
  for (const [input, expected] of cases) {
    const config = P.normalizeConfig(input);
    for (const [key, value] of Object.entries(expected)) {
      assert.deepEqual(plain(config[key]), value, `${JSON.stringify(input)} -> ${key}`);
    }
    assert.equal(config.storageNamespace, 'orlix-tessel');
    assert.ok(Object.isFrozen(config) && Object.isFrozen(config.supportedFormats));
  }
  const app = P.normalizeConfig(load().OrlixWebPlatformConfig);
  assert.equal(app.appName, 'Orlix Write');
  assert.equal(app.mime, 'application/vnd.orlix.write+zip');
  assert.throws(() => P.normalizeConfig(5), /must be an object: 5/);
  assert.throws(() => P.normalizeConfig(['owrite']), /must be an object/);
});


// `pressidor-mqtt publish-demo --web-dir` as the README's recipe uses it: the web view and the project's texts
// where the broker's http_dir serves them, so that the broker's address shows the plant, live; and the
// folders and texts it refuses, writing nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, chownSync, cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OpenBroker, eventually, launchChromium, requestsElsewhere, sharedTemporaryFolder, source, startPlant } from './broker.mjs';

const TOOL = process.env.PRESSIDOR_MQTT_TOOL;
let dir, broker;

before(async () => {
  dir = sharedTemporaryFolder('web-dir');
  // As the recipe: the broker needs its http_dir when it starts, and publish-demo fills it.
  mkdirSync(join(dir, 'web'));
  broker = new OpenBroker({ webDir: join(dir, 'web') });
  await broker.start();
});

after(async () => {
  await broker?.remove();
  rmSync(dir, { recursive: true, force: true });
});

// A project of the demo's variables and texts, changed as `edit` says.
function project(name, edit = () => {}) {
  const p = join(dir, name);
  cpSync(join(source, 'demo/texts'), join(p, 'texts'), { recursive: true });
  cpSync(join(source, 'demo/variables.json'), join(p, 'variables.json'));
  edit(p);
  return p;
}

function setCaption(p, language, key, text) {
  const file = join(p, 'texts', `${language}.json`);
  writeFileSync(file, JSON.stringify({ ...JSON.parse(readFileSync(file, 'utf8')), [key]: text }));
}

function publishDemo(p, webDir, url = broker.url) {
  return spawnSync(TOOL, ['publish-demo', '--broker', url, '--variables', join(p, 'variables.json'), '--web-dir', webDir],
    { encoding: 'utf8' });
}

test('the broker\'s address shows the project\'s plant live, with its own captions', async (t) => {
  const p = project('plant', (p) => setCaption(p, 'de', '@Pressidor.A.11', 'Hauptzylinder links'));
  // Under a umask that keeps the files from others, the broker's own account must still read them.
  const put = spawnSync('sh', ['-c', 'umask 077 && exec "$@"', 'sh', TOOL, 'publish-demo', '--broker', broker.url,
    '--variables', join(p, 'variables.json'), '--web-dir', join(dir, 'web')], { encoding: 'utf8' });
  assert.equal(put.status, 0, put.stderr);
  const plant = startPlant({ tool: TOOL, broker, variables: join(p, 'variables.json') });
  t.after(() => plant.stop());
  const browser = await launchChromium();
  t.after(() => browser.close());
  const page = await (await browser.newContext({ locale: 'de-DE', viewport: { width: 1280, height: 900 } })).newPage();
  const elsewhere = requestsElsewhere(page, broker);
  await page.goto(broker.pageUrl);

  const row = page.locator('article[data-machine="1"] tr[data-gauge="1"]');
  const current = async () => /^-?\d+$/.test(await row.locator('td[data-field="actual"]').textContent());
  assert.ok(await eventually(current, { within: 15000 }), 'machine A shows a current value');
  assert.equal(await row.locator('th').textContent(), 'Hauptzylinder links ');
  assert.equal(await page.locator('article.machine').count(), 2);
  // publish-demo's values name no source and are current for 3 s only: what stays current is the
  // simulator's, vouched for by its heartbeat.
  const until = Date.now() + 5000;
  while (Date.now() < until) {
    assert.ok(await current(), 'the value stays current while the simulator runs');
    await new Promise((r) => setTimeout(r, 250));
  }
  await page.goto(`${broker.pageUrl}#/machine/2`);
  assert.ok(await eventually(async () => /^-?\d+$/.test(await page.locator('figure.slot[data-gauge="1"] .dial-readout').textContent())));
  assert.deepEqual(elsewhere, []);
});

test('the texts of a language the project lacks are taken away, the folder\'s other files stay', () => {
  const web = join(dir, 'web-kept');
  mkdirSync(join(web, 'texts'), { recursive: true });
  writeFileSync(join(web, 'logo.svg'), '<svg/>');
  writeFileSync(join(web, 'texts', 'ar.json'), '{"@Pressidor.A.11": "another project"}');
  const p = project('no-arabic', (p) => rmSync(join(p, 'texts', 'ar.json')));
  const r = publishDemo(p, web);
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, /texts in de, en \(none in ar\)/);
  assert.deepEqual(readdirSync(join(web, 'texts')).sort(), ['de.json', 'en.json']);
  assert.deepEqual(readdirSync(web).sort(), ['index.html', 'logo.svg', 'pressidor-web.js', 'style.css', 'texts']);
  assert.equal(readFileSync(join(web, 'texts', 'de.json'), 'utf8'), readFileSync(join(p, 'texts', 'de.json'), 'utf8'));
});

test('it writes nothing into a folder others may change, through a symlink, or with texts that do not parse', () => {
  const good = project('good');
  const broken = project('broken', (p) => writeFileSync(join(p, 'texts', 'ar.json'), '{"@Pressidor.0": '));
  const elsewhere = join(dir, 'elsewhere');
  mkdirSync(elsewhere);
  const rows = [
    { name: 'writable by all', project: good, prepare: (w) => (mkdirSync(w), chmodSync(w, 0o777)), says: /others may write into/ },
    { name: 'a symlink', project: good, prepare: (w) => symlinkSync(elsewhere, w), says: /is no folder/ },
    { name: 'a file', project: good, prepare: (w) => writeFileSync(w, ''), says: /is a file, not a directory/ },
    { name: 'texts that do not parse', project: broken, prepare: () => {}, says: /ar\.json' is not JSON/ },
    ...(process.getuid() === 0
      ? [{ name: 'another account\'s', project: good, prepare: (w) => (mkdirSync(w), chownSync(w, 65534, 65534)), says: /belongs to another account/ }]
      : []),
  ];
  for (const row of rows) {
    const web = join(dir, `refused-${row.name.replaceAll(' ', '-')}`);
    row.prepare(web);
    // No broker there: each refusal comes before publishing.
    const r = publishDemo(row.project, web, 'mqtt://127.0.0.1:1');
    assert.equal(r.status, 1, row.name);
    assert.match(r.stderr, row.says, row.name);
    assert.deepEqual(existsSync(web) && statSync(web).isDirectory() ? readdirSync(web) : [], [], row.name);
    assert.deepEqual(readdirSync(elsewhere), [], row.name);
  }
});

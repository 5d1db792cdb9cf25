#!/usr/bin/env node
// Renders the web view for the README into docs/: the overview and machine A's page, 390 and 1280 px wide, in
// German and Arabic, in Debian's chromium (playwright-core, headless), as the README's recipe shows it: a
// broker serving the page from the http_dir that `pressidor-mqtt publish-demo --web-dir` filled, the demo
// machines run by `pressidor-mqtt simulate`, and a panel on the broker, which publishes the alarm of machine A's
// gauge 2, driven above its limit of 600 (in a copy of the demo whose setpoint there is raised to 650).
// Fails on any request outside the broker and on any error of the page.
// Usage: demo/tools/make-web-screenshots.mjs [BUILD_DIR]   (default: build)
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';

const root = resolve(new URL('../..', import.meta.url).pathname);
const build = resolve(process.argv[2] ?? join(root, 'build'));
process.env.PRESSIDOR_WEB_MODULES ??= join(build, 'web-build/npm/node_modules');
const { OpenBroker, demoCopy, ended, eventually, launchChromium, requestsElsewhere, sharedTemporaryFolder, shownAll, startPlant,
  webRequire } = await import('../../tests/web/broker.mjs');
const mqtt = webRequire('mqtt');

// The README's port where it is free, so that the pictures name it.
const free = (port) => new Promise((r) => {
  const s = createServer().once('error', () => r(false));
  s.listen(port, '127.0.0.1', () => s.close(() => r(true)));
});

const dir = sharedTemporaryFolder('web-screenshots');
const project = demoCopy(join(dir, 'demo'));
const variablesFile = join(project, 'variables.json');
const variables = JSON.parse(readFileSync(variablesFile, 'utf8'));
variables['Ch1.A_T_pressidor<.mA_druk_soll>'][1] = 650;
writeFileSync(variablesFile, JSON.stringify(variables, null, 2));
mkdirSync(join(dir, 'web'));

const broker = new OpenBroker({ webDir: join(dir, 'web'), wsPort: (await free(9001)) ? 9001 : undefined });
let plant, panel, browser;
try {
  await broker.start();
  plant = startPlant({ tool: join(build, 'apps/mqtt/pressidor-mqtt'), broker, variables: variablesFile, webDir: join(dir, 'web') });
  panel = spawn(join(build, 'apps/panel/pressidor-panel'), ['--project', project, '--variables', broker.url], {
    // A display named, so that it runs on (offscreen) instead of saving a screenshot and ending.
    env: { ...process.env, DISPLAY: ':none', QT_QPA_PLATFORM: 'offscreen', XDG_STATE_HOME: join(dir, 'state') },
    cwd: dir, stdio: ['ignore', 'ignore', 'pipe'],
  });
  let said = '';
  panel.stderr.on('data', (d) => (said += d));
  const watcher = mqtt.connect(broker.url);
  let alarm = null;
  watcher.on('message', (_, payload) => (alarm = payload.length ? JSON.parse(payload) : null));
  await watcher.subscribeAsync('pressidor/alarm/A/2');
  if (!(await eventually(() => alarm?.state === 'active', { within: 30000 }))) throw new Error(`the panel raised no alarm on A/2:\n${said}`);
  watcher.end(true);

  browser = await launchChromium();
  for (const lang of ['de', 'ar'])
    for (const width of [390, 1280])
      for (const [name, hash, gauges] of [['overview', '', 16], ['machine', '#/machine/1', 8]]) {
        const context = await browser.newContext({ locale: lang, viewport: { width, height: 900 } });
        const page = await context.newPage();
        const faults = requestsElsewhere(page, broker);
        page.on('pageerror', (e) => faults.push(e.message));
        await page.goto(broker.pageUrl + hash);
        await shownAll(page, { gauges });
        await page.waitForSelector('[data-field="alarm"]:not(:empty)');
        if (faults.length) throw new Error(`${name} ${width} ${lang}: ${faults.join(', ')}`);
        const file = join(root, 'docs', `web-${name}-${width}-${lang}.png`);
        await page.screenshot({ path: file, fullPage: true });
        console.log(file);
        await context.close();
      }
} finally {
  await browser?.close();
  if (panel) await ended(panel);
  await plant?.stop();
  await broker.remove();
  rmSync(dir, { recursive: true, force: true });
}

// Bundles the web view into one folder that a broker's http_dir can serve: the page, its style, one script
// and the project's texts. Called by the CMake build:
//   node build.mjs --modules NODE_MODULES --out DIR --texts PROJECT/texts
import { createRequire } from 'node:module';
import { cpSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
for (const need of ['modules', 'out', 'texts'])
  if (!args[need]) {
    console.error(`build.mjs: --${need} is missing`);
    process.exit(2);
  }

const esbuild = createRequire(join(args.modules, 'noop.js'))('esbuild');
mkdirSync(join(args.out, 'texts'), { recursive: true });
await esbuild.build({
  entryPoints: [join(here, 'src', 'main.js')],
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: ['es2020'],
  minify: true,
  sourcemap: false,
  nodePaths: [args.modules],
  outfile: join(args.out, 'pressidor-web.js'),
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) cpSync(join(here, file), join(args.out, file));
// The texts as the project has them; only files of one language each, checked to be JSON objects.
for (const name of readdirSync(args.texts)) {
  if (!/^[a-z]{2}\.json$/.test(name)) continue;
  const table = JSON.parse(readFileSync(join(args.texts, name), 'utf8'));
  if (!table || typeof table !== 'object' || Array.isArray(table)) throw new Error(`${name} is not a JSON object`);
  writeFileSync(join(args.out, 'texts', name), JSON.stringify(table));
}

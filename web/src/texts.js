// The words on the page: the project's texts (texts/<language>.json beside the page, the same files the
// panel reads) for captions, headings and the unit, and the view's own words under keys "Web.", with the
// English below for a key a language lacks.

export const LANGUAGES = [
  { code: 'de', name: 'Deutsch', dir: 'ltr' },
  { code: 'en', name: 'English', dir: 'ltr' },
  { code: 'ar', name: 'العربية', dir: 'rtl' },
];

export const WORDS = {
  'Web.Title': 'Plant',
  'Web.Overview': 'Overview',
  'Web.Login.Title': 'Connect to the plant',
  'Web.Login.Broker': 'Broker (WebSocket URL)',
  'Web.Login.Prefix': 'Topic prefix',
  'Web.Login.User': 'User',
  'Web.Login.Password': 'Password',
  'Web.Login.Language': 'Language',
  'Web.Login.Connect': 'Connect',
  'Web.Login.Disconnect': 'Log out',
  'Web.Login.BadUrl': 'The broker URL must start with ws:// or wss://',
  'Web.Login.BadPrefix': 'The topic prefix must have no empty level, + or #',
  'Web.ReadOnly': 'Read only',
  'Web.Connecting': 'Connecting to %1 …',
  'Web.NotConnected': 'Broker %1 not connected: the values shown are not current',
  'Web.Refused': 'The broker refused the login: %1',
  'Web.SubscriptionRefused': 'The broker refused to show %1',
  'Web.BadPayload': '%1 messages do not parse, first %2: shown greyed',
  'Web.NoMachines': 'No machines on the broker under %1 yet',
  'Web.Actual': 'Actual',
  'Web.Limit': 'Limit',
  'Web.Setpoint': 'Setpoint',
  'Web.Gauge': 'Gauge %1',
  'Web.AboveLimit': '%1 above limit',
  'Web.Alarm.Active': 'Alarm',
  'Web.Alarm.Acked': 'acknowledged by %1',
  'Web.Alarm.Cleared': 'cleared, not acknowledged',
  'Web.Alarm.None': 'no alarm',
  'Web.Panels': 'Panels and gateways: %1 online, %2 offline',
};

function format(text, args) {
  return text.replace(/%(\d)/g, (m, i) => (args[i - 1] !== undefined ? String(args[i - 1]) : m));
}

export class Texts {
  constructor(code, table) {
    this.code = code;
    this.table = table ?? {};
  }

  get dir() {
    return LANGUAGES.find((l) => l.code === this.code)?.dir ?? 'ltr';
  }

  // The project's text of a key, or null when this language has none.
  project(key) {
    const t = this.table[key];
    return typeof t === 'string' ? t : null;
  }

  // One of the view's own words, in this language or else in English.
  word(key, ...args) {
    return format(this.project(key) ?? WORDS[key] ?? key, args);
  }
}

// The texts of a language from texts/<code>.json beside the page; a missing or damaged file gives the
// English words and no captions rather than no page.
export async function loadTexts(code, fetcher = fetch) {
  if (!LANGUAGES.some((l) => l.code === code)) code = 'en';
  try {
    const r = await fetcher(`texts/${code}.json`, { cache: 'no-cache' });
    if (!r.ok) return new Texts(code, {});
    const table = await r.json();
    return new Texts(code, table && typeof table === 'object' && !Array.isArray(table) ? table : {});
  } catch {
    return new Texts(code, {});
  }
}

// The language a visitor's browser asks for first among ours.
export function preferredLanguage(list) {
  for (const tag of list ?? []) {
    const code = String(tag).toLowerCase().split('-')[0];
    if (LANGUAGES.some((l) => l.code === code)) return code;
  }
  return 'de';
}

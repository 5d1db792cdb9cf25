// Topic names as the panels and the gateway write them (docs/mqtt.md "Topics"): a variable's name is one
// topic level, and every byte that MQTT gives a meaning to, or that would split or spoil the level, is
// written as % and two upper-case hex digits. Only that one spelling of a name is taken.

const utf8 = new TextEncoder();
const strict = new TextDecoder('utf-8', { fatal: true });

function mustEncode(cp) {
  return (
    cp === 0x2f || cp === 0x2b || cp === 0x23 || cp === 0x25 || // / + # %
    cp <= 0x1f || cp === 0x7f ||
    (cp >= 0x80 && cp <= 0x9f) || // C1 controls
    (cp >= 0xd800 && cp <= 0xdfff) || // a lone surrogate
    (cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) === 0xfffe // non-characters
  );
}

function hex(bytes) {
  let out = '';
  for (const b of bytes) out += '%' + b.toString(16).toUpperCase().padStart(2, '0');
  return out;
}

export function encodeLevel(name) {
  let out = '';
  for (const ch of name) {
    const cp = ch.codePointAt(0);
    out += mustEncode(cp) ? hex(utf8.encode(ch)) : ch;
  }
  return out;
}

// The name a level stands for, or null for a level that is no canonical spelling of any name (lower-case
// hex, %41 for A, a raw character that must be encoded, bytes that are not UTF-8).
export function decodeLevel(level) {
  if (level.includes('/') || level.includes('+') || level.includes('#')) return null;
  const bytes = [];
  for (let i = 0; i < level.length; ) {
    if (level[i] === '%') {
      const h = level.slice(i + 1, i + 3);
      if (!/^[0-9A-F]{2}$/.test(h)) return null;
      bytes.push(parseInt(h, 16));
      i += 3;
    } else {
      const cp = level.codePointAt(i);
      const ch = String.fromCodePoint(cp);
      for (const b of utf8.encode(ch)) bytes.push(b);
      i += ch.length;
    }
  }
  let name;
  try {
    name = strict.decode(new Uint8Array(bytes));
  } catch {
    return null;
  }
  return encodeLevel(name) === level ? name : null;
}

export function variableTopic(prefix, name) {
  return `${prefix}/var/${encodeLevel(name)}`;
}

// What a topic under the prefix is: {kind: 'var', name}, {kind: 'status', client},
// {kind: 'alarm', machine, gauge}, or null for anything else.
export function classifyTopic(prefix, topic) {
  if (!topic.startsWith(prefix + '/')) return null;
  const levels = topic.slice(prefix.length + 1).split('/');
  if (levels[0] === 'var' && levels.length === 2) {
    const name = decodeLevel(levels[1]);
    return name === null ? null : { kind: 'var', name };
  }
  if (levels[0] === 'status' && levels.length === 2) {
    const client = decodeLevel(levels[1]);
    return client === null ? null : { kind: 'status', client };
  }
  if (levels[0] === 'alarm' && levels.length === 3 && /^[1-8]$/.test(levels[2])) {
    const machine = decodeLevel(levels[1]);
    return machine === null ? null : { kind: 'alarm', machine, gauge: Number(levels[2]) };
  }
  return null;
}

// The filters the view reads beside the variables it subscribes to by name; the web account needs read on
// these and on PREFIX/var/# and nothing more.
export function subscriptions(prefix) {
  return [`${prefix}/status/#`, `${prefix}/alarm/#`];
}

// A topic prefix as the panels take it: levels without wildcards, no empty level, no leading '$'.
export function isValidPrefix(prefix) {
  if (!prefix || prefix.startsWith('$')) return false;
  return prefix.split('/').every((l) => l.length > 0 && !/[+#\u0000-\u001f\u007f]/.test(l));
}

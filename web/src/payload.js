// The variables' payload (docs/mqtt.md "Payload"): a JSON object {"v": value, "ts": epoch ms}. An empty
// retained message deletes the variable; anything else that is not such an object does not parse.

const MAX_DEPTH = 16;
const decoder = new TextDecoder('utf-8', { fatal: true });

function depthOk(v, depth) {
  if (!Array.isArray(v)) return v === null || ['number', 'string', 'boolean'].includes(typeof v);
  if (depth >= MAX_DEPTH) return false;
  return v.every((e) => depthOk(e, depth + 1));
}

// {deleted: true}, {ok: true, value, ts, raw} (value undefined for the Empty value, ts null when not given,
// raw the whole object), or {ok: false, why}.
export function parsePayload(bytes) {
  if (bytes.length === 0) return { deleted: true };
  let doc;
  try {
    doc = JSON.parse(decoder.decode(bytes));
  } catch {
    return { ok: false, why: 'not JSON' };
  }
  if (doc === null || typeof doc !== 'object' || Array.isArray(doc)) return { ok: false, why: 'not an object' };
  if ('v' in doc && !depthOk(doc.v, 0)) return { ok: false, why: 'not a value' };
  const ts = Number.isFinite(doc.ts) ? doc.ts : null;
  return { ok: true, value: doc.v, ts, raw: doc };
}

// A 16-bit whole number as the panel's dials take it: to the nearest, halves to the even neighbour; null for
// what is no number or lies outside -32768 to 32767.
export function toInt16(v) {
  if (typeof v === 'boolean') v = v ? -1 : 0;
  if (typeof v === 'string' && v.trim() !== '') v = Number(v);
  if (typeof v !== 'number' || !Number.isFinite(v)) return null;
  let r = Math.round(v);
  if (Math.abs(v % 1) === 0.5 && r % 2 !== 0) r -= 1;
  if (r < -32768 || r > 32767) return null;
  return r === 0 ? 0 : r;
}

// A range flag as the panel reads it: a non-zero number or true sets it; null when it does not convert.
export function toFlag(v) {
  if (typeof v === 'boolean') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return v !== 0;
  if (typeof v === 'string') {
    const t = v.trim().toLowerCase();
    if (t === 'true') return true;
    if (t === 'false') return false;
    if (t !== '' && Number.isFinite(Number(t))) return Number(t) !== 0;
  }
  return null;
}

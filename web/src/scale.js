// The dial's scale and its setpoint marker, as the panel's dials have them (platform/qt/dial_scale.h,
// marker_code.h): the arc runs clockwise from 210 to -30 degrees, counted as Qt does, from three o'clock
// counter-clockwise.

export const POSITIVE = Object.freeze({ name: 'positive', min: 0, max: 1000, major: 100, minor: 20 });
export const NEGATIVE = Object.freeze({ name: 'negative', min: -100, max: 0, major: 10, minor: 2 });

export const START_DEGREES = 210;
export const SWEEP_DEGREES = 240;
const OVERRUN = 0.03; // how far past an end a pegged needle goes, share of the sweep

export function fraction(scale, value) {
  if (scale.max <= scale.min) return 0;
  return Math.min(Math.max((value - scale.min) / (scale.max - scale.min), -OVERRUN), 1 + OVERRUN);
}

export const angleOf = (scale, value) => START_DEGREES - SWEEP_DEGREES * fraction(scale, value);

function steps(scale, step) {
  const n = Math.round((scale.max - scale.min) / step);
  return Array.from({ length: n + 1 }, (_, i) => scale.min + i * step);
}

export const majorTicks = (scale) => steps(scale, scale.major);
export const minorTicks = (scale) => {
  const ratio = Math.round(scale.major / scale.minor);
  return steps(scale, scale.minor).filter((_, i) => i % ratio !== 0);
};

const NO_MARKER = -100;
const POSITIVE_OFFSET = 10000;

// The marker code the page hands its dial for a setpoint and the gauge's range flag; null where the page's
// step fails (a value that is no number or does not fit 16 bits), so the dial keeps what it had.
export function markerCode(setpoint, negative, toInt16) {
  if (setpoint >= 0 && negative) return NO_MARKER;
  if (setpoint < 0 || negative) return toInt16(setpoint);
  return toInt16(setpoint + POSITIVE_OFFSET);
}

// What the dial shows for a code: the scale (null: as it was) and the marker's value (null: none).
export function decodeMarker(code) {
  if (code >= POSITIVE_OFFSET) return { scale: POSITIVE, marker: code - POSITIVE_OFFSET };
  if (code === NO_MARKER) return { scale: NEGATIVE, marker: null };
  if (code < 0) return { scale: NEGATIVE, marker: code };
  return { scale: null, marker: code };
}

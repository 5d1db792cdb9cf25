// The HMI variables and text keys the view reads, spelled as the panel spells them (services/names.h).

export const COMPONENT = 'Pressidor';
export const GAUGES = 8;

export const machineCount = 'parameter<.maschinenanzahl>';
export const designation = (n) => `parameter<.maschinenbez_${n}>`;
export const isDesignation = (name) => /^parameter<\.maschinenbez_[0-9]+>$/.test(name);
export const negativeRange = (n, g) => `parameter<.druk_${n}_${g}>`;

const machineArray = (m, suffix) => `Ch1.${m}_T_pressidor<.m${m}${suffix}>`;
export const actualArray = (m) => machineArray(m, '_druk_ist');
export const limitArray = (m) => machineArray(m, '_druk_grenz');
export const setpointArray = (m) => machineArray(m, '_druk_soll');

export const unitKey = `@${COMPONENT}.1`;
export const setpointLabelKey = `@${COMPONENT}.0`;
export const headingKey = (m) => `@${COMPONENT}.${m}.0`;
export const captionKey = (m, g) => `@${COMPONENT}.${m}.${10 + g}`;

#pragma once
// Which footer keys the page acts on itself (Fußzeile_TasteClick, footer_keys.cpp): 4 switches service mode, 5
// and 6 page, 10 accepts, and 11 discards while a change is pending. Every other press is the footer bar's and
// the host's, which must not put an action of its own on the page's keys.

namespace pressidor {

constexpr bool IsPageKey(int key) { return key == 4 || key == 5 || key == 6 || key == 10; }

// Whether a press of the key is the host's to act on, decided before the page has it.
constexpr bool LeftToHost(int key, bool confirm_pending) { return !IsPageKey(key) && (key != 11 || !confirm_pending); }

}  // namespace pressidor

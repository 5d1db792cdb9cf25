#pragma once
// Which footer keys the page acts on itself (Fußzeile_TasteClick, footer_keys.cpp): 4 switches service mode, 5
// and 6 page, 10 accepts, and 11 discards while a change is pending. Every other press is the footer bar's and
// the host's, which must not put an action of its own on the page's keys.

namespace pressidor {

constexpr bool IsPageKey(int key) { return key == 4 || key == 5 || key == 6 || key == 10; }

// Which keys the footer offers at all (FußzeileFreigabe): 1, 2, 3, 7, 8 and 10 only where the machine's INI
// section marks them in use, 9 (the machine key) only in a project of several machines.
constexpr bool OfferedWhereInUse(int key) {
  return key == 1 || key == 2 || key == 3 || key == 7 || key == 8 || key == 10;
}
constexpr int kMachineKey = 9;

// Whether a press of the key is the host's to act on, decided before the page has it.
constexpr bool LeftToHost(int key, bool confirm_pending) { return !IsPageKey(key) && (key != 11 || !confirm_pending); }

}  // namespace pressidor

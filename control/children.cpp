/*
 * Gives checked access to the child controls a page owns, by number or by full design name. The
 * accessors go through two templates, which turn a bad number or an empty slot into a standard
 * error naming the element. Find reads the same slots but reports a miss as nullptr, so its
 * callers must test the result. Ownership stays with the unique_ptr members; callers get only
 * references or raw pointers.
 */
#include "control/children.h"

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace pressidor {

namespace {

template <class T, std::size_t N>
T& Element(std::array<std::unique_ptr<T>, N>& array, int k, const char* name) {
  // Numbers count from 1, so k = 1 reads array[0]. This test has to precede the cast below, where
  // k = 0 would become a huge unsigned index.
  if (k < 1 || k > static_cast<int>(N))
    FailStandard(ErrorNumber::SubscriptOutOfRange, std::string(name) + "(" + std::to_string(k) + ")");
  T* child = array[static_cast<std::size_t>(k - 1)].get();
  if (!child) FailStandard(ErrorNumber::ObjectRequired, std::string(name) + "(" + std::to_string(k) + ")");
  return *child;
}

template <class T>
T& Single(std::unique_ptr<T>& child, const char* name) {
  if (!child) FailStandard(ErrorNumber::ObjectRequired, name);
  return *child;
}

}  // namespace

Tacho& Children::tacho(int k) { return Element(tacho_, k, "Tacho"); }
Sollwert& Children::sollwert(int k) { return Element(sollwert_, k, "Sollwert"); }
LanguageLabel& Children::einheit(int k) { return Element(einheit_, k, "Einheit"); }
LanguageLabel& Children::beschriftung(int k) { return Element(beschriftung_, k, "Beschriftung"); }
LanguageLabel& Children::beschriftungGrenzwert(int k) {
  return Element(beschriftungGrenzwert_, k, "BeschriftungGrenzwert");
}
Feld& Children::feld(int k) { return Element(feld_, k, "Feld"); }
Header& Children::header() { return Single(header_, "Header"); }
LanguageLabel& Children::überschrift() { return Single(überschrift_, "Überschrift"); }
Fußzeile& Children::fußzeile() { return Single(fußzeile_, "Fußzeile"); }
Eingabemaske& Children::eingabemaske() { return Single(eingabemaske_, "Eingabemaske"); }
IniEingabe& Children::iniEingabe() { return Single(iniEingabe_, "IniEingabe"); }
LanguageSelector& Children::vwLanguage() { return Single(vwLanguage_, "VWLanguage"); }

Child* Children::Find(const std::string& full_name) {
  // The site looks children up on every tick: an element's number is compared only once its array's name fits.
  const std::string_view n(full_name);
  auto in = [&](auto& array, std::string_view name) -> Child* {
    // The shortest fit is the name plus three characters, as in "Tacho(1)"; this length test also
    // keeps n[name.size()] in range. Requiring '(' there stops "Beschriftung" from claiming
    // "BeschriftungGrenzwert(1)".
    if (n.size() < name.size() + 3 || !n.starts_with(name) || n[name.size()] != '(' || n.back() != ')') return nullptr;
    // For "Tacho(12)" this takes 9 - 5 - 2 = 2 characters from position 6, giving "12".
    const std::string_view number = n.substr(name.size() + 1, n.size() - name.size() - 2);
    // Comparing text means "Tacho(01)" or "Tacho(x)" simply matches nothing, with no number
    // parsing that could fail.
    for (std::size_t i = 0; i < array.size(); ++i)
      if (number == std::to_string(i + 1)) return array[i].get();
    return nullptr;
  };
  if (Child* c = in(tacho_, "Tacho")) return c;
  if (Child* c = in(sollwert_, "Sollwert")) return c;
  if (Child* c = in(einheit_, "Einheit")) return c;
  if (Child* c = in(beschriftung_, "Beschriftung")) return c;
  if (Child* c = in(beschriftungGrenzwert_, "BeschriftungGrenzwert")) return c;
  if (Child* c = in(feld_, "Feld")) return c;
  if (full_name == "Header") return header_.get();
  if (full_name == "Überschrift") return überschrift_.get();
  if (full_name == "Fußzeile") return fußzeile_.get();
  if (full_name == "Eingabemaske") return eingabemaske_.get();
  if (full_name == "IniEingabe") return iniEingabe_.get();
  if (full_name == "VWLanguage") return vwLanguage_.get();
  return nullptr;
}

}  // namespace pressidor

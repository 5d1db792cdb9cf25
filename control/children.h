#pragma once
// The children one page owns, created from the design layout.

#include <array>
#include <memory>
#include <string>

#include "control/state.h"
#include "platform/children.h"

namespace pressidor {

// Accessors fail 9 for an index outside the array and 424 for a child that could not be created.
class Children {
 public:
  Tacho& tacho(int k);
  Sollwert& sollwert(int k);
  LanguageLabel& einheit(int k);
  LanguageLabel& beschriftung(int k);
  LanguageLabel& beschriftungGrenzwert(int k);
  Feld& feld(int k);
  Header& header();
  LanguageLabel& überschrift();
  Fußzeile& fußzeile();
  Eingabemaske& eingabemaske();
  IniEingabe& iniEingabe();
  LanguageSelector& vwLanguage();

  // Every child by its full design name ("Tacho(1)", "Fußzeile"), nullptr when unknown or not created.
  Child* Find(const std::string& full_name);

 private:
  friend class Pressidor;  // fills the slots from the design layout
  std::array<std::unique_ptr<Tacho>, kSlots> tacho_;
  std::array<std::unique_ptr<Sollwert>, kSlots> sollwert_;
  std::array<std::unique_ptr<LanguageLabel>, kSlots> einheit_, beschriftung_, beschriftungGrenzwert_;
  std::array<std::unique_ptr<Feld>, kFrameLines> feld_;
  std::unique_ptr<Header> header_;
  std::unique_ptr<LanguageLabel> überschrift_;
  std::unique_ptr<Fußzeile> fußzeile_;
  std::unique_ptr<Eingabemaske> eingabemaske_;
  std::unique_ptr<IniEingabe> iniEingabe_;
  std::unique_ptr<LanguageSelector> vwLanguage_;
};

}  // namespace pressidor

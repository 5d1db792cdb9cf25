#pragma once
// Creates the page's children from their design rows.

#include <memory>
#include <string>

#include "platform/children.h"

namespace pressidor {

enum class ChildKind {
  Header,
  Überschrift,
  Fußzeile,
  Eingabemaske,
  IniEingabe,
  Feld,
  Beschriftung,
  Tacho,
  BeschriftungGrenzwert,
  Sollwert,
  Einheit,
  VWLanguage
};

// One child element as laid out at design time. Lengths in twips, colours BGR.
struct ChildDesign {
  ChildKind kind;
  const char* name;       // design name: "Tacho", "Sollwert", "Fußzeile", ...
  int index;              // element 1 to 4 of a control array (1 to 3 for Feld); 0 for a single child
  const char* type_name;  // "Tacho", "VWSIndex", "VWSVarIn", ...
  float left, top, width, height;
  int tab_index;  // -1 when the child has none
  bool visible;
  const char* font_name;  // empty when the child has no font of its own
  double font_size;       // points; 0 when none
  bool bold;
  const char* text;  // design text of a label
  Colour fore_colour;
  Colour back_colour;
  const char* variable;  // HMI variable a setpoint field is bound to
  bool tab_stop;
  bool passwort, grenzen;           // IniEingabe settings
  bool links, rechts, oben, unten;  // Feld edges

  // "Tacho(1)" for an array element, "Fußzeile" for a single child.
  std::string FullName() const { return index > 0 ? std::string(name) + "(" + std::to_string(index) + ")" : name; }
};

// Each member makes the child of one design row, placed and shown as the row says. A member may throw a
// Failure (or give nullptr) when the child cannot be made; the page then goes on without it, and every later
// use of that child fails 424.
class ChildFactory {
 public:
  virtual ~ChildFactory() = default;
  virtual std::unique_ptr<Header> CreateHeader(const ChildDesign& d) = 0;
  // Überschrift, Beschriftung, BeschriftungGrenzwert and Einheit.
  virtual std::unique_ptr<LanguageLabel> CreateLabel(const ChildDesign& d) = 0;
  virtual std::unique_ptr<Fußzeile> CreateFußzeile(const ChildDesign& d) = 0;
  virtual std::unique_ptr<Eingabemaske> CreateEingabemaske(const ChildDesign& d) = 0;
  virtual std::unique_ptr<IniEingabe> CreateIniEingabe(const ChildDesign& d) = 0;
  virtual std::unique_ptr<Feld> CreateFeld(const ChildDesign& d) = 0;
  virtual std::unique_ptr<Tacho> CreateTacho(const ChildDesign& d) = 0;
  virtual std::unique_ptr<Sollwert> CreateSollwert(const ChildDesign& d) = 0;
  virtual std::unique_ptr<LanguageSelector> CreateLanguageSelector(const ChildDesign& d) = 0;
};

}  // namespace pressidor

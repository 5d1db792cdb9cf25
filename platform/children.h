#pragma once
// The page's children as the component sees them: the container properties
// every child offers, and each kind's own members. Any member may throw a
// Failure; a member a child does not have throws 438 (the default here).

#include <cstdint>
#include <string>

#include "platform/value.h"

namespace pressidor {

// BGR colour values, as the page stores them.
using Colour = std::int32_t;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kPageGrey = 0xC0C0C0;
inline constexpr Colour kShadeGrey = 0x808080;
inline constexpr Colour kFieldGreen = 0x008000;
inline constexpr Colour kServiceGreen = 0x00FF00;

// Fails the calling statement with "Object doesn't support this property or method".
[[noreturn]] void NotSupported(const std::string& child, const std::string& member);

class Child {
 public:
  virtual ~Child() = default;
  // The child's type name as the automation object reports it ("VWSIndex", "Tacho", ...).
  virtual std::string TypeName() = 0;
  // The design name with its index, "Tacho(1)" or "Fußzeile"; used as the source of failures.
  virtual std::string Name() = 0;

  // Geometry in twips as single-precision values.
  virtual float Left() = 0;
  virtual void SetLeft(float twips) = 0;
  virtual float Top() = 0;
  virtual void SetTop(float twips) = 0;
  virtual float Width() = 0;
  virtual void SetWidth(float twips) = 0;
  virtual float Height() = 0;
  virtual void SetHeight(float twips) = 0;

  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Enabled() { NotSupported(Name(), "Enabled"); }
  virtual void SetEnabled(bool) { NotSupported(Name(), "Enabled"); }
  virtual void SetFocus() { NotSupported(Name(), "SetFocus"); }
  virtual Colour ForeColor() { NotSupported(Name(), "ForeColor"); }
  virtual void SetForeColor(Colour) { NotSupported(Name(), "ForeColor"); }

  // Font.Size in points.
  virtual double FontSize() { NotSupported(Name(), "Font"); }
  virtual void SetFontSize(double) { NotSupported(Name(), "Font"); }
  // Language labels only: the project's font class ("LSU18") and the alignment 0 to 5.
  virtual void SetFontClass(const std::string&) { NotSupported(Name(), "FontClass"); }
  virtual std::int16_t Alignment() { NotSupported(Name(), "Alignment"); }
  virtual void SetAlignment(std::int16_t) { NotSupported(Name(), "Alignment"); }
};

// A gauge's range is one of two scales; the marker code tells the dial which one and where the marker stands.
inline constexpr double kPositiveScaleMin = 0, kPositiveScaleMax = 1000;
inline constexpr double kNegativeScaleMin = -100, kNegativeScaleMax = 0;
inline constexpr std::int16_t kNoMarker = -100;               // the negative scale, no marker
inline constexpr std::int16_t kPositiveMarkerOffset = 10000;  // the positive scale, marker at code - offset

// The three values a dial shows.
enum class TachoWert { Istwert, SollMarke, Grenzwert };

// Dial (KelvoTacho.Tacho).
class Tacho : public virtual Child {
 public:
  virtual void SetAktiv(bool aktiv) = 0;
  virtual void SetEinheitText(const std::string& text) = 0;
  virtual void SetIstwert(std::int16_t value) = 0;
  // Marker code: value + kPositiveMarkerOffset on the positive scale, a negative value on the negative scale,
  // kNoMarker for none.
  virtual void SetSollMarke(std::int16_t code) = 0;
  virtual void SetGrenzwert(std::int16_t limit) = 0;
  // The HMI gave no number for that value (a text, a Null, a missing element): the dial shows it as unavailable,
  // as it shows a stale actual value, until it is put again; the scale stays as it is. Fails as that value's
  // own member does.
  virtual void SetKeinWert(TachoWert which) = 0;
};

// Setpoint field (VisiWinStudioLib.VWSVarIn).
class Sollwert : public virtual Child {
 public:
  virtual pressidor::Value Value() = 0;
  virtual void SetValue(const pressidor::Value& value) = 0;
  // Bounds as number text: decimal point ".", a leading blank when not negative.
  virtual void SetUpperLimit(const std::string& number_text) = 0;
  virtual void SetLowerLimit(const std::string& number_text) = 0;
};

// Input mask (KelvoEingabemaske.Eingabemaske).
class Eingabemaske : public virtual Child {
 public:
  virtual bool Aktiv() = 0;
  virtual void SetAktiv(bool aktiv) = 0;
  // The field the mask edits, by reference.
  virtual void SetZielfeld(Sollwert& field) = 0;
};

// INI input dialog (KelvoIniEingabe.IniEingabe).
class IniEingabe : public virtual Child {
 public:
  virtual void SetVariable1(const std::string& name) = 0;
  virtual void SetVariable2(const std::string& name) = 0;
  virtual pressidor::Value PassWert() = 0;
  virtual void SetPassWert(std::int16_t level) = 0;
  virtual pressidor::Value MaxWert() = 0;
  virtual void SetMaxWert(double value) = 0;
  virtual pressidor::Value MinWert() = 0;
  virtual void SetMinWert(double value) = 0;
  virtual void SetAbsMaxWert(double value) = 0;
  virtual void SetAbsMinWert(double value) = 0;
  virtual bool Aktiv() = 0;
  virtual void SetAktiv(bool aktiv) = 0;
  virtual void SetZielfeld(Sollwert& field) = 0;
};

// Footer bar (KelvoFußzeile.Fußzeile); every member is indexed by the key number 1 to 11.
class Fußzeile : public virtual Child {
 public:
  virtual void SetTasteFreigabe(std::int16_t key, bool enabled) = 0;
  virtual void SetTasteTextNr(std::int16_t key, std::int16_t text_number) = 0;
  virtual void SetTasteFarbe(std::int16_t key, Colour colour) = 0;
  // A project picture name such as "Standard\F_Exit_1024.gif".
  virtual void SetTasteBild(std::int16_t key, const std::string& picture) = 0;
  virtual Colour TasteFarbeLesen(std::int16_t key) = 0;
};

// Language label (VWSLanguageLib.VWSIndex): shows the text of a language text key.
class LanguageLabel : public virtual Child {
 public:
  virtual void SetTextKey(const std::string& key) = 0;
  virtual void SetTextColor(Colour colour) = 0;
};

// Language selector (VWSLanguageLib.VWSLangSelect).
class LanguageSelector : public virtual Child {
 public:
  // The text of the key in the panel's current language.
  virtual std::string TextByKey(const std::string& key) = 0;
};

// Header (KelvoHeader.Header) and frame line (KelvoFeld.Feld) have no members of their own.
class Header : public virtual Child {};
class Feld : public virtual Child {};

}  // namespace pressidor

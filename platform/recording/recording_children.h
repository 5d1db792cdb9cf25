#pragma once
// Children that hold their properties in a plain map, member name -> value,
// starting from their design row. Every access is logged under the child's
// full name and can be made to fail; a member the kind does not have throws
// 438 as the Child default does.
//
// Members by kind, beyond Left, Top, Width, Height, Visible and TypeName:
//   Enabled    every kind but Header, Feld and VWLanguage
//   SetFocus   every kind with a tab index (Header, Fußzeile, Eingabemaske, IniEingabe, Feld, Tacho, Sollwert)
//   ForeColor  Sollwert and the language labels
//   FontSize   every child whose design row names a font
//   FontClass, Alignment, TextKey, TextColor   the language labels

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/child_factory.h"
#include "platform/children.h"
#include "platform/recording/recorder.h"

namespace pressidor {

class RecordingChildren;

class RecordingChild : public virtual Child {
 public:
  RecordingChild(Recorder& recorder, RecordingChildren* registry, const ChildDesign& design);
  ~RecordingChild() override;
  RecordingChild(const RecordingChild&) = delete;
  RecordingChild& operator=(const RecordingChild&) = delete;

  std::string TypeName() override;
  std::string Name() override { return name_; }
  float Left() override;
  void SetLeft(float twips) override;
  float Top() override;
  void SetTop(float twips) override;
  float Width() override;
  void SetWidth(float twips) override;
  float Height() override;
  void SetHeight(float twips) override;
  bool Visible() override;
  void SetVisible(bool visible) override;
  bool Enabled() override;
  void SetEnabled(bool enabled) override;
  void SetFocus() override;
  Colour ForeColor() override;
  void SetForeColor(Colour colour) override;
  double FontSize() override;
  void SetFontSize(double points) override;
  void SetFontClass(const std::string& font_class) override;
  std::int16_t Alignment() override;
  void SetAlignment(std::int16_t alignment) override;

  // --- Inspection and the child's own changes; none of these is logged or fails.
  ChildKind kind() const { return kind_; }
  const std::string& full_name() const { return name_; }
  // Whether the kind has the member, as a property, a keyed property ("TasteFarbe") or a method ("SetFocus").
  bool HasMember(const std::string& member) const;
  bool IsKeyed(const std::string& member) const { return keyed_defaults_.count(member) != 0; }
  // The current value, or Empty for a member the kind does not have.
  Value Property(const std::string& member) const;
  // The child changes its own property, as the input mask changes the field being typed into;
  // false for a member the kind does not have.
  bool SetProperty(const std::string& member, const Value& value);
  // The footer's per-key values, keys 1 to 11; Empty / false outside.
  Value KeyProperty(int key, const std::string& member) const;
  bool SetKeyProperty(int key, const std::string& member, const Value& value);
  const std::map<std::string, Value>& Properties() const { return properties_; }
  const std::map<int, std::map<std::string, Value>>& Keys() const { return keys_; }

 protected:
  void Define(const std::string& member, Value initial) { properties_[member] = std::move(initial); }
  void DefineMethod(const std::string& member) { methods_.insert(member); }
  void DefineKeyed(const std::string& member, Value initial, int keys);

  // Logged, injectable accesses of the property map; 438 for a member the kind does not have.
  Value GetProperty(const std::string& member);
  void PutProperty(const std::string& member, Value value);
  Value GetKeyed(const std::string& member, int key, const std::string& logged_as);
  void PutKeyed(const std::string& member, int key, Value value);
  // A method call; value and argument are what the log shows.
  void Invoke(const std::string& member, const Value& argument = Value());
  Recorder& recorder() { return recorder_; }

 private:
  [[noreturn]] void Unsupported(const std::string& member, Direction direction);

  Recorder& recorder_;
  RecordingChildren* registry_;
  ChildKind kind_;
  std::string name_;
  std::map<std::string, Value> properties_;
  std::set<std::string> methods_;
  std::map<std::string, Value> keyed_defaults_;
  std::map<int, std::map<std::string, Value>> keys_;
};

class RecordingTacho : public RecordingChild, public Tacho {
 public:
  RecordingTacho(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
  void SetAktiv(bool aktiv) override;
  void SetEinheitText(const std::string& text) override;
  void SetIstwert(std::int16_t value) override;
  void SetSollMarke(std::int16_t code) override;
  void SetGrenzwert(std::int16_t limit) override;
  // Puts Null into that value's own member.
  void SetKeinWert(TachoWert which) override;
};

class RecordingSollwert : public RecordingChild, public Sollwert {
 public:
  RecordingSollwert(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
  pressidor::Value Value() override;
  void SetValue(const pressidor::Value& value) override;
  void SetUpperLimit(const std::string& number_text) override;
  void SetLowerLimit(const std::string& number_text) override;
};

class RecordingEingabemaske : public RecordingChild, public Eingabemaske {
 public:
  RecordingEingabemaske(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
  bool Aktiv() override;
  void SetAktiv(bool aktiv) override;
  // Stores the field's full name ("Sollwert(2)").
  void SetZielfeld(Sollwert& field) override;
};

class RecordingIniEingabe : public RecordingChild, public IniEingabe {
 public:
  RecordingIniEingabe(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
  void SetVariable1(const std::string& name) override;
  void SetVariable2(const std::string& name) override;
  pressidor::Value PassWert() override;
  void SetPassWert(std::int16_t level) override;
  pressidor::Value MaxWert() override;
  void SetMaxWert(double value) override;
  pressidor::Value MinWert() override;
  void SetMinWert(double value) override;
  void SetAbsMaxWert(double value) override;
  void SetAbsMinWert(double value) override;
  bool Aktiv() override;
  void SetAktiv(bool aktiv) override;
  void SetZielfeld(Sollwert& field) override;
};

// Keys outside 1 to 11 fail 9.
class RecordingFußzeile : public RecordingChild, public Fußzeile {
 public:
  RecordingFußzeile(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
  void SetTasteFreigabe(std::int16_t key, bool enabled) override;
  void SetTasteTextNr(std::int16_t key, std::int16_t text_number) override;
  void SetTasteFarbe(std::int16_t key, Colour colour) override;
  void SetTasteBild(std::int16_t key, const std::string& picture) override;
  // The key's current TasteFarbe.
  Colour TasteFarbeLesen(std::int16_t key) override;
};

class RecordingLanguageLabel : public RecordingChild, public LanguageLabel {
 public:
  RecordingLanguageLabel(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
  void SetTextKey(const std::string& key) override;
  void SetTextColor(Colour colour) override;
};

// Texts come from the factory's text table; an unknown key gives "".
class RecordingLanguageSelector : public RecordingChild, public LanguageSelector {
 public:
  RecordingLanguageSelector(Recorder& r, RecordingChildren* reg, const ChildDesign& d,
                            const std::map<std::string, std::string>& texts);
  std::string TextByKey(const std::string& key) override;

 private:
  const std::map<std::string, std::string>& texts_;
};

class RecordingHeader : public RecordingChild, public Header {
 public:
  RecordingHeader(Recorder& r, RecordingChildren* reg, const ChildDesign& d) : RecordingChild(r, reg, d) {}
};

class RecordingFeld : public RecordingChild, public Feld {
 public:
  RecordingFeld(Recorder& r, RecordingChildren* reg, const ChildDesign& d);
};

// The live recording children by full name, for tests to inspect; children leave it when destroyed.
class RecordingChildren {
 public:
  RecordingChild* Find(const std::string& full_name) const;
  // In creation order.
  const std::vector<RecordingChild*>& All() const { return all_; }

 private:
  friend class RecordingChild;
  void Add(RecordingChild* child);
  void Remove(RecordingChild* child);
  std::vector<RecordingChild*> all_;
};

class RecordingChildFactory : public ChildFactory {
 public:
  explicit RecordingChildFactory(Recorder& recorder) : recorder_(recorder) {}

  // Each logs (full name, "Create", call) and fails when injected as "Tacho(2).Create" (440).
  std::unique_ptr<Header> CreateHeader(const ChildDesign& d) override;
  std::unique_ptr<LanguageLabel> CreateLabel(const ChildDesign& d) override;
  std::unique_ptr<Fußzeile> CreateFußzeile(const ChildDesign& d) override;
  std::unique_ptr<Eingabemaske> CreateEingabemaske(const ChildDesign& d) override;
  std::unique_ptr<IniEingabe> CreateIniEingabe(const ChildDesign& d) override;
  std::unique_ptr<Feld> CreateFeld(const ChildDesign& d) override;
  std::unique_ptr<Tacho> CreateTacho(const ChildDesign& d) override;
  std::unique_ptr<Sollwert> CreateSollwert(const ChildDesign& d) override;
  std::unique_ptr<LanguageSelector> CreateLanguageSelector(const ChildDesign& d) override;

  // The language selector's texts by key.
  void SetText(const std::string& key, const std::string& text) { texts_[key] = text; }
  const std::map<std::string, std::string>& Texts() const { return texts_; }
  const RecordingChildren& children() const { return children_; }
  RecordingChild* Find(const std::string& full_name) const { return children_.Find(full_name); }

 private:
  void Created(const ChildDesign& d);
  Recorder& recorder_;
  RecordingChildren children_;
  std::map<std::string, std::string> texts_;
};

// The members a recording child of a kind has, for checking names before anything runs.
struct MemberSet {
  std::vector<std::string> properties;  // "Left", "Istwert", ...
  std::vector<std::string> keyed;       // the footer's per-key members
  std::vector<std::string> methods;     // "SetFocus", "TasteFarbeLesen", "TextByKey", and "Create" for every kind
  bool Has(const std::string& member) const;
};
// `has_font` tells whether the design row names a font.
MemberSet RecordingMembers(ChildKind kind, bool has_font);

}  // namespace pressidor

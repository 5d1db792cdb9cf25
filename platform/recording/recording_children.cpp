/*
 * Stands in for the page's child controls with objects that keep each property as a named value.
 * The constructors define which members a child has, and the typed setters and getters pass
 * through shared functions that first let the recorder inject a failure, then look the member up,
 * then log the access. Property, SetProperty and their keyed counterparts go past the recorder, so
 * they read or change a child without leaving a record. The factory logs each creation and gives
 * its children a registry to enlist in. RecordingMembers builds a throwaway child to learn a
 * kind's members.
 */
#include "platform/recording/recording_children.h"

#include <algorithm>

namespace pressidor {

namespace {

constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);
constexpr int kFooterKeyCount = 11;

bool IsLanguageLabel(ChildKind k) {
  return k == ChildKind::Überschrift || k == ChildKind::Beschriftung || k == ChildKind::BeschriftungGrenzwert ||
         k == ChildKind::Einheit;
}

// The three kinds left out get no Enabled property, so reading or setting it on them is refused
// and logged as failed.
bool HasEnabled(ChildKind k) { return k != ChildKind::Header && k != ChildKind::Feld && k != ChildKind::VWLanguage; }

// Building a std::string from a null pointer is undefined, so a design string that is null becomes
// empty.
std::string OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

// What the design holds decides the member set: with tab_index -1 there is no SetFocus, and with a
// null or empty font name no FontSize. A derived constructor runs afterwards and adds its own
// members.
RecordingChild::RecordingChild(Recorder& recorder, RecordingChildren* registry, const ChildDesign& d)
    : recorder_(recorder), registry_(registry), kind_(d.kind), name_(d.FullName()) {
  Define("TypeName", Value::String(OrEmpty(d.type_name)));
  Define("Left", Value::Single(d.left));
  Define("Top", Value::Single(d.top));
  Define("Width", Value::Single(d.width));
  Define("Height", Value::Single(d.height));
  Define("Visible", Value::Boolean(d.visible));
  if (HasEnabled(kind_)) Define("Enabled", Value::Boolean(true));
  if (d.tab_index >= 0) DefineMethod("SetFocus");
  if (kind_ == ChildKind::Sollwert || IsLanguageLabel(kind_)) Define("ForeColor", Value::Long(d.fore_colour));
  if (d.font_name && *d.font_name) Define("FontSize", Value::Double(d.font_size));
  if (IsLanguageLabel(kind_)) {
    Define("FontClass", Value::String(""));
    Define("Alignment", Value::Integer(0));
  }
  // Only the base part exists here, which is enough, as Add just stores the pointer. Should a
  // derived constructor throw, the base destructor still runs and takes the child out again.
  if (registry_) registry_->Add(this);
}

// The registry keeps bare pointers: it has to outlive the child, and without this Find would run
// into a destroyed one.
RecordingChild::~RecordingChild() {
  if (registry_) registry_->Remove(this);
}

// Keys count from 1: with kFooterKeyCount, 1 to 11 exist while 0 and 12 are out of range. The
// value is copied for each key and moved only at the end, and keyed_defaults_ lets HasMember find
// the name without looking through the keys.
void RecordingChild::DefineKeyed(const std::string& member, Value initial, int keys) {
  for (int k = 1; k <= keys; ++k) keys_[k][member] = initial;
  keyed_defaults_[member] = std::move(initial);
}

bool RecordingChild::HasMember(const std::string& member) const {
  return properties_.count(member) != 0 || methods_.count(member) != 0 || keyed_defaults_.count(member) != 0;
}

// An unknown name gives an empty Value, the same as a property that holds one; HasMember tells
// them apart.
Value RecordingChild::Property(const std::string& member) const {
  const auto it = properties_.find(member);
  return it == properties_.end() ? Value() : it->second;
}

bool RecordingChild::SetProperty(const std::string& member, const Value& value) {
  const auto it = properties_.find(member);
  if (it == properties_.end()) return false;
  it->second = value;
  return true;
}

Value RecordingChild::KeyProperty(int key, const std::string& member) const {
  const auto k = keys_.find(key);
  if (k == keys_.end()) return Value();
  const auto it = k->second.find(member);
  return it == k->second.end() ? Value() : it->second;
}

bool RecordingChild::SetKeyProperty(int key, const std::string& member, const Value& value) {
  const auto k = keys_.find(key);
  if (k == keys_.end() || k->second.count(member) == 0) return false;
  k->second[member] = value;
  return true;
}

// Must not return: GetProperty and PutProperty use their iterator right after it, which is the end
// iterator in this case. The record has to go in before NotSupported raises the error.
void RecordingChild::Unsupported(const std::string& member, Direction direction) {
  recorder_.Log({name_, member, 0, direction, {}, {}, true});
  NotSupported(name_, member);
}

// Check comes before the lookup, so an injected failure wins even where the member is missing, and
// such an access is logged once, by Check itself.
Value RecordingChild::GetProperty(const std::string& member) {
  recorder_.Check({name_, member, 0, Direction::Get, {}}, kAutomation);
  const auto it = properties_.find(member);
  if (it == properties_.end()) Unsupported(member, Direction::Get);
  recorder_.Log({name_, member, 0, Direction::Get, it->second, {}, false});
  return it->second;
}

// Check gets the value as well, so that a failed put shows what was to be written; the property
// then keeps its old value.
void RecordingChild::PutProperty(const std::string& member, Value value) {
  recorder_.Check({name_, member, 0, Direction::Put, {}}, kAutomation, value);
  const auto it = properties_.find(member);
  if (it == properties_.end()) Unsupported(member, Direction::Put);
  // Logged before the move, which would leave nothing certain to record.
  recorder_.Log({name_, member, 0, Direction::Put, value, {}, false});
  it->second = std::move(value);
}

// member names the stored value and logged_as the name the recorder sees. Reading the colour of
// key 3 takes TasteFarbe from the map but is checked and logged as TasteFarbeLesen with index 3,
// so a rule for that name catches it.
Value RecordingChild::GetKeyed(const std::string& member, int key, const std::string& logged_as) {
  recorder_.Check({name_, logged_as, key, Direction::Get, {}}, kAutomation);
  const auto k = keys_.find(key);
  if (k == keys_.end()) {
    recorder_.Log({name_, logged_as, key, Direction::Get, {}, {}, true});
    Fail(ErrorNumber::SubscriptOutOfRange, "Subscript out of range (key " + std::to_string(key) + ")", name_);
  }
  // at throws for a member DefineKeyed has not set up, where [] would quietly add an empty one.
  const Value v = k->second.at(member);
  recorder_.Log({name_, logged_as, key, Direction::Get, v, {}, false});
  return v;
}

// A key outside the defined ones is logged as failed and refused; writing key 12 of the footer
// changes nothing. The member has to be one set up by DefineKeyed, since the assignment would
// otherwise create it for this key alone.
void RecordingChild::PutKeyed(const std::string& member, int key, Value value) {
  recorder_.Check({name_, member, key, Direction::Put, {}}, kAutomation, value);
  const auto k = keys_.find(key);
  if (k == keys_.end()) {
    recorder_.Log({name_, member, key, Direction::Put, value, {}, true});
    Fail(ErrorNumber::SubscriptOutOfRange, "Subscript out of range (key " + std::to_string(key) + ")", name_);
  }
  recorder_.Log({name_, member, key, Direction::Put, value, {}, false});
  k->second[member] = std::move(value);
}

// The call has no effect beyond its record: SetFocus, for one, moves no focus and changes no
// property.
void RecordingChild::Invoke(const std::string& member, const Value& argument) {
  recorder_.Check({name_, member, 0, Direction::Call, {}}, kAutomation, {}, argument);
  if (methods_.count(member) == 0) Unsupported(member, Direction::Call);
  recorder_.Log({name_, member, 0, Direction::Call, {}, argument, false});
}

// The typed members that follow wrap their argument in the matching Value or convert the stored
// one back, so one call makes one access in the log.
std::string RecordingChild::TypeName() { return ToStr(GetProperty("TypeName")); }
float RecordingChild::Left() { return ToSingle(GetProperty("Left")); }
void RecordingChild::SetLeft(float twips) { PutProperty("Left", Value::Single(twips)); }
float RecordingChild::Top() { return ToSingle(GetProperty("Top")); }
void RecordingChild::SetTop(float twips) { PutProperty("Top", Value::Single(twips)); }
float RecordingChild::Width() { return ToSingle(GetProperty("Width")); }
void RecordingChild::SetWidth(float twips) { PutProperty("Width", Value::Single(twips)); }
float RecordingChild::Height() { return ToSingle(GetProperty("Height")); }
void RecordingChild::SetHeight(float twips) { PutProperty("Height", Value::Single(twips)); }
bool RecordingChild::Visible() { return ToBool(GetProperty("Visible")); }
void RecordingChild::SetVisible(bool visible) { PutProperty("Visible", Value::Boolean(visible)); }
bool RecordingChild::Enabled() { return ToBool(GetProperty("Enabled")); }
void RecordingChild::SetEnabled(bool enabled) { PutProperty("Enabled", Value::Boolean(enabled)); }
void RecordingChild::SetFocus() { Invoke("SetFocus"); }
Colour RecordingChild::ForeColor() { return ToInt32(GetProperty("ForeColor")); }
void RecordingChild::SetForeColor(Colour colour) { PutProperty("ForeColor", Value::Long(colour)); }
double RecordingChild::FontSize() { return ToDouble(GetProperty("FontSize")); }
void RecordingChild::SetFontSize(double points) { PutProperty("FontSize", Value::Double(points)); }
void RecordingChild::SetFontClass(const std::string& font_class) {
  PutProperty("FontClass", Value::String(font_class));
}
std::int16_t RecordingChild::Alignment() { return ToInt16(GetProperty("Alignment")); }
void RecordingChild::SetAlignment(std::int16_t alignment) { PutProperty("Alignment", Value::Integer(alignment)); }

RecordingTacho::RecordingTacho(Recorder& r, RecordingChildren* reg, const ChildDesign& d) : RecordingChild(r, reg, d) {
  Define("Aktiv", Value::Boolean(false));
  Define("EinheitText", Value::String(""));
  Define("Istwert", Value::Integer(0));
  Define("SollMarke", Value::Integer(0));
  Define("Grenzwert", Value::Integer(0));
}
void RecordingTacho::SetAktiv(bool aktiv) { PutProperty("Aktiv", Value::Boolean(aktiv)); }
void RecordingTacho::SetEinheitText(const std::string& text) { PutProperty("EinheitText", Value::String(text)); }
void RecordingTacho::SetIstwert(std::int16_t value) { PutProperty("Istwert", Value::Integer(value)); }
void RecordingTacho::SetSollMarke(std::int16_t code) { PutProperty("SollMarke", Value::Integer(code)); }
void RecordingTacho::SetGrenzwert(std::int16_t limit) { PutProperty("Grenzwert", Value::Integer(limit)); }
// Stores Null under the same name the ordinary setter uses. A rule for Tacho(2).Istwert therefore
// catches both, and the next SetIstwert replaces the Null with a number.
void RecordingTacho::SetKeinWert(TachoWert which) {
  switch (which) {
    case TachoWert::Istwert: return PutProperty("Istwert", Value::Null());
    case TachoWert::SollMarke: return PutProperty("SollMarke", Value::Null());
    case TachoWert::Grenzwert: return PutProperty("Grenzwert", Value::Null());
  }
}

RecordingSollwert::RecordingSollwert(Recorder& r, RecordingChildren* reg, const ChildDesign& d)
    : RecordingChild(r, reg, d) {
  // The type is written out in full because this class has a member function named Value, which
  // hides it.
  Define("Value", pressidor::Value::Integer(0));
  Define("UpperLimit", pressidor::Value::String(""));
  Define("LowerLimit", pressidor::Value::String(""));
  Define("Variable", pressidor::Value::String(OrEmpty(d.variable)));
}
Value RecordingSollwert::Value() { return GetProperty("Value"); }
void RecordingSollwert::SetValue(const pressidor::Value& value) { PutProperty("Value", value); }
void RecordingSollwert::SetUpperLimit(const std::string& t) { PutProperty("UpperLimit", pressidor::Value::String(t)); }
void RecordingSollwert::SetLowerLimit(const std::string& t) { PutProperty("LowerLimit", pressidor::Value::String(t)); }

RecordingEingabemaske::RecordingEingabemaske(Recorder& r, RecordingChildren* reg, const ChildDesign& d)
    : RecordingChild(r, reg, d) {
  Define("Aktiv", Value::Boolean(false));
  Define("Zielfeld", Value::String(""));
}
bool RecordingEingabemaske::Aktiv() { return ToBool(GetProperty("Aktiv")); }
void RecordingEingabemaske::SetAktiv(bool aktiv) { PutProperty("Aktiv", Value::Boolean(aktiv)); }
// Keeps the field's name and no reference, so the log stays readable after the field is gone.
void RecordingEingabemaske::SetZielfeld(Sollwert& field) { PutProperty("Zielfeld", Value::String(field.Name())); }

RecordingIniEingabe::RecordingIniEingabe(Recorder& r, RecordingChildren* reg, const ChildDesign& d)
    : RecordingChild(r, reg, d) {
  Define("Variable1", pressidor::Value::String(""));
  Define("Variable2", pressidor::Value::String(""));
  Define("PassWert", pressidor::Value::Integer(0));
  Define("MaxWert", pressidor::Value::Double(0));
  Define("MinWert", pressidor::Value::Double(0));
  Define("AbsMaxWert", pressidor::Value::Double(0));
  Define("AbsMinWert", pressidor::Value::Double(0));
  Define("Aktiv", pressidor::Value::Boolean(false));
  Define("Zielfeld", pressidor::Value::String(""));
  Define("passwort", pressidor::Value::Boolean(d.passwort));
  Define("grenzen", pressidor::Value::Boolean(d.grenzen));
}
void RecordingIniEingabe::SetVariable1(const std::string& n) { PutProperty("Variable1", pressidor::Value::String(n)); }
void RecordingIniEingabe::SetVariable2(const std::string& n) { PutProperty("Variable2", pressidor::Value::String(n)); }
// PassWert, MaxWert and MinWert hand out the stored Value unconverted, so whatever SetProperty put
// there, a text or an empty value included, reaches the caller as it is.
Value RecordingIniEingabe::PassWert() { return GetProperty("PassWert"); }
void RecordingIniEingabe::SetPassWert(std::int16_t l) { PutProperty("PassWert", pressidor::Value::Integer(l)); }
Value RecordingIniEingabe::MaxWert() { return GetProperty("MaxWert"); }
void RecordingIniEingabe::SetMaxWert(double v) { PutProperty("MaxWert", pressidor::Value::Double(v)); }
Value RecordingIniEingabe::MinWert() { return GetProperty("MinWert"); }
void RecordingIniEingabe::SetMinWert(double v) { PutProperty("MinWert", pressidor::Value::Double(v)); }
void RecordingIniEingabe::SetAbsMaxWert(double v) { PutProperty("AbsMaxWert", pressidor::Value::Double(v)); }
void RecordingIniEingabe::SetAbsMinWert(double v) { PutProperty("AbsMinWert", pressidor::Value::Double(v)); }
bool RecordingIniEingabe::Aktiv() { return ToBool(GetProperty("Aktiv")); }
void RecordingIniEingabe::SetAktiv(bool aktiv) { PutProperty("Aktiv", pressidor::Value::Boolean(aktiv)); }
void RecordingIniEingabe::SetZielfeld(Sollwert& field) {
  PutProperty("Zielfeld", pressidor::Value::String(field.Name()));
}

RecordingFußzeile::RecordingFußzeile(Recorder& r, RecordingChildren* reg, const ChildDesign& d)
    : RecordingChild(r, reg, d) {
  DefineKeyed("TasteBild", Value::String(""), kFooterKeyCount);
  DefineKeyed("TasteFreigabe", Value::Boolean(false), kFooterKeyCount);
  DefineKeyed("TasteFarbe", Value::Long(kPageGrey), kFooterKeyCount);
  DefineKeyed("TasteTextNr", Value::Integer(0), kFooterKeyCount);
  // Listed as a method though it reads the keyed TasteFarbe, so HasMember knows the name under
  // which the read is logged.
  DefineMethod("TasteFarbeLesen");
}
void RecordingFußzeile::SetTasteFreigabe(std::int16_t key, bool enabled) {
  PutKeyed("TasteFreigabe", key, Value::Boolean(enabled));
}
void RecordingFußzeile::SetTasteTextNr(std::int16_t key, std::int16_t n) {
  PutKeyed("TasteTextNr", key, Value::Integer(n));
}
void RecordingFußzeile::SetTasteFarbe(std::int16_t key, Colour colour) {
  PutKeyed("TasteFarbe", key, Value::Long(colour));
}
void RecordingFußzeile::SetTasteBild(std::int16_t key, const std::string& picture) {
  PutKeyed("TasteBild", key, Value::String(picture));
}
Colour RecordingFußzeile::TasteFarbeLesen(std::int16_t key) {
  return ToInt32(GetKeyed("TasteFarbe", key, "TasteFarbeLesen"));
}

// ForeColor and TextColor both start from the design's colour but are separate properties:
// SetTextColor leaves ForeColor alone. Setting TextKey likewise leaves Text unchanged, as no text
// is looked up here.
RecordingLanguageLabel::RecordingLanguageLabel(Recorder& r, RecordingChildren* reg, const ChildDesign& d)
    : RecordingChild(r, reg, d) {
  Define("TextKey", Value::String(""));
  Define("TextColor", Value::Long(d.fore_colour));
  Define("Text", Value::String(OrEmpty(d.text)));
}
void RecordingLanguageLabel::SetTextKey(const std::string& key) { PutProperty("TextKey", Value::String(key)); }
void RecordingLanguageLabel::SetTextColor(Colour colour) { PutProperty("TextColor", Value::Long(colour)); }

RecordingLanguageSelector::RecordingLanguageSelector(Recorder& r, RecordingChildren* reg, const ChildDesign& d,
                                                     const std::map<std::string, std::string>& texts)
    : RecordingChild(r, reg, d), texts_(texts) {
  DefineMethod("TextByKey");
}
// Logged as a get with the key as argument, so a rule with :call does not match it. A key without
// a text counts as success and gives an empty string.
std::string RecordingLanguageSelector::TextByKey(const std::string& key) {
  const AccessSite site{Name(), "TextByKey", 0, Direction::Get, {}};
  recorder().Check(site, kAutomation, {}, Value::String(key));
  const auto it = texts_.find(key);
  const std::string text = it == texts_.end() ? "" : it->second;
  recorder().Log({Name(), "TextByKey", 0, Direction::Get, Value::String(text), Value::String(key), false});
  return text;
}

RecordingFeld::RecordingFeld(Recorder& r, RecordingChildren* reg, const ChildDesign& d) : RecordingChild(r, reg, d) {
  Define("links", Value::Boolean(d.links));
  Define("rechts", Value::Boolean(d.rechts));
  Define("oben", Value::Boolean(d.oben));
  Define("unten", Value::Boolean(d.unten));
}

RecordingChild* RecordingChildren::Find(const std::string& full_name) const {
  for (auto* c : all_)
    if (c->full_name() == full_name) return c;
  return nullptr;
}

void RecordingChildren::Add(RecordingChild* child) { all_.push_back(child); }
void RecordingChildren::Remove(RecordingChild* child) { std::erase(all_, child); }

// Runs before the child is built, so an injected failure of, say, Tacho(2).Create leaves no object
// and no entry in the registry.
void RecordingChildFactory::Created(const ChildDesign& d) {
  const std::string name = d.FullName();
  recorder_.Check({name, "Create", 0, Direction::Call, {}}, kAutomation);
  recorder_.Log({name, "Create", 0, Direction::Call, Value::String(OrEmpty(d.type_name)), {}, false});
}

std::unique_ptr<Header> RecordingChildFactory::CreateHeader(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingHeader>(recorder_, &children_, d);
}
std::unique_ptr<LanguageLabel> RecordingChildFactory::CreateLabel(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingLanguageLabel>(recorder_, &children_, d);
}
std::unique_ptr<Fußzeile> RecordingChildFactory::CreateFußzeile(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingFußzeile>(recorder_, &children_, d);
}
std::unique_ptr<Eingabemaske> RecordingChildFactory::CreateEingabemaske(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingEingabemaske>(recorder_, &children_, d);
}
std::unique_ptr<IniEingabe> RecordingChildFactory::CreateIniEingabe(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingIniEingabe>(recorder_, &children_, d);
}
std::unique_ptr<Feld> RecordingChildFactory::CreateFeld(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingFeld>(recorder_, &children_, d);
}
std::unique_ptr<Tacho> RecordingChildFactory::CreateTacho(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingTacho>(recorder_, &children_, d);
}
std::unique_ptr<Sollwert> RecordingChildFactory::CreateSollwert(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingSollwert>(recorder_, &children_, d);
}
std::unique_ptr<LanguageSelector> RecordingChildFactory::CreateLanguageSelector(const ChildDesign& d) {
  Created(d);
  return std::make_unique<RecordingLanguageSelector>(recorder_, &children_, d, texts_);
}

// Takes the lists from a real child of the kind instead of a table, so they follow the
// constructors. The null registry keeps the throwaway child out of Find.
MemberSet RecordingMembers(ChildKind kind, bool has_font) {
  Recorder scratch;
  const std::map<std::string, std::string> no_texts;
  ChildDesign d{};
  d.kind = kind;
  d.name = "x";
  d.type_name = "";
  // The kinds given -1 come out without SetFocus, as the constructor defines it from 0 upwards.
  d.tab_index = kind == ChildKind::Überschrift || kind == ChildKind::Beschriftung ||
                        kind == ChildKind::BeschriftungGrenzwert || kind == ChildKind::Einheit ||
                        kind == ChildKind::VWLanguage
                    ? -1
                    : 0;
  d.font_name = has_font ? "f" : "";
  d.text = "";
  d.variable = "";
  std::unique_ptr<RecordingChild> child;
  switch (kind) {
    case ChildKind::Header: child = std::make_unique<RecordingHeader>(scratch, nullptr, d); break;
    case ChildKind::Fußzeile: child = std::make_unique<RecordingFußzeile>(scratch, nullptr, d); break;
    case ChildKind::Eingabemaske: child = std::make_unique<RecordingEingabemaske>(scratch, nullptr, d); break;
    case ChildKind::IniEingabe: child = std::make_unique<RecordingIniEingabe>(scratch, nullptr, d); break;
    case ChildKind::Feld: child = std::make_unique<RecordingFeld>(scratch, nullptr, d); break;
    case ChildKind::Tacho: child = std::make_unique<RecordingTacho>(scratch, nullptr, d); break;
    case ChildKind::Sollwert: child = std::make_unique<RecordingSollwert>(scratch, nullptr, d); break;
    case ChildKind::VWLanguage:
      child = std::make_unique<RecordingLanguageSelector>(scratch, nullptr, d, no_texts);
      break;
    // The label kinds share one class and land here, and so would a kind without a case of its
    // own.
    default: child = std::make_unique<RecordingLanguageLabel>(scratch, nullptr, d); break;
  }
  MemberSet members;
  for (const auto& [name, value] : child->Properties()) members.properties.push_back(name);
  // One key can speak for all, since DefineKeyed gives each key the same members.
  if (!child->Keys().empty())
    for (const auto& [name, value] : child->Keys().begin()->second) members.keyed.push_back(name);
  // Methods are asked for by name, so one newly defined in a constructor is missing from the
  // result until it is added to this list.
  for (const char* method : {"SetFocus", "TasteFarbeLesen", "TextByKey"})
    if (child->HasMember(method)) members.methods.push_back(method);
  // No child defines Create; the factory checks and logs it under the child's name, which makes it
  // a valid target for a failure.
  members.methods.push_back("Create");
  return members;
}

// The comparison is exact, case included: passwort is found for IniEingabe, Passwort is not.
bool MemberSet::Has(const std::string& member) const {
  for (const auto* list : {&properties, &keyed, &methods})
    if (std::find(list->begin(), list->end(), member) != list->end()) return true;
  return false;
}

}  // namespace pressidor

#pragma once
// The project's language texts in the panel's current language.
//
// Format: one UTF-8 JSON file per language beneath the project directory, "texts/<language>.json"
// ("texts/de.json", "texts/en.json", "texts/ar.json"), holding a single object whose members map a text
// key to its text:
//
//   { "@Pressidor.1": "bar", "@Pressidor.A.11": "Druck Zylinder 1", "15000": "Eingabe gesperrt",
//     "1101": "Start" }
//
// Keys are the component's text keys ("@" + component + "." + n, "@" + component + "." + machine + "." + n),
// the message text numbers ("15000") and the footer key text numbers ("1101"). The page's own dialogs and
// hints take their words from keys named after the child they belong to ("Eingabemaske.Enter",
// "IniEingabe.Min", "Sollwert.LevelRequired"); the full list is `DialogText` below, and English stands in for
// a key the catalogue lacks. In a text, %1 and %2 stand for the numbers it names. Every value must be a string.
#include <QString>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pressidor::qt {

struct DialogText;

class TextCatalogue {
 public:
  TextCatalogue() = default;

  // Replaces the texts with those of the file; on failure returns false, sets *error to a readable
  // reason (missing file, not JSON, not an object, a value that is no string) and keeps the old texts.
  bool LoadFile(const std::filesystem::path& file, const std::string& language, std::string* error);
  // LoadFile of "<project>/texts/<language>.json".
  bool LoadProject(const std::filesystem::path& project, const std::string& language, std::string* error);

  // The file of one language beneath a project directory.
  static std::filesystem::path FileOf(const std::filesystem::path& project, const std::string& language);

  // The text of the key, nullopt when the catalogue has none.
  std::optional<std::string> Find(const std::string& key) const;
  // The text of the key, or the key itself when there is none.
  std::string TextOr(const std::string& key) const;
  // The text of one of the page's own words, or its English stand-in.
  std::string Text(const DialogText& text) const;

  void Set(const std::string& key, const std::string& text) { texts_[key] = text; }
  const std::string& Language() const { return language_; }
  void SetLanguage(const std::string& language) { language_ = language; }
  std::size_t Size() const { return texts_.size(); }

 private:
  std::map<std::string, std::string> texts_;
  std::string language_;
};

}  // namespace pressidor::qt

namespace pressidor::qt {

// One of the words the page's own dialogs and hints show: its catalogue key and the English stand-in.
struct DialogText {
  const char* key;
  const char* english;
};

namespace texts {
// The keypad.
inline constexpr DialogText kKeypadEnter{"Eingabemaske.Enter", "Enter"};
inline constexpr DialogText kKeypadEsc{"Eingabemaske.Esc", "Esc"};
inline constexpr DialogText kKeypadClear{"Eingabemaske.Clear", "C"};
inline constexpr DialogText kKeypadAllowed{"Eingabemaske.Allowed", "Allowed: %1 \u2026 %2"};
// A warning that refuses nothing: the typed setpoint lies above the gauge's limit (%1).
inline constexpr DialogText kKeypadAboveLimit{"Eingabemaske.AboveLimit", "Above the limit %1"};
// Keys 10 and 11 while a change waits for them.
inline constexpr DialogText kFooterAccept{"Fußzeile.Accept", "Accept"};
inline constexpr DialogText kFooterDiscard{"Fußzeile.Discard", "Discard"};
// The banner over the heading while service mode is on.
inline constexpr DialogText kServiceBanner{"Überschrift.ServiceMode", "Service mode"};
// The bounds dialog.
inline constexpr DialogText kBoundsRange{"IniEingabe.Range", "Range"};
inline constexpr DialogText kBoundsMin{"IniEingabe.Min", "Min"};
inline constexpr DialogText kBoundsMax{"IniEingabe.Max", "Max"};
inline constexpr DialogText kBoundsPass{"IniEingabe.Pass", "Access level"};
inline constexpr DialogText kBoundsOk{"IniEingabe.OK", "OK"};
inline constexpr DialogText kBoundsCancel{"IniEingabe.Cancel", "Cancel"};
inline constexpr DialogText kBoundsMinAboveMax{"IniEingabe.MinAboveMax", "Min must not exceed Max"};
inline constexpr DialogText kBoundsOutOfRange{"IniEingabe.OutOfRange", "allowed %1 \u2026 %2"};
inline constexpr DialogText kBoundsNotANumber{"IniEingabe.NotANumber", "Enter a number"};
inline constexpr DialogText kBoundsSetpointOutside{"IniEingabe.SetpointOutside",
                                                   "The setpoint %1 lies outside these bounds"};
inline constexpr DialogText kBoundsSaved{"IniEingabe.Saved", "Saved"};
inline constexpr DialogText kBoundsNotSaved{"IniEingabe.NotSaved",
                                            "Not saved: the preset database could not be written"};
inline constexpr DialogText kBoundsChangedElsewhere{
    "IniEingabe.ChangedElsewhere", "Not saved: changed elsewhere meanwhile; the stored values are shown"};
// Hints on a click on a locked setpoint field.
inline constexpr DialogText kFieldLevelRequired{"Sollwert.LevelRequired", "Access level %1 required"};
inline constexpr DialogText kFieldNoPreset{"Sollwert.NoPreset", "No preset for this gauge"};
// Beside a setpoint field: another writer's value, and what became of the operator's change.
inline constexpr DialogText kFieldChangedElsewhere{"Sollwert.ChangedElsewhere", "changed to %1 elsewhere"};
inline constexpr DialogText kFieldConflictBy{"Sollwert.ConflictBy", "not written: %1 set by %2"};
inline constexpr DialogText kFieldConflict{"Sollwert.Conflict", "not written: %1 set elsewhere"};
inline constexpr DialogText kFieldNotConfirmed{"Sollwert.NotConfirmed", "not confirmed"};
// A note on the page when an accepted change was not simply made.
inline constexpr DialogText kWriteConflict{
    "Sollwert.WriteConflict",
    "Not written: a setpoint was changed elsewhere meanwhile. Check it, then accept again or discard."};
inline constexpr DialogText kWriteNotConfirmed{
    "Sollwert.WriteNotConfirmed", "Not confirmed by the HMI: the change is still pending. Accept again or discard."};
inline constexpr DialogText kWriteArrivedLate{"Sollwert.WriteArrivedLate",
                                              "The change arrived after all: its values are live."};
inline constexpr DialogText kWriteRefused{"Sollwert.WriteRefused", "Not written: the HMI refused the change."};
// The message box's button.
inline constexpr DialogText kMessageOk{"MessageBox.OK", "OK"};
// The header's status line when the variables' broker is not connected, or a source of values went quiet.
inline constexpr DialogText kHeaderNotConnected{"Header.NotConnected", "Broker %1 not connected"};
inline constexpr DialogText kHeaderQuiet{"Header.Quiet", "No fresh values from %1 since %2"};
inline constexpr DialogText kHeaderQuietMachine{"Header.QuietMachine", "No fresh values for machine %1 since %2"};
// The header's status line when the audit trail did not hold at start (%1: the first entry that fails).
inline constexpr DialogText kHeaderTrailBroken{"Header.TrailBroken", "Audit trail broken at entry %1"};

// Every one of them, for a project's check that its languages have them all.
inline constexpr DialogText kAll[] = {kKeypadEnter,        kKeypadEsc,          kKeypadClear,
                                      kKeypadAllowed,      kKeypadAboveLimit,   kFooterAccept,
                                      kFooterDiscard,      kServiceBanner,      kBoundsRange,
                                      kBoundsMin,          kBoundsMax,          kBoundsPass,
                                      kBoundsOk,           kBoundsCancel,       kBoundsMinAboveMax,
                                      kBoundsOutOfRange,   kBoundsNotANumber,   kBoundsSetpointOutside,
                                      kBoundsSaved,        kBoundsNotSaved,     kBoundsChangedElsewhere,
                                      kFieldLevelRequired, kFieldNoPreset,      kFieldChangedElsewhere,
                                      kFieldConflictBy,    kFieldConflict,      kFieldNotConfirmed,
                                      kWriteConflict,      kWriteNotConfirmed,  kWriteArrivedLate,
                                      kWriteRefused,       kMessageOk,          kHeaderNotConnected,
                                      kHeaderQuiet,        kHeaderQuietMachine, kHeaderTrailBroken};
}  // namespace texts

// A part of another writing direction (a path, a number, a range, a name) kept whole and in its own order within
// the catalogue's words: between left-to-right marks (U+200E), or isolated (U+2068 … U+2069) when it holds a
// letter read from the right, where the catalogue's language reads from the right; as it is otherwise. "tmp/a.pdf/" and
// "1000 … 0" are what an Arabic sentence makes of a path and a range without.
QString Isolated(const TextCatalogue& texts, const QString& part);
// A sentence of the catalogue's language that reads from the right, marked so (U+200F) for whatever shows it to
// tell, also when it begins with a part that reads from the left ("operator, level 2"); as it is otherwise.
QString Sentence(const TextCatalogue& texts, const QString& words);
// One of the page's own words with its %1 and %2 filled in, each isolated, as a Sentence.
QString Words(const TextCatalogue& texts, const DialogText& text, const QString& first = {},
              const QString& second = {});

// A child that shows catalogue texts; the container asks it to look them up again after a language change.
class ShowsTexts {
 public:
  virtual ~ShowsTexts() = default;
  virtual void Retranslate() = 0;
};

}  // namespace pressidor::qt

/*
 * Brings the page up when it is shown, and locks and unlocks the footer around an entry.
 * UserControl_Show reads the key settings from the INI file into State, draws the background,
 * prepares the slots, has SeiteWechseln fill them and finally dresses the footer keys.
 * FußzeileFreigabe works in pairs: locking stores the key colours in State, and unlocking puts
 * them back and releases the keys that the settings, level, page and number of machines allow.
 * Nearly every step runs through p by itself, so one failure is reported without stopping the
 * rest.
 */
#include <string>

#include "control/design_layout.h"
#include "control/page_steps.h"
#include "control/pressidor.h"
#include "control/values.h"
#include "services/names.h"
#include "services/procedure.h"
#include "storage/ini.h"

namespace pressidor {

namespace {

// Strips spaces only, not tabs. Text that is empty or all spaces gives "", which UserControl_Show
// takes as no picture; "  ab " has b = 2 and e = 3 and gives the two characters "ab".
std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

void Pressidor::UserControl_Show() noexcept {
  Procedure p{"UserControl_Show", errors()};
  State& st = state_;
  Children& c = children_;
  MService& ini = module_.service;
  const std::string& res = g().ResolutionText;

  p([&] { OpenIni(ini, g(), names::IniFile(st.ComponentName), true, false); });
  for (int i = 1; i <= kIniFooterKeys; ++i) {
    FooterKey& key = st.FooterKeys.at(i - 1);
    p([&] {
      // Whether a key is in use stands in the section of the current machine, while its picture
      // comes from the footer section common to all machines, under the same entry name.
      key.InUse = InputIniBoolean(ini, g(), names::MachineSection(st.CurrentMachine), names::KeyEntry(i), false);
    });
    if (key.InUse) {
      p([&] { key.Picture = InputIniString(ini, g(), names::kFooterSection, names::KeyEntry(i), true); });
    } else {
      p([&] { key.Picture = names::EmptyKeyPicture(res); });
    }
    p([&] {
      c.fußzeile().SetTasteTextNr(static_cast<std::int16_t>(i),
                                  RoundToInt16(names::KeyTextNumber(st.CurrentMachine, i)));
    });
  }
  p([&] {
    // Index 2 is key 3. Its picture depends on the operator's level, so this replaces what the
    // loop stored, in use or not. It reads the INI file again and therefore has to come before
    // CloseIni.
    st.FooterKeys.at(2).Picture = names::LevelPicture(
        InputIniString(ini, g(), names::kFooterSection, names::KeyEntry(3), true), st.PasswordLevel, res);
  });
  p([&] { CloseIni(ini, g()); });

  p([&] { container_.SetAutoRedraw(true); });
  // Null counts as false and leads to the drawn relief.
  if (p.test([&] { return ToBoolNullFalse(ReadVariable(hmi(), names::kHintergrundgrafik)); })) {
    p([&] { container_.SetPicture(HoleBild(g(), names::ServiceBackground(res))); });
  } else {
    p([&] {
      // The lower edge is passed as a 16-bit number, so 13695 times FactorY has to stay within
      // 32767, which holds up to a factor of about 2.39.
      Rahmen(Value::Integer(2), Value::Single(kWorkAreaTopTwips * g().FactorY),
             Value::Single(kDesignWidthTwips * g().FactorX), RoundToInt16(kReliefBottomTwips * g().FactorY));
    });
  }

  for (int k = 1; k <= kSlots; ++k) {
    p([&] { c.tacho(k).SetAktiv(true); });
    p([&] { c.tacho(k).SetEinheitText(c.vwLanguage().TextByKey(names::UnitTextKey(st.ComponentName))); });
    p([&] { c.einheit(k).SetTextKey(names::UnitTextKey(st.ComponentName)); });
    p([&] { c.beschriftungGrenzwert(k).SetTextKey(names::LimitCaptionTextKey(st.ComponentName)); });
  }

  p([&] { SeiteWechseln(); });
  p([&] { container_.SetAutoRedraw(false); });
  // The dials are hidden in the design rows and appear only now, after SeiteWechseln, so that they
  // are not seen before the page has been set up.
  for (int k = 1; k <= kSlots; ++k) p([&] { c.tacho(k).SetVisible(true); });

  if (p.test([&] { return IsGreater(ReadVariable(hmi(), names::kMaschinenanzahl), 1); }))
    p([&] { c.fußzeile().SetTasteBild(9, names::MachineSymbol(st.MachineName, res)); });
  if (st.PasswordLevel == kHighestAccessLevel) p([&] { c.fußzeile().SetTasteBild(4, names::EnginePicture(res)); });

  for (int i = 1; i <= kIniFooterKeys; ++i) {
    // Key 4 passes without being in use, because the access level and not the INI file decides
    // about it.
    if (p.test([&] { return st.FooterKeys.at(i - 1).InUse || i == 4; })) {
      std::string s;
      p([&] { s = Trimmed(st.FooterKeys.at(i - 1).Picture); });
      if (!s.empty()) {
        if (i == 4) {
          if (st.PasswordLevel == kHighestAccessLevel)
            p([&] { c.fußzeile().SetTasteBild(4, names::EnginePicture(res)); });
        } else if (i != 5 && i != 6 && i != 9) {
          // Keys 5, 6 and 9 do not get here: the page shown and the number of machines govern
          // them, not the INI file.
          p([&] { c.fußzeile().SetTasteBild(static_cast<std::int16_t>(i), s); });
          p([&] { c.fußzeile().SetTasteFreigabe(static_cast<std::int16_t>(i), true); });
        }
      }
    }
  }
  // Key 11 is Exit whatever the INI file says, until ArmConfirmKeys turns it into the discard key.
  p([&] { c.fußzeile().SetTasteBild(11, names::ExitPicture(res)); });
  p([&] { c.fußzeile().SetTasteFreigabe(11, true); });
}

void Pressidor::Rahmen(const Value& x1, const Value& y1, const Value& x2, std::int16_t y2) noexcept {
  Procedure p{"Rahmen", errors()};
  // 15 and 30 are fixed twips: the lit edges are two lines wide, the shaded right edge three.
  p([&] { container_.Box(ToSingle(x1), ToSingle(y1), ToSingle(x2), ToSingle(y1) + 15, kWhite); });
  // With y2 = 13695 the shaded lower edge fills 13680 to 13695.
  p([&] { container_.Box(ToSingle(x1), RoundToInt16(y2 - 15.0), ToSingle(x2), y2, kShadeGrey); });
  p([&] { container_.Line(ToSingle(x1), ToSingle(y1), ToSingle(x1), y2, kWhite); });
  p([&] { container_.Line(ToSingle(x1) + 15, ToSingle(y1), ToSingle(x1) + 15, RoundToInt16(y2 - 15.0), kWhite); });
  // Each line further in starts 15 twips lower, which slants the upper right corner: with x2 =
  // 19200 and y1 = 2235 the lines stand at 19185 from 2250 and at 19170 from 2265.
  p([&] { container_.Line(ToSingle(x2) - 15, ToSingle(y1) + 15, ToSingle(x2) - 15, y2, kShadeGrey); });
  p([&] { container_.Line(ToSingle(x2) - 30, ToSingle(y1) + 30, ToSingle(x2) - 30, y2, kShadeGrey); });
}

// Call it with false once per entry and then with true. A second lock in between would read back
// the grey of the first and store that as the keys' colours.
void Pressidor::FußzeileFreigabe(bool Freigabe) noexcept {
  Procedure p{"FußzeileFreigabe", errors()};
  State& st = state_;
  Children& c = children_;
  if (Freigabe) {
    for (int i = 1; i <= kIniFooterKeys; ++i) {
      const auto key = static_cast<std::int16_t>(i);
      switch (i) {
        case 1:
        case 2:
        case 3:
        case 7:
        case 8:
        case 10:
          // Unlocking only ever releases keys; one whose condition does not hold is left disabled,
          // as the lock put it.
          if (st.FooterKeys.at(i - 1).InUse) p([&] { c.fußzeile().SetTasteFreigabe(key, true); });
          break;
        case 4:
          if (st.PasswordLevel == kHighestAccessLevel) p([&] { c.fußzeile().SetTasteFreigabe(4, true); });
          break;
        case 5:
          // PageOffset is 0 on the first page and 4 on the second, so key 5 comes back only on the
          // second and key 6 only on the first.
          if (st.PageOffset > 1) p([&] { c.fußzeile().SetTasteFreigabe(5, true); });
          break;
        case 6:
          if (st.PageOffset == 0) p([&] { c.fußzeile().SetTasteFreigabe(6, true); });
          break;
        case 9:
          if (p.test([&] { return IsGreater(ReadVariable(hmi(), names::kMaschinenanzahl), 1); }))
            p([&] { c.fußzeile().SetTasteFreigabe(9, true); });
          break;
      }
      // The colour returns even to a key that stays disabled. For key 4, Fußzeile_TasteClick keeps
      // the stored colour in step with service mode.
      p([&] { c.fußzeile().SetTasteFarbe(key, st.KeyColours.at(i - 1)); });
    }
    // Key 11 gets its enable state back but keeps the grey of the lock.
    p([&] { c.fußzeile().SetTasteFreigabe(11, true); });
  } else {
    for (int i = 1; i <= kFooterKeys; ++i) {
      const auto key = static_cast<std::int16_t>(i);
      // The colour has to be read before the grey is set two steps below, or there would be
      // nothing left to restore.
      p([&] { st.KeyColours.at(i - 1) = c.fußzeile().TasteFarbeLesen(key); });
      p([&] { c.fußzeile().SetTasteFreigabe(key, false); });
      p([&] { c.fußzeile().SetTasteFarbe(key, kPageGrey); });
    }
  }
}

}  // namespace pressidor

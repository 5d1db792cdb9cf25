#pragma once
// Every name and text the component builds, spelled in one place: HMI variables, INI sections and entries,
// files, pictures, text keys and text numbers, and the texts of its message boxes.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/value.h"

namespace pressidor::names {

inline const std::string kOcxName = "Ch-1.intern<.ocxname>";
inline const std::string kAktuelleMaschine = "Ch-1.intern<.aktuelle_maschine>";
inline const std::string kPasswort = "Ch-1.intern<.passwort>";
inline const std::string kAufloesung = "parameter<.aufloesung>";
inline const std::string kArabisch = "Ch-1.param_client<.arabisch>";
inline const std::string kHintergrundgrafik = "Ch-1.param_client<.hintergrundgrafik>";
inline const std::string kMaschinenanzahl = "parameter<.maschinenanzahl>";
inline const std::string kVariable1 = "param_i1";
inline const std::string kVariable2 = "param_i2";
inline const std::string kAlle = "alle";
inline const std::string kEntryRefusedTextKey = "15000";

inline std::string Maschinenbez(int machine) { return "parameter<.maschinenbez_" + DecimalText(machine) + ">"; }
inline std::string NegativeRangeFlag(int machine, int gauge) {
  return "parameter<.druk_" + DecimalText(machine) + "_" + DecimalText(gauge) + ">";
}

// "Ch1." + M + "_T_pressidor<.m" + M + suffix: the machine's arrays and its change signal.
inline const std::string kMachineVariablePrefix = "Ch1.";
inline const std::string kMachineVariableMiddle = "_T_pressidor<.m";
inline const std::string kSetpointSuffix = "_druk_soll>";
inline std::string MachineVariable(const std::string& machine, const std::string& suffix) {
  return kMachineVariablePrefix + machine + kMachineVariableMiddle + machine + suffix;
}
inline const std::string kActualSuffix = "_druk_ist>";
inline std::string ActualArray(const std::string& m) { return MachineVariable(m, kActualSuffix); }
inline std::string LimitArray(const std::string& m) { return MachineVariable(m, "_druk_grenz>"); }
inline std::string SetpointArray(const std::string& m) { return MachineVariable(m, kSetpointSuffix); }
// The machine M whose variable with this suffix the name is; nullopt for any other name. M stands twice in it.
inline std::optional<std::string> MachineVariableMachine(const std::string& name, const std::string& suffix) {
  const std::size_t fixed = kMachineVariablePrefix.size() + kMachineVariableMiddle.size() + suffix.size();
  if (name.size() < fixed || (name.size() - fixed) % 2 != 0) return std::nullopt;
  std::string machine = name.substr(kMachineVariablePrefix.size(), (name.size() - fixed) / 2);
  if (name != MachineVariable(machine, suffix)) return std::nullopt;
  return machine;
}
inline std::optional<std::string> SetpointArrayMachine(const std::string& name) {
  return MachineVariableMachine(name, kSetpointSuffix);
}
inline std::optional<std::string> ActualArrayMachine(const std::string& name) {
  return MachineVariableMachine(name, kActualSuffix);
}
inline std::string ChangeSignal(const std::string& m) { return MachineVariable(m, "_druk_aender>"); }

inline std::string IniFile(const std::string& component) { return component + "\\" + component + ".ini"; }

// The INI file: [Machine<n>] F<k>=flag says whether key k has a function on machine n; [Footer] F<k>= names its
// picture. Key 3's entry is a stem that the access level and resolution complete.
inline const std::string kFooterSection = "Footer";
inline std::string MachineSection(int machine) { return "Machine" + DecimalText(machine); }
inline std::string KeyEntry(int key) { return "F" + DecimalText(key); }
inline std::string LevelPicture(const std::string& stem, int level, const std::string& res) {
  return stem + DecimalText(level) + "_" + res + ".gif";
}
inline std::string DatabaseFile(const std::string& component) { return component + "\\" + component + ".mdb"; }

// Text keys "@" + component + "." + n and "@" + component + "." + machine + "." + n.
inline std::string TextKey(const std::string& component, const std::string& n) { return "@" + component + "." + n; }
inline std::string MachineTextKey(const std::string& component, const std::string& machine, int n) {
  return "@" + component + "." + machine + "." + DecimalText(n);
}
inline std::string UnitTextKey(const std::string& component) { return TextKey(component, "1"); }
inline std::string LimitCaptionTextKey(const std::string& component) { return TextKey(component, "0"); }
inline std::string HeadingTextKey(const std::string& component, const std::string& machine) {
  return MachineTextKey(component, machine, 0);
}
// The caption of gauge 1 to 8.
inline std::string GaugeCaptionTextKey(const std::string& component, const std::string& machine, int gauge) {
  return MachineTextKey(component, machine, 10 + gauge);
}

// Footer key texts by number: machine m's key k shows text m * 100 + 1000 + k; keys 10 and 11 armed for a
// pending change show 10000.
inline int KeyTextNumber(int machine, int key) { return machine * 100 + 1000 + key; }
inline constexpr std::int16_t kConfirmKeyTextNumber = 10000;

inline std::string EmptyKeyPicture(const std::string& res) { return "Standard\\empty_" + res + ".gif"; }
inline std::string EnginePicture(const std::string& res) { return "Standard\\F_engine_" + res + ".gif"; }
inline std::string ExitPicture(const std::string& res) { return "Standard\\F_Exit_" + res + ".gif"; }
inline std::string MachineSymbol(const std::string& machine, const std::string& res) {
  return "Standard\\Machinesymbol_" + machine + "_" + res + ".gif";
}
inline std::string ServiceBackground(const std::string& res) { return "Standard\\service_" + res + ".bmp"; }
// The paging pictures are named in lower case "standard", as the project has always done.
inline std::string PageUpPicture(const std::string& res) { return "standard\\F_PageUp_" + res + ".gif"; }
inline std::string PageDownPicture(const std::string& res) { return "standard\\F_PageDown_" + res + ".gif"; }
inline std::string PagingEmptyPicture(const std::string& res) { return "standard\\empty_" + res + ".gif"; }
inline const std::string kOkPicture = "Standard\\OK.wmf";
inline const std::string kEscPicture = "Standard\\ESC.wmf";

// The texts of the message boxes.
inline std::string FileNotFoundMessage(const std::string& file) { return "File '" + file + "' not found"; }
inline std::string EntryNotFoundMessage(const std::string& section, const std::string& entry, const std::string& file) {
  return "Section [" + section + "] or Entry '" + entry + "' in file '" + file + "' not found";
}
inline std::string FileNotLoadedMessage(const std::string& path) { return "File '" + path + "' can not be loaded !"; }
inline std::string PictureNotLoadedMessage(const std::string& path) {
  return "Picture '" + path + "' can not be loaded !";
}

}  // namespace pressidor::names

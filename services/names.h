#pragma once
// Every name the component builds for HMI variables, files, pictures and text keys, spelled in one place.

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
inline std::string MachineVariable(const std::string& machine, const std::string& suffix) {
  return "Ch1." + machine + "_T_pressidor<.m" + machine + suffix;
}
inline std::string ActualArray(const std::string& m) { return MachineVariable(m, "_druk_ist>"); }
inline std::string LimitArray(const std::string& m) { return MachineVariable(m, "_druk_grenz>"); }
inline std::string SetpointArray(const std::string& m) { return MachineVariable(m, "_druk_soll>"); }
inline std::string ChangeSignal(const std::string& m) { return MachineVariable(m, "_druk_aender>"); }

inline std::string IniFile(const std::string& component) { return component + "\\" + component + ".ini"; }
inline std::string DatabaseFile(const std::string& component) { return component + "\\" + component + ".mdb"; }

// Text keys "@" + component + "." + n and "@" + component + "." + machine + "." + n.
inline std::string TextKey(const std::string& component, const std::string& n) { return "@" + component + "." + n; }
inline std::string MachineTextKey(const std::string& component, const std::string& machine, int n) {
  return "@" + component + "." + machine + "." + DecimalText(n);
}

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

}  // namespace pressidor::names

/*
 * Finds the gauge behind a slot and gives the first reason against editing it; a missing preset is
 * reported before a level too low.
 */
#include "platform/qt/lock_reason.h"

#include <QString>

namespace pressidor::qt {

std::optional<std::string> LockReason(const State& state, int slot, const TextCatalogue& texts) {
  if (slot < 1 || slot > kSlots) return std::nullopt;
  // Slots count from 1, gauges from 0: offset 4 and slot 2 give gauge 5.
  const std::size_t gauge = static_cast<std::size_t>(state.PageOffset) + static_cast<std::size_t>(slot) - 1;
  if (gauge >= state.GaugeDefs.size()) return std::nullopt;
  const PresetDef& d = state.GaugeDefs[gauge];
  if (!d.Loaded) return texts.Text(texts::kFieldNoPreset);
  if (state.PasswordLevel < d.Pass)
    return QString::fromStdString(texts.Text(texts::kFieldLevelRequired)).arg(d.Pass).toStdString();
  return std::nullopt;
}

}  // namespace pressidor::qt

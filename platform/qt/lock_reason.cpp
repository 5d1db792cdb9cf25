/*
 * Looks up the lock on a slot's gauge with EditLockOf and picks the catalogue text for its reason.
 */
#include "platform/qt/lock_reason.h"

#include <QString>

namespace pressidor::qt {

std::optional<std::string> LockReason(const State& state, int slot, const TextCatalogue& texts) {
  const EditLock lock = EditLockOf(state, slot);
  switch (lock.reason) {
    case EditLock::Reason::NotLoaded: return texts.Text(texts::kFieldNoPreset);
    case EditLock::Reason::LevelRequired:
      return Words(texts, texts::kFieldLevelRequired, QString::number(lock.level)).toStdString();
    case EditLock::Reason::None:
    // No words for either, so a caller cannot tell a free field from a bad slot.
    case EditLock::Reason::NoSlot: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pressidor::qt

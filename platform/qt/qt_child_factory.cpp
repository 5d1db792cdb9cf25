/*
 * Builds the page's widgets one kind at a time, parenting each to the site and handing it back
 * under the component's own interface type. The shared State carries what the constructors need,
 * plus optional texts and hooks that the setters fill. A Create call reads these as they stand at
 * that moment, so a setter must run before the children it is meant for. Two dialogs also get a
 * lookup that searches the site's children when it is called, so it does not matter which child is
 * made first.
 */
#include "platform/qt/qt_child_factory.h"

#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_feld.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_language_selector.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"

namespace pressidor::qt {

namespace {
template <class T>
std::unique_ptr<T> Own(T* child) {
  return std::unique_ptr<T>(child);
}
}  // namespace

struct QtChildFactory::State {
  State(QWidget& w, TwipsScale s, const TextCatalogue& t, ProjectService& p, EventSink e)
      : site(w), scale(s), texts(t), project(p), sink(std::move(e)) {}
  QWidget& site;
  TwipsScale scale;
  const TextCatalogue& texts;
  ProjectService& project;
  EventSink sink;
  QString designation, user_line;
  std::function<void(int)> locked_click;
  std::function<std::optional<float>(int)> row_axis;

  // Must run while the child is being made: without an axis hook the child gets no mirror, and a
  // hook set later does not reach it. The lambda holds its own copy of the hook and the slot
  // number, so it does not depend on this State.
  void MirrorRow(ChildCore& child, const ChildDesign& d) {
    if (!row_axis) return;
    child.SetMirror([axis = row_axis, slot = d.index] { return axis(slot); });
  }
};

QtChildFactory::QtChildFactory(QWidget& site, TwipsScale scale, const TextCatalogue& texts, ProjectService& project,
                               EventSink sink)
    : s_(new State(site, scale, texts, project, std::move(sink))) {}

QtChildFactory::~QtChildFactory() = default;

void QtChildFactory::SetDesignation(const QString& text) { s_->designation = text; }
void QtChildFactory::SetUserLine(const QString& text) { s_->user_line = text; }
void QtChildFactory::SetLockedFieldClick(std::function<void(int)> hook) { s_->locked_click = std::move(hook); }
void QtChildFactory::SetRowMirror(std::function<std::optional<float>(int)> axis) { s_->row_axis = std::move(axis); }

std::unique_ptr<pressidor::Header> QtChildFactory::CreateHeader(const ChildDesign& d) {
  auto* h = new QtHeader(d, s_->scale, &s_->site);
  h->SetDesignation(s_->designation);
  h->SetUser(s_->user_line);
  return Own<pressidor::Header>(h);
}

std::unique_ptr<LanguageLabel> QtChildFactory::CreateLabel(const ChildDesign& d) {
  auto* label = new QtLanguageLabel(d, s_->scale, s_->sink, s_->texts, &s_->site);
  // Only these two label kinds share a row with the setpoint field; CreateSollwert mirrors the
  // field about the same slot's axis, so the three move together.
  if (d.kind == ChildKind::BeschriftungGrenzwert || d.kind == ChildKind::Einheit) s_->MirrorRow(*label, d);
  return Own<LanguageLabel>(label);
}

std::unique_ptr<pressidor::Fußzeile> QtChildFactory::CreateFußzeile(const ChildDesign& d) {
  return Own<pressidor::Fußzeile>(new QtFußzeile(d, s_->scale, s_->sink, s_->texts, s_->project, &s_->site));
}

std::unique_ptr<pressidor::Eingabemaske> QtChildFactory::CreateEingabemaske(const ChildDesign& d) {
  auto* mask = new QtEingabemaske(d, s_->scale, s_->sink, s_->texts, &s_->site);
  // The keypad warns of a setpoint above the limit its gauge's dial shows.
  mask->SetLimitSource([site = &s_->site](int slot) -> std::optional<double> {
    // With 850 typed for slot 2 and a limit of 800 on that slot's dial, the keypad shows its amber
    // hint but still takes the value if it is within the field's bounds.
    for (QWidget* w : site->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      auto* dial = dynamic_cast<QtTacho*>(w);
      if (!dial || dial->Design().index != slot) continue;
      const DialSnapshot s = dial->Snapshot();
      // An outdated limit counts as none, so the keypad does not warn on the strength of an old
      // value.
      if (s.limit_stale) return std::nullopt;
      return s.limit;
    }
    return std::nullopt;
  });
  return Own<pressidor::Eingabemaske>(mask);
}

std::unique_ptr<pressidor::IniEingabe> QtChildFactory::CreateIniEingabe(const ChildDesign& d) {
  auto* dialog = new QtIniEingabe(d, s_->scale, s_->sink, s_->texts, &s_->site);
  // The dialog names the gauge as the page's caption above the slot does.
  dialog->SetCaptionSource([site = &s_->site](int slot) {
    for (QWidget* w : site->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      auto* label = dynamic_cast<QtLanguageLabel*>(w);
      // The index alone is not enough, as a slot's limit caption and unit are labels with a slot
      // index too.
      if (label && label->Design().kind == ChildKind::Beschriftung && label->Design().index == slot)
        return label->ShownText();
    }
    return QString();
  });
  return Own<pressidor::IniEingabe>(dialog);
}

std::unique_ptr<pressidor::Feld> QtChildFactory::CreateFeld(const ChildDesign& d) {
  return Own<pressidor::Feld>(new QtFeld(d, s_->scale, &s_->site));
}

std::unique_ptr<pressidor::Tacho> QtChildFactory::CreateTacho(const ChildDesign& d) {
  return Own<pressidor::Tacho>(new QtTacho(d, s_->scale, s_->sink, &s_->site));
}

std::unique_ptr<pressidor::Sollwert> QtChildFactory::CreateSollwert(const ChildDesign& d) {
  auto* field = new QtSollwert(d, s_->scale, s_->sink, &s_->site);
  // Without a hook set beforehand, the field receives an empty function.
  field->SetLockedClick(s_->locked_click);
  s_->MirrorRow(*field, d);
  return Own<pressidor::Sollwert>(field);
}

std::unique_ptr<LanguageSelector> QtChildFactory::CreateLanguageSelector(const ChildDesign& d) {
  return Own<LanguageSelector>(new QtLanguageSelector(d, s_->scale, s_->texts, &s_->site));
}

}  // namespace pressidor::qt

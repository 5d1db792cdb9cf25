#pragma once
// Creates the page's children as Qt widgets on the component's site. The site's Qt object tree holds each
// child as well; the component deletes its children first, and a deleted child leaves the tree.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/child_factory.h"
#include "platform/project_service.h"
#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"
#include "platform/qt/twips.h"

namespace pressidor::qt {

class QtChildFactory : public ChildFactory {
 public:
  // The site, the texts and the project service must outlive every child made; each child raises its
  // events into sink.
  QtChildFactory(QWidget& site, TwipsScale scale, const TextCatalogue& texts, ProjectService& project, EventSink sink);
  ~QtChildFactory() override;

  // What a header made from now on shows as the machine's designation, and of who is logged in.
  void SetDesignation(const QString& text);
  void SetUserLine(const QString& text);
  // Where a click on a locked setpoint field made from now on goes (with its slot 1 to 4).
  void SetLockedFieldClick(std::function<void(int slot)> hook);
  // The vertical axis (twips) a slot's setpoint row (caption, field, unit) made from now on is mirrored about,
  // asked at every placement; nullopt while the row reads from the left.
  void SetRowMirror(std::function<std::optional<float>(int slot)> axis);

  std::unique_ptr<pressidor::Header> CreateHeader(const ChildDesign& d) override;
  std::unique_ptr<LanguageLabel> CreateLabel(const ChildDesign& d) override;
  std::unique_ptr<pressidor::Fußzeile> CreateFußzeile(const ChildDesign& d) override;
  std::unique_ptr<pressidor::Eingabemaske> CreateEingabemaske(const ChildDesign& d) override;
  std::unique_ptr<pressidor::IniEingabe> CreateIniEingabe(const ChildDesign& d) override;
  std::unique_ptr<pressidor::Feld> CreateFeld(const ChildDesign& d) override;
  std::unique_ptr<pressidor::Tacho> CreateTacho(const ChildDesign& d) override;
  std::unique_ptr<pressidor::Sollwert> CreateSollwert(const ChildDesign& d) override;
  std::unique_ptr<LanguageSelector> CreateLanguageSelector(const ChildDesign& d) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt

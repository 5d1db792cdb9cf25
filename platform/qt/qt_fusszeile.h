#pragma once
// Footer bar (KelvoFußzeile.Fußzeile): eleven keys across its width, each with a picture, the catalogue
// text of its text number, a background colour and an enable state. A click on an enabled key raises
// TasteClick with its number. Key numbers outside 1 to 11 fail 9.
//
// A picture is a project name resolved by the project service; one that cannot be read falls back to
// the same name as .png, .gif or .bmp, then to the key's text alone. A text number without a catalogue
// text shows no text. Keys 10 and 11 given the page's one text number for accept and discard
// (names::kConfirmKeyTextNumber) say the two verbs instead (texts::kFooterAccept, kFooterDiscard), so that
// they read differently and not only by their pictures.

#include <QWidget>
#include <memory>

#include "platform/project_service.h"
#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class FooterKey;

class QtFußzeile : public QWidget, public Fußzeile, public ChildCore, public ShowsTexts {
 public:
  static constexpr int kKeys = 11;

  QtFußzeile(const ChildDesign& design, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
             ProjectService& project, QWidget* parent);
  ~QtFußzeile() override;

  void SetTasteFreigabe(std::int16_t key, bool enabled) override;
  void SetTasteTextNr(std::int16_t key, std::int16_t text_number) override;
  // BGR.
  void SetTasteFarbe(std::int16_t key, Colour colour) override;
  void SetTasteBild(std::int16_t key, const std::string& picture) override;
  Colour TasteFarbeLesen(std::int16_t key) override;
  void Retranslate() override;

  // For tests and the host.
  FooterKey& Key(int key);
  std::string TastenBild(int key) const;
  // The file the key's picture came from, or why it has none.
  std::string PictureSource(int key) const;
  void Click(int key);  // as the operator's click: nothing on a disabled key
  // A key the page leaves enabled but has nothing for now (key 10 without a change to accept) looks disabled.
  void SetIdle(int key, bool idle);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int Checked(std::int16_t key) const;
  void LayoutKeys();
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt

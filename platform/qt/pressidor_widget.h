#pragma once
// The component's site on a Qt page: it hosts one Pressidor, has its children made as Qt widgets
// (qt_child_factory.h), gives it its size in twips, a drawing surface (drawing_surface.h) and the
// one-second timer, and hands it every child event.
//
//   Module module{platform};                  // the host's platform pieces
//   PressidorWidget page(module, texts);      // the timer runs from here on
//   page.Initialize();                        // start-up
//   page.show();                              // the component's Show runs on every non-spontaneous show,
//                                             // and a running timer ticks at once, then every second

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "control/pressidor.h"
#include "platform/qt/backdrop.h"
#include "platform/qt/site_signals.h"
#include "platform/qt/text_catalogue.h"
#include "platform/qt/twips.h"

namespace pressidor::qt {

class PageKeyboard;
class PageMarks;
class PageNote;
class PresetWrites;

class PressidorWidget : public QWidget, public Container, public Backdrop {
 public:
  // The texts must outlive the widget; they may be reloaded, followed by Retranslate().
  PressidorWidget(Module& module, const TextCatalogue& texts, QWidget* parent = nullptr);
  // Runs the component's Terminate, then destroys it and its children.
  ~PressidorWidget() override;

  // Runs the component's Initialize (start-up); call once, after construction.
  void Initialize();
  // Shows the widget (the component's Show runs from the show event); same as show().
  void Show();

  Pressidor& Component();
  // A child by its full design name ("Tacho(1)", "Fußzeile") as its Qt class; nullptr when it is none.
  template <class T>
  T* Find(const std::string& full_name) {
    return dynamic_cast<T*>(Component().children().Find(full_name));
  }
  // Element k of a child array by the array's design name: Find<QtSollwert>("Sollwert", 2) for "Sollwert(2)".
  template <class T>
  T* Find(const char* array, int k) {
    return Find<T>(std::string(array) + "(" + std::to_string(k) + ")");
  }

  // The component library's path; until set, the path the loader reports.
  void SetComponentFilePath(std::string path);
  // What the header shows as the machine's designation.
  void SetMachineDesignation(const QString& text);
  // What the header shows of who is at the panel, beneath the clock ("operator, level 2").
  void SetUserLine(const QString& text);
  // Looks every label and key text up again (after the texts changed).
  void Retranslate();

  // The engine wrapper the host built the platform's database on; with it, OK in the bounds dialog is
  // answered by a note that the bounds were saved or not. Must outlive the widget.
  void SetPresetWrites(const PresetWrites* writes);
  // The note the page shows for a moment: why a field is locked, whether the bounds were saved.
  const PageNote& Note() const;
  // A host's notice in that note: good news (a change reported as failed that arrived after all) or not (a
  // write that the broker did not take).
  void ShowNotice(const QString& text, bool good);
  // What the site marks from the page's state (pending setpoints, key 10 idle, the service banner), and the
  // keyboard's way through the page.
  const PageMarks& Marks() const;
  PageKeyboard& Keyboard();

  // Whether one of the component's handlers is running now: one that waits for its message box, or one still on
  // its way out after the box closed. The widget must not be deleted then.
  bool Handling() const;

  // Where a touch reaches slot k's setpoint field (page pixels): its caption, field and unit, and the band around
  // them at least kMinTouchPixels high, so that a finger need not hit the field's own few pixels on a small
  // panel. A touch in the band that no child takes (on the page's surface, a dial's edge) is a touch on the field.
  QRect SetpointReach(int slot);

  // The one-second timer; each of its ticks runs Tick().
  QTimer& Timer();
  // One tick now: the component's Timer event (dropped while one of its handlers runs) and then the children
  // that keep time with the site (the header's clock, the dials' age of their values); then Refreshed.
  void Tick();
  // How many ticks the page has had, the one as it is shown included.
  int Refreshes() const;
  const TwipsScale& Scale() const;
  // The drawing surface as it is painted beneath the children: background, picture, kept drawing.
  QImage Surface() const;

  // Its HostKey signal carries the presses the page leaves to the host (control/page_keys.h), so that the host
  // never reaches into the children.
  SiteSignals& Signals();

  // Container.
  float Width() override;
  void SetWidth(float twips) override;
  float Height() override;
  void SetHeight(float twips) override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  std::string ComponentFilePath() override;
  void SetAutoRedraw(bool on) override;
  bool AutoRedraw() override;
  void Line(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void SetPicture(PicturePtr picture) override;

  // Backdrop: the drawing surface.
  void PaintBackdrop(QPainter& p, const QRect& area) const override;
  std::uint64_t BackdropGeneration() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // After the page handled an event or a tick: the site's marks and the keyboard's focus follow its state.
  void FollowState();
  void Deliver(const ChildEvent& e);
  // After every event: asks for the answer to a change on its way until it comes, and shows what became of the
  // page's last change beside its fields and in a note.
  void FollowAnswers();
  // The note for a click on the locked field of a slot.
  void ExplainLock(int slot);
  // The bounds dialog's OK handed on, and the note on what became of it.
  void DeliverBounds(const ChildEvent& e);
  struct State;  // its members and their destruction order: pressidor_widget.cpp
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt

#pragma once
// The signals of the component's site, in a header of their own: moc cannot read the page's headers, whose
// names are German ("Fußzeile").

#include <QObject>

namespace pressidor::qt {

class SiteSignals : public QObject {
  Q_OBJECT

 signals:
  // A footer key the page has no action for was pressed, after the page had the press.
  void HostKey(int key);
  // The page has refreshed its dials: a tick of its timer, or the refresh as it is shown.
  void Refreshed();
};

}  // namespace pressidor::qt

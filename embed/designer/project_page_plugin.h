#pragma once
// Offers the page to Qt Designer: a form may hold it and set its project directory, machine and variable
// source as properties. Designer finds the plugin in its "designer" plugin folder.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace pressidor::embed {

class ProjectPagePlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit ProjectPagePlugin(QObject* parent = nullptr);

  QString name() const override;
  QString group() const override;
  QString toolTip() const override;
  QString whatsThis() const override;
  QString includeFile() const override;
  QIcon icon() const override;
  bool isContainer() const override;
  // A page that confirms its own message boxes, so that a form shows without modal dialogs.
  QWidget* createWidget(QWidget* parent) override;
  bool isInitialized() const override;
  void initialize(QDesignerFormEditorInterface* core) override;
  QString domXml() const override;

 private:
  bool initialized_ = false;
};

}  // namespace pressidor::embed

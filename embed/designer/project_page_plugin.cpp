/*
 * Describes the gauge page to Qt Designer and creates the instances a form holds. Designer reads
 * the descriptive strings for its widget box and for the code generated from a form, and calls
 * createWidget for each page placed.
 */
#include "embed/designer/project_page_plugin.h"

#include <QIcon>

#include "embed/page/project_page.h"

namespace pressidor::embed {

ProjectPagePlugin::ProjectPagePlugin(QObject* parent) : QObject(parent) {}

// Must equal the class attribute in domXml, namespace included, or Designer cannot match the two.
QString ProjectPagePlugin::name() const { return "pressidor::embed::ProjectPage"; }
QString ProjectPagePlugin::group() const { return "Pressidor"; }
QString ProjectPagePlugin::toolTip() const { return "Pressidor gauge page"; }
QString ProjectPagePlugin::whatsThis() const {
  return "The eight pressure gauges of a machine, on a Pressidor project directory.";
}
QString ProjectPagePlugin::includeFile() const { return "embed/page/project_page.h"; }
QIcon ProjectPagePlugin::icon() const { return {}; }
bool ProjectPagePlugin::isContainer() const { return false; }

QWidget* ProjectPagePlugin::createWidget(QWidget* parent) {
  auto* page = new ProjectPage(parent);
  // Set before any project directory is known, so a page built later inside the form starts with
  // boxes that confirm themselves.
  page->setConfirmMessages(true);
  return page;
}

bool ProjectPagePlugin::isInitialized() const { return initialized_; }
void ProjectPagePlugin::initialize(QDesignerFormEditorInterface*) { initialized_ = true; }

QString ProjectPagePlugin::domXml() const {
  return R"(<ui language="c++">
 <widget class="pressidor::embed::ProjectPage" name="pressidorPage">
  <property name="geometry"><rect><x>0</x><y>0</y><width>800</width><height>600</height></rect></property>
  <property name="projectDirectory"><string></string></property>
  <property name="machine"><number>0</number></property>
  <property name="variableSource"><string>memory</string></property>
 </widget>
</ui>
)";
}

}  // namespace pressidor::embed

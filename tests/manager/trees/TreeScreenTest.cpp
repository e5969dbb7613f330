// The unit tree with the main window's state icons (ilsZV16 as its load builds it) and the
// status bar, grabbed offscreen in both views and both languages; the PNGs land in the build
// folder.
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

#include "common/ui/ImageList.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/forms/FormLoader.h"
#include "manager/main/MainWindowRules.h"
#include "tests/manager/trees/TreesFixture.h"

namespace {

// ilsZV16 as the main window's load makes it: the designed icons, then each type under each
// state.
ui::ImageList Zv16() {
  // Overlay joins two icons by name, for example "server" and "warning" into "server-warning", so
  // the single icons must be in the list before the second loop runs.
  ui::ImageList list;
  for (const std::string& key : manager::Zv16Keys()) list.Add(key, forms::Icon(key).toImage());
  for (const auto& [type, state] : manager::StateIconPairs())
    list.Overlay(type + "-" + state, type, state);
  return list;
}

// The opaque colours of an image.
std::set<QRgb> Colours(const QImage& image) {
  std::set<QRgb> out;
  // One common pixel format makes the values comparable between images. Partly transparent pixels
  // are left out because drawing blends them with the background, and their colour would not be
  // found in the grab.
  const QImage i = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x)
      if (qAlpha(i.pixel(x, y)) == 255) out.insert(i.pixel(x, y));
  return out;
}

// The item's icon as drawn shows the colours its state adds to the type's own icon.
void ExpectStateDrawn(const QImage& shot, const QWidget& window, const QTreeWidget& view,
                      QTreeWidgetItem* item, const ui::ImageList& images, const std::string& type,
                      const std::string& state, const std::string& what) {
  // An ASSERT in this helper ends the helper alone; the calling test goes on with its next check.
  ASSERT_NE(item, nullptr) << what;
  std::set<QRgb> added = Colours(images.Image(type + "-" + state));
  // What the plain type icon shows as well proves nothing about the state, so those colours are
  // removed. If none were left, no pixel could tell the state.
  for (QRgb c : Colours(images.Image(type))) added.erase(c);
  ASSERT_FALSE(added.empty()) << what;
  const QRect r = view.visualItemRect(item);
  std::set<QRgb> drawn;
  // Only the first 24 pixels of the row are searched, so that the text further right adds few
  // colours.
  for (int x = r.left(); x < r.left() + 24; ++x) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      // The item's rectangle is in viewport coordinates while the grab covers the whole window,
      // hence the mapping. Setting the alpha byte makes the pixel equal to the opaque values from
      // Colours.
      drawn.insert(shot.pixel(view.viewport()->mapTo(&window, QPoint(x, y))) | 0xFF000000u);
    }
  }
  int seen = 0;
  for (QRgb c : added) seen += drawn.count(c) != 0 ? 1 : 0;
  EXPECT_GT(seen, 0) << what << ": none of the " << added.size() << " colours of " << state;
}

class unittree_screen : public treetest::TreeFixture,
                        public ::testing::WithParamInterface<std::tuple<bool, strings::Language>> {
};

TEST_P(unittree_screen, StateIconsAndStatusBar) {
  const auto [split, language] = GetParam();
  // Set before the tree is loaded, because the panel text is made then. TearDown of the fixture
  // removes the override.
  strings::SetLanguageOverride(language);
  AddGroup("{G}", "Kontor");
  AddUnit(1, "OK-PC", "PC", "{G}", 1);
  AddUnit(2, "WARN-SRV", "Server", "{G}", 2);
  AddUnit(3, "BAD-PRN", "Printer", "", 3);
  AddUnit(4, "OFF-LAP", "Portable", "", 1, 0);
  OpenDb();
  const ui::ImageList images = Zv16();
  ASSERT_TRUE(images.Has("server-warning"));
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The layout belongs to window, so window becomes the parent of the view and the status bar and
  // deletes them.
  auto* view = new QTreeWidget;
  view->setHeaderHidden(true);
  layout->addWidget(view);
  auto* bar = new QStatusBar;
  layout->addWidget(bar);
  ui::QtKeyedTree tree(view, &images);
  struct Host : treetest::StandInMain {
    ui::QtKeyedTree* t;
    QTreeWidget* w;
    ui::QtKeyedTree& UnitTree() override { return *t; }
    QTreeWidget& UnitTreeWidget() override { return *w; }
    ui::KeyedTree* Tree(units::UnitTreeId id) override {
      return id == units::UnitTreeId::kUnits ? t : nullptr;
    }
    void RefreshIcons() override { trees::RefreshIcons(*this, w, {}); }
  } host;
  // The two pointers have no initial value, so both must be set before LoadTreeView asks the host
  // for its tree.
  host.t = &tree;
  host.w = view;
  host.split = split;
  trees::LoadTreeView(host, cache_);
  // The labels copy the panel texts, so they are made after the load. A panel that was not set
  // gives an empty label.
  for (int p = 1; p <= 12; ++p) bar->addWidget(new QLabel(QString::fromStdString(host.panels[p])));
  // Units inside a closed folder have no rectangle on screen, and the colour check needs one for
  // each item.
  view->expandAll();
  window.resize(1400, 320);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage shot = window.grab().toImage();
  // View and language are both in the name, as in unittree_group_en.png, so the four runs do not
  // overwrite each other's picture.
  const std::string name = std::string("unittree_") + (split ? "group" : "plain") + "_" +
                           (language == strings::Language::kEnglish ? "en" : "nb") + ".png";
  ASSERT_TRUE(shot.save(QString::fromStdString((testsupport::BinaryDir() / name).string())));
  // The warning server, the failing printer and the inactive portable, as drawn.
  ExpectStateDrawn(shot, window, *view, tree.Item("2@dbID"), images, "server", "warning", name);
  ExpectStateDrawn(shot, window, *view, tree.Item("3@dbID"), images, "printer", "failure", name);
  ExpectStateDrawn(shot, window, *view, tree.Item("4@dbID"), images, "portable", "inactive", name);
  EXPECT_EQ(tree.NodeImage("1@dbID"), "workstation-ok");
  EXPECT_EQ(host.panels[1],
            language == strings::Language::kEnglish ? "Number of units: 4" : "Antall enheter: 4");
}

// Two views times two languages give four runs.
INSTANTIATE_TEST_SUITE_P(ViewsAndLanguages, unittree_screen,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(strings::Language::kEnglish,
                                                              strings::Language::kNorwegian)));

}  // namespace

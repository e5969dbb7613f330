// The unit tree with its state icons and the status bar, grabbed offscreen in both views and
// both languages; the PNGs land in the build folder.
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "common/ui/ImageList.h"
#include "common/units/UnitTypeImageKey.h"
#include "tests/manager/trees/TreesFixture.h"

namespace {

// A stand-in for the main window's 16-pixel list: each state a colour of its own.
ui::ImageList StandInImages() {
  ui::ImageList list;
  const auto square = [](QRgb c) {
    QImage i(16, 16, QImage::Format_RGB32);
    i.fill(c);
    return i;
  };
  list.Add("root", square(0xFF404040));
  list.Add("grp", square(0xFF2060C0));
  for (const units::UnitTypeInfo& t : units::UnitTypes()) {
    const std::string k = t.key;
    list.Add(k, square(0xFF808080));
    list.Add(k + "-ok", square(0xFF00A000));
    list.Add(k + "-warning", square(0xFFE0C000));
    list.Add(k + "-failure", square(0xFFD00000));
    list.Add(k + "-inactive", square(0xFFB0B0B0));
  }
  return list;
}

class unittree_screen : public treetest::TreeFixture,
                        public ::testing::WithParamInterface<std::tuple<bool, strings::Language>> {
};

TEST_P(unittree_screen, StateIconsAndStatusBar) {
  const auto [split, language] = GetParam();
  strings::SetLanguageOverride(language);
  AddGroup("{G}", "Kontor");
  AddUnit(1, "OK-PC", "PC", "{G}", 1);
  AddUnit(2, "WARN-SRV", "Server", "{G}", 2);
  AddUnit(3, "BAD-PRN", "Printer", "", 3);
  AddUnit(4, "OFF-LAP", "Portable", "", 1, 0);
  OpenDb();
  const ui::ImageList images = StandInImages();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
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
  host.t = &tree;
  host.w = view;
  host.split = split;
  trees::LoadTreeView(host, cache_);
  for (int p = 1; p <= 12; ++p) bar->addWidget(new QLabel(QString::fromStdString(host.panels[p])));
  view->expandAll();
  window.resize(1400, 320);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage shot = window.grab().toImage();
  const std::string name = std::string("unittree_") + (split ? "group" : "plain") + "_" +
                           (language == strings::Language::kEnglish ? "en" : "nb") + ".png";
  ASSERT_TRUE(shot.save(QString::fromStdString((testsupport::BinaryDir() / name).string())));
  // The warning server's icon: the middle of its item's icon square.
  const QRect r = view->visualItemRect(tree.Item("2@dbID"));
  const QPoint icon = view->viewport()->mapTo(&window, QPoint(r.left() + 10, r.center().y()));
  EXPECT_EQ(shot.pixel(icon) & 0xFFFFFF, 0xE0C000u) << name;
  const QRect off = view->visualItemRect(tree.Item("4@dbID"));
  EXPECT_EQ(
      shot.pixel(view->viewport()->mapTo(&window, QPoint(off.left() + 10, off.center().y()))) &
          0xFFFFFF,
      0xB0B0B0u);
  EXPECT_EQ(host.panels[1],
            language == strings::Language::kEnglish ? "Number of units: 4" : "Antall enheter: 4");
}

INSTANTIATE_TEST_SUITE_P(ViewsAndLanguages, unittree_screen,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(strings::Language::kEnglish,
                                                              strings::Language::kNorwegian)));

}  // namespace

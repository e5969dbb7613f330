#include "common/ui/QtKeyedViews.h"

#include <gtest/gtest.h>

#include "common/ui/ImageList.h"

namespace ui {
namespace {

// The same calls on the Qt tree and on the in-memory one give the same answers, also while
// the Qt tree is built apart from its view.
class QtKeyedTreeBoth : public ::testing::TestWithParam<bool> {};

TEST_P(QtKeyedTreeBoth, AnswersAsTheMemoryTreeDoes) {
  const bool detached = GetParam();
  QTreeWidget view;
  QtKeyedTree qt(&view, nullptr);
  MemoryTree memory;
  if (detached) qt.Detach();
  struct Call {
    const char* op;
    std::string a, b;
    int result;
  };
  const Call calls[] = {
      {"add", "", "g1", 0},
      {"add", "g1", "42@dbID", 0},
      {"add", "g1", "42@dbID", kErrKeyNotUnique},
      {"add", "nope", "x", kErrElementNotFound},
      {"add", "", "g2", 0},
      {"move", "42@dbID", "g2", 0},
      {"move", "g2", "42@dbID", kErrElementNotFound},
      {"move", "missing", "", kErrElementNotFound},
      {"remove", "g2", "", 0},
      {"remove", "42@dbID", "", kErrElementNotFound},
      {"image", "g1", "pc-ok", 0},
      {"image", "g2", "pc-ok", kErrElementNotFound},
      {"add", "", "g3", 0},
      {"add", "g3", "7@dbID", 0},
      {"move", "g1", "g3", 0},
      {"move", "g1", "", 0},
      // Keys that are not UTF-8 (a damaged file's or another program's texts) go with their
      // nodes as any other: the node's own text of the key is not the key.
      {"add", "", "grp\xff", 0},
      {"add", "grp\xff", "unit\xfe", 0},
      {"remove", "grp\xff", "", 0},
      {"remove", "unit\xfe", "", kErrElementNotFound},
      {"add", "", "grp\xff", 0},
      {"remove", "grp\xff", "", 0},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.op) + " " + c.a + " " + c.b);
    for (KeyedTree* tree : {static_cast<KeyedTree*>(&qt), static_cast<KeyedTree*>(&memory)}) {
      int rc = 0;
      const std::string op = c.op;
      if (op == "add") rc = tree->AddNode(c.a, c.b, "text " + c.b, "");
      if (op == "move") rc = tree->MoveNode(c.a, c.b);
      if (op == "remove") rc = tree->RemoveNode(c.a);
      if (op == "image") rc = tree->SetNodeImage(c.a, c.b);
      EXPECT_EQ(rc, c.result);
    }
    for (const char* key : {"42@dbID", "grp\xff", "unit\xfe"})
      EXPECT_EQ(qt.HasNode(key), memory.HasNode(key)) << key;
    EXPECT_EQ(qt.ChildCount("g1"), memory.ChildCount("g1"));
    for (const char* key : {"g1", "g3", "7@dbID"}) {
      EXPECT_EQ(qt.ParentKey(key), memory.ParentKey(key)) << key;
      for (const char* image : {"", "pc-ok"}) {
        EXPECT_EQ(qt.NodeImageDiffers(key, image), memory.NodeImageDiffers(key, image))
            << key << " " << image;
      }
    }
    EXPECT_EQ(view.topLevelItemCount(),
              detached ? 0 : static_cast<int>(memory.Children("").size()));
  }
  qt.Attach();
  ASSERT_EQ(memory.Children(""), (std::vector<std::string>{"g3", "g1"}));
  ASSERT_EQ(view.topLevelItemCount(), 2);
  EXPECT_EQ(view.topLevelItem(0)->data(0, kKeyRole).toString(), QStringLiteral("g3"));
  EXPECT_EQ(view.topLevelItem(1)->data(0, kKeyRole).toString(), QStringLiteral("g1"));
  EXPECT_EQ(qt.Item("7@dbID")->parent(), view.topLevelItem(0));
  EXPECT_EQ(qt.Item("7@dbID")->treeWidget(), &view);
  EXPECT_FALSE(qt.HasNode("42@dbID"));  // went with its removed parent
  EXPECT_EQ(qt.DetachedTop(), nullptr);
}
INSTANTIATE_TEST_SUITE_P(QtKeyedTree, QtKeyedTreeBoth, ::testing::Bool());

// Detaching takes the shown nodes along; Clear drops the waiting ones; Attach shows what was
// built in its order, and a second Attach does nothing.
TEST(QtKeyedTree, DetachedNodesShowAtAttach) {
  QTreeWidget view;
  QtKeyedTree tree(&view, nullptr);
  ASSERT_EQ(tree.AddNode("", "old", "old", ""), 0);
  tree.Detach();
  EXPECT_EQ(view.topLevelItemCount(), 0);
  EXPECT_TRUE(tree.HasNode("old"));
  EXPECT_EQ(tree.DetachedTop()->childCount(), 1);
  tree.Clear();
  EXPECT_FALSE(tree.HasNode("old"));
  EXPECT_EQ(tree.DetachedTop()->childCount(), 0);
  for (const char* k : {"b", "a", "c"}) ASSERT_EQ(tree.AddNode("", k, k, "grp"), 0);
  ASSERT_EQ(tree.AddNodeUnder(tree.Item("a"), "1@dbID", "one", "pc"), 0);
  EXPECT_EQ(tree.AddNodeUnder(tree.Item("b"), "1@dbID", "again", "pc"), kErrKeyNotUnique);
  EXPECT_EQ(tree.ChildCount("b"), 0);
  EXPECT_EQ(tree.RemoveNode("c"), 0);
  EXPECT_EQ(tree.SetNodeImage("1@dbID", "pc-ok"), 0);
  EXPECT_EQ(view.topLevelItemCount(), 0);
  tree.Attach();
  tree.Attach();
  ASSERT_EQ(view.topLevelItemCount(), 2);
  EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("b"));
  EXPECT_EQ(view.topLevelItem(1)->text(0), QStringLiteral("a"));
  EXPECT_EQ(view.topLevelItem(1)->child(0)->data(0, kImageKeyRole).toString(),
            QStringLiteral("pc-ok"));
  EXPECT_EQ(tree.ParentKey("1@dbID"), "a");
  EXPECT_EQ(tree.ParentKey("a"), "");
  view.topLevelItem(1)->setExpanded(true);
  EXPECT_TRUE(view.topLevelItem(1)->isExpanded());
}

// Sorting the top level orders the top nodes by text and leaves every child where it was
// added, also nodes added after the switch.
TEST(QtKeyedTree, SortedTopLevelKeepsTheChildrenInTheirOrder) {
  QTreeWidget view;
  QtKeyedTree tree(&view, nullptr);
  ASSERT_EQ(tree.AddNode("", "sys", "System Information", ""), 0);
  for (const char* k : {"Vendor: ", "Version: ", "Date: ", "Size:  KB"})
    ASSERT_EQ(tree.AddNode("sys", k, k, "default"), 0);
  ASSERT_EQ(tree.AddNode("", "bios", "Bios Information", ""), 0);
  tree.SetTopLevelSorted(true);
  ASSERT_EQ(tree.AddNode("", "board", "Base Board Information", ""), 0);
  for (const char* k : {"Product: ", "AssetTag: "}) ASSERT_EQ(tree.AddNode("board", k, k, ""), 0);
  auto texts = [](const QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
    return out;
  };
  EXPECT_EQ(texts(view.invisibleRootItem()),
            (QStringList{"Base Board Information", "Bios Information", "System Information"}));
  EXPECT_EQ(texts(tree.Item("sys")), (QStringList{"Vendor: ", "Version: ", "Date: ", "Size:  KB"}));
  EXPECT_EQ(texts(tree.Item("board")), (QStringList{"Product: ", "AssetTag: "}));
}

TEST(QtKeyedList, RowsByKeyWithPlainTexts) {
  QTreeWidget view;
  view.setColumnCount(2);
  ImageList images;
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_EQ(images.Add("cpu", red), 0);
  QtKeyedList list(&view, &images);
  EXPECT_EQ(list.AddRow({"k1", "Prosessor ", "cpu", {"Intel <b>i5</b>"}}), 0);
  EXPECT_EQ(list.AddRow({"k1", "again", "", {}}), kErrKeyNotUnique);
  EXPECT_EQ(list.AddRow({"", "", "", {"continued"}}), 0);  // rows without a key may repeat
  EXPECT_EQ(list.AddRow({"", "", "", {"continued"}}), 0);
  ASSERT_EQ(view.topLevelItemCount(), 3);
  EXPECT_EQ(view.topLevelItem(0)->text(1), QStringLiteral("Intel <b>i5</b>"));
  EXPECT_FALSE(view.topLevelItem(0)->icon(0).isNull());
  EXPECT_EQ(list.SetSmallIcon("k2", "cpu"), kErrElementNotFound);
  EXPECT_EQ(list.RemoveRow("k1"), 0);
  EXPECT_EQ(list.RemoveRow("k1"), kErrElementNotFound);
  EXPECT_EQ(view.topLevelItemCount(), 2);
}

TEST(ImageList, TheMaskColourTurnsTransparent) {
  ImageList images;
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(0xC0, 0xC0, 0xC0));
  picture.setPixel(3, 4, qRgb(0, 0, 0x80));
  picture.setPixel(5, 5, qRgb(0xC0, 0xC0, 0xC1));  // near the mask is not the mask
  ASSERT_EQ(images.Add("pc-ok", picture), 0);
  EXPECT_EQ(images.Add("pc-ok", picture), kErrKeyNotUnique);
  EXPECT_EQ(images.Add("none", QImage()), kErrInvalidPicture);
  const QImage masked = images.Image("pc-ok");
  EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
  EXPECT_EQ(masked.pixel(3, 4), qRgb(0, 0, 0x80));
  EXPECT_EQ(masked.pixel(5, 5), qRgb(0xC0, 0xC0, 0xC1));
  EXPECT_TRUE(images.Image("missing").isNull());
  QImage big(32, 32, QImage::Format_RGB32);
  big.fill(Qt::white);
  ASSERT_EQ(images.Add("big", big), 0);
  EXPECT_EQ(images.Image("big").size(), QSize(16, 16));
}

TEST(ImageList, AnotherMaskColourAndOverlaysInOrder) {
  ImageList images(qRgb(0, 0xFF, 0));
  QImage base(16, 16, QImage::Format_RGB32);
  base.fill(QColor(0, 0xFF, 0));
  base.setPixel(1, 1, qRgb(0x10, 0x20, 0x30));
  base.setPixel(2, 2, qRgb(0xC0, 0xC0, 0xC0));  // grey is no mask here
  QImage mark(16, 16, QImage::Format_RGB32);
  mark.fill(QColor(0, 0xFF, 0));
  mark.setPixel(2, 2, qRgb(0xFF, 0, 0));
  ASSERT_EQ(images.Add("server", base), 0);
  ASSERT_EQ(images.Add("ok", mark), 0);
  EXPECT_EQ(qAlpha(images.Image("server").pixel(0, 0)), 0);
  EXPECT_EQ(images.Image("server").pixel(2, 2), qRgb(0xC0, 0xC0, 0xC0));
  ASSERT_EQ(images.Overlay("server-ok", "server", "ok"), 0);
  const QImage both = images.Image("server-ok");
  EXPECT_EQ(both.pixel(1, 1), qRgb(0x10, 0x20, 0x30));  // the type shows through
  EXPECT_EQ(both.pixel(2, 2), qRgb(0xFF, 0, 0));        // the state on top
  EXPECT_EQ(qAlpha(both.pixel(9, 9)), 0);
  EXPECT_EQ(images.Overlay("server-ok", "server", "ok"), kErrKeyNotUnique);
  EXPECT_EQ(images.Overlay("x", "server", "missing"), kErrInvalidPicture);
  EXPECT_EQ(images.Keys(), (std::vector<std::string>{"server", "ok", "server-ok"}));
}

// A drawn picture with clear and partly clear pixels, handed to a drawer that keys out its own
// colour: the clear ones in that colour, the smooth edge over the ground, the rest as drawn.
TEST(ImageList, APictureForAnotherMaskKeepsItsClearPixelsClear) {
  ImageList images;
  QImage drawn(16, 16, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  drawn.setPixel(3, 3, qRgba(0x20, 0x40, 0x60, 0xFF));
  drawn.setPixel(4, 4, qRgba(0, 0, 0, 0x80));  // half of black
  ASSERT_EQ(images.Add("open", drawn), 0);
  const QImage green = images.Picture("open", qRgb(0, 0xFF, 0));
  ASSERT_FALSE(green.isNull());
  EXPECT_FALSE(green.hasAlphaChannel());
  EXPECT_EQ(green.pixel(0, 0), qRgb(0, 0xFF, 0));
  EXPECT_EQ(green.pixel(15, 15), qRgb(0, 0xFF, 0));
  EXPECT_EQ(green.pixel(3, 3), qRgb(0x20, 0x40, 0x60));
  EXPECT_EQ(green.pixel(4, 4), qRgb(0x7F, 0x7F, 0x7F));  // over white, not over the mask
  EXPECT_EQ(images.Picture("open", qRgb(0xFF, 0, 0xFF), qRgb(0, 0, 0)).pixel(4, 4), qRgb(0, 0, 0));
  EXPECT_TRUE(images.Picture("missing", qRgb(0, 0xFF, 0)).isNull());
}

// A key with a sharp picture: at one device pixel a pixel its icon is the 16-pixel image as it
// was; at two it is the sharp picture's own pixels, and at 1.25 and 1.5 the sharp picture
// scaled down, not the small image scaled up.
TEST(ImageList, ASharpPictureServesScreensOfMoreDevicePixels) {
  ImageList images;
  QImage small(16, 16, QImage::Format_ARGB32);
  small.fill(qRgb(0x10, 0x10, 0x10));
  QImage sharp(32, 32, QImage::Format_ARGB32);
  sharp.fill(qRgb(0x10, 0x10, 0x10));
  sharp.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFF));  // a detail the small picture cannot hold
  sharp.setDevicePixelRatio(2);
  ASSERT_EQ(images.Add("pc", small), 0);
  EXPECT_FALSE(images.AddSharp("missing", sharp));
  EXPECT_FALSE(images.AddSharp("pc", QImage()));
  const QIcon plain = images.Icon("pc");
  EXPECT_EQ(plain.pixmap(QSize(16, 16), 2.0).toImage().pixel(1, 0), qRgb(0x10, 0x10, 0x10));
  ASSERT_TRUE(images.AddSharp("pc", sharp));
  const QIcon icon = images.Icon("pc");
  const QImage one = icon.pixmap(QSize(16, 16), 1.0).toImage();
  EXPECT_EQ(one.size(), QSize(16, 16));
  EXPECT_EQ(one.pixel(1, 0), qRgb(0x10, 0x10, 0x10));
  const QImage two = icon.pixmap(QSize(16, 16), 2.0).toImage();
  EXPECT_EQ(two.size(), QSize(32, 32));
  EXPECT_EQ(two.pixel(1, 0), qRgb(0xFF, 0xFF, 0xFF));
  for (const double ratio : {1.25, 1.5}) {
    const QImage scaled = icon.pixmap(QSize(16, 16), ratio).toImage();
    EXPECT_EQ(scaled.size(), QSize(16, 16) * ratio) << ratio;
    EXPECT_GT(qRed(scaled.pixel(0, 0)), 0x10) << ratio;  // drawn from the sharp picture
  }
  ImageList copy = images;
  EXPECT_EQ(copy.Icon("pc").pixmap(QSize(16, 16), 2.0).toImage().pixel(1, 0), qRgb(0xFF, 0xFF, 0xFF));
}

}  // namespace
}  // namespace ui

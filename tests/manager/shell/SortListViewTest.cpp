/*
 * Checks how a list is sorted and its columns are sized through TreeWidgetList, an adapter over a
 * QTreeWidget. A sort takes its kind from the caller or else from the header, turns the cell texts
 * into keys that compare correctly as plain text, and flips the order kept in the list. Tests that
 * need an ascending result therefore set the order to descending first. The cell tags show whether
 * a keyed sort took place, and the language override decides which headers are recognised.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "common/strings/StringTables.h"
#include "manager/shell/m_ListView.h"

namespace {

using manager::SortOrder;
using manager::TreeWidgetList;

class sortlistview : public testing::Test {
 protected:
  // Headers are recognised in the language in use: English unless a test says otherwise.
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  // The override belongs to the process, not to the fixture, so it is cleared here to keep it from
  // reaching other tests.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // Rows of {first column, second column}; the second column is the one sorted.
  void Fill(const std::string& header, const std::vector<std::string>& values) {
    tree_.setColumnCount(2);
    tree_.setHeaderLabels({"Name", QString::fromStdString(header)});
    int n = 0;
    for (const auto& v : values) {
      auto* item = new QTreeWidgetItem(&tree_);
      item->setText(0, QString("row%1").arg(n++));
      item->setText(1, QString::fromStdString(v));
      // Both columns start with known tags, so a test can tell a sort that rewrote the tags of its
      // column from one that left them alone.
      item->setData(1, Qt::UserRole, "old tag");
      item->setData(0, Qt::UserRole, "first tag");
    }
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> out;
    for (int r = 0; r < list_.RowCount(); ++r) out.push_back(list_.CellText(r, column));
    return out;
  }
  // The tree has to be declared before the list, because list_ is constructed over it and members
  // are initialised in the order of declaration.
  QTreeWidget tree_;
  TreeWidgetList list_{tree_};
};

TEST_F(sortlistview, KeysOfEachKind) {
  using text::Locale;
  // A date key is year, month, day, hour, minute and second in 14 digits, so that text order is
  // time order. A missing time becomes zeros, 2:03:09 PM becomes 140309, and an unreadable date
  // becomes 14 zeros and so sorts before real dates.
  EXPECT_EQ(manager::SortKeyText("date", "24.12.2005 14:03:09", Locale::kNbNo), "20051224140309");
  EXPECT_EQ(manager::SortKeyText("date", "03.01.2006", Locale::kNbNo), "20060103000000");
  EXPECT_EQ(manager::SortKeyText("date", "12/24/2005 2:03:09 PM", Locale::kEnUs), "20051224140309");
  EXPECT_EQ(manager::SortKeyText("date", "not a date", Locale::kEnUs), "00000000000000");
  EXPECT_EQ(manager::SortKeyText("ip", "10.0.0.9", Locale::kEnUs), "010000000009");
  EXPECT_EQ(manager::SortKeyText("ip", "10.0.0", Locale::kEnUs), "10.0.0");
  EXPECT_EQ(manager::SortKeyText("ip", "10.0.0.9.1", Locale::kEnUs), "10.0.0.9.1");
  EXPECT_EQ(manager::SortKeyText("ip", "a.b.c.1000", Locale::kEnUs), "00a00b00c1000");
  EXPECT_EQ(manager::SortKeyText("number", "9", Locale::kEnUs), "0000000009");
  // Padding counts characters, not digits: "800 MHz" has seven, so three zeros bring it to the
  // default width of 10. The optional last argument sets a larger width.
  EXPECT_EQ(manager::SortKeyText("number", "800 MHz", Locale::kEnUs), "000800 MHz");
  EXPECT_EQ(manager::SortKeyText("number", "17179869184", Locale::kEnUs, 11), "17179869184");
  EXPECT_EQ(manager::SortKeyText("number", "9999999999", Locale::kEnUs, 11), "09999999999");
}

TEST_F(sortlistview, NorwegianDatesSortByTheirValueAndKeepTheirTexts) {
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  Fill("Sist oppdatert", {"03.01.2006", "24.12.2005 14:03:09", "ugyldig"});
  tree_.headerItem()->setText(1, "Dato");
  list_.SetOrder(SortOrder::kDescending);  // the first sort then ascends
  manager::SortListView(list_, 1, "");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"ugyldig", "24.12.2005 14:03:09", "03.01.2006"}));
  for (int r = 0; r < list_.RowCount(); ++r) {
    // After a keyed sort the tag of the sorted column holds the cell's own text, replacing "old
    // tag". The other column keeps its tag.
    EXPECT_EQ(list_.CellTag(r, 1), list_.CellText(r, 1));
    EXPECT_EQ(list_.CellTag(r, 0), "first tag");
  }
}

TEST_F(sortlistview, IpAndNumberColumnsSortByTheirKeys) {
  Fill("TCP/IP Address", {"10.0.0.10", "10.0.0.9", "10.0.0"});
  list_.SetOrder(SortOrder::kDescending);
  manager::SortListView(list_, 1, "");
  // "10.0.0" has only three parts and keeps its text as key. It starts with "1" while the padded
  // keys start with "0", so it comes last.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "10.0.0"}));

  tree_.clear();
  Fill("Total memory", {"17179869184", "10", "9999999999", "9"});
  // The previous sort left the order ascending, so without this reset the next call would descend.
  list_.SetOrder(SortOrder::kDescending);
  manager::SortListView(list_, 1, "");
  // The largest value has 11 digits, so the keys must be padded to 11. With 10, "9999999999" would
  // compare greater than "17179869184" because 9 comes after 1.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"9", "10", "9999999999", "17179869184"}));
}

TEST_F(sortlistview, TheKindComesFromTheCallerInAnyCaseOrFromTheHeader) {
  Fill("Count", {"10", "9"});
  list_.SetOrder(SortOrder::kDescending);
  manager::SortListView(list_, 1, "NUMBER");
  // Sorted as text, "10" would come before "9"; the keys 0000000009 and 0000000010 put them in
  // number order.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"9", "10"}));
  EXPECT_EQ(list_.CellTag(0, 1), "9");

  // An unknown kind sorts as text and leaves the tags.
  tree_.clear();
  Fill("Count", {"9", "10"});
  list_.SetOrder(SortOrder::kDescending);
  manager::SortListView(list_, 1, "size");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "9"}));
  EXPECT_EQ(list_.CellTag(0, 1), "old tag");
}

// A header gives a kind only when it matches in the current language and as a whole: "Bios Dato"
// is not a date though it ends in one, and "Sist oppdatert" means nothing in English. The
// expiration header is a date in Norwegian but not in English.
TEST_F(sortlistview, HeadersRecognisedInTheLanguageInUse) {
  const struct {
    strings::Language language;
    const char* header;
    const char* kind;
  } cases[] = {
      {strings::Language::kNorwegian, "Utløpsdato:", "date"},
      {strings::Language::kEnglish, "Expiration Date:", ""},
      {strings::Language::kNorwegian, "Bios Dato", ""},
      {strings::Language::kNorwegian, "Dato", "date"},
      {strings::Language::kEnglish, "Date", "date"},
      {strings::Language::kEnglish, "Last update", "date"},
      {strings::Language::kNorwegian, "Sist oppdatert", "date"},
      {strings::Language::kEnglish, "Sist oppdatert", ""},
      {strings::Language::kNorwegian, "TCP/IP Adresse", "ip"},
      {strings::Language::kEnglish, "CPU Speed", "number"},
      {strings::Language::kNorwegian, "Totalt minne", "number"},
      {strings::Language::kEnglish, "Name", ""},
  };
  for (const auto& c : cases) {
    strings::SetLanguageOverride(c.language);
    EXPECT_EQ(manager::KindFromHeader(c.header), c.kind) << c.header;
  }
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // Ties two of the literal headers above to the string table, so a changed translation is noticed
  // here and not only as a column that sorts wrongly.
  EXPECT_EQ(strings::LoadResString(strings::kManager, 2807), "Utløpsdato:");
  EXPECT_EQ(strings::LoadResString(strings::kManager, 305), "Dato");
}

TEST_F(sortlistview, TheOrderAlternatesAtEveryCallWhicheverColumn) {
  Fill("Name", {"b", "a", "C"});
  manager::SortListView(list_, 1, "");
  EXPECT_EQ(list_.Order(), SortOrder::kDescending);
  // A new list starts ascending, so the first call descends. The text comparison ignores case: "C"
  // ranks above "b", where a byte comparison would put it last in descending order.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"C", "b", "a"}));
  manager::SortListView(list_, 1, "");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b", "C"}));
  manager::SortListView(list_, 0, "");
  EXPECT_EQ(list_.SortKey(), 0);
  // The third call goes to another column but still flips the order left by the second, so it
  // descends instead of starting afresh.
  EXPECT_EQ(list_.Order(), SortOrder::kDescending);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"row2", "row1", "row0"}));
  EXPECT_EQ(list_.CellTag(0, 1), "old tag");
}

TEST_F(sortlistview, TheFirstColumnUsesTheItemTag) {
  tree_.setColumnCount(1);
  tree_.setHeaderLabels({"TCP/IP Address"});
  for (const char* ip : {"10.0.0.10", "10.0.0.9"}) new QTreeWidgetItem(&tree_, QStringList{ip});
  list_.SetOrder(SortOrder::kDescending);
  manager::SortListView(list_, 0, "");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"10.0.0.9", "10.0.0.10"}));
  EXPECT_EQ(list_.CellTag(0, 0), "10.0.0.9");
}

TEST_F(sortlistview, ColumnsTakeTheWiderOfHeaderAndWidestText) {
  Fill("A very long column header", {"x", "short"});
  tree_.headerItem()->setText(0, "N");
  tree_.topLevelItem(1)->setText(0, "a much wider first-column text");
  manager::AutoSizeColumns(list_);
  const QFontMetrics body = tree_.fontMetrics();
  const QFontMetrics head = tree_.header()->fontMetrics();
  EXPECT_EQ(tree_.columnWidth(0), body.horizontalAdvance("a much wider first-column text") + 12);
  EXPECT_EQ(tree_.columnWidth(1), head.horizontalAdvance("A very long column header") + 12);
  // Makes sure the header really is the wider one here; otherwise the check before it would not
  // show which of the two was chosen.
  EXPECT_GT(tree_.columnWidth(1), body.horizontalAdvance("short") + 12);

  // A changed text is measured again; a tag is not shown and changes nothing.
  const QString wider = "an even wider first-column text than the one before";
  tree_.topLevelItem(0)->setText(0, wider);
  tree_.topLevelItem(1)->setData(1, Qt::UserRole, "a tag that is far wider than the header text");
  manager::AutoSizeColumns(list_);
  EXPECT_EQ(tree_.columnWidth(0), body.horizontalAdvance(wider) + 12);
  EXPECT_EQ(tree_.columnWidth(1), head.horizontalAdvance("A very long column header") + 12);
  new QTreeWidgetItem(&tree_,
                      QStringList{"x", "a new row whose text is wider than every other one"});
  manager::AutoSizeColumns(list_);
  EXPECT_EQ(tree_.columnWidth(1),
            body.horizontalAdvance("a new row whose text is wider than every other one") + 12);

  // A row's icon stands beside its text in the cell: the column makes room for both.
  QPixmap dot(16, 16);
  dot.fill(Qt::red);
  tree_.topLevelItem(0)->setIcon(0, QIcon(dot));
  manager::AutoSizeColumns(list_);
  // A lower bound only, since the gap between icon and text is left open. 16 is the width of the
  // pixmap and 12 the margin added to each column.
  EXPECT_GE(tree_.columnWidth(0), body.horizontalAdvance(wider) + 16 + 12);
  EXPECT_EQ(tree_.columnWidth(1),
            body.horizontalAdvance("a new row whose text is wider than every other one") + 12);

  // A list without columns or rows must pass through both calls without reading a cell or header
  // that does not exist.
  QTreeWidget empty;
  empty.setColumnCount(0);
  TreeWidgetList none(empty);
  manager::AutoSizeColumns(none);  // nothing to size
  manager::SortListView(none, 0, "");
}

// A column whose rows show an icon is sized for the icon beside the widest text: no text is
// cut, as the view itself measures it.
TEST_F(sortlistview, AColumnWithIconsLeavesRoomForThem) {
  Fill("Count", {"1", "2"});
  tree_.setRootIsDecorated(false);  // as the manager's lists are
  // A stretched last section takes its width from the view, which would spoil the exact check of
  // the second column at the end.
  tree_.header()->setStretchLastSection(false);
  tree_.headerItem()->setText(0, "Program Title:");
  tree_.topLevelItem(0)->setText(0, "Office Writer");
  QPixmap picture(16, 16);
  picture.fill(Qt::blue);
  for (int r = 0; r < tree_.topLevelItemCount(); ++r)
    tree_.topLevelItem(r)->setIcon(0, QIcon(picture));
  // AutoSizeColumns is not called in this test, so the widths checked below come from the sort
  // itself.
  manager::SortListView(list_, 0, "");
  // The width has to be read now, because resizeColumnToContents overwrites it with the view's own
  // measure.
  const int sized = tree_.columnWidth(0);
  tree_.resizeColumnToContents(0);  // as the view itself measures it
  EXPECT_GE(sized, tree_.columnWidth(0));
  EXPECT_GE(tree_.columnWidth(0), tree_.fontMetrics().horizontalAdvance("Office Writer") + 16 + 12);
  // The column without icons keeps the width of its header or text alone.
  EXPECT_EQ(tree_.columnWidth(1), tree_.header()->fontMetrics().horizontalAdvance("Count") + 12);
}

}  // namespace

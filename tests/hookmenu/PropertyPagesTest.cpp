#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <string>
#include <vector>

#include "common/ui/Prompt.h"
#include "hookmenu/ctxCoolList.h"
#include "hookmenu/pagBitmaps.h"
#include "hookmenu/pagColors.h"
#include "platform/ctlhost/PropertyPage.h"
#include "platform/gdi/BmpFile.h"
#include "tests/hookmenu/FakeWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using ctlhost::PropertyPageHost;
using ctlhost::StdPicture;
using zv::pagBitmaps;
using zv::pagColors;
using zv::zvMenuControl;

// The model form: File with a separator, a caption with a tab before its shortcut and an
// array member; one icon on Open.
struct ModelForm {
  winmsg::HWND hwnd = zvtest::MakeFakeWindow("ZvPageForm");
  menu::FormMenus menus;
  menu::MenuControl& file = menus.Add("mnuFile", "&File");
  menu::MenuControl& open = menus.Add("mnuOpen", "&Open\tCtrl+O", &file);
  menu::MenuControl& sep = menus.Add("mnuSep", "-", &file);
  menu::MenuControl& mru = menus.Add("mnuMru", "&1 a.txt", &file, 1);
  std::shared_ptr<zvMenuControl> control = zvMenuControl::Create();
  ModelForm() {
    menus.Attach(hwnd);
    control->Init(hwnd);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(0xFF2060C0);
    control->SetBitmap(open, StdPicture::FromImage(image), 0xC0C0C0);
  }
  ~ModelForm() { winmsg::DestroyWindow(hwnd); }
};

struct BitmapsHost {
  pagBitmaps* page = new pagBitmaps;
  PropertyPageHost host{page};
  ui::ScriptedPrompt prompt;
  std::optional<std::string> file;
  BitmapsHost() {
    page->prompt = &prompt;
    page->chooseFile = [this](const std::string&) { return file; };
  }
  void Pick(int index) {
    EXPECT_FALSE(page->lstMenu->SetListIndex(index));
    page->ListClick();
  }
  std::string Text(int index) const {
    std::string s;
    EXPECT_FALSE(page->lstMenu->ItemText(index, &s));
    return s;
  }
};

TEST(propertypages, TheListShowsEveryMenuWithItsEntryCaptionAndKey) {
  ModelForm f;
  BitmapsHost h;
  h.host.Select({f.control});
  ASSERT_EQ(h.page->lstMenu->ListCount(), 4);
  const std::vector<std::string> texts = {"\t&File\tmnuFile", "+\t&Open\\tCtrl+O\tmnuOpen",
                                          "\t-\tmnuSep", "\t&1 a.txt\tmnuMru:1"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.Text(i), texts[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(h.page->lstMenu->ItemData(1), 1);
  EXPECT_EQ(h.page->lstMenu->ItemData(3), 0);
  EXPECT_TRUE(h.page->lstMenu->ItemSeperator(2));
  EXPECT_EQ(h.page->lstMenu->Tabs(), (std::vector<int>{30, 150, 0}));
  EXPECT_EQ(h.page->labNum->text().toStdString(), "1 icon(s)");
  // The separator is not offered as a menu.
  ASSERT_EQ(h.page->cobMenus->count(), 3);
  EXPECT_EQ(h.page->cobMenus->itemText(1).toStdString(), "mnuOpen (&Open\tCtrl+O)");
  EXPECT_EQ(h.page->cobMenus->itemText(2).toStdString(), "mnuMru:1 (&1 a.txt)");
  // An item with an entry shows it; a separator disables both buttons.
  h.Pick(1);
  EXPECT_EQ(h.page->CurrentEntry(), 1);
  EXPECT_FALSE(h.page->fraControls->isHidden());
  EXPECT_EQ(h.page->cobMaskColor->currentText().toStdString(), "#C0C0C0");
  EXPECT_EQ(h.page->cobMenus->currentText().toStdString(), "mnuOpen");
  EXPECT_FALSE(h.page->cmdAdd->isEnabled());
  EXPECT_TRUE(h.page->cmdRemove->isEnabled());
  h.Pick(2);
  EXPECT_FALSE(h.page->cmdAdd->isEnabled());
  EXPECT_FALSE(h.page->cmdRemove->isEnabled());
  EXPECT_TRUE(h.page->fraControls->isHidden());
  h.Pick(3);
  EXPECT_TRUE(h.page->cmdAdd->isEnabled());
  EXPECT_FALSE(h.page->cmdRemove->isEnabled());
  EXPECT_FALSE(h.host.ApplyEnabled());
}

TEST(propertypages, AddRemoveClearAndApply) {
  ModelForm f;
  BitmapsHost h;
  h.host.Select({f.control});
  h.Pick(3);
  h.page->AddClicked();
  ASSERT_EQ(h.page->IconCopy().size(), 2u);
  EXPECT_EQ(h.page->IconCopy()[1].key, "#mnuMru:1");
  EXPECT_EQ(h.page->IconCopy()[1].mask, 0xFF00FF);
  EXPECT_EQ(h.page->IconCopy()[1].picture, nullptr);
  EXPECT_EQ(h.Text(3).substr(0, 2), "+\t");
  EXPECT_EQ(h.page->lstMenu->ListIndex(), 3);
  EXPECT_TRUE(h.page->Modified());
  EXPECT_TRUE(h.host.ApplyEnabled());
  // Late-bound, too.
  com::Value v;
  ASSERT_FALSE(h.page->Object().Get("Modified", &v));
  EXPECT_TRUE(v.ToBool());
  // Clear answered No changes nothing; Yes empties the copy.
  h.prompt = ui::ScriptedPrompt({ui::kVbNo, ui::kVbYes});
  h.page->ClearClicked();
  EXPECT_EQ(h.page->IconCopy().size(), 2u);
  ASSERT_EQ(h.prompt.asked().size(), 1u);
  EXPECT_EQ(h.prompt.asked()[0].text, "Are you sure you want to remove all Icons?");
  EXPECT_EQ(h.prompt.asked()[0].title, "Clear");
  EXPECT_EQ(h.prompt.asked()[0].style, ui::kVbQuestion | ui::kVbYesNo);
  // Remove the new one; the control keeps its table until apply.
  h.Pick(3);
  h.page->RemoveClicked();
  EXPECT_EQ(h.page->IconCopy().size(), 1u);
  EXPECT_EQ(h.Text(3).substr(0, 1), "\t");
  EXPECT_EQ(f.control->GetBitmapCollection().size(), 1u);
  h.page->ClearClicked();
  EXPECT_TRUE(h.page->IconCopy().empty());
  EXPECT_EQ(f.control->GetBitmapCollection().size(), 1u);
  // Settings go to the control at the next store; apply replaces the icon table.
  h.page->cboDraw->setCurrentIndex(1);
  h.page->cboAutoColumn->setCurrentIndex(4);
  ASSERT_TRUE(h.host.Apply());
  EXPECT_TRUE(f.control->GetBitmapCollection().empty());
  EXPECT_EQ(f.control->DrawStyle(), zvMenuControl::MS_Custom);
  EXPECT_EQ(f.control->AutoColumn(), 4);
  EXPECT_FALSE(h.host.ApplyEnabled());
  // Let go: the same control loads again.
  f.control->SetBitmap(f.mru, nullptr);
  h.host.Select({f.control});
  EXPECT_EQ(h.page->lstMenu->ListCount(), 4);
}

TEST(propertypages, OpenTakesTheBottomLeftPixelAsMaskAndACancelChangesNothing) {
  ModelForm f;
  BitmapsHost h;
  h.host.Select({f.control});
  h.Pick(1);
  const auto before = h.page->Preview();
  h.file.reset();
  h.page->OpenClicked();
  EXPECT_EQ(h.page->Preview(), before);
  EXPECT_FALSE(h.page->Modified());
  // A file that does not load ends the handler, too.
  h.file = (testsupport::ArtifactsDir() / "no-such-picture.bmp").string();
  h.page->OpenClicked();
  EXPECT_EQ(h.page->Preview(), before);
  // A BMP with a white bottom-left pixel, written by the drawing layer's writer.
  QImage image(24, 20, QImage::Format_RGB32);
  image.fill(0xFF0000FF);
  image.setPixel(0, 19, 0xFFFFFFFF);
  const auto path = testsupport::ArtifactsDir() / "page-white-corner.bmp";
  testsupport::WriteFile(path, gdi::Bitmap24FileBytes(image));
  h.file = path.string();
  h.page->OpenClicked();
  EXPECT_EQ(h.page->cobMaskColor->currentText().toStdString(), "#FFFFFF");
  ASSERT_NE(h.page->Preview(), nullptr);
  EXPECT_EQ(h.page->Preview()->PixelWidth(), 24);
  EXPECT_TRUE(h.page->Modified());
  // The next click stores the entry with the new picture and mask.
  h.Pick(0);
  EXPECT_EQ(h.page->IconCopy()[0].mask, 0xFFFFFF);
  EXPECT_EQ(h.page->IconCopy()[0].picture->PixelWidth(), 24);
}

TEST(propertypages, MaskTextsAndMovingAnEntryOntoAMenuWithOne) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> masks = {
      {"#FF00FF - Magenta", 0xFF00FF},
      {"#C0C0C0 - Grey", 0xC0C0C0},
      {"FF00FF", 0xFF00FF},
      {"&HFF", 0xFF},
      {"#ff", 0xFF},
      {"red", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : masks) EXPECT_EQ(pagBitmaps::ParseMask(text), want) << text;

  ModelForm f;
  f.control->SetBitmap(f.mru, nullptr);
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(0xFF00FF00);
  f.control->SetBitmap(f.mru, StdPicture::FromImage(image));
  BitmapsHost h;
  h.host.Select({f.control});
  ASSERT_EQ(h.page->IconCopy().size(), 2u);
  // The mru entry moved to Open, which has one: it stays under its own key.
  h.Pick(3);
  h.page->cobMenus->setCurrentIndex(1);
  h.page->cobMaskColor->setEditText("no digits");
  h.Pick(0);
  ASSERT_EQ(h.page->IconCopy().size(), 2u);
  EXPECT_EQ(h.page->IconCopy()[0].key, "#mnuOpen");
  EXPECT_EQ(h.page->IconCopy()[1].key, "#mnuMru:1");
  EXPECT_EQ(h.page->IconCopy()[1].mask, 0xFF00FF);  // no hex digits: the old mask
  // Moved to a menu without one, it goes there; a typed mask without "#" counts whole.
  h.Pick(3);
  h.page->cobMenus->setCurrentIndex(0);
  h.page->cobMaskColor->setEditText("C0C0C0");
  h.Pick(1);
  EXPECT_EQ(h.page->IconCopy()[1].key, "#mnuFile");
  EXPECT_EQ(h.page->IconCopy()[1].mask, 0xC0C0C0);
  EXPECT_EQ(h.Text(0).substr(0, 1), "+");
}

TEST(propertypages, PreviewDragNeverShowsAnEmptyStrip) {
  ModelForm f;
  BitmapsHost h;
  h.host.Select({f.control});
  h.Pick(1);
  const QRect inner = h.page->picBmp->contentsRect();
  // Smaller than the frame: back to the centre.
  const QPoint centre = h.page->imgBmp->pos();
  h.page->DragStart({10, 10});
  h.page->DragEnd({30, 25});
  EXPECT_EQ(h.page->imgBmp->pos(), centre);
  // Larger: it keeps covering the frame.
  QImage big(200, 150, QImage::Format_RGB32);
  big.fill(0xFF808080);
  const auto path = testsupport::ArtifactsDir() / "page-big.bmp";
  testsupport::WriteFile(path, gdi::Bitmap24FileBytes(big));
  h.file = path.string();
  h.page->OpenClicked();
  h.page->DragStart({0, 0});
  h.page->DragEnd({500, 500});
  EXPECT_EQ(h.page->imgBmp->pos(), inner.topLeft());
  h.page->DragStart({0, 0});
  h.page->DragEnd({-900, -900});
  EXPECT_EQ(h.page->imgBmp->geometry().right(), inner.right());
  EXPECT_EQ(h.page->imgBmp->geometry().bottom(), inner.bottom());
}

TEST(propertypages, ColoursLoadWriteThirteenAndBoxTwoFollowsBoxOne) {
  ModelForm f;
  auto* page = new pagColors;
  PropertyPageHost host(page);
  std::optional<std::uint32_t> answer;
  std::uint32_t started = 0;
  page->chooseColour = [&](std::uint32_t start) {
    started = start;
    return answer;
  };
  f.control->SetUserProperty("UserTopMenuBackColour", com::Value(0x112233));
  f.control->SetUserProperty("UserSideBarColour", com::Value(0x445566));
  host.Select({f.control});
  EXPECT_EQ(page->BoxColour(1), 0x112233u);
  EXPECT_EQ(page->BoxColour(2), 0x112233u);
  EXPECT_EQ(page->BoxColour(7), 0x445566u);
  EXPECT_FALSE(page->picCustomColor[2]->isEnabled());
  EXPECT_EQ(page->lblCustomColor[3]->text().toStdString(),
            "Expanded Top Menu Selected Back Colour");
  // Cancelled, or the same colour: nothing changes.
  page->BoxClicked(7);
  EXPECT_EQ(started, 0x445566u);
  answer = 0x445566;
  page->BoxClicked(7);
  EXPECT_FALSE(host.ApplyEnabled());
  answer = 0x0000FF;
  page->BoxClicked(1);
  EXPECT_EQ(page->BoxColour(2), 0x0000FFu);
  answer = 0x00FF00;
  page->BoxClicked(2);  // box 2 is not edited itself
  EXPECT_EQ(page->BoxColour(2), 0x0000FFu);
  EXPECT_TRUE(host.ApplyEnabled());
  // Selecting the same control again keeps Apply on.
  host.Select({f.control});
  EXPECT_TRUE(host.ApplyEnabled());
  int written = 0;
  f.control->propertyChanged = [&](const std::string&) { ++written; };
  ASSERT_TRUE(host.Apply());
  EXPECT_EQ(written, 13);
  // Box 1's edit survives.
  EXPECT_EQ(f.control->UserProperty("UserTopMenuBackColour").ToLong(), 0x0000FF);
  EXPECT_EQ(f.control->UserProperty("UserSideBarColour").ToLong(), 0x445566);
  EXPECT_FALSE(host.ApplyEnabled());
  // Pointer over a label marks it alone; over the page none.
  page->PointerOverLabel(4);
  EXPECT_EQ(page->MarkedLabel(), 4);
  EXPECT_TRUE(page->lblCustomColor[4]->font().underline());
  EXPECT_FALSE(page->lblCustomColor[5]->font().underline());
  page->PointerOverPage();
  EXPECT_EQ(page->MarkedLabel(), 99);
  EXPECT_FALSE(page->lblCustomColor[4]->font().underline());
}

// The check boxes of "Common" show their captions whole inside their boxes, wrapped where
// the box is two lines high, and a click on the caption toggles them.
TEST(propertypages, CheckBoxCaptionsShowWholeAndTakeTheClick) {
  BitmapsHost h;
  h.host.show();
  QApplication::processEvents();
  for (QCheckBox* box : {h.page->chkDisabled, h.page->chkSystemFont}) {
    QLabel* caption = box->findChild<QLabel*>();
    const QString text = caption ? caption->text() : box->text();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text == "Select disabled menu items" || text == "Use system font");
    if (!caption) {
      EXPECT_LE(box->sizeHint().width(), box->width());
      continue;
    }
    EXPECT_LE(caption->geometry().right(), box->width() - 1);
    EXPECT_LE(caption->heightForWidth(caption->width()), box->height());
    // The longest word fits the caption's width too.
    const QFontMetrics fm(caption->font());
    for (const QString& word : text.split(' '))
      EXPECT_LE(fm.horizontalAdvance(word), caption->width()) << word.toStdString();
    const bool before = box->isChecked();
    const QPoint at = caption->geometry().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
    EXPECT_NE(box->isChecked(), before);
  }
}

TEST(propertypages, PageShots) {
  ModelForm f;
  BitmapsHost h;
  h.host.Select({f.control});
  h.Pick(1);
  h.host.show();
  h.host.resize(h.host.sizeHint());
  QApplication::processEvents();
  const QImage shot = h.host.grab().toImage();
  ASSERT_TRUE(shot.save(
      QString::fromStdString((testsupport::ArtifactsDir() / "page-bitmaps.png").string())));
  // The page's size (7185 x 5025 twips) and the selected row's blue at the list.
  EXPECT_EQ(h.page->size(), QSize(479, 335));
  const QPoint row = h.page->lstMenu->mapTo(&h.host, QPoint(100, 20 + 10));
  EXPECT_EQ(QColor(shot.pixel(row)).name().toStdString(), "#8080ff");
  auto* colours = new pagColors;
  PropertyPageHost ch(colours);
  ch.Select({f.control});
  ch.show();
  QApplication::processEvents();
  ASSERT_TRUE(ch.grab().toImage().save(
      QString::fromStdString((testsupport::ArtifactsDir() / "page-colors.png").string())));
}

}  // namespace

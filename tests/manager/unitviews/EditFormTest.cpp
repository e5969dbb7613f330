// The single-field editor window, offscreen: its texts in both languages, the stored edit, the
// monitor report of the registered WMI browser control, and pictures of it and of the data
// list it edits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTreeWidget>

#include "common/controls/m_zvControl.h"
#include "common/ui/ImageList.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmEdit.h"
#include "manager/unitviews/ShowUnit.h"
#include "platform/registry/Registry.h"
#include "tests/manager/unitviews/UnitViewsFixture.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/wmibrowser/EdidBlocks.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace unitviewstest {
namespace {

// The recording window with its data list in a real list view, as the unit window shows it.
class ListWindow : public RecordingWindow {
 public:
  // qtData gets the addresses of view and images. Both are declared before it, so they are built
  // first and destroyed last; moving qtData up would break this.
  ListWindow() : qtData(&view, &images) {
    for (const char* key : {"workstation-ok", "user", "display", "card", "os", "net", "default"}) {
      // Only workstation-ok differs from its file name. The other keys name their files directly.
      const std::string file = std::string(key) == "workstation-ok" ? "workstation" : key;
      images.Add(key, forms::Icon(file).toImage());
    }
    view.setColumnCount(2);
    view.resize(640, 260);
  }
  // Sends the code that fills and reads the data list to the real view instead of the recording
  // one.
  ui::KeyedList& lvwUnitData() override { return qtData; }
  QTreeWidget view;
  ui::ImageList images;
  ui::QtKeyedList qtData;
};

using edidtest::Hex;

// Works on one unit, 12, whose data list is filled in SetUp, so each test can open a row at once.
// In this unit the fields with several values start with ";" and separate their entries by it.
class EditForm : public UnitViewsFixture {
 protected:
  void SetUp() override {
    UnitViewsFixture::SetUp();
    AddUnit(12, {{"Datamaskinnavn", T("ws12")},
                 {"UnitType", T("PC")},
                 {"SystemStatus", L(1)},
                 {"ActiveState", L(1)},
                 {"User", T("anna")},
                 {"OS", T("Debian 12")},
                 {"MAC", T(";00:11:22:33:44:55;00:11:22:33:44:66")},
                 {"IPAdr", T("10.0.0.5")},
                 {"IPMask", T("255.255.0.0")},
                 {"Monitor", T(";Dell 14XE")},
                 {"MonitorEDID", jet::Value::Text(";Dell 14XE|" + Hex(edidtest::Dell()))}});
    OpenDb();
    unitviews::ShowUnitHardware(host_, win_, db::Db(), 12, false, true);
  }
  // Double-clicks the row; shown runs while the editor is up.
  void Open(const std::string& key, const std::function<void(manager::frmEdit&)>& shown,
            const unitviews::EdidReporter& edid = {}) {
    // The double-click handler works on the selected row, so the selection comes first. A missing
    // key stops the helper here.
    ASSERT_EQ(win_.qtData.Select(key), 0);
    auto* editor = new manager::frmEdit(win_, db::Db(), prompt_, &win_.images);
    // Set before the double click, because the callback runs inside that call. The callbacks in
    // these tests end by clicking Command1 or Command3 to finish the edit, and the results are
    // checked after Open returns.
    editor->onShown = shown;
    unitviews::lvwUnitData_DblClick(win_, db::Db(), *editor, edid);
  }
  void Picture(QWidget& w, const std::string& name) {
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const auto file = testsupport::ArtifactsDir() / (name + ".png");
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
  }
  ListWindow win_;
  ui::ScriptedPrompt prompt_;
};

// The second pass builds on the first: English stores "aa" and "bb", and Norwegian must find
// exactly these when it opens the editor. The order of the languages therefore matters.
TEST_F(EditForm, EditsAListFieldInBothLanguages) {
  for (const auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    const bool no = lang == strings::Language::kNorwegian;
    // If the editor never came up, the checks in the callback would be skipped without a failure,
    // so the flag is tested afterwards.
    bool seen = false;
    Open("MAC Address", [&](manager::frmEdit& e) {
      seen = true;
      EXPECT_EQ(e.windowTitle().toStdString(), no ? "Data - Endre" : "Data - Edit");
      EXPECT_EQ(e.Command1->text().toStdString(), no ? "&OK/Bruk" : "&OK/Apply");
      EXPECT_EQ(e.Command3->text().toStdString(), no ? "&Avbryt" : "&Cancel");
      EXPECT_EQ(e.lblUnit->text().toStdString(), " MAC Address");
      EXPECT_EQ(e.txtValue->toPlainText().toStdString(),
                no ? "aa\nbb" : "00:11:22:33:44:55\n00:11:22:33:44:66");
      // The two labels carry the editor's state: "1" marks a field with several values, and
      // lblRecord holds the column to store, kept out of sight.
      EXPECT_EQ(e.lblMultiVal->text(), "1");
      EXPECT_EQ(e.lblRecord->text(), "MAC");
      EXPECT_FALSE(e.lblRecord->isVisible());
      EXPECT_TRUE(e.Command1->isEnabled());
      EXPECT_FALSE(e.windowIcon().isNull());
      Picture(e, no ? "frmEdit-no" : "frmEdit-en");
      e.txtValue->setPlainText(no ? "aa\n\nbb\n" : "aa\nbb");
      e.Command1->click();
    });
    EXPECT_TRUE(seen);
    // "aa", a blank line and "bb" with a line end become ";aa;;bb": the blank line stays as an
    // empty entry and the last line end is dropped. The "\n" at the end of the expected text comes
    // from the shell's output.
    EXPECT_EQ(Stored(12, "MAC"), no ? ";aa;;bb\n" : ";aa;bb\n");
    // The list shows the text as typed, with "\r\n" for each line end, so here the last line end
    // is still there.
    EXPECT_EQ(win_.qtData.Item("MAC Address")->text(1).toStdString(),
              no ? "aa\r\n\r\nbb\r\n" : "aa\r\nbb");
  }
  // Cancel stores nothing.
  const std::string before = Shell(".dump");
  Open("User", [](manager::frmEdit& e) {
    e.txtValue->setPlainText("other");
    e.Command3->click();
  });
  EXPECT_EQ(Shell(".dump"), before);
}

TEST_F(EditForm, PictureOfTheDataList) {
  for (const auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    // Filled again in each pass, as the row captions are texts of the language set at the time of
    // filling.
    unitviews::ShowUnitHardware(host_, win_, db::Db(), 12, true, true);
    const bool no = lang == strings::Language::kNorwegian;
    win_.qtData.SetColumns({{strings::LoadResString("manager", 300), 2500},
                            {strings::LoadResString("manager", 301), 7500}});
    EXPECT_EQ(win_.view.headerItem()->text(1).toStdString(), no ? "Verdi" : "Value");
    EXPECT_EQ(win_.view.topLevelItem(0)->text(0).toStdString(),
              no ? " Datamaskinnavn" : " Computername");
    win_.view.show();
    Picture(win_.view, no ? "unit-data-no" : "unit-data-en");
  }
}

// Opens the same Monitor row with the control registered and then unregistered. The first gives
// the EDID report with OK disabled, the second the plain monitor names. Neither may change the
// database.
TEST_F(EditForm, MonitorReportOfTheRegisteredControl) {
  testsupport::ScopedEnv noFixture{"ZENVOLTA_WMI_FIXTURE", nullptr};
  ASSERT_EQ(controls::RegisterServer(ZV_WMIBROWSER, controls::kModeRegister),
            controls::kRegistered);
  wmibrowser::WMIBrowserCore core;
  std::string monitor = "Dell 14XE", hex = Hex(edidtest::Dell());
  // The expected report comes straight from the core, so the test compares the path through the
  // registered control with a direct call.
  const std::string golden = core.GetEDIDData(monitor, hex);
  ASSERT_FALSE(golden.empty());
  // Taken before the first window opens and compared at the very end, so it covers both report
  // windows and the typed edit.
  const std::string before = Shell(".dump");
  for (const char* lang : {"en", "no"}) {
    strings::SetLanguageOverride(std::string(lang) == "no" ? strings::Language::kNorwegian
                                                           : strings::Language::kEnglish);
    Open(
        "Monitor",
        [&](manager::frmEdit& e) {
          std::string text = e.txtValue->toPlainText().toStdString();
          std::string want = golden;
          // The text box gives back "\n" alone. Each turn removes the "\r" of the first pair, so
          // "a\r\nb" becomes "a\nb", and the loop ends when no pair is left.
          for (std::size_t at; (at = want.find("\r\n")) != std::string::npos;) want.erase(at, 1);
          EXPECT_EQ(text, want);
          // QFontInfo tells the font really used, not the one asked for, so this needs Liberation
          // Mono on the machine.
          EXPECT_EQ(QFontInfo(e.txtValue->font()).family().toStdString(), "Liberation Mono");
          EXPECT_EQ(e.txtValue->font().pointSize(), 9);
          EXPECT_FALSE(e.Command1->isEnabled());
          e.txtValue->resize(e.txtValue->width(), e.txtValue->height());
          Picture(e, std::string("frmEdit-edid-") + lang);
          e.Command3->click();
        },
        unitviews::WMIBrowserEdidReporter());
  }
  strings::SetLanguageOverride(strings::Language::kEnglish);
  ASSERT_EQ(controls::RegisterServer(ZV_WMIBROWSER, controls::kModeUnregister),
            controls::kUnregistered);
  // The same reporter is passed, but no control is registered now, so the editor falls back to the
  // stored name and enables OK.
  Open(
      "Monitor",
      [&](manager::frmEdit& e) {
        EXPECT_EQ(e.txtValue->toPlainText().toStdString(), "Dell 14XE");
        EXPECT_TRUE(e.Command1->isEnabled());
        e.txtValue->setPlainText("typed");
        e.Command1->click();  // the Monitor column is never written
      },
      unitviews::WMIBrowserEdidReporter());
  EXPECT_EQ(Shell(".dump"), before);
}

}  // namespace
}  // namespace unitviewstest

#pragma once
// The unit detail window: seven panes under a row of tab buttons (data, software, status with
// custom values, note and messages, SNMP, user, WMI, SMBIOS), hosted in the main window's form
// holder. Every fill and write finds the shown unit again by the data list's Tag (its ID).

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/printer/Printer.h"
#include "common/ui/ImageList.h"
#include "common/ui/MessageBoxPrompt.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Forms.h"
#include "manager/forms/frmHardwareValues.h"
#include "manager/print/PrintModule.h"
#include "manager/shell/cEditMenu.h"
#include "manager/unitviews/UnitWindow.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/jet/Database.h"

namespace zv {
class zvButton;
}
namespace manager {
class NotesToolbar;
}

namespace manager {

// What the window needs from outside; tests replace the parts. Empty parts take the real ones.
struct HardwareServices {
  std::function<jet::Database*()> database;  // the open database, null when none
  ui::Prompt* prompt = nullptr;              // none: the window's message boxes
  unitviews::UnitViewsHost* host = nullptr;
  const ui::ImageList* ilsStatus = nullptr;
  const ui::ImageList* ilsZV16 = nullptr;
  QColor holderBackColor = QColor(0xEC, 0xE9, 0xD8);
  std::string programTitle = "Lumitax Manager";
  int versionMajor = 3;
  int versionMinor = 0;
  // The browser controls: the installer, the registration of the Common Files copy, creation
  // by identifier (error 32797 when not registered).
  std::function<void(std::string_view library)> install;
  std::function<std::int32_t(const std::filesystem::path& library)> registerServer;
  std::function<std::unique_ptr<com::SNMPBrowser>(long* error)> createSnmp;
  std::function<std::unique_ptr<com::WMIBrowser>(long* error)> createWmi;
  // One echo; its status (0 answered).
  std::function<std::int32_t(const std::string& address)> ping;
  // The colour picker: the chosen colour as 0xBBGGRR, -1 when cancelled.
  std::function<std::int32_t(QWidget* owner, std::int32_t initial)> pickColor;
  std::function<std::unique_ptr<printer::Printer>()> printer;
  // The unit display, the state controls' handlers and the note's edit menu.
  std::function<void(std::int32_t id, bool noRecent, bool refill)> showUnit;
  std::function<void()> combo1Click;
  std::function<void()> check1Click;
  // The data list's double-click (none: the single-field editor over the shown unit).
  std::function<void()> editField;
  std::function<void(cEditMenu& menu, const QPoint& at)> editMenu;
  // The order of the shared messages recordset (none: the manager's own).
  std::function<std::string()> messagesOrder;
};

class frmHardware : public ctlhost::Form,
                    public unitviews::UnitWindow,
                    public commands::HardwareForm,
                    public print::Printable {
 public:
  explicit frmHardware(HardwareServices services, QWidget* parent = nullptr);
  ~frmHardware() override;

  // The public procedures in the window's order.
  void zvButton2_Click(int index) override;
  void SaveOption(bool enable);
  void ClearDataChange(bool clearText) override;
  bool CheckDataChange() const;
  // The sheet of the shown unit on the default printer, its failure in a box.
  void Utskrift();

  // print::Printable: the sheet on printer; its error number for the print dialog's box.
  int Utskrift(printer::Printer& printer) override;
  void SetPrinting(bool busy) override;

  // unitviews::UnitWindow
  ui::KeyedList& lvwUnitData() override { return *unitData_; }
  ui::KeyedList& lvwUnitSW() override { return *unitSW_; }
  ui::KeyedList& lvwUserInfo() override { return *userInfo_; }
  unitviews::ShownUnit& Shown() override { return shown_; }
  void ClearSMBiosTree() override;
  void SetCheck1(int value) override;
  int Check1() const override;
  void SetCheck1Enabled(bool enabled) override;
  bool Check1Changed() const override { return check1Changed_; }
  void ClearCheck1Changed() override { check1Changed_ = false; }
  void SetCombo1(int listIndex) override;
  int Combo1() const override;
  bool Combo1Changed() const override { return combo1Changed_; }
  void ClearCombo1Changed() override { combo1Changed_ = false; }
  void SetPaneButtonEnabled(int index, bool enabled) override;
  void SetzvButton1Caption(const std::string& caption) override;
  void AutoSizeSoftwareColumns() override;
  void Show() override;

  // commands::HardwareForm
  void ShowUnitHardware(std::int32_t id, bool noRecent, bool refill) override;

  // The Save button's click, the note's tool buttons and font lists.
  void zvButtonSave_Click();
  void zvButton8_Click(int index);
  void ComboFont_Click();
  void ComboFontSize_Click();
  void lvwUnitData_DblClick();
  // The toolbar follows the selection after a key (whole sizes) or a mouse release.
  void UpdateToolbar(bool afterKey);

  bool NoteReadOnly() const { return noteReadOnly_; }
  bool CustomChanged(int index) const { return customChanged_[index]; }
  bool NoteChanged() const { return noteChanged_; }

  zv::zvButton* zvButton1 = nullptr;
  std::array<zv::zvButton*, 7> zvButton2{};
  QTreeWidget* lvwUnitDataView = nullptr;
  QTreeWidget* lvwUnitSWView = nullptr;
  QLabel* picStatus = nullptr;
  QLabel* picSNMP = nullptr;
  QTreeWidget* lvwUserInfoView = nullptr;
  QLabel* picWMI = nullptr;
  QTreeWidget* tvwSMBios = nullptr;
  QComboBox* Combo1Box = nullptr;
  QCheckBox* Check1Box = nullptr;
  std::array<zv::zvButton*, 2> zvButtonLabel{};
  zv::zvButton* zvButtonSave = nullptr;
  std::array<QLabel*, 10> lblCustom{};
  std::array<QLineEdit*, 10> txtCustom{};
  std::array<zv::zvButton*, 5> zvButton8{};
  QComboBox* ComboFont = nullptr;
  QComboBox* ComboFontSize = nullptr;
  QLabel* picFontColor = nullptr;
  QTextEdit* RichTextBox1 = nullptr;
  QTreeWidget* ListView1 = nullptr;

  com::SNMPBrowser* SNMPBrowserControl() const { return snmp_.get(); }
  com::WMIBrowser* WMIBrowserControl() const { return wmi_.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The tabs' captions in one font: the designed one, or the size the widest caption needs
  // when the row is narrower than its captions.
  void FitTabFonts();
  ctlhost::StdFont tabFont_;
  using Row = std::map<std::string, jet::Value>;
  // The shown unit's row, read again by the data list's Tag; none when no unit is shown.
  std::optional<Row> ShownRow() const;
  jet::Value Field(const Row& row, const char* column) const;  // Null when absent
  std::string Text(const Row& row, const char* column) const;
  void FillStatus();
  void FillMessages(const std::string& uGUID);
  void FillSnmp();
  void FillWmi();
  void FillSmbios();
  void LoadNote(const std::string& rtf);
  void ShowValues(const CustomValues& values);
  void LayoutStatus();
  void CreateBrowsers();
  ui::Prompt& Prompt();
  int MsgBox(const std::string& text, int style);
  void SetPointer(int pointer);
  void DoEvents();

  HardwareServices services_;
  ui::MessageBoxPrompt ownPrompt_;
  std::unique_ptr<ui::QtKeyedList> unitData_;
  std::unique_ptr<ui::QtKeyedList> unitSW_;
  std::unique_ptr<ui::QtKeyedList> userInfo_;
  std::unique_ptr<ui::QtKeyedList> messages_;
  unitviews::ShownUnit shown_;
  std::unique_ptr<cEditMenu> notesEditMenu_;
  std::unique_ptr<NotesToolbar> toolbar_;
  std::unique_ptr<com::SNMPBrowser> snmp_;
  std::unique_ptr<com::WMIBrowser> wmi_;
  QWidget* snmpWidget_ = nullptr;
  QWidget* wmiWidget_ = nullptr;
  // The address the SNMP control was last loaded for (its Tag).
  std::string snmpTag_;
  std::array<bool, 10> customChanged_{};
  bool noteChanged_ = false;
  bool combo1Changed_ = false;
  bool check1Changed_ = false;
  bool noteReadOnly_ = false;
  bool loadingNote_ = false;
};

// Registers frmHardware by name.
void RegisterHardwareForm(ctlhost::FormRegistry& forms, HardwareServices services);

}  // namespace manager

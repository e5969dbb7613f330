#pragma once
// The result viewer: six views of this PC chosen with the navigation buttons (the hardware
// list, the installed programs, the user data, live WMI and SNMP browsers of this PC and the
// decoded SMBIOS tree), and a toolbar that saves, prints, sends to the server service, shows
// the About window and ends the program. Closing it in any way ends the agent.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "agent/core/HardwareList.h"
#include "common/ui/ImageList.h"
#include "common/ui/PrintDialog.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/Form.h"

class QDialog;
class QTreeWidget;

namespace com {
class SNMPBrowser;
class WMIBrowser;
}  // namespace com

namespace ui {
class KeyedList;
class Prompt;
class QtKeyedList;
class QtKeyedTree;
}  // namespace ui

namespace zv {
class zvButton;
}

namespace agent {
struct AgentState;
}

namespace agentforms {

class PictureBox;
class SaveDialog;

struct Form2Layout {
  ctlhost::TwipsRect client, zvFrame1, zvButton1, zvFrame2;
  std::array<ctlhost::TwipsRect, 5> mnuButton;  // inside zvButton1, by index
  std::array<ctlhost::TwipsRect, 6> zvNav;
};
// The design places in twips.
Form2Layout Form2Geometry();

struct Form2Resized {
  ctlhost::TwipsRect zvButton1, zvFrame1, zvFrame2, content;  // content: inside zvFrame2
  int wideColumn = 0;  // ListView1's second column and ListView2's column
};
// The places after a resize to the outer size W × H (twips); toolbar: its place before.
Form2Resized Form2ResizeLayout(int outerWidth, int outerHeight, const ctlhost::TwipsRect& toolbar);

// How the viewer adds a browser control by its identifier; tests replace the parts.
struct ControlSite {
  std::function<void(std::string_view library)> install;
  std::function<std::int32_t(const std::filesystem::path& library)> registerServer;
  // Creation by identifier; the error number 32797 when it fails.
  std::function<std::unique_ptr<com::SNMPBrowser>(long* error)> createSnmp;
  std::function<std::unique_ptr<com::WMIBrowser>(long* error)> createWmi;
};

// Adds a control: try(&error) creates it and reports the error number. Created when the
// number is 0 or 75; after 32797 the library's copy in the suite's Common Files folder is
// registered and, when that reports 4, the add is tried once more.
bool AddBrowserControl(const std::string& library, const ControlSite& site,
                       const std::function<bool(long* error)>& tryAdd);

// The caption's version: "Lumitax Agent " major "." minor revision.
std::string ViewerCaption(int major, int minor, int revision);

struct Form2Services {
  ui::Prompt* prompt = nullptr;             // none: the windows' message boxes
  SaveDialog* saveDialog = nullptr;         // none: the file dialog
  ui::PrintDialog* printDialog = nullptr;   // none: the print dialog
  std::function<void(QDialog&)> showModal;  // none: exec
  ControlSite controls;                     // empty parts: the real installer and registration
  std::function<void()> unloadForms;        // Form1 and Form5
  std::function<void(int)> endProcess;      // none: the process ends at once
};

class Form2 : public ctlhost::Form {
 public:
  // The load: the browser controls, the caption, the hardware list, the software list's
  // column, the buttons enabled by what there is to show, the localised texts.
  Form2(agent::AgentState& state, Form2Services services = {});
  ~Form2() override;

  void LoadHWData();
  void LoadUserData();
  // The text report of the list; with the window visible, the box that says where it went.
  void LagreFil(const std::string& mode, const std::string& path);
  void Utskrift(const ui::PrintChoice& choice);
  void NavClick(int index);
  void MenuClick(int index);
  // Releases the browser controls (never one inside its own call), unloads Form1 and Form5,
  // and ends the process with exit code 0.
  void Exit();

  // The software list that the software collector fills.
  ui::KeyedList& SoftwareList();
  const agent::HardwareList& Rows() const { return rows_; }
  const ui::ImageList& ImageList1() const { return images_; }

  QTreeWidget* ListView1() const { return listView1_; }
  QTreeWidget* ListView2() const { return listView2_; }
  QTreeWidget* TreeView1() const { return treeView1_; }
  PictureBox* picWMI() const { return picWMI_; }
  PictureBox* picSNMP() const { return picSNMP_; }
  zv::zvButton* zvFrame1() const { return zvFrame1_; }
  zv::zvButton* zvFrame2() const { return zvFrame2_; }
  zv::zvButton* zvButton1() const { return zvButton1_; }
  zv::zvButton* zvNav(int i) const { return zvNav_[static_cast<std::size_t>(i)]; }
  zv::zvButton* mnuButton(int i) const { return mnuButton_[static_cast<std::size_t>(i)]; }
  com::SNMPBrowser* SNMPBrowser1() const { return snmp_.get(); }
  com::WMIBrowser* WMIBrowser1() const { return wmi_.get(); }
  const std::string& SnmpTag() const { return snmpTag_; }
  const std::string& WmiTag() const { return wmiTag_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Relayout();
  void AddBrowsers();
  void Localise();
  void ShowRows();
  void ShowOnly(QWidget* content);
  void Logged(const char* what, const std::function<void()>& step);
  void ShowModal(QDialog& dialog);

  agent::AgentState& state_;
  Form2Services services_;
  std::unique_ptr<ui::Prompt> ownPrompt_;
  std::unique_ptr<SaveDialog> ownSaveDialog_;
  std::unique_ptr<ui::PrintDialog> ownPrintDialog_;
  ui::ImageList images_;
  agent::HardwareList rows_;
  zv::zvButton* zvFrame1_;
  zv::zvButton* zvButton1_;
  zv::zvButton* zvFrame2_;
  std::array<zv::zvButton*, 5> mnuButton_{};
  std::array<zv::zvButton*, 6> zvNav_{};
  QTreeWidget* listView1_;
  QTreeWidget* listView2_;
  QTreeWidget* treeView1_;
  PictureBox* picWMI_;
  PictureBox* picSNMP_;
  std::unique_ptr<ui::QtKeyedList> software_;
  std::unique_ptr<ui::QtKeyedTree> smbiosTree_;
  std::unique_ptr<com::SNMPBrowser> snmp_;
  std::unique_ptr<com::WMIBrowser> wmi_;
  QWidget* snmpWidget_ = nullptr;
  QWidget* wmiWidget_ = nullptr;
  std::string snmpTag_, wmiTag_;
  int busy_ = 0;  // a browser control's call is running
  bool exiting_ = false;
};

}  // namespace agentforms

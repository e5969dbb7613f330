#pragma once
// The discovery window: the interactive scan of an IP range on the values of its controls, and
// the editor of the stored discovery jobs. The job list is the working copy of the stored set;
// Close (or Esc) writes it back.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/discovery/DiscoveryJob.h"
#include "manager/discovery/ScanRange.h"
#include "platform/ctlhost/Form.h"

namespace ui {
class Prompt;
}

namespace manager {

class OctetBoxes;

struct DiscoveryContext {
  ui::Prompt* prompt = nullptr;
  std::string programName = "manager";  // forms the registry keys
  std::function<void()> loadTreeView;   // MDIForm1.LoadTreeView
  std::function<void()> refreshIcons;   // MDIForm1.RefreshIcons
  std::function<void()> endApplication;  // MDIForm1.EndApplication
  // The import service's state; empty: the service manager's.
  std::function<std::int32_t(const std::string&)> serviceState;
  mdiscovery::ScanServices scan;
  // Lets the window's events run during a scan; empty: the application's event loop.
  std::function<void()> doEvents;
};

// The nine entries of the day list; an entry's position is the job's day code.
std::vector<std::string> DayListEntries();
// The 48 entries of the time list, "00:00", "00:30" ... "23:30".
std::vector<std::string> TimeListEntries();

// The checks that both windows make before a job is kept, in their order: the range and the
// WMI user (both unless status only), then the name. An invalid range is refused without a
// word (an empty text).
struct JobInputRefusal {
  bool refused = false;
  std::string text;
  int style = 0;
};
JobInputRefusal CheckJobInput(const OctetBoxes& octets, bool statusOnly, const QString& user,
                              const QString& name);

// A job from the editor's controls; NewUnitsOnly and StatusOnly stay "0".
struct JobControls {
  const QLineEdit* name;
  const QComboBox* day;
  const QComboBox* time;
  const QLineEdit* user;
  const QLineEdit* password;
  const QLineEdit* community;
  const QCheckBox* agentsOnly;
  const OctetBoxes* octets;
};
discovery::DiscoveryJob ComposeJob(const JobControls& controls);

class frmDiscovery : public ctlhost::Form, public mdiscovery::DiscoveryView {
 public:
  explicit frmDiscovery(DiscoveryContext context, QWidget* parent = nullptr);
  ~frmDiscovery() override;

  // The handlers, by the controls that raise them.
  void Check1Click();
  void Check4Click();
  void Combo1Click();
  void StartScan();          // Command1
  void SaveDiscoveryJob();   // Command2
  void SaveDiscoveryJobs();  // Command3 and Esc
  void DeleteJob();          // Command4
  void ListView1Click();

  const std::vector<discovery::DiscoveryJob>& Jobs() const { return jobs_; }
  const mdiscovery::ScanState& State() const { return state_; }
  OctetBoxes& Octets() { return *octets_; }

  // DiscoveryView.
  bool LoginAsCurrentUser() const override;
  std::string WmiUser() const override;
  std::string WmiPassword() const override;
  std::string Community() const override;
  bool AgentsOnly() const override;
  bool NewUnitsOnly() const override;
  bool StatusOnly() const override;
  std::string Octet(int index) const override;
  void ClearList() override;
  void AddListLine(const std::string& text) override;
  void AppendToLastLine(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetProgress(int value, int maximum) override;
  void SetCloseCaption(const std::string& caption) override;
  void SetBusyPointer(bool busy) override;
  void ShowMessage(const std::string& text, Icon icon) override;
  void DoEvents() override;
  void RefreshIcons() override;
  void EndApplication() override;
  void Beep() override;

  QLineEdit* txtIPAdr[8];
  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  QLineEdit* Text4;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QCheckBox* Check3;
  QCheckBox* Check4;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;
  QTreeWidget* ListView1;
  QListWidget* List1;
  QProgressBar* ProgressBar1;
  QStatusBar* StatusBar1;

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

  // The status line's word why the job editor is off.
  static std::string NoImportServiceText();

 private:
  void Load();
  void ReadDefaults();
  void SetRow(int row, const discovery::DiscoveryJob& job);
  std::string StartText(const discovery::DiscoveryJob& job) const;
  int Msg(const std::string& text, int style);
  // Hides the window now and unloads it once control is back in the event loop.
  void UnloadSoon();
  void CloseWindow();

  DiscoveryContext context_;
  OctetBoxes* octets_ = nullptr;
  std::vector<discovery::DiscoveryJob> jobs_;  // in the rows' order
  mdiscovery::ScanState state_;
  bool inScan_ = false;          // ScanRange is on the stack
  bool closeAfterScan_ = false;  // Close was pressed while the scan finished its step
  bool unloadOnShow_ = false;    // no database: the window never shows
};

// frmDiscovery in the form registry, made on first use with the context.
void RegisterDiscoveryForm(ctlhost::FormRegistry& forms, std::function<DiscoveryContext()> context);

}  // namespace manager

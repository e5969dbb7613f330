#pragma once
// The window for importing the agents' DAT files by hand: a mount point, a folder and its DAT
// files; Import takes every listed file, pass after pass, until the folder holds none, and then
// closes the window. A file that a pass leaves in the folder (kept by the import, or stored but
// not deletable) is not tried again in this opening unless its size or time changed; when only
// such files remain, string 804 names the error log and the window stays open.

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "manager/forms/frmImportForms.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class DatImport;

// The mount points of /proc/self/mounts (or of the table given), longest first.
std::vector<std::string> MountPoints(const std::string& mountsFile = "/proc/self/mounts");
// The mount point that holds the path.
std::string MountPointOf(const std::string& path, const std::vector<std::string>& mounts);

class frmImport : public ctlhost::Form {
 public:
  explicit frmImport(const ImportFormsContext& context, QWidget* parent = nullptr);
  ~frmImport() override;

  // False when no database is open: string 803, and the window closes.
  bool Load();
  // Every listed file, pass after pass; closes the window once the folder holds none.
  void AutoImport();

  // The folder Dir1 shows, and its change (as a click in the tree would).
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& path);
  // A change of the drive list's entry.
  void SetDrive(int index);

  bool Running() const { return running_; }
  bool Closed() const { return closed_; }
  DatImport& Importer() { return *import_; }

  QGroupBox* Frame1;
  QTreeWidget* Dir1;
  QComboBox* Drive1;
  QListWidget* File1;
  QProgressBar* ProgressBar1;
  QPushButton* Command4;
  QPushButton* Command2;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Seen {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
  };
  void ListFolder();
  void ListFiles();
  // False when nothing of the pass could be tried (every file left before and unchanged).
  bool ImportSelectedFiles();
  bool Unchanged(const std::filesystem::path& p) const;
  void RequestClose();
  void CloseWindow();

  ImportFormsContext context_;
  std::unique_ptr<DatImport> import_;
  std::string path_;
  std::vector<std::string> mounts_;
  std::map<std::filesystem::path, Seen> left_;  // files a pass left in the folder
  bool running_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
};

}  // namespace manager

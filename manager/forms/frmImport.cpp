/*
 * Lets the user pick a folder by mount point and tree, and feeds its DAT files to DatImport in
 * passes. Load has to come first: it makes import_, reads the mounts and sets the folder. From
 * there a choice in the drive list or the tree goes through SetPath, which refills the tree and
 * the file list. AutoImport repeats ImportSelectedFiles, which lists the folder again after its
 * pass, and left_ remembers the files still there so that the loop can end. While running_ is set
 * the folder stays put, and a wish to close is noted in closeRequested_ and met between files.
 */
#include "manager/forms/frmImport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/errorlog/ErrorLog.h"
#include "manager/import/TXTLagre.h"
#include "manager/shell/m_Localize.h"
#include "platform/fs/Files.h"

namespace manager {
namespace {

namespace stdfs = std::filesystem;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// The mounts table writes blanks and the like in a path as octal escapes.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash counts as an escape only with three octal digits after it: "/mnt/usb\040disk"
    // has 040, which is 32, and becomes "/mnt/usb disk". Anything else is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string digits = s.substr(i + 1, 3);
      if (digits.size() == 3 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// The slash after the prefix is what keeps "/media/usb2" from counting as a folder under
// "/media/usb". The root needs its own line, since its slash is already part of the prefix.
bool Under(const std::string& path, const std::string& mount) {
  if (mount == "/") return !path.empty() && path[0] == '/';
  return path == mount || (path.size() > mount.size() &&
                           path.compare(0, mount.size(), mount) == 0 && path[mount.size()] == '/');
}

}  // namespace

std::vector<std::string> MountPoints(const std::string& mountsFile) {
  std::vector<std::string> out;
  std::ifstream in(mountsFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, point;
    // A line with fewer than two fields is skipped; a table that cannot be opened gives an empty
    // list, and MountPointOf then answers "/".
    if (!(fields >> device >> point)) continue;
    point = Unescape(point);
    if (std::find(out.begin(), out.end(), point) == out.end()) out.push_back(point);
  }
  // With the longest first, the first match in MountPointOf is the deepest mount: "/media/usb/a"
  // finds "/media/usb" before "/".
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return out;
}

std::string MountPointOf(const std::string& path, const std::vector<std::string>& mounts) {
  for (const std::string& m : mounts) {  // longest first
    if (Under(path, m)) return m;
  }
  return "/";
}

frmImport::frmImport(const ImportFormsContext& context, QWidget* parent)
    : ctlhost::Form("frmImport", parent), context_(context) {
  // Twips of the window's design, 15 to the pixel.
  setFixedSize(6615 / 15, 4620 / 15);
  Frame1 = new QGroupBox(this);
  Frame1->setGeometry(120 / 15, 120 / 15, 4935 / 15, 3975 / 15);
  Dir1 = new QTreeWidget(Frame1);
  Dir1->setGeometry(120 / 15, 240 / 15, 2295 / 15, 3015 / 15);
  Dir1->setHeaderHidden(true);
  Dir1->setIndentation(10);
  Drive1 = new QComboBox(Frame1);
  Drive1->setGeometry(120 / 15, 3480 / 15, 2295 / 15, 315 / 15);
  File1 = new QListWidget(Frame1);
  File1->setGeometry(2520 / 15, 240 / 15, 2295 / 15, 3540 / 15);
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(120 / 15, 4200 / 15, 6375 / 15, 255 / 15);
  ProgressBar1->setTextVisible(false);
  Command4 = new QPushButton("800", this);
  Command4->setGeometry(5280 / 15, 240 / 15, 1215 / 15, 375 / 15);
  Command4->setDefault(true);
  Command2 = new QPushButton("801", this);
  Command2->setGeometry(5280 / 15, 840 / 15, 1215 / 15, 375 / 15);

  // The activated signal comes from the user's choice, not from setCurrentText, so SetPath can set
  // the entry without coming back through SetDrive.
  connect(Drive1, &QComboBox::activated, this, [this](int index) { SetDrive(index); });
  connect(Dir1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    // The path is copied out of the item before the call, because SetPath clears the tree and
    // deletes the item; do not use the item after it.
    SetPath(item->data(0, Qt::UserRole).toString().toStdString());
  });
  connect(Command4, &QPushButton::clicked, this, [this] {
    // With an empty list AutoImport would find nothing to do and close the window, so the button
    // does nothing then.
    if (!running_ && File1->count() > 0) AutoImport();
  });
  connect(Command2, &QPushButton::clicked, this, [this] { RequestClose(); });
}

frmImport::~frmImport() = default;

bool frmImport::Load() {
  PlaceImportWindow(*this);
  LocalizeForm(*this, context_.uiFontName);
  setWindowTitle(Q(Res(2003)));
  // Stands in when the context has no shell; static, so that it is still there for the passes that
  // run after Load has returned.
  static db::HeadlessShell headless;
  db::DbShell& shell = context_.shell ? *context_.shell : headless;
  import_ = std::make_unique<DatImport>(shell, context_.programFolder);
  import_->ImportErrorCount = 0;
  // A new opening gives files left by earlier passes another try.
  left_.clear();
  const db::DbState& s = db::Db();
  if (s.DatabasePath.empty()) {
    shell.Prompt().MsgBox(Res(803), ui::kVbInformation, shell.ProgramTitle());
    CloseWindow();
    return false;
  }
  // mounts_ stays longest first for MountPointOf, while the drop-down list shows a copy in
  // alphabetical order. SetDrive goes by the entry's text, so the two orders need not agree.
  mounts_ = MountPoints();
  std::vector<std::string> shown = mounts_;
  std::sort(shown.begin(), shown.end());
  Drive1->clear();
  for (const std::string& m : shown) Drive1->addItem(Q(m));
  // Trailing slashes come off, since ListFolder would otherwise take "/data/" and "/data" as two
  // steps, the first with an empty name. A lone "/" is kept.
  std::string folder = s.DatabaseFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  SetPath(folder);
  return true;
}

void frmImport::SetDrive(int index) {
  // A change during a pass would send the rest of its files to another folder.
  if (running_ || index < 0 || index >= Drive1->count()) {
    // The refused choice is put back to the mount point of the folder still shown.
    Drive1->setCurrentText(Q(MountPointOf(path_, mounts_)));
    return;
  }
  const std::string mount = Drive1->itemText(index).toStdString();
  std::error_code ec;
  if (!stdfs::is_directory(mount, ec)) {  // not ready: the folder list stays
    Drive1->setCurrentText(Q(MountPointOf(path_, mounts_)));
    return;
  }
  // Choosing the mount point already in use keeps the current folder instead of jumping to its
  // top.
  if (MountPointOf(path_, mounts_) != mount) SetPath(mount);
}

void frmImport::SetPath(const std::string& path) {
  // ImportSelectedFiles builds each file's path from path_, so the folder must not change during a
  // pass.
  if (running_) return;
  path_ = path.empty() ? "/" : path;
  Drive1->setCurrentText(Q(MountPointOf(path_, mounts_)));
  ListFolder();
  ListFiles();
}

void frmImport::ListFolder() {
  Dir1->clear();
  const std::string mount = MountPointOf(path_, mounts_);
  // The chain from the mount point down to the folder, then the folder's subfolders.
  std::vector<std::string> chain;
  // For "/media/usb/a" on the mount "/media/usb" the chain becomes "/media/usb", "/media/usb/a".
  // The other two tests end the climb at the root, or once the path is no longer than the mount
  // point.
  for (stdfs::path p = path_;; p = p.parent_path()) {
    chain.insert(chain.begin(), p.string());
    if (p.string() == mount || p == p.parent_path() || p.string().size() <= mount.size()) break;
  }
  QTreeWidgetItem* parent = nullptr;
  for (const std::string& c : chain) {
    // The mount point shows its whole path; the levels below it show their last part alone. The
    // full path goes into the item's data, where the click handler reads it.
    const std::string name = c == mount ? c : stdfs::path(c).filename().string();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Dir1);
    item->setText(0, Q(name));
    item->setData(0, Qt::UserRole, Q(c));
    item->setExpanded(true);
    parent = item;
  }
  Dir1->setCurrentItem(parent);
  std::vector<std::string> subs;
  std::error_code ec;
  // The error codes keep an unreadable folder from throwing: the loop then ends with what it has.
  // An entry that cannot be examined has its own code, e2, so it is passed over without ending the
  // loop.
  for (stdfs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_directory(e2)) subs.push_back(it->path().filename().string());
  }
  std::sort(subs.begin(), subs.end());
  for (const std::string& sub : subs) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, Q(sub));
    item->setData(0, Qt::UserRole, Q((stdfs::path(path_) / sub).string()));
  }
}

void frmImport::ListFiles() {
  File1->clear();
  // An unlistable folder lists nothing.
  for (const stdfs::path& p : fsys::FindAllNoCase(path_, "*.DAT")) {
    std::error_code ec;
    // A folder whose name ends in .DAT matches the pattern too and is left out here.
    if (stdfs::is_regular_file(p, ec)) File1->addItem(Q(p.filename().string()));
  }
}

// A file whose size or time cannot be read counts as changed, so it is tried rather than skipped.
bool frmImport::Unchanged(const stdfs::path& p) const {
  auto it = left_.find(p);
  if (it == left_.end()) return false;
  std::error_code e1, e2;
  const auto size = stdfs::file_size(p, e1);
  const auto time = stdfs::last_write_time(p, e2);
  return !e1 && !e2 && size == it->second.size && time == it->second.time;
}

bool frmImport::ImportSelectedFiles() {
  const int count = File1->count();
  ProgressBar1->setRange(0, count);
  ProgressBar1->setValue(std::min(1, count));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Names and selection are copied before the first file, because the events handled between files
  // can change the selection in the list.
  std::vector<std::pair<std::string, bool>> files;
  for (int i = 0; i < count; ++i) {
    files.emplace_back(File1->item(i)->text().toStdString(), File1->item(i)->isSelected());
  }
  bool tried = false;
  for (int i = 0; i < count && !closeRequested_ && !import_->Ended(); ++i) {
    ProgressBar1->setValue(i + 1);
    if (!files[static_cast<size_t>(i)].second) continue;
    const stdfs::path p = path_ + "/" + files[static_cast<size_t>(i)].first;
    // A skipped file does not set tried. When all files of a pass are skipped the result is false,
    // which stops AutoImport from going round forever.
    if (Unchanged(p)) continue;
    tried = true;
    import_->TXTLagre(p.string());
    std::error_code e1, e2;
    // Whether the file is still there decides, not a result of the import. Size and time are taken
    // after the attempt, so a file written to later differs from its entry and is tried again.
    if (stdfs::exists(p, e1)) {
      Seen seen;
      seen.size = stdfs::file_size(p, e1);
      seen.time = stdfs::last_write_time(p, e2);
      if (!e1 && !e2) left_[p] = seen;
    } else {
      left_.erase(p);
    }
    // Lets the progress bar repaint and a click on Command2 or a close of the window set
    // closeRequested_, which the loop tests before the next file.
    QApplication::processEvents();
  }
  QApplication::restoreOverrideCursor();
  // The new listing drops files that are gone and picks up those that arrived during the pass;
  // AutoImport counts on it.
  ListFiles();
  return tried;
}

void frmImport::AutoImport() {
  if (running_ || closed_) return;
  // Set before the first processEvents, so that a click handled there cannot start a second import
  // inside this one.
  running_ = true;
  show();
  QApplication::processEvents();
  bool onlyLeft = false;
  // Say A and B are deleted on import and C stays. The first pass tries all three and lists C
  // again; the second finds C unchanged and returns false, so onlyLeft is set and the message
  // follows.
  while (File1->count() > 0 && !closeRequested_ && !import_->Ended()) {
    File1->selectAll();
    if (!ImportSelectedFiles()) {
      onlyLeft = true;
      break;
    }
  }
  // Cleared before the window closes or the message shows, so that a close from here on takes
  // effect at once.
  running_ = false;
  if (import_->Ended()) return;  // the shell ends the manager
  // A requested close comes before the message, even when files are left.
  if (closeRequested_ || File1->count() == 0) {
    CloseWindow();
    return;
  }
  if (onlyLeft && context_.shell) {
    const std::string log = (stdfs::path(context_.programFolder) / kErrorLogFile).string();
    context_.shell->Prompt().MsgBox(Res(804) + log, ui::kVbCritical,
                                    context_.shell->ProgramTitle());
  }
}

void frmImport::RequestClose() {
  if (running_) {
    closeRequested_ = true;  // after the file in hand
    return;
  }
  CloseWindow();
}

// A close during a pass is refused and noted; AutoImport closes the window itself when the file in
// hand is done.
void frmImport::closeEvent(QCloseEvent* event) {
  if (running_) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  closed_ = true;
  QWidget::closeEvent(event);
}

void frmImport::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    RequestClose();
    return;
  }
  // Enter presses the button that has the focus, else the default button, as in a dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // With the focus in a list or the tree the cast gives null and Command4 is pressed, which
    // still goes through the checks of its click handler.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    (focused != nullptr ? focused : Command4)->click();
    return;
  }
  ctlhost::Form::keyPressEvent(event);
}

// Hides the window without deleting it; ShowImportWindowModal sees it gone from the screen, leaves
// its loop and unloads it.
void frmImport::CloseWindow() {
  closed_ = true;
  hide();
}

}  // namespace manager

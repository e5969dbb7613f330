/*
 * Edits the program definitions and two switches held in two files of the database folder. Load
 * copies the files into the widgets, and the tree's rows are then the only working copy: adding,
 * editing and deleting change rows and nothing on disk. The add dialog returns its result through
 * StoreProgram, which finds rows by title. Apply collects the rows again through Working and
 * writes both files; closing without it drops the edits.
 */
#include "manager/forms/frmSoftSetup.h"

#include <QHeaderView>

#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmAddSW.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"

namespace manager {

namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

}  // namespace

frmSoftSetup::frmSoftSetup(std::filesystem::path databaseFolder, ui::Prompt& prompt,
                           QWidget* parent)
    : ctlhost::Form("frmSoftSetup", parent), folder_(std::move(databaseFolder)), prompt_(prompt) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(Res(2006)));
  Check1 = forms::ControlAs<QCheckBox>(*this, "Check1");
  Check2 = forms::ControlAs<QCheckBox>(*this, "Check2");
  ListView1 = qobject_cast<QTreeWidget*>(forms::Control(*this, "ListView1"));
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command5 = forms::ControlAs<QPushButton>(*this, "Command5");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command4 = forms::ControlAs<QPushButton>(*this, "Command4");
  ListView1->setHeaderLabels({QString::fromStdString(Res(500)), QString::fromStdString(Res(501)),
                              QString::fromStdString(Res(502)), QString::fromStdString(Res(503))});
  // The buttons and the double-click call through this member and not the dialog directly, so a
  // replacement assigned after construction takes effect for them all. An empty row leaves the
  // dialog's fields as they were loaded.
  showAddDialog = [this](const std::optional<software::ProgramDefinition>& row) {
    auto* dialog = new frmAddSW([this](const software::ProgramDefinition& p) { StoreProgram(p); },
                                prompt_, this);
    dialog->setWindowFlag(Qt::Dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (row) dialog->Fill(*row);
    dialog->show();
  };
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { showAddDialog(std::nullopt); });
  // With no row selected SelectedProgram returns nothing, and Edit opens the same blank dialog as
  // Add.
  QObject::connect(Command5, &QPushButton::clicked, this,
                   [this] { showAddDialog(SelectedProgram()); });
  QObject::connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
                   [this] { showAddDialog(SelectedProgram()); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] {
    // Closes only when both files were written.
    if (Apply()) close();
  });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] { close(); });
}

bool frmSoftSetup::Load() {
  if (folder_.empty()) {
    prompt_.MsgBox(Res(803), ui::kVbInformation, "");
    return false;
  }
  // Missing switches show ticked, as the agents read them.
  Check1->setChecked(software::ReadSoftInfoSwitch(folder_ / software::kAgentIniFile));
  const software::SoftInfo info = software::ReadSoftInfo(folder_ / software::kSoftInfoFile);
  Check2->setChecked(info.scanInstSW);
  // Makes a repeated Load replace the rows; AddRow only appends.
  ListView1->clear();
  for (const software::ProgramDefinition& p : info.programs) AddRow(p);
  return true;
}

void frmSoftSetup::AddRow(const software::ProgramDefinition& p) {
  // Passing ListView1 as parent appends the row and makes the tree its owner. The column order
  // title, progName, minVer, maxVer is the one StoreProgram, SelectedProgram and Working rely on.
  auto* item = new QTreeWidgetItem(
      ListView1, {QString::fromStdString(p.title), QString::fromStdString(p.progName),
                  QString::fromStdString(p.minVer), QString::fromStdString(p.maxVer)});
  // Every row shows the first image of the window's own list.
  if (const ui::ImageList* images = forms::ImageListOf(*this, "ImageList1");
      images != nullptr && !images->Keys().empty()) {
    // Without an image list, or with an empty one, the row is still added and just has no icon.
    item->setIcon(0, images->Icon(images->Keys().front()));
  }
}

// The title is the row's identity and is compared exactly, with case. Storing "Editor" over a row
// "Editor" replaces its other three columns in place, while "editor" becomes a new row. An edit
// that changes the title therefore adds a row and leaves the old one standing.
void frmSoftSetup::StoreProgram(const software::ProgramDefinition& p) {
  const QString title = QString::fromStdString(p.title);
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (item->text(0) == title) {
      item->setText(1, QString::fromStdString(p.progName));
      item->setText(2, QString::fromStdString(p.minVer));
      item->setText(3, QString::fromStdString(p.maxVer));
      return;
    }
  }
  AddRow(p);
}

std::optional<software::ProgramDefinition> frmSoftSetup::SelectedProgram() const {
  QTreeWidgetItem* item = ListView1->currentItem();
  // An item can stay current after its selection is cleared, so both tests are needed to mean a
  // row the user sees as selected.
  if (item == nullptr || !item->isSelected()) return std::nullopt;
  return software::ProgramDefinition{item->text(0).toStdString(), item->text(1).toStdString(),
                                     item->text(2).toStdString(), item->text(3).toStdString()};
}

void frmSoftSetup::DeleteSelected() {
  QTreeWidgetItem* item = ListView1->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  if (prompt_.MsgBox("Slette " + item->text(0).toStdString(), ui::kVbOkCancel | ui::kVbQuestion,
                     "Slette Program?") == ui::kVbOk) {
    // Deleting a QTreeWidgetItem also takes it out of its tree. The file keeps the program until
    // Apply.
    delete item;
  }
}

// Programs are collected in the tree's present row order, not the order in which they were read.
software::SoftInfo frmSoftSetup::Working() const {
  software::SoftInfo info;
  info.scanInstSW = Check2->isChecked();
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    info.programs.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                             item->text(2).toStdString(), item->text(3).toStdString()});
  }
  return info;
}

// The files are written one after the other, not as a unit: when the switch file fails, the
// program file has already been replaced. The window stays open, and another OK writes both again.
bool frmSoftSetup::Apply() {
  std::string error;
  if (!software::WriteSoftInfo(folder_ / software::kSoftInfoFile, Working(), &error)) {
    prompt_.MsgBox(error, ui::kVbCritical, Res(2006));
    return false;
  }
  if (!software::WriteSoftInfoSwitch(folder_ / software::kAgentIniFile, Check1->isChecked())) {
    // WriteSoftInfoSwitch returns no error text, so the box names the file instead.
    prompt_.MsgBox((folder_ / software::kAgentIniFile).string(), ui::kVbCritical, Res(2006));
    return false;
  }
  return true;
}

void RegisterSoftSetupForms(ctlhost::FormRegistry& forms,
                            std::function<std::filesystem::path()> databaseFolder,
                            ui::Prompt& prompt) {
  forms.Register("frmSoftSetup", [databaseFolder, &prompt] {
    // The folder is asked for at each creation. A null function gives an empty path, which Load
    // turns into message 803. The prompt is held by reference and must outlive both the registry
    // entry and the windows.
    return new frmSoftSetup(databaseFolder ? databaseFolder() : std::filesystem::path(), prompt);
  });
  forms.Register("frmAddSW", [&prompt] { return new frmAddSW({}, prompt); });
}

}  // namespace manager

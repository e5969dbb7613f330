#pragma once
// The licence register: every agreement of the License table in a list, and an editor in
// which one agreement is created, shown, changed and saved. Saving writes only the boxes
// changed since the agreement was loaded.

#include <QLabel>
#include <QTextEdit>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "manager/forms/frmLicenseNotes.h"
#include "manager/forms/frmSoftTotal.h"

namespace manager {

class frmLicense : public ctlhost::Form {
 public:
  explicit frmLicense(SoftwareWindowContext context, NotesToolbarSettings notes = {},
                      QWidget* parent = nullptr);

  // Fills the list from rsLicense; no row selected, no current agreement afterwards.
  void HentData();
  void SaveOption(bool enabled);
  bool CheckDataChange() const;
  void ClearDataChange(bool clearFields);
  // Deletes the current agreement without asking; false (after a box) when the engine refused.
  bool DeleteRecord();

  // A click on a row: the agreement of that list key becomes the editor's.
  void LoadAgreement(const std::string& key);
  // zvButtonMenu(0) and (1).
  void NewAgreement();
  bool SaveAgreement();
  // A mouse button released over the list at that place: the right one loads the row there
  // and shows the list menu.
  void ListMouseUp(Qt::MouseButton button, const QPoint& at);
  void GroupChoice(int index);
  void Layout();
  void PanelLayout();

  // The box of a txtCustom element: QLineEdit or QTextEdit.
  QWidget* Box(int index) const { return txtCustom[static_cast<std::size_t>(index)]; }
  std::string Text(int index) const;
  void SetText(int index, const std::string& text);
  bool ExistingRecord() const { return existingRecord_; }
  const std::optional<std::string>& CurrentGUID() const { return current_; }

  zv::zvButton* zvButton1;
  QComboBox* cboGroups;
  QTreeWidget* ListView1;
  QWidget* picValues;
  std::array<zv::zvButton*, 2> zvButtonMenu{};
  std::array<QWidget*, 10> txtCustom{};
  std::array<QLabel*, 10> lblCustom{};
  // Elements 0 to 3 of the formatting strip zvButton8(4).
  std::array<zv::zvButton*, 4> zvButton8{};
  QComboBox* ComboFont;
  QComboBox* ComboFontSize;
  QLabel* picFontColor;
  QTextEdit* RichTextBox1;
  NotesToolbar& Toolbar() { return *toolbar_; }
  // The notes hold pictures or damaged RTF that the box cannot write back: never saved.
  bool NotesReadOnly() const { return notesReadOnly_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Moves rsLicense to the agreement of that lGUID; false when it is not there.
  bool Find(const std::string& guid) const;
  ui::ListRow RowOfRecord() const;
  ui::MessageBoxPrompt ownPrompt_{this};  // when the context brings none
  SoftwareWindowContext context_;
  std::unique_ptr<ui::QtKeyedList> list_;
  std::array<bool, 10> marks_{};
  bool notesMark_ = false;
  bool existingRecord_ = false;
  std::optional<std::string> current_;  // the lGUID of the current agreement
  std::unique_ptr<NotesToolbar> toolbar_;
  bool notesReadOnly_ = false;
  bool typedSize_ = false;  // Enter in the size box: a typed size is not applied
};

void RegisterLicenseForm(ctlhost::FormRegistry& forms,
                         std::function<SoftwareWindowContext()> context);

}  // namespace manager

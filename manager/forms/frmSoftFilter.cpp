/*
 * Edits the software filter as two lists of texts and two switches, and writes them back on OK.
 * Open loads the stored filter into the shared filter state and copies it to the controls; from
 * then on edits live in the widgets alone. The add dialog hands its text back through a callback
 * to AddText. SaveSoftwareFilter writes both lists and the switches, reloads the shared state from
 * what was written and then has the open software lists refilled.
 */
#include "manager/forms/frmSoftFilter.h"

#include "common/software/FilterConfigWriter.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"

namespace manager {

namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// The flag is not stored in the widget: which list a text stands in decides whether it excludes,
// so the caller supplies it for the whole list.
std::vector<software::FilterEntry> Entries(const QListWidget* list, bool exclude) {
  std::vector<software::FilterEntry> out;
  for (int i = 0; i < list->count(); ++i)
    out.push_back({list->item(i)->text().toStdString(), exclude});
  return out;
}

}  // namespace

frmSoftFilter::frmSoftFilter(SoftFilterContext context, QWidget* parent)
    : ctlhost::Form("frmSoftFilter", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(Res(1900)));
  Check1 = forms::ControlAs<QCheckBox>(*this, "Check1");
  Check2 = forms::ControlAs<QCheckBox>(*this, "Check2");
  List1 = qobject_cast<QListWidget*>(forms::Control(*this, "List1"));
  List2 = qobject_cast<QListWidget*>(forms::Control(*this, "List2"));
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command4 = forms::ControlAs<QPushButton>(*this, "Command4");
  Check2->setEnabled(false);
  // The second switch can be changed only while the first is on; it keeps its tick while disabled,
  // and that tick is still saved.
  QObject::connect(Check1, &QCheckBox::toggled, Check2, &QWidget::setEnabled);
  QObject::connect(Command1, &QPushButton::clicked, this, [this] {
    auto* dialog = new frmAddSWFilter(
        [this](const std::string& text, bool include) { AddText(text, include); }, this);
    dialog->setWindowFlag(Qt::Dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] {
    // A failed save keeps the window open, so the edits are not lost.
    if (SaveSoftwareFilter()) close();
  });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] { close(); });
}

bool frmSoftFilter::Open() {
  if (!context_.databaseOpen) {
    context_.prompt->MsgBox(Res(803), ui::kVbInformation, "");
    return false;
  }
  software::LoadSoftwareFilter(*context_.filter, context_.programFolder);
  LoadFilter();
  Check1->setChecked(context_.filter->SWFilterOn);
  Check2->setChecked(context_.filter->SWFilterIncludeOnly);
  // toggled fires only on a change. This line sets the enabled state also when the loaded value
  // equals the one Check1 already had.
  Check2->setEnabled(Check1->isChecked());
  return true;
}

// Appends without clearing, so it expects both lists to be empty.
void frmSoftFilter::LoadFilter() {
  for (const auto& e : context_.filter->SWFilter) {
    (e->Exclude ? List2 : List1)->addItem(QString::fromStdString(e->Software));
  }
}

void frmSoftFilter::AddText(const std::string& text, bool include) {
  (include ? List1 : List2)->addItem(QString::fromStdString(text));
}

void frmSoftFilter::DeleteSelected() {
  for (QListWidget* list : {List1, List2}) {
    // Runs from the end because takeItem moves the later rows up. With rows 1 and 2 selected, 2
    // goes first and 1 keeps its index. takeItem also gives up ownership, hence the delete.
    for (int i = list->count() - 1; i >= 0; --i) {
      if (list->item(i)->isSelected()) delete list->takeItem(i);
    }
  }
}

bool frmSoftFilter::SaveSoftwareFilter() {
  std::string error;
  // The switches are written only after the lists were written. If the switches fail, the file
  // already holds the new lists while the shared filter state still holds the old ones.
  if (!software::WriteFilterConfig(context_.programFolder / software::kFilterFileName,
                                   Entries(List1, false), Entries(List2, true), &error) ||
      !software::WriteFilterSwitches(Check1->isChecked(), Check2->isChecked(), &error)) {
    context_.prompt->MsgBox(error, ui::kVbCritical, Res(1900));
    return false;
  }
  // Must precede refreshLists, so that the lists are refilled with the new filter in place.
  software::LoadSoftwareFilter(*context_.filter, context_.programFolder);
  if (context_.refreshLists) context_.refreshLists();
  return true;
}

frmAddSWFilter::frmAddSWFilter(Add add, QWidget* parent)
    : ctlhost::Form("frmAddSWFilter", parent), add_(std::move(add)) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(Res(1901)));
  Text1 = forms::ControlAs<QLineEdit>(*this, "Text1");
  Include = forms::ControlAs<QRadioButton>(*this, "Option1(0)");
  Exclude = forms::ControlAs<QRadioButton>(*this, "Option1(1)");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Cancel = forms::ControlAs<QPushButton>(*this, "frmAddSWFilter");
  Include->setChecked(true);
  QObject::connect(Command1, &QPushButton::clicked, this, [this] {
    if (Ok()) close();
  });
  QObject::connect(Cancel, &QPushButton::clicked, this, [this] { close(); });
}

bool frmAddSWFilter::Ok() {
  // Only an empty text is refused; one made of spaces is added as it is.
  if (Text1->text().isEmpty()) return false;
  if (add_) add_(Text1->text().toStdString(), Include->isChecked());
  return true;
}

void RegisterSoftFilterForms(ctlhost::FormRegistry& forms,
                             std::function<SoftFilterContext()> context) {
  forms.Register("frmSoftFilter", [context] { return new frmSoftFilter(context()); });
  // Opened by name the dialog has no callback; Ok then adds nothing and the dialog just closes.
  forms.Register("frmAddSWFilter", [] { return new frmAddSWFilter({}); });
}

}  // namespace manager

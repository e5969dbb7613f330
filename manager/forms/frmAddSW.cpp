/*
 * Lets the user enter or change one program definition and hands the result to a callback given by
 * the caller, so the dialog itself knows nothing of where it is kept. Fill is optional and puts an
 * existing definition into the boxes; Ok checks the boxes, builds a new definition and calls the
 * callback. Check1 decides whether the six version boxes are enabled and whether their contents
 * are used.
 */
#include "manager/forms/frmAddSW.h"

#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"

namespace manager {

namespace {

std::string S(const QLineEdit* e) {
  return e->text().toStdString();
}

// "a.b.c" into three boxes at its first and second "."; a text with fewer points fills the
// first boxes and leaves the rest empty.
void Split(const std::string& version, QLineEdit* a, QLineEdit* b, QLineEdit* c) {
  QLineEdit* boxes[] = {a, b, c};
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = i < 2 ? version.find('.', from) : std::string::npos;
    if (from > version.size()) {
      boxes[i]->clear();
      continue;
    }
    boxes[i]->setText(QString::fromStdString(
        version.substr(from, at == std::string::npos ? std::string::npos : at - from)));
    from = at == std::string::npos ? version.size() + 1 : at + 1;
  }
}

}  // namespace

frmAddSW::frmAddSW(Store store, ui::Prompt& prompt, QWidget* parent)
    : ctlhost::Form("frmAddSW", parent), store_(std::move(store)), prompt_(prompt) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(strings::LoadResString(strings::kManager, 2000)));
  Text1 = forms::ControlAs<QLineEdit>(*this, "Text1");
  Text2 = forms::ControlAs<QLineEdit>(*this, "Text2");
  Check1 = forms::ControlAs<QCheckBox>(*this, "Check1");
  Text3 = forms::ControlAs<QLineEdit>(*this, "Text3");
  Text4 = forms::ControlAs<QLineEdit>(*this, "Text4");
  Text5 = forms::ControlAs<QLineEdit>(*this, "Text5");
  Text6 = forms::ControlAs<QLineEdit>(*this, "Text6");
  Text7 = forms::ControlAs<QLineEdit>(*this, "Text7");
  Text8 = forms::ControlAs<QLineEdit>(*this, "Text8");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  // toggled fires only when the state changes, so the starting state has to be set by hand.
  SetVersionEnabled(false);
  QObject::connect(Check1, &QCheckBox::toggled, this, [this](bool on) { SetVersionEnabled(on); });
  QObject::connect(Command1, &QPushButton::clicked, this, [this] {
    if (Ok()) close();
  });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

void frmAddSW::SetVersionEnabled(bool on) {
  for (QLineEdit* e : {Text3, Text4, Text5, Text6, Text7, Text8}) {
    e->setEnabled(on);
    QPalette p = e->palette();
    p.setColor(QPalette::Base,
               on ? palette().color(QPalette::Window) : palette().color(QPalette::Button));
    e->setPalette(p);
  }
}

void frmAddSW::Fill(const software::ProgramDefinition& program) {
  Text1->setText(QString::fromStdString(program.title));
  Text2->setText(QString::fromStdString(program.progName));
  // With either end of the range missing, the version boxes and Check1 stay as they were.
  if (!program.minVer.empty() && !program.maxVer.empty()) {
    Split(program.minVer, Text3, Text4, Text5);
    Split(program.maxVer, Text6, Text7, Text8);
    // Ticking the box fires toggled, which enables the version boxes just filled.
    Check1->setChecked(true);
  }
}

bool frmAddSW::Ok() {
  const bool versions = Check1->isChecked();
  // Empty parts become "0" before the other checks, so the zeros stay visible even if Ok then
  // refuses the entry.
  if (versions) {
    for (QLineEdit* e : {Text3, Text4, Text5, Text6, Text7, Text8}) {
      if (e->text().isEmpty()) e->setText("0");
    }
  }
  if (Text1->text().isEmpty() || Text2->text().isEmpty()) {
    prompt_.MsgBox(strings::LoadResString(strings::kManager, 507), ui::kVbInformation, "");
    return false;
  }
  const std::string title = S(Text1);
  if (const std::string problem = software::TitleProblem(title); !problem.empty()) {
    prompt_.MsgBox(title + ": " + problem, ui::kVbExclamation, "");
    return false;
  }
  // Two empty versions stand for "no range"; Fill reads such a row back without ticking Check1.
  software::ProgramDefinition p{title, S(Text2), "", ""};
  if (versions) {
    p.minVer = software::JoinVersion(S(Text3), S(Text4), S(Text5));
    p.maxVer = software::JoinVersion(S(Text6), S(Text7), S(Text8));
  }
  if (store_) store_(p);
  return true;
}

}  // namespace manager

/*
 * Runs a property page inside a host window with an Apply button. The host hands the selected
 * controls to the page, the page reports through SetChanged whether it has changes, and that
 * report switches the button. Applying calls the page's own hook.
 */
#include "platform/ctlhost/PropertyPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ctlhost {

PropertyPage::PropertyPage(std::string caption, QWidget* parent)
    : QWidget(parent), caption_(std::move(caption)) {}

void PropertyPage::Initialize() {
  if (initialized_) return;
  // Set before the hook, so a call from inside it returns at once.
  initialized_ = true;
  OnInitialize();
}

std::shared_ptr<com::Dispatch> PropertyPage::FirstSelected() const {
  return selected_.empty() ? nullptr : selected_.front();
}

void PropertyPage::SetSelectedControls(Controls controls) {
  // The page is set up before it hears of its first selection.
  Initialize();
  selected_ = std::move(controls);
  OnSelectionChanged();
}

void PropertyPage::Apply() {
  OnApplyChanges();
}

void PropertyPage::SetChanged(bool value) {
  changed_ = value;
  if (changedStateSet) changedStateSet(value);
}

PropertyPageHost::PropertyPageHost(PropertyPage* page, QWidget* parent)
    : QWidget(parent), page_(page), apply_(new QPushButton("Apply", this)) {
  setWindowTitle(QString::fromStdString(page->Caption()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  // A page keeps the size it was made with.
  page->setFixedSize(page->size());
  layout->addWidget(page);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply_);
  layout->addLayout(buttons);
  // Takes over a state set before the callback below exists.
  apply_->setEnabled(page->Changed());
  page->changedStateSet = [this](bool changed) { apply_->setEnabled(changed); };
  QObject::connect(apply_, &QPushButton::clicked, this, [this] {
    (void)Apply();  // false only while the button is disabled, when no click arrives
  });
  // Comes after the callback is in place, so a change reported during set-up reaches the button.
  page->Initialize();
}

bool PropertyPageHost::ApplyEnabled() const {
  return apply_->isEnabled();
}

void PropertyPageHost::Select(PropertyPage::Controls controls) {
  page_->SetSelectedControls(std::move(controls));
}

bool PropertyPageHost::Apply() {
  if (!apply_->isEnabled()) return false;
  page_->Apply();
  return true;
}

}  // namespace ctlhost

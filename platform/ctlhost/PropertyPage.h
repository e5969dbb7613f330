#pragma once
// Property pages of a control library: a page loads the first of the controls a host selects,
// writes to it on apply and keeps a changed state that enables the host's Apply button. With
// no form designer here, PropertyPageHost is the host: it shows one page with an Apply button,
// hands it the selection and applies.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

class QPushButton;

namespace ctlhost {

class PropertyPage : public QWidget {
 public:
  using Controls = std::vector<std::shared_ptr<com::Dispatch>>;

  explicit PropertyPage(std::string caption, QWidget* parent = nullptr);

  const std::string& Caption() const { return caption_; }
  // Runs the page's initialization once; later calls do nothing.
  void Initialize();
  const Controls& SelectedControls() const { return selected_; }
  // The first control, or null.
  std::shared_ptr<com::Dispatch> FirstSelected() const;
  // Takes the selection, then the page's selection-changed handling.
  void SetSelectedControls(Controls controls);
  // The page's apply handling.
  void Apply();
  bool Changed() const { return changed_; }
  void SetChanged(bool value);
  // Told every time the changed state is set.
  std::function<void(bool)> changedStateSet;

 protected:
  virtual void OnInitialize() {}
  virtual void OnSelectionChanged() = 0;
  virtual void OnApplyChanges() = 0;

 private:
  std::string caption_;
  Controls selected_;
  bool changed_ = false;
  bool initialized_ = false;
};

class PropertyPageHost : public QWidget {
 public:
  // Takes the page as its child; initializes it.
  explicit PropertyPageHost(PropertyPage* page, QWidget* parent = nullptr);
  PropertyPage* Page() const { return page_; }
  QPushButton* ApplyButton() const { return apply_; }
  bool ApplyEnabled() const;
  void Select(PropertyPage::Controls controls);
  // As the Apply button: only while it is enabled; false otherwise.
  [[nodiscard]] bool Apply();

 private:
  PropertyPage* page_;
  QPushButton* apply_;
};

}  // namespace ctlhost

/*
 * Drives the hosting of named forms in the numbered holders of a main window, against a test
 * window with a real form registry and real holders. Forms go in through HostView, and the cases
 * read back the holder's child, the registry's loaded forms and the view items pushed to the
 * window. HostView and ShowModalForm answer with something that tests true on failure, so a false
 * result means success. The later cases cover the order of unloading, the placeholders for
 * unregistered names and the modal show.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "manager/shell/m_Common.h"
#include "manager/shell/m_Hosting.h"
#include "platform/ctlhost/Form.h"
#include "uicontrols/zvFormHolder.h"

namespace {

using manager::ViewItems;

// The main window as the hosting sees it: two holders and the view-bound items.
class FakeMain : public manager::HostWindow {
 public:
  FakeMain() {
    window.resize(800, 600);
    one = new zv::zvFormHolder(&window);
    two = new zv::zvFormHolder(&window);
    one->setGeometry(200, 0, 600, 600);
    two->setGeometry(0, 0, 200, 600);
    // Comes after both pointers are set, because FormHolder hands them out. Virtual calls made
    // from this constructor body already reach the overrides below.
    manager::WireHolders(*this);
    window.show();  // a hidden widget's resize is only told when it is shown
  }
  ctlhost::FormRegistry& Forms() override { return forms; }
  // Holder numbers start at 1; any other number gives null, which the call with holder 3 below
  // relies on.
  zv::zvFormHolder* FormHolder(int n) override { return n == 1 ? one : n == 2 ? two : nullptr; }
  // Counting the calls lets a case tell a repeated set of equal items from no set at all.
  void SetViewItems(const ViewItems& v) override {
    items = v;
    ++changes;
  }
  // Members are destroyed in reverse order, so the window takes its holders and their forms down
  // while the registry still exists.
  ctlhost::FormRegistry forms;  // outlives the window's holders' children
  QWidget window;
  zv::zvFormHolder* one;
  zv::zvFormHolder* two;
  // Equal to the frmHardware row of the table below, so after hosting that form the value alone
  // does not show that it was set.
  ViewItems items{true, true, true, false};
  int changes = 0;
};

TEST(hosting, TheViewTableSetsDeleteFindAndPrint) {
  const struct {
    const char* form;
    ViewItems items;
  } cases[] = {
      {"frmHomePage", {false, false, false, true}},
      {"frmHardware", {true, true, true, false}},
      {"frmSoftTotal", {false, true, true, false}},
      {"frmSoftTotalInst", {false, true, true, false}},
      {"frmLicense", {false, true, false, false}},
      {"frmListUnits", {false, true, false, false}},
      {"frmHomePage", {false, false, false, true}},
  };
  FakeMain main;
  // One window serves all rows, so each form replaces the one before it. frmHomePage comes again
  // at the end to show that its items return after other views.
  for (const auto& c : cases) {
    ASSERT_FALSE(manager::HostView(main, 1, c.form)) << c.form;
    EXPECT_EQ(main.items, c.items) << c.form;
    ASSERT_NE(main.one->ChildForm(), nullptr);
    EXPECT_EQ(main.one->ChildForm()->Name(), c.form);
    // None of them is built here: each is a placeholder of its name, and the previous is gone.
    EXPECT_TRUE(manager::IsPlaceholder(*main.one->ChildForm()));
    EXPECT_EQ(main.forms.Forms().size(), 1u) << c.form;
  }
}

TEST(hosting, TheHostedFormAgainChangesNothing) {
  FakeMain main;
  ASSERT_FALSE(manager::HostView(main, 1, "frmHardware"));
  const int changes = main.changes;
  // Blanked by hand: a second push of the frmHardware items would overwrite this as well as raise
  // the counter.
  main.items = {};
  ASSERT_FALSE(manager::HostView(main, 1, "frmHardware"));
  EXPECT_EQ(main.changes, changes);
  EXPECT_EQ(main.items, ViewItems{});
}

TEST(hosting, HolderTwoLeavesTheItemsAndBothPaintBehindTheirChild) {
  FakeMain main;
  ASSERT_FALSE(manager::HostView(main, 1, "frmHardware"));
  EXPECT_FALSE(main.two->ThemeBackgroundChild());
  ASSERT_FALSE(manager::HostView(main, 2, "frmFind"));
  EXPECT_EQ(main.items, (ViewItems{true, true, true, false}));
  EXPECT_TRUE(main.one->ThemeBackgroundChild());
  EXPECT_TRUE(main.two->ThemeBackgroundChild());
  ASSERT_FALSE(manager::HostView(main, 2, "frmDuplicate"));
  EXPECT_EQ(main.items, (ViewItems{true, true, true, false}));
  // Replacing the child of holder two unloads frmFind only; the form in holder one stays loaded.
  EXPECT_TRUE(manager::IsFormLoaded(main.forms, "frmHardware"));
  EXPECT_FALSE(manager::IsFormLoaded(main.forms, "frmFind"));
  EXPECT_TRUE(manager::HostView(main, 3, "frmFind"));
}

TEST(hosting, AResizedHolderResizesItsChildAndAnEmptyOneIsLeftAlone) {
  FakeMain main;
  main.two->resize(150, 90);  // empty: nothing to move
  ASSERT_FALSE(manager::HostView(main, 1, "frmReport"));
  ctlhost::Form* child = main.one->ChildForm();
  // The child's geometry is relative to its holder, hence 0, 0 although the holder itself stands
  // at x = 200.
  EXPECT_EQ(child->geometry(), QRect(0, 0, 600, 600));
  main.one->resize(420, 310);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 420, 310));
  // Moved off the origin to show that a resize of the holder restores the child's position as well
  // as its size.
  child->move(30, 30);
  main.one->resize(500, 400);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 500, 400));
}

TEST(hosting, TheEndUnloadsHolderOneThenHolderTwo) {
  FakeMain main;
  ASSERT_FALSE(manager::HostView(main, 1, "frmHomePage"));
  ASSERT_FALSE(manager::HostView(main, 2, "frmFind"));
  std::vector<std::string> order;
  for (ctlhost::Form* f : main.forms.Forms()) {
    const std::string name = f->Name();
    // The name is captured by value, so the handler need not ask a form that is being unloaded.
    f->AddUnloadHandler([&order, name] { order.push_back(name); });
  }
  manager::DetachHolders(main);
  EXPECT_EQ(order, (std::vector<std::string>{"frmHomePage", "frmFind"}));
  EXPECT_TRUE(main.forms.Forms().empty());
  EXPECT_EQ(main.one->ChildForm(), nullptr);
}

TEST(hosting, APlaceholderIsAFormOfItsNameThatAnswersNotRegistered) {
  ctlhost::FormRegistry forms;
  int made = 0;
  forms.Register("frmTools", [&made] {
    ++made;
    return new ctlhost::Form("frmTools");
  });
  ctlhost::Form* tools = manager::ViewForm(forms, "frmTools");
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(manager::IsPlaceholder(*tools));
  ctlhost::Form* license = manager::ViewForm(forms, "frmLicense");
  EXPECT_TRUE(manager::IsPlaceholder(*license));
  // Asking again returns the loaded placeholder rather than making a second one.
  EXPECT_EQ(manager::ViewForm(forms, "frmLicense"), license);
  EXPECT_TRUE(manager::IsFormLoaded(forms, "frmLicense"));
  const com::Error e = manager::NotRegistered("frmLicense");
  EXPECT_TRUE(e);
  EXPECT_NE(e.Description.find("not registered"), std::string::npos);
  EXPECT_EQ(manager::ShowModalForm(forms, "frmLicense").Number, e.Number);
  EXPECT_EQ(manager::ShowModalForm(forms, "frmNothing").Number, e.Number);
  // The failed modal show leaves no placeholder behind, unlike ViewForm.
  EXPECT_FALSE(manager::IsFormLoaded(forms, "frmNothing"));
  license->Unload();
  // A registered form: shown modal until it hides itself (or unloads).
  QTimer::singleShot(50, tools, [tools] {
    // Runs inside ShowModalForm, whose event loop fires the timer. The hide is what lets that call
    // return; the form stays loaded, so the pointer is still good afterwards.
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(tools->isModal());
    tools->hide();
  });
  EXPECT_FALSE(manager::ShowModalForm(forms, "frmTools"));
  EXPECT_FALSE(tools->isVisible());
  tools->Unload();
}

}  // namespace

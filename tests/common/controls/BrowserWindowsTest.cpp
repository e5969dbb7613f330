// The browser control libraries and their window modules: a form's window comes from the
// module beside the library and follows the library's own control; a library without its
// module still works and gives no window; a module refuses a control of another layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/LibraryLoader.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "snmpbrowser/control/SNMPBrowser.h"
#include "tests/support/TestSupport.h"
#include "wmibrowser/WMIBrowser.h"

namespace {

namespace fs = std::filesystem;

// The tree pane: the window's first frame, whose border follows the control's BorderStyle.
QFrame* TreePane(QWidget* window) {
  return window->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

// A module's entry called with no control, through its own type (a call through another
// function type is undefined, and the sanitizers say so).
template <class C>
QWidget* CallEntry(void* entry, int version, std::size_t controlSize, QWidget* parent) {
  return reinterpret_cast<QWidget* (*)(int, std::size_t, C*, QWidget*)>(entry)(
      version, controlSize, nullptr, parent);
}

// One library: its file, its class, and a control of it behind the interface both share.
struct Library {
  const char* file;
  const char* className;
  const char* entry;
  int version;
  QWidget* (*call)(void* entry, int version, std::size_t controlSize, QWidget* parent);
};
const Library kLibraries[] = {
    {ZV_SNMPBROWSER, "SNMPBrowser", snmpbrowser::kWindowModuleEntry,
     snmpbrowser::kWindowModuleVersion, CallEntry<snmpbrowser::SNMPBrowser>},
    {ZV_WMIBROWSER, "WMIBrowser", wmibrowser::kWindowModuleEntry, wmibrowser::kWindowModuleVersion,
     CallEntry<wmibrowser::WMIBrowser>},
};

// The control's Widget, SetBorderStyle and a check that the library's own state is used,
// through the interface of the library's class.
struct Control {
  std::function<QWidget*(QWidget*)> widget;
  std::function<void(int)> setBorderStyle;
  std::function<void(QWidget* window)> checkState;  // window may be null
  std::shared_ptr<void> keep;
};

Control Create(const Library& lib, const fs::path& file) {
  Control c;
  std::string why;
  if (std::string(lib.className) == "SNMPBrowser") {
    std::shared_ptr<com::SNMPBrowser> b =
        com::CreateObjectFromFile<com::SNMPBrowser>(file, lib.className, &why);
    if (!b) return c;
    c.keep = b;
    c.widget = [b](QWidget* parent) { return b->Widget(parent); };
    c.setBorderStyle = [b](int v) { b->SetBorderStyle(v); };
    c.checkState = [b](QWidget* window) {
      // The tree text goes into the library's tree; a window shows its node.
      std::string text = "root|P|pc7|K|pc7|T||I|\r\n";
      b->OpenFile(text);
      EXPECT_NE(b->GetDataFile().find("pc7"), std::string::npos);
      if (!window) return;
      QApplication::processEvents();
      auto* tree = window->findChild<QTreeWidget*>();
      ASSERT_TRUE(tree);
      ASSERT_EQ(tree->topLevelItemCount(), 1);
      EXPECT_EQ(tree->topLevelItem(0)->text(0).left(3), "pc7");
    };
  } else {
    std::shared_ptr<com::WMIBrowser> b =
        com::CreateObjectFromFile<com::WMIBrowser>(file, lib.className, &why);
    if (!b) return c;
    c.keep = b;
    c.widget = [b](QWidget* parent) { return b->Widget(parent); };
    c.setBorderStyle = [b](int v) { b->SetBorderStyle(v); };
    c.checkState = [b](QWidget*) {
      // The host is the thread's module state in the library.
      b->SetHost("pc7");
      EXPECT_EQ(b->host(), "pc7");
    };
  }
  return c;
}

TEST(BrowserWindows, TheWindowComesFromTheModuleBesideTheLibraryAndFollowsItsControl) {
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.file);
    ASSERT_TRUE(fs::exists(fs::path(lib.file).parent_path() /
                           com::WindowModuleName(fs::path(lib.file).filename().string())));
    Control c = Create(lib, lib.file);
    ASSERT_TRUE(c.keep);
    QWidget parent;
    QWidget* window = c.widget(&parent);
    ASSERT_TRUE(window);
    EXPECT_EQ(c.widget(&parent), window);  // made once
    QFrame* pane = TreePane(window);
    ASSERT_TRUE(pane);
    EXPECT_NE(pane->frameShape(), QFrame::NoFrame);
    // A property set in the library reaches the window through its observer.
    c.setBorderStyle(0);
    EXPECT_EQ(pane->frameShape(), QFrame::NoFrame);
    c.checkState(window);
    delete window;  // the control forgets it and goes on
    c.setBorderStyle(1);
    c.checkState(nullptr);
  }
}

TEST(BrowserWindows, ALibraryWithoutItsModuleWorksAndGivesNoWindow) {
  testsupport::TempDir dir;
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.file);
    const fs::path alone = dir / fs::path(lib.file).filename().string();
    fs::copy_file(lib.file, alone);
    Control c = Create(lib, alone);
    ASSERT_TRUE(c.keep);
    QWidget parent;
    testing::internal::CaptureStderr();
    QWidget* window = c.widget(&parent);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(said.find("no window"), std::string::npos) << said;
    c.setBorderStyle(0);
    c.checkState(nullptr);
  }
}

TEST(BrowserWindows, AModuleRefusesAControlOfAnotherLayout) {
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.file);
    const fs::path module = fs::path(lib.file).parent_path() /
                            com::WindowModuleName(fs::path(lib.file).filename().string());
    std::string why;
    com::LibraryHandle h = com::LoadControlLibrary(module, &why);
    ASSERT_TRUE(h) << why;
    void* entry = com::FindEntry(h, lib.entry);
    ASSERT_TRUE(entry);
    QWidget parent;
    EXPECT_EQ(lib.call(entry, lib.version + 1, 0, &parent), nullptr);
    EXPECT_EQ(lib.call(entry, lib.version, 1, &parent), nullptr);
    com::ReleaseLibrary(h);
  }
}

}  // namespace

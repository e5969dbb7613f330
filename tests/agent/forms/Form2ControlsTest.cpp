// The result viewer with the real browser controls: neither is registered, so each add fails
// with 32797, the copy in the suite's Common Files folder is registered and the add tried
// once more; the SNMP pane then walks snmpd on a loopback port.
#include <gtest/gtest.h>
#include <QApplication>

#include <memory>

#include "agent/forms/Form2.h"
#include "agent/forms/PictureBox.h"
#include "agent/state/AgentState.h"
#include "common/controls/m_zvControl.h"
#include "common/registry/Registry.h"
#include "common/ui/Prompt.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/fs/Folders.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"
#include "uicontrols/zvButton.h"

namespace agentforms {
namespace {

TEST(Form2RealControls, UnregisteredControlsAreRegisteredOnceAndTheSnmpPaneWalksTheAgent) {
  testsupport::TempDir dir;
  snmptest::SnmpdConfig config;
  config.community = "public";
  std::unique_ptr<snmptest::SnmpdPeer> peer(snmptest::StartLibraryPeer(dir.path(), config, 600));
  if (!peer) GTEST_SKIP() << "snmpd not available";
  const auto common = testsupport::BinaryDir() / "dist/common-files";
  // The suite's folder: the environment's for a user, the machine's setting for root.
  testsupport::ScopedEnv folder("CommonProgramFiles", common.c_str());
  EXPECT_EQ(registry::CreateRegKey("Software\\Microsoft\\Windows\\CurrentVersion",
                                   reg::kHkeyLocalMachine),
            0);
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                            "CommonFilesDir", common.string(), 1),
      0);

  agent::AgentState state;
  state.ProgramFolder = dir.path();
  state.SnmpAgentAnswered = state.WmiAnswered = true;
  state.AgentFields.SNMPCommunity = dat::Variant("public");
  ui::ScriptedPrompt prompt;
  Form2Services services;
  services.prompt = &prompt;
  std::vector<std::filesystem::path> registered;
  services.controls.registerServer = [&](const std::filesystem::path& path) {
    registered.push_back(path);
    return controls::RegisterServer(path, controls::kModeRegister);
  };
  services.endProcess = [](int) {};
  Form2 form(state, services);
  EXPECT_EQ(registered,
            (std::vector<std::filesystem::path>{fsys::SuiteCommonFolder() / "zvWMIBrowser.ocx",
                                                fsys::SuiteCommonFolder() / "zvSNMPBrowser.ocx"}));
  ASSERT_NE(form.SNMPBrowser1(), nullptr);
  ASSERT_NE(form.WMIBrowser1(), nullptr);
  EXPECT_TRUE(form.zvNav(4)->Enabled());
  EXPECT_FALSE(form.SNMPBrowser1()->DetailView());
  EXPECT_EQ(form.SNMPBrowser1()->BorderStyle(), 0);

  form.show();
  form.NavClick(4);
  QApplication::processEvents();
  EXPECT_EQ(form.SNMPBrowser1()->GetDataFile().rfind("root|P|127.0.0.1|K|", 0), 0u);
  // The control's window fills its pane.
  const auto panes = form.picSNMP()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QWidget* window = nullptr;
  for (QWidget* w : panes)
    if (w != form.picSNMP()->Surface()) window = w;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->geometry(), form.picSNMP()->contentsRect());
  EXPECT_TRUE(window->isVisible());
  const QImage shot = form.grab().toImage();
  EXPECT_TRUE(shot.save(
      QString::fromStdString((testsupport::ArtifactsDir() / "form2-en-snmp-live.png").string())));
}

}  // namespace
}  // namespace agentforms

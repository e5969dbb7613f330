// A modal window as the X server hands it to the window manager: shown by ShowModalForm over
// the main window, its properties read back through the application's own X connection while
// it is up.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "manager/shell/m_Hosting.h"
#include "platform/ctlhost/Form.h"

// Runs in the shell's screen test program, on its X server.
namespace {

xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
  xcb_connection_t* c = Connection();
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::string(name).size()), name),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// The 32-bit items of a window property; empty when it is not set.
std::vector<std::uint32_t> Property(WId window, const char* name) {
  xcb_connection_t* c = Connection();
  auto* reply =
      xcb_get_property_reply(c,
                             xcb_get_property(c, 0, static_cast<xcb_window_t>(window), Atom(name),
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                             nullptr);
  std::vector<std::uint32_t> items;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    items.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return items;
}

// Motif hints: flags, functions, decorations.
constexpr std::uint32_t kMotifFunctions = 1, kMotifDecorations = 2;
constexpr std::uint32_t kFunctionMinimize = 8, kFunctionMaximize = 16;
constexpr std::uint32_t kDecorMinimize = 32, kDecorMaximize = 64;

// What the window manager is told of a modal window: a dialog, transient for the main window,
// offering neither minimising nor maximising (openbox 3.6 still draws both buttons on dialogs,
// whatever these say; the hints are what other window managers go by).
TEST(hosting_screen, AModalWindowIsADialogOfTheMainWindowWithoutMinimiseOrMaximise) {
  ASSERT_NE(Connection(), nullptr);
  QWidget main;
  main.setObjectName("MDIForm1");
  main.setGeometry(100, 100, 800, 600);
  main.show();
  QApplication::processEvents();
  ctlhost::FormRegistry forms;
  forms.Register("frmModal", [] {
    auto* f = new ctlhost::Form("frmModal");
    f->resize(300, 200);
    return f;
  });
  ctlhost::Form* form = forms.Get("frmModal");
  ASSERT_NE(form, nullptr);
  std::vector<std::uint32_t> type, transientFor, motif;
  QTimer::singleShot(200, form, [&] {
    type = Property(form->winId(), "_NET_WM_WINDOW_TYPE");
    transientFor = Property(form->winId(), "WM_TRANSIENT_FOR");
    motif = Property(form->winId(), "_MOTIF_WM_HINTS");
    form->hide();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { form->hide(); });
  guard.start(20000);
  EXPECT_FALSE(manager::ShowModalForm(forms, "frmModal"));

  ASSERT_FALSE(type.empty());
  EXPECT_EQ(type.front(), Atom("_NET_WM_WINDOW_TYPE_DIALOG"));
  ASSERT_EQ(transientFor.size(), 1u);
  EXPECT_EQ(transientFor.front(), static_cast<std::uint32_t>(main.winId()));
  ASSERT_GE(motif.size(), 3u);
  EXPECT_TRUE(motif[0] & kMotifFunctions);
  EXPECT_FALSE(motif[1] & (kFunctionMinimize | kFunctionMaximize)) << std::hex << motif[1];
  EXPECT_TRUE(motif[0] & kMotifDecorations);
  EXPECT_FALSE(motif[2] & (kDecorMinimize | kDecorMaximize)) << std::hex << motif[2];
}

}  // namespace

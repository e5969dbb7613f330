// The result viewer offscreen: its places, rows, buttons, views, toolbar commands and end, with
// fake browser controls; the Save-to-server datagram against a loopback server.
#include "agent/forms/Form2.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <cmath>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "agent/forms/Form6.h"
#include "agent/forms/PictureBox.h"
#include "agent/state/AgentState.h"
#include "common/dat/DatFile.h"
#include "common/strings/StringTables.h"
#include "common/ui/KeyedTree.h"
#include "common/ui/PrintDialog.h"
#include "common/ui/Prompt.h"
#include "platform/fs/Folders.h"
#include "tests/agent/forms/FormFakes.h"
#include "tests/common/dat/LzssUnpack.h"
#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/support/TestSupport.h"
#include "uicontrols/zvButton.h"

namespace agentforms {
namespace {

using ctlhost::TwipsRect;
using formfakes::Calls;

// Checks two pure layout functions, so no window is built: the design places as constants, then
// the places computed from a window size. In both sizes below the frame loses 2280 twips of the
// width and 1360 of the height.
TEST(Form2Geometry, DesignPlacesAndThoseAfterAResize) {
  const Form2Layout l = Form2Geometry();
  EXPECT_EQ(l.client, (TwipsRect{0, 0, 7905, 8175}));
  EXPECT_EQ(l.zvFrame1, (TwipsRect{0, 0, 7920, 8175}));
  EXPECT_EQ(l.zvButton1, (TwipsRect{120, 120, 3135, 375}));
  EXPECT_EQ(l.zvFrame2, (TwipsRect{2040, 720, 5655, 5775}));
  // Left to right 0, 2, 1, 4, 3, all at the strip's top and 345 high.
  const int lefts[] = {120, 840, 480, 1740, 1290}, widths[] = {360, 450, 360, 450, 450};
  // The widths make the strip gapless: button 0 ends at 120 + 360 = 480, where 2 starts, 2 ends at
  // 840, where 1 starts, and so on to 3 at 1740.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l.mnuButton[i], (TwipsRect{lefts[i], 0, widths[i], 345})) << i;
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l.zvNav[i], (TwipsRect{120, 720 + 600 * i, 1695, 375}));

  struct Case {
    int w, h;
    TwipsRect frame2, content;
  };
  // The content sits inside the frame, 30 twips narrower and 410 lower: 5625 - 30 = 5595 and 6815
  // - 410 = 6405 for the design size, 6720 - 30 = 6690 and 4640 - 410 = 4230 for the other.
  const Case cases[] = {{7905, 8175, {2040, 720, 5625, 6815}, {10, 397, 5595, 6405}},
                        {9000, 6000, {2040, 720, 6720, 4640}, {10, 397, 6690, 4230}}};
  for (const Case& c : cases) {
    const Form2Resized r = Form2ResizeLayout(c.w, c.h, l.zvButton1);
    EXPECT_EQ(r.zvButton1, (TwipsRect{120, 120, c.w - 360, 375}));
    EXPECT_EQ(r.zvFrame1, (TwipsRect{0, 0, c.w, c.h}));
    EXPECT_EQ(r.zvFrame2, c.frame2);
    EXPECT_EQ(r.content, c.content);
    // One column is made twice as wide as the window, so it reaches past the list's right edge at
    // whatever width the window has.
    EXPECT_EQ(r.wideColumn, 2 * c.w);
  }
  // No dot stands between minor and revision, so 3, 1, 17 reads 3.117, and a revision of 0 still
  // adds its digit.
  EXPECT_EQ(ViewerCaption(3, 1, 17), "Lumitax Agent 3.117");
  EXPECT_EQ(ViewerCaption(3, 1, 0), "Lumitax Agent 3.10");
}

// Error 32797 is the one case here that leads to a registration, and only a registration that
// reports 4 leads to a second add. There is no third: the row whose second add also gives 32797
// ends as not created after two adds.
TEST(Form2Controls, TheRetryAfter32797RegistersTheCommonFilesCopyOnce) {
  struct Case {
    const char* name;
    std::vector<long> errors;  // of each add, in turn
    std::int32_t registered;   // what the registration reports
    bool created;
    int adds;
    bool registers;
  };
  // Error 75 counts as created, just as 0 does, while 429 ends the attempt at once with neither
  // registration nor retry.
  const Case cases[] = {
      {"created", {0}, 4, true, 1, false},
      {"created with 75", {75}, 4, true, 1, false},
      {"another error", {429}, 4, false, 1, false},
      {"first-time registration", {32797, 0}, 4, true, 2, true},
      {"still missing after it", {32797, 32797}, 4, false, 2, true},
      {"registration fails", {32797}, 1, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int adds = 0, installs = 0;
    std::vector<std::filesystem::path> registered;
    ControlSite site;
    site.install = [&](std::string_view library) {
      EXPECT_EQ(library, "zvSNMPBrowser.ocx");
      ++installs;
    };
    site.registerServer = [&](const std::filesystem::path& path) {
      registered.push_back(path);
      return c.registered;
    };
    // Each attempt takes the next scripted error. Reading it with at() makes an attempt beyond the
    // script throw, so a retry too many fails the test instead of reading past the vector.
    const bool created = AddBrowserControl("zvSNMPBrowser.ocx", site, [&](long* error) {
      *error = c.errors.at(static_cast<std::size_t>(adds++));
      return *error == 0 || *error == 75;
    });
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(adds, c.adds);
    // The install step runs once in each case, whether or not the add succeeds and however many
    // adds follow.
    EXPECT_EQ(installs, 1);
    if (c.registers) {
      // Comparing the whole vector checks the path and also that the registration ran exactly
      // once, even when the second add fails as well.
      EXPECT_EQ(registered, std::vector<std::filesystem::path>{fsys::SuiteCommonFolder() /
                                                               "zvSNMPBrowser.ocx"});
    } else {
      EXPECT_TRUE(registered.empty());
    }
  }
}

// Fixture that holds what a Form2 borrows: the state, the prompt, the dialogs and the call log.
// The callbacks from Services() capture this fixture and the fakes write to calls in their
// destructors, so a form must be gone before the fixture is; forms local to a test body satisfy
// that.
class Viewer : public testing::Test {
 protected:
  // Fills just enough state for the hardware and user lists to have rows. The indexes into Info
  // are the contract here: the tests look for these same values in the rows and in the saved
  // record.
  void SetUp() override {
    state.ProgramFolder = dir.path();
    auto set = [this](int i, const char* v) {
      state.Info[static_cast<std::size_t>(i)] = dat::Variant(v);
    };
    set(17, "ws-042");
    set(40, "server");  // not exactly "Server": a workstation
    set(7, "ola");
    set(2, "Debian GNU/Linux 12 (bookworm)");
    set(9, ";/dev/sr0;/dev/sr1");
    set(11, "10.0.0.5");
    set(37, "255.255.255.0");
    set(6, "02:11:22:33:44:55");
    set(8, "ws-042.example");
    set(42, ";First Name|Ola;Groups|,Admins,Users");
    set(45, "Printer queue|5");
    // Expected again as the community given to AddHost, which shows that the viewer takes it from
    // the state.
    state.AgentFields.SNMPCommunity = dat::Variant("public");
    testsupport::WriteFile(dir / "LUMITAX.INI", "[CustomSearch3]\r\nName=Printer queue\r\n");
  }
  // The language override is set through a free function and not kept in the state, so it would
  // carry over into later tests, several of which expect English texts without choosing a
  // language.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // Builds the services anew on each call. The two flags decide whether a browser control can be
  // created; with false the factory reports 32797 and returns null, as for a control that is not
  // there.
  Form2Services Services(bool snmp = true, bool wmi = true) {
    Form2Services s;
    s.prompt = &prompt;
    // A raw pointer is taken here, so a test that wants another save answer must replace the save
    // member before it calls Services().
    s.saveDialog = save.get();
    s.printDialog = &print;
    // The modal member is looked up when a dialog opens, not when the services are built, so a
    // test may set it later. While it is empty, a modal dialog returns at once without being
    // shown.
    s.showModal = [this](QDialog& d) {
      if (modal) modal(d);
    };
    s.controls.install = [](std::string_view) {};
    // Reports 1, the result for which AddBrowserControl gives up without a second add, so a
    // missing control stays missing.
    s.controls.registerServer = [](const std::filesystem::path&) { return 1; };
    s.controls.createSnmp = [this, snmp](long* e) -> std::unique_ptr<com::SNMPBrowser> {
      *e = snmp ? 0 : 32797;
      if (!snmp) return nullptr;
      return std::make_unique<formfakes::FakeSnmp>(calls);
    };
    s.controls.createWmi = [this, wmi](long* e) -> std::unique_ptr<com::WMIBrowser> {
      *e = wmi ? 0 : 32797;
      if (!wmi) return nullptr;
      return std::make_unique<formfakes::FakeWmi>(calls);
    };
    s.unloadForms = [this] { ++unloads; };
    // Records the exit code instead of ending the process, so the test goes on and can look at the
    // form afterwards.
    s.endProcess = [this](int code) { ended = code; };
    return s;
  }

  // The rows the list shows: text, value.
  static std::vector<std::pair<std::string, std::string>> Shown(QTreeWidget* view) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
      out.emplace_back(view->topLevelItem(i)->text(0).toStdString(),
                       view->topLevelItem(i)->text(1).toStdString());
    }
    return out;
  }
  // Counts the item itself and its descendants at every depth: a leaf gives 1, a parent of two
  // leaves gives 3.
  static int CountItems(QTreeWidgetItem* item) {
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i) n += CountItems(item->child(i));
    return n;
  }
  // The one content control that is visible; null when none or several are.
  static QWidget* VisibleContent(Form2& f) {
    QWidget* shown = nullptr;
    for (QWidget* w : {static_cast<QWidget*>(f.ListView1()), static_cast<QWidget*>(f.ListView2()),
                       static_cast<QWidget*>(f.TreeView1()), static_cast<QWidget*>(f.picWMI()),
                       static_cast<QWidget*>(f.picSNMP())}) {
      // isHidden() tells whether the widget itself was hidden, whereas isVisible() would be false
      // for each child of a form that has not been shown. Several tests use this helper without
      // calling show().
      if (!w->isHidden()) {
        if (shown) return nullptr;
        shown = w;
      }
    }
    return shown;
  }

  // Serves both as the program folder and as the place for saved and printed files, so each test
  // starts with a folder that holds only LUMITAX.INI.
  testsupport::TempDir dir;
  agent::AgentState state;
  ui::ScriptedPrompt prompt{std::vector<int>(10, ui::kVbOk)};
  // The default answer carries an empty name, which the viewer takes as a cancel: no file is
  // written.
  std::unique_ptr<formfakes::ScriptedSaveDialog> save =
      std::make_unique<formfakes::ScriptedSaveDialog>(SaveDialogAnswer{"", 1});
  // An empty choice stands for a cancelled print dialog.
  ui::ScriptedPrintDialog print{std::nullopt};
  std::function<void(QDialog&)> modal;
  Calls calls;
  int unloads = 0;
  // Starts at -1 so that an end with code 0 can be told from no end at all.
  int ended = -1;
};

// One stored value can give several rows. The CDROM value is a list that starts with its
// separator, and it yields two rows of which only the first has a caption. The address row works
// the other way and joins two values, Info[11] and Info[37].
TEST_F(Viewer, HardwareRowsInTheTablesOrderWithTheirIcons) {
  Form2 form(state, Services());
  const auto rows = Shown(form.ListView1());
  ASSERT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                      {"Computername ", "ws-042"},
                      {"User ", "ola"},
                      {"Operatingsystem ", "Debian GNU/Linux 12 (bookworm)"},
                      {"CDROM ", "/dev/sr0"},
                      {"", "/dev/sr1"},
                      {"MAC Address ", "02:11:22:33:44:55"},
                      {"TCP/IP Address ", "10.0.0.5       255.255.255.0"},
                      {"TCP/IP Host ", "ws-042.example"},
                      {"Printer queue ", "Printer queue|5"}}));
  EXPECT_EQ(form.Rows().rows()[0].icon, "workstation");
  // QImage equality takes the pixel format into account, so the icon's image is converted to
  // ARGB32 before it is compared with the list's own picture.
  EXPECT_EQ(form.ListView1()->topLevelItem(0)->icon(0).pixmap(16).toImage().convertToFormat(
                QImage::Format_ARGB32),
            form.ImageList1().Image("workstation"));
  // Row 4 is the second CDROM drive, which continues the row above and therefore has neither
  // caption nor icon.
  EXPECT_TRUE(form.ListView1()->topLevelItem(4)->icon(0).isNull());
  EXPECT_EQ(form.ListView1()->headerItem()->text(0), QStringLiteral("Unit"));
  EXPECT_EQ(form.ListView1()->headerItem()->text(1), QStringLiteral("Value"));
  EXPECT_EQ(form.ListView2()->headerItem()->text(0), QStringLiteral("Program"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Lumitax Agent 3.00"));
  for (const char* key : {"card", "software", "battery", "imagedevice", "volume"}) {
    EXPECT_TRUE(form.ImageList1().Has(key)) << key;
  }
  EXPECT_EQ(form.ImageList1().size(), 32u);
}

// Compares the widgets on screen with the layout functions, so the rounding to pixels and the use
// of the outer window size are covered here and the twips figures themselves in the geometry test.
TEST_F(Viewer, PlacesAreTheTwipsOverFifteen) {
  Form2 form(state, Services());
  form.show();
  // Lets the show and resize events reach the form before its places are read; the same is needed
  // after the resize further down.
  QApplication::processEvents();
  const Form2Layout l = Form2Geometry();
  EXPECT_EQ(form.size(), QSize(527, 545));
  // W and H are the outer size, the frame included.
  QSize outer = form.frameGeometry().size();
  const Form2Resized r = Form2ResizeLayout(outer.width() * 15, outer.height() * 15, l.zvButton1);
  auto px = [](const TwipsRect& t) {
    // Rounds to the nearest pixel at 15 twips each: the content's left of 10 gives 17 / 15 = 1,
    // and its top of 397 gives 404 / 15 = 26.
    auto p = [](int twips) { return (twips + 7) / 15; };
    return QRect(p(t.left), p(t.top), p(t.width), p(t.height));
  };
  // The twips kept for the control are compared unrounded, so an error smaller than a pixel is
  // noticed too.
  EXPECT_EQ(ctlhost::TwipsGeometry(form.ListView1()), r.content);
  EXPECT_EQ(form.zvFrame2()->geometry(), px(r.zvFrame2));
  EXPECT_EQ(form.zvButton1()->geometry(), px(r.zvButton1));
  EXPECT_EQ(form.ListView1()->geometry(), px(r.content));
  EXPECT_EQ(form.picSNMP()->geometry(), px(r.content));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(form.zvNav(i)->geometry(), px(l.zvNav[i])) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form.mnuButton(i)->geometry(), px(l.mnuButton[i])) << i;
  // The column is 2 * W twips wide with W = 15 * outer width, so the factor 15 cancels out and
  // leaves twice the outer width in pixels.
  EXPECT_EQ(form.ListView1()->columnWidth(1), 2 * outer.width());
  form.resize(600, 400);
  QApplication::processEvents();
  outer = form.frameGeometry().size();
  const Form2Resized small =
      Form2ResizeLayout(outer.width() * 15, outer.height() * 15, l.zvButton1);
  EXPECT_EQ(form.zvFrame2()->geometry(), px(small.zvFrame2));
  EXPECT_EQ(form.ListView2()->columnWidth(0), 2 * outer.width());
}

// Buttons 0 and 1 are enabled in each case. Button 2 needs user data, 3 and 4 each need both an
// answer and a created control, and 5 needs an SMBIOS version. The last two rows show that an
// answer alone, or a control alone, is not enough.
TEST_F(Viewer, ButtonsByWhatThereIsToShow) {
  struct Case {
    const char* name;
    std::int16_t smbios;
    bool wmiAnswered, wmiMade, snmpAnswered, snmpMade;
    const char* userInfo;
    bool enabled[6];
  };
  const Case cases[] = {
      {"all there", 23, true, true, true, true, ";A|b", {true, true, true, true, true, true}},
      {"nothing", 0, false, true, false, true, "", {true, true, false, false, false, false}},
      {"answered, control missing",
       0,
       true,
       false,
       true,
       false,
       "",
       {true, true, false, false, false, false}},
      {"control, no answer",
       0,
       false,
       true,
       false,
       true,
       "",
       {true, true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is filled before the form is built, since the buttons are checked straight after
    // construction with no refresh in between.
    state.SMBios.SMBiosVersion = c.smbios;
    state.WmiAnswered = c.wmiAnswered;
    state.SnmpAgentAnswered = c.snmpAnswered;
    state.Info[42] = dat::Variant(c.userInfo);
    Form2 form(state, Services(c.snmpMade, c.wmiMade));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(form.zvNav(i)->Enabled(), c.enabled[i]) << i;
    EXPECT_TRUE(form.zvNav(0)->Checked());
    EXPECT_EQ(form.SNMPBrowser1() != nullptr, c.snmpMade);
    EXPECT_EQ(VisibleContent(form), form.ListView1());
  }
}

TEST_F(Viewer, TextsInBothLanguages) {
  struct Case {
    strings::Language language;
    const char* frame;
    // Ordered by button index, not by place: on the strip the print button, index 2, stands before
    // the server button, index 1.
    const char* tips[5];
  };
  const Case cases[] = {
      {strings::Language::kEnglish,
       "Unitinfo",
       {"Save to file", "Save to Lumitax Server", "Print", "Exit", "About Lumitax"}},
      {strings::Language::kNorwegian,
       "Enhetsinfo",
       {"Lagre til fil", "Lagre til Lumitax Server", "Utskrift", "Avslutt", "Om Lumitax"}},
  };
  for (const Case& c : cases) {
    // Has to precede the constructor: the texts are checked on a fresh form, and nothing here
    // switches a form that already exists.
    strings::SetLanguageOverride(c.language);
    Form2 form(state, Services());
    EXPECT_EQ(form.zvFrame2()->Caption(), c.frame);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form.mnuButton(i)->toolTip().toStdString(), c.tips[i]);
    EXPECT_EQ(form.zvNav(3)->Caption(), "WMI Info");  // fixed captions stay
    EXPECT_EQ(form.mnuButton(3)->MenuSeperator(), true);
    EXPECT_EQ(form.mnuButton(0)->MenuSeperator(), false);
  }
}

// The frame's caption stands out of its title band (WCAG contrast of at least 4.5 against the
// band's middle row), in both languages: the design's dark-blue text needs the light band of
// the colours a loaded design starts with.
TEST_F(Viewer, TheFrameCaptionIsReadableOnItsTitleBand) {
  // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. It
  // runs from 0 for black to 1 for white.
  const auto luminance = [](QColor c) {
    const auto lin = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    Form2 form(state, Services());
    form.show();
    QApplication::processEvents();
    zv::zvButton* frame = form.zvFrame2();
    const QImage shot = frame->grab().toImage();
    const QColor band = shot.pixelColor(frame->width() - 6, 12);
    const std::uint32_t fore = frame->ForeColor();
    // The colour number holds red in its lowest byte and blue in its third, the reverse of the
    // usual RRGGBB reading: 0x800000 becomes QColor(0, 0, 128), a dark blue.
    const QColor text(fore & 0xFF, (fore >> 8) & 0xFF, (fore >> 16) & 0xFF);
    const double a = luminance(band), b = luminance(text);
    // The lighter of the two goes on top, so the ratio is at least 1 whichever of text and band is
    // darker; black on white gives 1.05 / 0.05 = 21.
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    EXPECT_GE(contrast, 4.5) << band.name().toStdString() << " behind " << text.name().toStdString();
  }
}

// Walks through the views twice, because a view that connects on its first showing must not do so
// again when the user comes back to it.
TEST_F(Viewer, EachViewShowsAloneAndThePanesConnectOnce) {
  const smbiosfixture::Table table = smbiosfixture::LoadFixture(
      testsupport::SourceDir() / "tests/common/smbios/fixtures/all-types-2.3.smb");
  std::string stored = table.StoredText();
  state.SMBios.ParseSMBiosText(stored);
  state.WmiAnswered = state.SnmpAgentAnswered = true;
  Form2 form(state, Services());
  for (int twice = 0; twice < 2; ++twice) {
    form.NavClick(3);
    EXPECT_EQ(VisibleContent(form), form.picWMI());
    form.NavClick(4);
    EXPECT_EQ(VisibleContent(form), form.picSNMP());
    form.NavClick(5);
    EXPECT_EQ(VisibleContent(form), form.TreeView1());
  }
  // Still one call each after two rounds, so the second visit only showed the pane again.
  EXPECT_EQ(calls.connect, 1);
  EXPECT_EQ(calls.addHost, 1);
  EXPECT_EQ(calls.community, "public");
  EXPECT_EQ(form.WmiTag(), "127.0.0.1");
  EXPECT_EQ(form.SnmpTag(), "127.0.0.1");
  ASSERT_GT(form.TreeView1()->topLevelItemCount(), 0);
  int nodes = 0;
  for (int i = 0; i < form.TreeView1()->topLevelItemCount(); ++i)
    nodes += CountItems(form.TreeView1()->topLevelItem(i));
  EXPECT_GT(nodes, 20);
  // The check mark follows the last click alone, here button 5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(form.zvNav(i)->Checked(), i == 5);

  form.NavClick(2);
  EXPECT_EQ(VisibleContent(form), form.ListView1());
  // The user view shares ListView1 with the hardware view, so its rows have to replace the others.
  // The value ",Admins,Users" gives two rows, without an empty one for its leading comma.
  EXPECT_EQ(Shown(form.ListView1()),
            (std::vector<std::pair<std::string, std::string>>{
                {"First Name ", "Ola"}, {"Groups ", "Admins"}, {"", "Users"}}));
  form.NavClick(1);
  EXPECT_EQ(VisibleContent(form), form.ListView2());
  form.NavClick(0);
  // Going back to the hardware view must fill the shared list again; otherwise the user rows would
  // still stand there.
  EXPECT_EQ(Shown(form.ListView1()).front().first, "Computername ");
}

TEST_F(Viewer, UserDataSkipsEntriesWithoutABarAndRepeatedCaptions) {
  // Traced through: "lead" and "no bar" have no bar and are skipped, and A|2 repeats a caption and
  // is dropped. B's value loses its leading comma and splits into x, an empty part and y, the
  // empty part keeping its row. C has no value and gets no row.
  state.Info[42] = dat::Variant("lead;A|1;no bar;A|2;B|,x,,y;C|");
  Form2 form(state, Services());
  form.NavClick(2);
  EXPECT_EQ(Shown(form.ListView1()), (std::vector<std::pair<std::string, std::string>>{
                                         {"A ", "1"}, {"B ", "x"}, {"", ""}, {"", "y"}}));
}

// Covers re-entry: a real control may process events inside AddHost, so a click or a close can
// arrive while that call is still on the stack. The control must outlive the call, since the call
// goes on running in it after the close.
TEST_F(Viewer, AClickDuringTheWalkStartsNoneAndACloseEndsWithTheControlInPlace) {
  state.SnmpAgentAnswered = true;
  // Built with new so that the test decides when the form goes and can look at the control before
  // and after that moment.
  auto* form = new Form2(state, Services());
  bool aliveAtEnd = false;
  // Runs inside FakeSnmp::AddHost. If the nested click started another walk, AddHost would call
  // this step again without end; the count of 1 below shows that it does not.
  calls.during = [&] {
    form->NavClick(4);
    form->close();
    aliveAtEnd = calls.snmpAlive;
  };
  form->NavClick(4);
  EXPECT_EQ(calls.addHost, 1);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(aliveAtEnd);
  EXPECT_TRUE(calls.snmpAlive);  // still in place after its call returned
  // The release put off during the walk has taken place once the form is destroyed.
  delete form;
  EXPECT_FALSE(calls.snmpAlive);
}

// Both ways out must have the same effect. With no walk running, the controls are released during
// the close itself, not only when the form is destroyed, so the checks come while the form still
// exists.
TEST_F(Viewer, ExitAndTheTitleBarCloseReleaseTheControlsAndEndWithZero) {
  for (bool titleBar : {false, true}) {
    SCOPED_TRACE(titleBar);
    ended = -1;
    unloads = 0;
    Form2 form(state, Services());
    form.show();
    // Without this the later checks for released controls could pass for controls that were never
    // created.
    ASSERT_TRUE(calls.snmpAlive && calls.wmiAlive);
    if (titleBar) {
      form.close();
    } else {
      form.MenuClick(3);
    }
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(calls.snmpAlive);
    EXPECT_FALSE(calls.wmiAlive);
    EXPECT_EQ(form.SNMPBrowser1(), nullptr);
  }
}

TEST_F(Viewer, SaveWritesTheUnitRecordOrTheReportByTheExtension) {
  struct Case {
    SaveDialogAnswer answer;
    const char* file;  // what is written; "" nothing
    bool dat;
  };
  // The number is the chosen file type, 1 for the record and 2 for the report. Its extension is
  // added unless the name has it already, in upper or lower case: y.DAT stays as it is, while
  // z.txt saved as type 1 becomes z.txt.dat.
  const Case cases[] = {{{(dir / "x").string(), 1}, "x.dat", true},
                        {{(dir / "y.DAT").string(), 1}, "y.DAT", true},
                        {{(dir / "x").string(), 2}, "x.txt", false},
                        {{(dir / "z.txt").string(), 1}, "z.txt.dat", true},
                        {{"", 1}, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    save = std::make_unique<formfakes::ScriptedSaveDialog>(c.answer);
    // The cases share one folder and one prompt, so files and messages are counted before each
    // step and compared as differences.
    const std::size_t before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    Form2 form(state, Services());
    form.show();
    const std::size_t asked = prompt.asked().size();
    form.MenuClick(0);
    EXPECT_EQ(save->shown, 1);
    EXPECT_EQ(save->asked.folder, dir.path().string());
    if (!*c.file) {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
      EXPECT_EQ(prompt.asked().size(), asked);
      continue;
    }
    const auto path = dir / c.file;
    ASSERT_TRUE(std::filesystem::exists(path));
    if (c.dat) {
      dat::UnitRecord r;
      ASSERT_TRUE(dat::ReadDatFile(path, &r).ok());
      EXPECT_EQ(r.Datamaskinnavn.text(), "ws-042");
    } else {
      // rfind with position 0 can only match at the start, so this is a test for the prefix.
      EXPECT_EQ(testsupport::ReadFile(path).rfind("Report from Lumitax v. 3.0", 0), 0u);
      // The report is followed by one message with the full path, including the extension that was
      // added.
      ASSERT_EQ(prompt.asked().size(), asked + 1);
      EXPECT_EQ(prompt.asked().back().text, "LUMITAX is saved as " + path.string());
    }
  }
}

TEST_F(Viewer, PrintGoesToTheChosenPrinterAndACancelPrintsNothing) {
  // Sends printed pages as PDF files into the test folder, each named after its printer, so the
  // choice of printer can be read from the file name.
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir.path().c_str());
  {
    Form2 form(state, Services());
    form.MenuClick(2);
    EXPECT_EQ(print.shown, 1);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "default.1.pdf"));
  ui::ScriptedPrintDialog office(ui::PrintChoice{"Office", 1});
  Form2Services s = Services();
  s.printDialog = &office;
  Form2 form(state, s);
  form.MenuClick(2);
  EXPECT_TRUE(std::filesystem::exists(dir / "Office.1.pdf"));
  EXPECT_TRUE(prompt.asked().empty());
}

// The server service on loopback: keeps what reaches it within the wait.
class Listener {
 public:
  // The port is left at 0 in the zeroed address, which lets the system pick a free one;
  // getsockname then reads back which it was. Parallel test runs therefore do not collide on a
  // fixed port.
  Listener() {
    s_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(s_); }
  // Waits up to waitMs for the first datagram and then 100 ms for each further one, so an
  // unexpected second datagram is caught as well. An empty result means that nothing came within
  // the wait.
  std::vector<std::string> Take(int waitMs) {
    std::vector<std::string> got;
    // Larger than the biggest UDP payload over IPv4, 65507 bytes, so a datagram is not cut short.
    // Being static, it is shared by all listeners.
    static char buf[65536];
    pollfd p{s_, POLLIN, 0};
    while (poll(&p, 1, waitMs) == 1) {
      const ssize_t n = recv(s_, buf, sizeof buf, 0);
      if (n >= 0) got.emplace_back(buf, static_cast<std::size_t>(n));
      waitMs = 100;
    }
    return got;
  }
  std::uint16_t port = 0;

 private:
  int s_ = -1;
};

// Saves the unit to a file first and then sends it, so the file serves as the reference for what
// the datagram must contain once it is unwrapped.
TEST_F(Viewer, SaveToServerSendsOneDatagramOfTheSavedRecord) {
  // An installed program, so that the record's software lists are not empty.
  state.SoftInfo.Installed.push_back({"Editor", "2.1", "/opt/editor", "Example", "", ""});
  Listener server;
  state.Exchange.serverPort = server.port;
  // Removes the wait that follows an upload, which would only slow the test down.
  state.Exchange.uploadSettleWaitMs = 0;
  std::string typed;
  // Plays the user in the server dialog. The name is captured by reference, so setting typed
  // before each click on the menu is enough to change the entry.
  modal = [&typed](QDialog& d) {
    auto* f = dynamic_cast<Form6*>(&d);
    ASSERT_NE(f, nullptr);
    f->Text1()->setText(QString::fromStdString(typed));
    f->Command1Click();
  };
  save = std::make_unique<formfakes::ScriptedSaveDialog>(
      SaveDialogAnswer{(dir / "saved").string(), 1});
  Form2 form(state, Services());
  form.MenuClick(0);
  const std::string saved = testsupport::ReadFile(dir / "saved.dat");
  ASSERT_FALSE(saved.empty());

  typed = "";
  form.MenuClick(1);
  // An empty name sends nothing, and the check after it makes sure that no message about a failed
  // sending appears either.
  EXPECT_TRUE(server.Take(200).empty());
  EXPECT_TRUE(prompt.asked().empty() || prompt.asked().back().text.rfind("Nothing", 0) != 0);

  typed = "127.0.0.1";
  form.MenuClick(1);
  const auto got = server.Take(3000);
  ASSERT_EQ(got.size(), 1u);
  const std::string& d = got[0];
  const std::size_t at = d.find(".WNC@|");
  ASSERT_NE(at, std::string::npos);
  // The prefix is the MAC address without its colons, cut to the last eight digits:
  // 02:11:22:33:44:55 gives 22334455.
  EXPECT_EQ(d.substr(0, at), "22334455");
  QByteArray b64;
  // Skips the five characters ".WNC@" and starts at the first bar. The bars only divide the Base64
  // text and have to be dropped before decoding.
  for (char ch : d.substr(at + 5))
    if (ch != '|') b64 += ch;
  const std::string wnc = QByteArray::fromBase64(b64).toStdString();
  ASSERT_GE(wnc.size(), 7u);
  // A seven-character end mark follows the compressed data and must be cut off before unpacking.
  EXPECT_EQ(wnc.substr(wnc.size() - 7), "##wnc##");
  std::string back, why;
  ASSERT_TRUE(lzsstest::Unpack(wnc.substr(0, wnc.size() - 7), saved.size(), &back, &why)) << why;
  dat::UnitRecord sent, onDisk;
  ASSERT_TRUE(dat::DecodeUnitRecord(back, &sent).ok());
  ASSERT_TRUE(dat::DecodeUnitRecord(saved, &onDisk).ok());
  // The version date is blanked on both sides, as the two records are made at different moments.
  // Encoding both again then compares the remaining fields without listing them.
  sent.Datoversjon = onDisk.Datoversjon = dat::Variant();
  std::string a, b;
  ASSERT_TRUE(dat::EncodeUnitRecord(sent, &a).ok());
  ASSERT_TRUE(dat::EncodeUnitRecord(onDisk, &b).ok());
  EXPECT_TRUE(a == b);
  EXPECT_EQ(sent.Datamaskinnavn.text(), "ws-042");
  // Each program starts with a semicolon and has its six fields divided by five bars, so the two
  // empty last fields leave two bars at the end.
  EXPECT_EQ(sent.RegSoftWare.text(), ";Editor|2.1|/opt/editor|Example||");
}

// Leaves a picture of each view in each language for people to look at, and itself checks only one
// pixel per list or tree view.
TEST_F(Viewer, ScreenshotsOfEachView) {
  state.SMBios.SMBiosVersion = 23;
  std::string stored = smbiosfixture::LoadFixture(testsupport::SourceDir() /
                                                  "tests/common/smbios/fixtures/all-types-2.3.smb")
                           .StoredText();
  state.SMBios.ParseSMBiosText(stored);
  state.WmiAnswered = state.SnmpAgentAnswered = true;
  const char* views[] = {"hardware", "software", "userinfo", "wmi", "snmp", "smbios"};
  for (auto [language, tag] : {std::pair{strings::Language::kEnglish, "en"},
                               std::pair{strings::Language::kNorwegian, "nb"}}) {
    strings::SetLanguageOverride(language);
    Form2 form(state, Services());
    // The fixture's state has no installed programs, so a row is added by hand to give the
    // software view something to show.
    form.SoftwareList().AddRow({"SW@0@Zenvolta", "Zenvolta Lumitax", "software", {}});
    form.show();
    for (int i = 0; i < 6; ++i) {
      form.NavClick(i);
      QApplication::processEvents();
      const QImage shot = form.grab().toImage();
      // The lists and the tree are white where their rows end; the panes show their hosts.
      if (i != 3 && i != 4) {
        // 400 / 15 is 26 in whole numbers, about where the content starts below the frame's title,
        // and 300 pixels more is below the few rows of the lists.
        const QPoint inside(form.zvFrame2()->x() + 20, form.zvFrame2()->y() + 400 / 15 + 300);
        EXPECT_EQ(shot.pixelColor(inside).rgb(), qRgb(255, 255, 255)) << views[i];
      }
      const std::string name = std::string("form2-") + tag + "-" + views[i] + ".png";
      EXPECT_TRUE(shot.save(QString::fromStdString((testsupport::ArtifactsDir() / name).string())));
    }
  }
}

}  // namespace
}  // namespace agentforms

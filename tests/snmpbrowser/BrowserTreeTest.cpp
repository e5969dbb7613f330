// The control's tree: answers filed as nodes, the tree text written and read back, the older
// "Host:" text, the file and its dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/text/Cp1252.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/control/SNMPBrowser.h"
#include "snmpbrowser/control/TreeFile.h"
#include "tests/snmpbrowser/BrowserDouble.h"
#include "tests/support/TestSupport.h"

namespace {

using snmpbrowser::State;

// Feeds answers and stored texts into a control without a network and compares the nodes that
// result. Answer sets the shared request state and hands one answer to AddTreeview, which files it
// under its host and caption; GetDataFile writes the nodes as lines, and OpenFile reads such
// lines, or the older form, into a second control. The request state is global, so it is reset
// before and after each test. The device knowledge double supplies the vendor names and images
// that the expected nodes show.
class BrowserTree : public ::testing::Test {
 protected:
  void SetUp() override {
    snmpbrowser::ResetSnmpState();
    // With this flag on, a node read from a text shows its key after its text, as in "B - b", so
    // the exact texts compared here need it off.
    State().DebugOpt = false;
  }
  void TearDown() override {
    snmpbrowser::ResetSnmpState();
    State().DebugOpt = false;
  }
  // One answer as the receive handler hands it over after a get.
  void Answer(snmpbrowser::SNMPBrowser& c, std::string host, std::string oid, std::string value,
              std::string caption = "System MIB", std::string community = "public") {
    // The request state has to be set before AddTreeview, which reads the kind to decide whether
    // the walk root applies and the caption to choose the section. The parameters are taken by
    // value because AddTreeview wants strings it may change.
    State().RequestKind = "GetRequest";
    State().RequestCaption = caption;
    State().LastAnswerOid = oid;
    std::string status = "0";
    c.AddTreeview(host, status, oid, value, community);
  }
  const snmpbrowser::BrowserNode* Node(const std::string& key) { return control.tree().Find(key); }
  // Declared before the control, so it is registered before the control is built and is withdrawn
  // only after the control is gone.
  snmptest::BrowserDouble knowledge;
  snmpbrowser::SNMPBrowser control{false};
};

TEST_F(BrowserTree, SysObjectIdOfA3ComDeviceMakesTheHostAndItsThreeChildren) {
  Answer(control, "10.0.0.5", "1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.43.1.8.5");
  const auto* host = Node("10.0.0.5");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->text, "10.0.0.5");
  EXPECT_EQ(host->image, "3com");
  ASSERT_EQ(host->children.size(), 3u);
  EXPECT_EQ(host->children[0]->text, "Community: public");
  EXPECT_EQ(host->children[1]->text, "3Com SuperStack");
  // The vendor node's key holds the object identifier twice. With it once, the key would be that
  // of the value node under "System MIB", and one of the two would be refused as a duplicate.
  EXPECT_EQ(host->children[1]->key, "10.0.0.51.3.6.1.2.1.1.2.01.3.6.1.2.1.1.2.0");
  EXPECT_EQ(host->children[2]->text, "System MIB");
  ASSERT_TRUE(Node("10.0.0.51.3.6.1.2.1.1.2.0"));
  EXPECT_EQ(Node("10.0.0.51.3.6.1.2.1.1.2.0")->parent->key, "10.0.0.5System MIB");

  // sysName joins the host's text once.
  Answer(control, "10.0.0.5", "1.3.6.1.2.1.1.5.0", "core1");
  Answer(control, "10.0.0.5", "1.3.6.1.2.1.1.5.0", "core1");
  // The host pointer was taken before these answers, so nodes have to keep their address while the
  // tree grows.
  EXPECT_EQ(host->text, "10.0.0.5 (core1)");
  // Answering again updates the value node in place.
  Answer(control, "10.0.0.5", "1.3.6.1.2.1.1.5.0", "core2");
  EXPECT_EQ(Node("10.0.0.51.3.6.1.2.1.1.5.0")->text, "core2");
}

TEST_F(BrowserTree, WalkAnswersOutsideTheirRootAreNotFiled) {
  State().RequestKind = "GetNextRequest";
  // The root ends in a dot and names one column of the interface table. The second identifier
  // below lies in the next column, which is where a walk arrives once it has passed the last row.
  State().WalkRoot = "1.3.6.1.2.1.2.2.1.2.";
  State().RequestCaption = "Network";
  for (const auto& [oid, filed] : std::vector<std::pair<std::string, bool>>{
           {"1.3.6.1.2.1.2.2.1.2.1", true}, {"1.3.6.1.2.1.2.2.1.3.1", false}}) {
    State().LastAnswerOid = oid;
    std::string host = "h", status, name = oid, value = "eth0", community = "public";
    control.AddTreeview(host, status, name, value, community);
    EXPECT_EQ(Node("h" + oid) != nullptr, filed) << oid;
  }
  // WalkRoot is still set here; Answer changes the kind to a get, and that alone lifts the check.
  Answer(control, "h", "1.3.6.1.2.1.2.2.1.3.1", "6");  // the same to a get is filed
  EXPECT_TRUE(Node("h1.3.6.1.2.1.2.2.1.3.1"));
}

TEST_F(BrowserTree, TreeTextRoundTripsIntoAFreshControl) {
  Answer(control, "10.0.0.5", "1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.43.1.8.5");
  const std::string text = control.GetDataFile();
  // A line holds parent key, key, text and image, each followed by its marker; a node without a
  // parent has "root" in the first field.
  EXPECT_EQ(text.rfind("root|P|10.0.0.5|K|10.0.0.5|T|3com|I|\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("10.0.0.5|P|10.0.0.5community|K|Community: public|T|default|I|\r\n"),
            std::string::npos);

  snmpbrowser::SNMPBrowser fresh{false};
  // OpenFile takes a string it may change, so it gets a copy.
  std::string data = text;
  fresh.OpenFile(data);
  ASSERT_EQ(fresh.tree().size(), control.tree().size());
  for (std::size_t i = 0; i < fresh.tree().size(); ++i) {
    const auto& a = *control.tree().Nodes()[i];
    const auto& b = *fresh.tree().Nodes()[i];
    EXPECT_EQ(b.key, a.key);
    // Only the first node, the host, gets the offline mark; its children keep their texts.
    EXPECT_EQ(b.text, i == 0 ? a.text + " [Offline]" : a.text);
    EXPECT_EQ(b.image, a.image);
    EXPECT_EQ(b.parent ? b.parent->key : "", a.parent ? a.parent->key : "");
  }
  EXPECT_TRUE(fresh.tree().Nodes()[0]->expanded);
  // Again without Clear: every node is refused, the mark comes twice.
  fresh.OpenFile(data);
  EXPECT_EQ(fresh.tree().size(), control.tree().size());
  EXPECT_EQ(fresh.tree().Nodes()[0]->text, "10.0.0.5 [Offline] [Offline]");
}

TEST_F(BrowserTree, OpenFileCases) {
  struct Case {
    const char* name;
    std::string data;
    bool debug;
    std::vector<std::string> keys;  // the nodes added, in order
    std::string check;              // key|text|image of one node
  };
  // A refused line does not end the reading. In "missing parent", b is refused because x is no
  // node, c because b was refused, and d is still added under a.
  const std::vector<Case> cases = {
      {"image number",
       "root|P|a|K|A|T|default|I|\r\na|P|b|K|B|T|42|I|\r\n",
       false,
       {"a", "b"},
       "b|B|42"},
      {"missing parent",
       "root|P|a|K|A|T|default|I|\r\nx|P|b|K|B|T|default|I|\r\nb|P|c|K|C|T|default|I|\r\na|P|d|K|D|"
       "T|card|I|\r\n",
       false,
       {"a", "d"},
       "d|D|card"},
      {"debug keys",
       "root|P|a|K|A|T|default|I|\r\na|P|b|K|B|T|disk|I|\r\n",
       true,
       {"a", "b"},
       "b|B - b|disk"},
      // Only lines ended by CR LF are read: a text cut inside its last line adds no node
      // made of that line and the fields of the one before.
      {"last line without CR LF",
       "root|P|a|K|A|T|default|I|\r\na|P|b|K|B|T|cpu|I|",
       false,
       {"a"},
       "a|A [Offline]|default"},
      {"cut inside the last line",
       "root|P|a|K|A|T|default|I|\r\na|P|b|K|B|T|cpu|I|\r\na|P|c|K|Cu",
       false,
       {"a", "b"},
       "b|B|cpu"},
      {"one line without CR LF", "root|P|a|K|A|T|default|I|", false, {}, ""},
      {"neither form", "junk|P|a|K|A|T|default|I|\r\n", false, {}, ""},
      {"no image number", "root|P|a|K|A|T|nosuch|I|\r\n", false, {}, ""},
  };
  for (const Case& c : cases) {
    snmpbrowser::SNMPBrowser fresh{false};
    fresh.SetDebugOpt(c.debug);
    std::string data = c.data;
    fresh.OpenFile(data);
    std::vector<std::string> keys;
    for (const auto& n : fresh.tree().Nodes()) keys.push_back(n->key);
    EXPECT_EQ(keys, c.keys) << c.name;
    if (!c.check.empty()) {
      // Split at the first bar only: "b|B|42" gives the key "b" and "B|42", which is compared with
      // text and image joined the same way.
      const auto parts = std::vector<std::string>{c.check.substr(0, c.check.find('|')),
                                                  c.check.substr(c.check.find('|') + 1)};
      const auto* n = fresh.tree().Find(parts[0]);
      ASSERT_TRUE(n) << c.name;
      EXPECT_EQ(n->text + "|" + n->image, parts[1]) << c.name;
    }
  }
  State().DebugOpt = false;
}

// The tree holds a bounded number of nodes, whatever a text or a device sends: the rest is
// left out as nodes the tree refuses, and answers filed later are refused alike.
TEST_F(BrowserTree, TheTreeStopsAtItsNodeBound) {
  std::string data;
  // The loop runs one past the bound, so the keys go from t0 to t followed by the bound itself,
  // and exactly the last one must be refused.
  for (std::size_t i = 0; i <= snmpbrowser::kMaxTreeNodes; ++i) {
    data += "root|P|t" + std::to_string(i) + "|K|x|T||I|\r\n";
  }
  // A text over the byte limit is refused whole, which would leave the tree empty and say nothing
  // about the node bound.
  ASSERT_LE(data.size(), snmpbrowser::kMaxTreeTextBytes);
  control.OpenFile(data);
  EXPECT_EQ(control.tree().size(), snmpbrowser::kMaxTreeNodes);
  EXPECT_FALSE(Node("t" + std::to_string(snmpbrowser::kMaxTreeNodes)));
  Answer(control, "10.0.0.9", "1.3.6.1.2.1.1.5.0", "late");
  EXPECT_FALSE(Node("10.0.0.9"));
  EXPECT_EQ(control.tree().size(), snmpbrowser::kMaxTreeNodes);
}

TEST_F(BrowserTree, StoredTextsCannotForgeLinesOrNodes) {
  State().RequestKind = "GetRequest";
  Answer(control, "h", "1.3.6.1.2.1.1.1.0",
         "Cisco IOS\r\nline two|I|\r\nroot|P|evil|K|x|T|default");
  const std::string text = control.GetDataFile();
  // One line per node, and the value's line keeps its text on one line.
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, control.tree().size());
  snmpbrowser::SNMPBrowser fresh{false};
  std::string data = text;
  fresh.OpenFile(data);
  EXPECT_FALSE(fresh.tree().HasNode("evil"));
  ASSERT_TRUE(fresh.tree().Find("h1.3.6.1.2.1.1.1.0"));
  // The line breaks became spaces and each marker got a space after its first bar, so the text
  // read back is this altered form and not the value as it was sent.
  EXPECT_EQ(fresh.tree().Find("h1.3.6.1.2.1.1.1.0")->text,
            "Cisco IOS line two| I| root| P|evil| K|x| T|default");
}

TEST(TreeTextField, MarkersCannotFormAtTheFieldsEdges) {
  // A field stands between bars, so a marker can form with its neighbours: "T" after "|K|" and
  // before "|T|" would read "|K|T|T|", where the first "|T|" comes too early. "x|" needs no space,
  // as "x||T|" still splits at the right place. CR LF becomes one space, and so does a lone CR or
  // LF.
  for (const auto& [field, safe] :
       std::vector<std::pair<std::string, std::string>>{{"T", " T"},
                                                        {"K|x", " K|x"},
                                                        {"x|P", "x| P"},
                                                        {"a|I|b", "a| I|b"},
                                                        {"|P|K|", "| P| K|"},
                                                        {"Tx", "Tx"},
                                                        {"x|", "x|"},
                                                        {"a\r\nb\rc\nd", "a b c d"}}) {
    EXPECT_EQ(snmpbrowser::SafeField(field), safe) << field;
  }
}

TEST_F(BrowserTree, OlderHostTextReplaysIntoAFreshControl) {
  snmpbrowser::ResetSnmpState();  // no request since: still filed
  const std::string older =
      "Host:10.1.1.1\r\nCommunity:private\r\n1.3.6.1.2.1.1.2.0|System MIB|1.3.6.1.4.1.43.1\r\n"
      "1.3.6.1.2.1.1.5.0|System MIB|sw1\r\n1.3.6.1.2.1.2.2.1.2.1|Network|port 1\r\nshort\r\n";
  std::string data = older;
  control.OpenFile(data);
  const auto* host = Node("10.1.1.1");
  ASSERT_TRUE(host);
  // The name joins the host's text before the offline mark, so the mark is set after the lines are
  // replayed. The line "short" has no bars and adds nothing.
  EXPECT_EQ(host->text, "10.1.1.1 (sw1) [Offline]");
  EXPECT_EQ(Node("10.1.1.1community")->text, "Community: private");
  ASSERT_TRUE(Node("10.1.1.11.3.6.1.2.1.2.2.1.2.1"));
  EXPECT_EQ(Node("10.1.1.11.3.6.1.2.1.2.2.1.2.1")->parent->key, "10.1.1.1Network");
  // The older form stores no image; this one comes from the device knowledge, so the replayed
  // lines pass through the same decoding as live answers.
  EXPECT_EQ(Node("10.1.1.11.3.6.1.2.1.2.2.1.2.1")->image, "card");

  // Its lines too are read only where CR LF ends them.
  snmpbrowser::SNMPBrowser fresh{false};
  std::string cut =
      "Host:10.1.1.2\r\nCommunity:private\r\n1.3.6.1.2.1.1.5.0|System MIB|sw2\r\n"
      "1.3.6.1.2.1.1.6.0|System MIB|attic";
  fresh.OpenFile(cut);
  ASSERT_TRUE(fresh.tree().Find("10.1.1.2"));
  EXPECT_TRUE(fresh.tree().Find("10.1.1.21.3.6.1.2.1.1.5.0"));
  EXPECT_FALSE(fresh.tree().Find("10.1.1.21.3.6.1.2.1.1.6.0"));
  for (std::string alone : {std::string("Host:10.1.1.3"), std::string("Host:")}) {
    snmpbrowser::SNMPBrowser empty{false};
    empty.OpenFile(alone);
    EXPECT_EQ(empty.tree().size(), 0u) << alone;
  }
}

// Answers both dialogs from its fields; an empty string stands for a cancelled dialog.
class ScriptedChooser : public snmpbrowser::FileChooser {
 public:
  std::string ShowOpenDialog() override { return open; }
  std::string ShowSaveDialog() override { return save; }
  std::string open, save;
};

TEST_F(BrowserTree, FileAndDialogs) {
  // The ending is compared without regard to case and needs a name before it, so ".zvb" gets a
  // second one. An empty choice stays empty, which keeps a cancelled dialog recognisable.
  for (const auto& [chosen, result] :
       std::vector<std::pair<std::string, std::string>>{{"data.txt", "data.txt.zvb"},
                                                        {"data.ZVB", "data.ZVB"},
                                                        {"DATA.zvb", "DATA.zvb"},
                                                        {".zvb", ".zvb.zvb"},
                                                        {"", ""},
                                                        {"/t/ø.Zvb", "/t/ø.Zvb"}}) {
    EXPECT_EQ(snmpbrowser::WithZvbExtension(chosen), result) << chosen;
  }
  testsupport::TempDir dir;
  ScriptedChooser chooser;
  control.SetFileChooser(&chooser);
  Answer(control, "h", "1.3.6.1.2.1.1.6.0", "Rom 5 – Bodø");
  control.SaveToFile();  // cancelled
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  chooser.save = (dir / "tree").string();
  control.SaveToFile();
  const auto file = dir / "tree.zvb";
  ASSERT_TRUE(std::filesystem::exists(file));
  // The file is in code page 1252, not UTF-8: the dash and the "ø" in the value take one byte each
  // there, so a file written without conversion would differ.
  EXPECT_EQ(testsupport::ReadFile(file), text::Utf8ToCp1252(control.GetDataFile()));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // Only the owner may read and write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  snmpbrowser::SNMPBrowser fresh{false};
  fresh.SetFileChooser(&chooser);
  chooser.open = file.string();
  std::string data;
  // An empty string makes OpenFile ask the chooser, and the file's text comes back in it,
  // converted to UTF-8 and without the offline mark.
  fresh.OpenFile(data);
  EXPECT_EQ(data, control.GetDataFile());
  ASSERT_TRUE(fresh.tree().Find("h1.3.6.1.2.1.1.6.0"));
  EXPECT_EQ(fresh.tree().Find("h1.3.6.1.2.1.1.6.0")->text, "Rom 5 – Bodø");
  // A file that is not there adds nothing and leaves the text empty.
  chooser.open = (dir / "missing.zvb").string();
  snmpbrowser::SNMPBrowser other{false};
  other.SetFileChooser(&chooser);
  std::string none;
  other.OpenFile(none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(other.tree().size(), 0u);
}

// A failed write or read is told through LastFileError; the control's members stay silent.
TEST_F(BrowserTree, FileErrorsAreKept) {
  testsupport::TempDir dir;
  ScriptedChooser chooser;
  control.SetFileChooser(&chooser);
  Answer(control, "h", "1.3.6.1.2.1.1.6.0", "Rom 5");
  // The missing folder is not created, so the save fails with ENOENT and the directory stays
  // empty.
  chooser.save = (dir / "no such folder" / "tree").string();
  control.SaveToFile();
  EXPECT_EQ(control.LastFileError(), ENOENT);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  chooser.save = (dir / "tree").string();
  control.SaveToFile();
  EXPECT_EQ(control.LastFileError(), 0);

  snmpbrowser::SNMPBrowser other{false};
  other.SetFileChooser(&chooser);
  std::string data;
  chooser.open = (dir / "missing.zvb").string();
  other.OpenFile(data);
  EXPECT_NE(other.LastFileError(), 0);
  chooser.open = dir.path().string();  // a folder
  // The failed read before left data empty; otherwise this call would take it as the text and not
  // ask the chooser.
  other.OpenFile(data);
  EXPECT_NE(other.LastFileError(), 0);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(other.tree().size(), 0u);
  chooser.open = (dir / "tree.zvb").string();
  other.OpenFile(data);
  // A successful read clears the error kept from the failures before.
  EXPECT_EQ(other.LastFileError(), 0);
  EXPECT_TRUE(other.tree().Find("h1.3.6.1.2.1.1.6.0"));
}

// A branch moved under a node added after it is written behind that node, so the text reads
// back into the same tree.
TEST_F(BrowserTree, AMovedBranchIsWrittenAfterItsNewParent) {
  snmpbrowser::BrowserTree& t = control.tree();
  // The order is a, c, x, b, d at first. The reader refuses a line whose parent it has not met, so
  // moving a under b has to take a, c and d behind b.
  ASSERT_EQ(t.AddNode("", "a", "A", ""), 0);
  ASSERT_EQ(t.AddNode("a", "c", "C", ""), 0);
  ASSERT_EQ(t.AddNode("", "x", "X", ""), 0);
  ASSERT_EQ(t.AddNode("", "b", "B", ""), 0);
  ASSERT_EQ(t.AddNode("a", "d", "D", ""), 0);
  ASSERT_EQ(t.MoveNode("a", "b"), 0);
  std::vector<std::string> keys;
  for (const auto& n : t.Nodes()) keys.push_back(n->key);
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "b", "a", "c", "d"}));
  // Moving under an earlier node keeps the order.
  ASSERT_EQ(t.MoveNode("d", "x"), 0);
  keys.clear();
  for (const auto& n : t.Nodes()) keys.push_back(n->key);
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "b", "a", "c", "d"}));

  std::string data = control.GetDataFile();
  snmpbrowser::SNMPBrowser fresh{false};
  fresh.OpenFile(data);
  EXPECT_EQ(fresh.tree().size(), 5u);
  ASSERT_TRUE(fresh.tree().Find("c"));
  EXPECT_EQ(fresh.tree().Find("c")->parent->key, "a");
  EXPECT_EQ(fresh.tree().Find("a")->parent->key, "b");
  EXPECT_EQ(fresh.tree().Find("d")->parent->key, "x");
}

// A small reader of the tree text: split at CR LF, then at the four markers.
std::vector<std::vector<std::string>> ReadTreeText(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  // Text after the last CR LF is dropped, as the control's own reader does.
  for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos;
       pos = end + 2) {
    std::string line = text.substr(pos, end - pos);
    std::vector<std::string> fields;
    // Each marker is searched in what the one before left over: "root|P|h|K|h|T||I|" gives "root",
    // "h", "h" and an empty image. This works only while no field contains a marker.
    for (const char* m : {"|P|", "|K|", "|T|", "|I|"}) {
      const std::size_t at = line.find(m);
      fields.push_back(line.substr(0, at));
      // Without the marker the whole rest becomes this field and the later ones are empty, so a
      // row has four fields in any case.
      line = at == std::string::npos ? "" : line.substr(at + 3);
    }
    rows.push_back(fields);
  }
  return rows;
}

TEST_F(BrowserTree, EveryNodeComesBackThroughASimpleReader) {
  Answer(control, "h", "1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.43.1");
  // This value carries a line break and two markers, which would add a row or shift the fields if
  // they were written as they are.
  Answer(control, "h", "1.3.6.1.2.1.1.1.0", "two\r\nlines |K| and |P| marks");
  Answer(control, "h", "1.3.6.1.2.1.2.2.1.2.1", "eth0", "Network");
  const auto rows = ReadTreeText(control.GetDataFile());
  // Fatal, because the loop uses one index for both lists; it also relies on the lines being in
  // node order.
  ASSERT_EQ(rows.size(), control.tree().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& n = *control.tree().Nodes()[i];
    EXPECT_EQ(rows[i][0], n.parent ? n.parent->key : "root");
    EXPECT_EQ(rows[i][1], n.key);
    // The node may hold the raw value while the line holds its safe form, so the expected text
    // goes through SafeField too.
    EXPECT_EQ(rows[i][2], snmpbrowser::SafeField(n.text));
    EXPECT_EQ(rows[i][3], n.image);
  }
}

}  // namespace

/*
 * Pings the checked units of a list one after another and writes each outcome into its line. The
 * lines come from the navigation tree's selected node, with addresses looked up in the unit
 * recordset. The run works on the interface thread and yields through DoEvents, so a stop or close
 * click is handled in the middle of it. Those clicks only clear running_, which the loop tests
 * before each line; EndRun then restores the controls and reports.
 */
#include "manager/forms/frmMultiPing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <memory>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Call.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"
#include "platform/jet/Recordset.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

std::string KeyOf(const QTreeWidgetItem* node) {
  return node->data(0, ui::kKeyRole).toString().toStdString();
}

std::string ImageOf(const QTreeWidgetItem* node) {
  return node->data(0, ui::kImageKeyRole).toString().toStdString();
}

// The keyed side of the list, living as long as the list.
class ListKeys : public QObject {
 public:
  // The view becomes the QObject parent and deletes this object, so no one else may delete it.
  ListKeys(QTreeWidget* view, const ui::ImageList* images) : QObject(view), list(view, images) {}
  ui::QtKeyedList list;
};

// Searches the view's direct children with dynamic_cast, as ListKeys has no Q_OBJECT macro for
// qobject_cast to use. Gives null when no ListKeys was attached.
ui::QtKeyedList* KeyedOf(QTreeWidget* view) {
  for (QObject* child : view->children())
    if (auto* keys = dynamic_cast<ListKeys*>(child)) return &keys->list;
  return nullptr;
}

}  // namespace

frmMultiPing::frmMultiPing(MultiPingContext context, QWidget* parent)
    : ctlhost::Form("frmMultiPing", parent), context_(std::move(context)) {
  // A ping function given in the context replaces the real one; an empty one would throw when
  // called.
  if (!context_.ping) context_.ping = nettools::PingAddress;
  forms::LoadForm(*this);
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command4 = forms::ControlAs<QPushButton>(*this, "Command4");
  LocalizeForm(*this, UIFontName());
  setWindowTitle("MultiPing");

  // Has to be attached before ShowUnits, because AddUnit finds the keyed list through KeyedOf and
  // adds nothing without it.
  auto* keys = new ListKeys(ListView1, context_.images);
  keys->list.Clear();
  keys->list.SetColumns({{Res(274), 2500}, {Res(246), 1500}, {Res(1629), 4500}});
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  ShowUnits();
}

// Only nodes at exactly the computed depth become lines. From a "grp" node the depth is 2, so its
// children at level 1 are walked through and their children are added. A selected node without
// children leaves the list empty.
void frmMultiPing::ShowUnits() {
  QTreeWidget* tree = context_.tvwUnits;
  const QTreeWidgetItem* selected = tree ? tree->currentItem() : nullptr;
  if (selected == nullptr || selected->childCount() == 0) return;
  // The top node lists three levels down, a group two, a type folder one.
  const std::string image = ImageOf(selected);
  const int depth = image == "root" ? 3 : image == "grp" ? 2 : 1;
  std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* node,
                                                              int level) {
    for (int i = 0; i < node->childCount(); ++i) {
      const QTreeWidgetItem* child = node->child(i);
      if (level == depth) {
        AddUnit(child);
      } else {
        walk(child, level + 1);
      }
    }
  };
  walk(selected, 1);
}

// The line is added first and the address filled in afterwards. A unit whose address is Null loses
// its line again, while one that cannot be looked up keeps its line with an empty address.
void frmMultiPing::AddUnit(const QTreeWidgetItem* node) {
  ui::QtKeyedList* list = KeyedOf(ListView1);
  const std::string key = KeyOf(node);
  if (list == nullptr || list->AddRow({key, node->text(0).toStdString(), ImageOf(node), {}}) != 0)
    return;
  QTreeWidgetItem* line = list->Item(key);
  if (line == nullptr) line = ListView1->topLevelItem(ListView1->topLevelItemCount() - 1);
  line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
  line->setCheckState(0, Qt::Unchecked);
  jet::Recordset* rs = db::Db().rsUnits.get();
  std::int32_t id = 0;
  // A key whose part before "@" is no 32-bit number names no unit.
  if (rs == nullptr || !commands::UnitIdOfKey(key, &id)) return;
  if (!rs->FindFirst("[ID] = " + std::to_string(id)).ok() || rs->NoMatch()) return;
  const jet::Value address = rs->ValueOrNull("IPAdr");
  if (address.IsNull()) {
    list->RemoveRow(key);
    return;
  }
  line->setText(1, QString::fromStdString(address.ToText()));
}

// Run reads each check mark when it reaches the line, not at the start.
void frmMultiPing::Command4_Click() {
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void frmMultiPing::Command1_Click() {
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void frmMultiPing::Command3_Click() {
  Unload();
}

// Clicks waiting in the queue are handled here, which is how running_ can turn false during Run.
void frmMultiPing::DoEvents() {
  QApplication::processEvents();
  if (onStep) onStep();
}

// Starts from the list's own font, so only the weight of the result cell differs.
void frmMultiPing::SetResult(QTreeWidgetItem* line, const std::string& text, const QColor& color) {
  line->setText(2, QString::fromStdString(text));
  QFont font = ListView1->font();
  font.setBold(true);
  line->setFont(2, font);
  line->setForeground(2, color);
}

// Starts a run or, during one, asks it to stop. The second click arrives from inside Run's
// DoEvents, so it must return at once and leave the clean-up to EndRun.
void frmMultiPing::Command2_Click() {
  if (running_) {
    running_ = false;  // the run ends before its next unit
    return;
  }
  // Set before Run, whose loop would otherwise end before its first line.
  running_ = true;
  Command4->setEnabled(false);
  Command1->setEnabled(false);
  Command3->setEnabled(false);
  Command2->setText(QString::fromStdString(Res(2602)));
  ListView1->setCursor(Qt::WaitCursor);
  Run();
}

void frmMultiPing::Run() {
  bool started = false;
  std::string error;
  try {
    started = nettools::WinsockStartup();
    if (started) {
      const int count = ListView1->topLevelItemCount();
      // The window may go while the loop yields: its lines are reached through a guard.
      const QPointer<QTreeWidget> list = ListView1;
      for (int i = 0; i < count && running_ && list; ++i) {
        QTreeWidgetItem* line = list->topLevelItem(i);
        if (line == nullptr || line->checkState(0) != Qt::Checked) continue;
        list->setCurrentItem(line);
        list->scrollToItem(line);
        // Shows the highlighted line before the ping blocks the thread. A stop clicked here still
        // lets this unit finish, as running_ is tested only at the head of the loop.
        DoEvents();
        if (!list) break;
        const std::string address = line->text(1).toStdString();
        nettools::EchoReply reply;
        std::int32_t status = context_.ping(address, reply);
        DoEvents();
        QThread::msleep(100);
        // A failed first ping gets one more try after the 100 ms pause, and only the last status
        // is shown. Status 0 means a reply came.
        if (status != 0) status = context_.ping(address, reply);
        if (!list) break;
        if (status == 0) {
          SetResult(line,
                    nettools::IcmpStatusText(status) +
                        ". Time : " + std::to_string(reply.RoundTripTime) + " ms",
                    QColor(0, 128, 0));
        } else {
          SetResult(line, nettools::IcmpStatusText(status), QColor(255, 0, 0));
        }
        DoEvents();
      }
      nettools::StopWinsock();
      // Tells EndRun that Winsock is already stopped. After an exception in the loop started is
      // still true, and EndRun does the stopping.
      started = false;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  EndRun(started, !running_, error);
}

// The controls are restored before the message box opens, so the window is usable again once it is
// dismissed. A non-empty error is shown as critical; finished and stopped runs share the other
// message. Without a prompt nothing is shown.
void frmMultiPing::EndRun(bool started, bool stopped, const std::string& error) {
  (void)stopped;
  running_ = false;
  Command2->setText(QString::fromStdString(Res(2601)));
  Command4->setEnabled(true);
  Command1->setEnabled(true);
  Command3->setEnabled(true);
  ListView1->unsetCursor();
  if (started) nettools::StopWinsock();
  if (context_.prompt == nullptr) return;
  if (!error.empty()) {
    context_.prompt->MsgBox(error, ui::kVbCritical, context_.title);
  } else {
    context_.prompt->MsgBox(Res(2603), ui::kVbInformation, context_.title);
  }
}

void frmMultiPing::closeEvent(QCloseEvent* event) {
  // During a run the close box only stops it: unloading inside the loop would leave it
  // working on a destroyed window. The next press closes.
  if (running_) {
    running_ = false;
    // Ignoring the event keeps the window open while the loop winds down.
    event->ignore();
    return;
  }
  ctlhost::Form::closeEvent(event);
  Unload();
}

// With a window 400 high and a strip of 60 the list gets 340. A window lower than the strip gives
// 0, not a negative height.
void frmMultiPing::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  // The list takes what the button strip leaves.
  if (auto* strip = forms::ControlAs<QWidget>(*this, "picButtom"))
    ListView1->setGeometry(0, 0, width(), std::max(0, height() - strip->height()));
}

// The context function is called at each opening, so every window is built from a fresh context
// and not from one taken at registration.
void RegisterMultiPingForm(ctlhost::FormRegistry& forms,
                           std::function<MultiPingContext()> context) {
  forms.Register("frmMultiPing", [context] { return new frmMultiPing(context()); });
}

}  // namespace manager

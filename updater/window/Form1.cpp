/*
 * Builds the updater's main window and implements the view calls through which an update run shows
 * its progress. Button clicks call into the updater core on the window's own thread, and Yield
 * keeps the window painted and answering while such a call lasts. The constructor makes the
 * widgets; Load then reads the settings and starts the core's form load. The flags loading_ and
 * ending_ tell EnableButtons and closeEvent which phase the program is in.
 */
#include "updater/window/Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cstdlib>
#include <map>

#include "common/ui/Prompt.h"
#include "common/ui/ScreenFit.h"
#include "common/ui/zv3DLine.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/gdi/System.h"
#include "updater/core/Products.h"
#include "updater/core/Startup.h"
#include "updater/core/UpdateRun.h"
#include "updater/core/UpdaterState.h"
#include "updater/window/Artwork.h"
#include "updater/window/Form1Layout.h"
#include "updater/window/Form2.h"
#include "updater/window/ProgressBar.h"
#include "updater/window/WindowPrompt.h"
#include "updater/window/cAnimControl.h"

namespace updalink {

namespace {

QFont SansSerif(bool bold = false) {
  return gdi::MakeFont("MS Sans Serif", 8.25, bold);
}

// The saved properties of the window's two bars.
ctlhost::PropertyBag SavedBar() {
  using com::Value;
  // Both bars are loaded from this one bag, so a change here alters the two together.
  ctlhost::PropertyBag bag;
  bag.WriteProperty("Value", Value(0), Value(50));
  bag.WriteProperty("Theme", Value(9), Value(1));
  bag.WriteProperty("TextStyle", Value(2), Value(1));
  bag.WriteFont("TextFont", ctlhost::StdFont("MS Sans Serif", 8.25), ctlhost::StdFont("", 0));
  bag.WriteProperty("TextEffectColor", Value(0xFFFFFF), Value(0xC8C8C8));
  bag.WriteProperty("TextEffect", Value(5), Value(1));
  return bag;
}

// Row 0 has no fixed text: its line names the server and is written by ShowServer.
const char* const kSteps[] = {nullptr, "Ser etter oppdateringer", "Laster ned oppdateringer",
                              "Installerer oppdateringer"};

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent), prompt_(std::make_unique<WindowPrompt>()) {
  setObjectName("Form1");
  setWindowTitle(updater::kTitle);
  setFixedSize(Pixels(kForm1Width), Pixels(kForm1Height));
  setWindowIcon(QIcon(QPixmap::fromImage(MarkerIcon(Marker::kTick))));
  setFont(SansSerif());

  // Keyed by the layout's own names, not by the strings passed to place, which are gone once it
  // returns.
  std::map<std::string_view, QWidget*> made;
  auto place = [&](QWidget* w, const std::string& name) {
    w->setObjectName(QString::fromStdString(name));
    for (const Placement& p : kForm1Layout)
      if (p.name == name) {
        // made.at throws for a container not yet placed, so a container must be placed before what
        // it holds. The parent is set before the geometry, which is relative to it.
        if (!p.container.empty()) w->setParent(made.at(p.container));
        ctlhost::SetTwipsGeometry(w, p.rect);
        made[p.name] = w;
      }
  };

  auto* picture3 = new ArtworkPanel(ArtworkPanel::kTexture, this);
  place(picture3, "Picture3");
  auto* picture2 = new QWidget(this);
  place(picture2, "Picture2");
  auto* label1 = new QLabel("Zenvolta Internett oppdatering", this);
  label1->setFont(SansSerif(true));
  place(label1, "Label1");
  label2_ = new QLabel(this);
  label2_->setWordWrap(true);
  label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(label2_, "Label2");
  // It reaches past the white panel's right edge.
  ui::FitLabelToText(*label1);
  picAVI_ = new QWidget(this);
  picAVI_->setAutoFillBackground(true);
  place(picAVI_, "picAVI");
  picAVI_->hide();
  line2_ = new ui::zv3DLine(this, ui::zv3DLine::kUpdaterLine1);
  place(line2_, "zv3DLine2");

  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    picStat_[i] = new QLabel(this);
    picStat_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(picStat_[i], "picStat" + n);
    lblStat_[i] = new QLabel(this);
    place(lblStat_[i], "lblStat" + n);
    if (i > 0) lblStat_[i]->setText(QString::fromUtf8(kSteps[i]));
  }
  // Needs label2_ and lblStat_[0], so it comes after the loop; Load calls it again once the host
  // has been read.
  ShowServer();
  lblStatus_ = new QLabel(this);
  place(lblStatus_, "lblStatus");
  lblSize_ = new QLabel(this);
  place(lblSize_, "lblSize");

  const ctlhost::PropertyBag saved = SavedBar();
  bar1_ = new ProgressBar(this);
  bar2_ = new ProgressBar(this);
  for (ProgressBar* bar : {bar1_, bar2_}) {
    place(bar, bar == bar1_ ? "ProgressBar1" : "ProgressBar2");
    bar->ambient().DisplayName = bar == bar1_ ? "ProgressBar1" : "ProgressBar2";
    bar->ReadProperties(saved);
  }

  picture1_ = new QWidget(this);
  place(picture1_, "Picture1");
  line1_ = new ui::zv3DLine(this, ui::zv3DLine::kUpdaterLine1);
  place(line1_, "zv3DLine1");
  auto* picture4 = new ArtworkPanel(ArtworkPanel::kLogo, this);
  place(picture4, "Picture4");
  command3_ = new QPushButton("Oppsett", this);
  place(command3_, "Command3");
  command2_ = new QPushButton("Start", this);
  place(command2_, "Command2");
  command1_ = new QPushButton("Avbryt", this);
  place(command1_, "Command1");
  // The panel and the line must both be placed by now, as the line takes over the panel's width.
  Picture1Resize();

  connect(command1_, &QPushButton::clicked, this, [] { updater::Command1Click(); });
  // RunUpdate works inside this click handler, and Yield can deliver further clicks before it
  // returns; a button that must not be used meanwhile has to be disabled through EnableButtons.
  connect(command2_, &QPushButton::clicked, this, [] { updater::RunUpdate(); });
  connect(command3_, &QPushButton::clicked, this, [this] { Command3Click(); });
}

// Defined here, where cAnimControl is a complete type, as a unique_ptr needs that to delete its
// object.
Form1::~Form1() = default;

// Takes over the prompt and destroys the earlier one. It must not be null, since Inform and Ask
// use it untested.
void Form1::SetPrompt(std::unique_ptr<ui::Prompt> prompt) {
  prompt_ = std::move(prompt);
}

QPushButton* Form1::Button(int index) const {
  return index == 1 ? command1_ : index == 2 ? command2_ : command3_;
}

void Form1::ShowServer() {
  const std::string& host = updater::State().UpdateHost;
  label2_->setText(QString::fromStdString("Sjekker " + host +
                                          " for oppdateringer av din versjon av Zenvolta Lumitax"));
  // The wrapped line needs two lines' room.
  ui::FitLabelToText(*label2_);
  lblStat_[0]->setText(QString::fromStdString("Kobler til " + host));
}

void Form1::Load(const std::vector<std::string>& arguments) {
  // Holds just for the length of the load, because EnableButtons shows a hidden window while it is
  // set.
  loading_ = true;
  // The server's name is a setting: the texts that name it are written before the load can
  // show them.
  updater::ReadMachineSettings();
  ShowServer();
  updater::FormLoad(arguments);
  loading_ = false;
}

void Form1::Picture1Resize() {
  line1_->resize(picture1_->width(), line1_->height());
}

void Form1::Command3Click() {
  Form2 dialog(this);
  dialog.exec();
}

void Form1::MarkStep(int row, updater::StepMark mark) {
  // Rows 0 to 3 are the ones the constructor fills; another row is ignored rather than used as an
  // index.
  if (row < 0 || row > 3) return;
  const Marker m = mark == updater::StepMark::kCurrent ? Marker::kHand
                   : mark == updater::StepMark::kDone  ? Marker::kTick
                                                       : Marker::kCross;
  picStat_[row]->setPixmap(QPixmap::fromImage(MarkerIcon(m)));
  lblStat_[row]->setFont(SansSerif(mark == updater::StepMark::kCurrent));
  // repaint draws at once instead of waiting for the event loop, which may not run again until the
  // next Yield.
  picStat_[row]->repaint();
  lblStat_[row]->repaint();
}

void Form1::SetStatus(const std::string& text) {
  lblStatus_->setText(QString::fromStdString(text));
  lblStatus_->repaint();
}

// Called for each block of a download, so it leaves the painting to the event loop instead of
// forcing a repaint each time.
void Form1::SetSize(const std::string& text) {
  lblSize_->setText(QString::fromStdString(text));
}

void Form1::SetHeader(const std::string& text) {
  label2_->setText(QString::fromStdString(text));
  ui::FitLabelToText(*label2_);
  label2_->repaint();
}

void Form1::ShowBar(int bar, const updater::ProgressBar& state) {
  // Two types share a name here: state is the core's bar with the numbers, b the widget that draws
  // them.
  ProgressBar* b = Bar(bar);
  if (!b) return;
  // The limits go first so that the value is set against the range it belongs to; unchanged limits
  // are skipped.
  if (b->Max() != state.Max()) b->SetMax(state.Max());
  if (b->Min() != state.Min()) b->SetMin(state.Min());
  // The bar's picture is complete here; the window shows it when the run next yields.
  b->SetValue(state.Value());
}

void Form1::Animate(bool playing) {
  // The run ignores the animation's errors.
  if (playing) {
    // Made at the first start and kept for later ones. A stop before any start finds no control
    // and just hides the panel.
    if (!anim_) anim_ = std::make_unique<cAnimControl>();
    anim_->SetAutoPlay(true);
    anim_->SetCentre(true);
    anim_->SetTransparent(true);
    // The run skips a statement that fails: the window then shows no animation.
    (void)anim_->SetResourceFileName("shell32.dll");
    (void)anim_->SetResourceId(170);
    (void)anim_->SetOwner(picAVI_);
    picAVI_->show();
    picAVI_->raise();
    anim_->StartPlay(0, -1, -1);
  } else {
    if (anim_) anim_->StopPlay();
    picAVI_->hide();
  }
}

void Form1::EnableButtons(bool command1, bool command2) {
  // The load's unattended start shows the window before the run.
  if (loading_ && !isVisible()) show();
  command1_->setEnabled(command1);
  command2_->setEnabled(command2);
}

void Form1::SetCommand1Caption(const std::string& text) {
  command1_->setText(QString::fromStdString(text));
}

void Form1::Inform(const std::string& text, const std::string& title) {
  prompt_->MsgBox(text, ui::kVbOkOnly | ui::kVbInformation, title);
}

bool Form1::Ask(const std::string& text, const std::string& title) {
  constexpr int kSystemModal = 4096;
  // Any answer but Yes counts as No.
  return prompt_->MsgBox(text, ui::kVbYesNo | ui::kVbQuestion | kSystemModal, title) == ui::kVbYes;
}

void Form1::Yield() {
  // A download yields after every 2048-byte block; the window is served at most every 10 ms,
  // which keeps it painted and answering without a repaint per block.
  if (sinceYield_.isValid() && sinceYield_.elapsed() < 10) return;
  QApplication::processEvents();
  // Restarted after the events are handled, so the 10 ms count from the end of that work. With
  // blocks 1 ms apart about one call in ten serves the window; the first call does so at once, as
  // the timer is not yet valid.
  sinceYield_.start();
}

void Form1::EndProgram(int exitCode) {
  // Set before anything else so that a close during the exit does not reach FormClosed. std::exit
  // then leaves without returning and without destroying the callers' local objects.
  ending_ = true;
  if (ended) ended(exitCode);
  std::exit(exitCode);
}

void Form1::closeEvent(QCloseEvent* event) {
  event->accept();
  // FormClosed handles a close that did not come from EndProgram; once ending_ is set the exit is
  // already under way and must not be started a second time.
  if (!ending_) updater::FormClosed();
}

}  // namespace updalink

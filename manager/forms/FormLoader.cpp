/*
 * Turns a parsed form description into live Qt objects and keeps the aligned ones placed. LoadForm
 * walks the controls in file order; MakeControl builds menus, timers and image lists itself and
 * sends placed kinds through MakeWidget and then ApplyCommon. Each object is remembered by its
 * key, so a container has to come before the controls that name it. Dynamic properties left on the
 * objects are what Control and ArrangeAligned read later, and two event filters call
 * ArrangeAligned again as sizes change. Parsed descriptions stay in one cache for the life of the
 * program.
 */
#include "manager/forms/FormLoader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVariantMap>

#include <map>
#include <memory>

#include "common/ui/ImageList.h"
#include "manager/forms/FormFileData.h"
#include "manager/forms/FormKinds.h"
#include "manager/shell/TextBoxMessages.h"
#include "manager/shell/m_Common.h"
#include "manager/shell/m_ListView.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/gdi/System.h"
#include "uicontrols/AnimatedChart.h"
#include "uicontrols/zvButton.h"
#include "uicontrols/zvFormHolder.h"
#include "uicontrols/zvSplit.h"

namespace forms {

namespace {

// Set by ApplyCommon only for a nonzero alignment, so ArrangeAligned can take the mere presence of
// the property as its test.
constexpr const char* kAlignProperty = "lt_align";
constexpr const char* kKeyProperty = "lt_key";
// A map from control key to tab number, kept on the tab widget because the controls that need it
// are made after it.
constexpr const char* kTabOfProperty = "lt_tabOf";

// Gives a plain image list a QObject to live in, so the form owns it and Control finds it by key
// like any other control.
class ImageListHolder : public QObject {
 public:
  ImageListHolder(QObject* parent, QRgb maskColor) : QObject(parent), list(maskColor) {}
  ui::ImageList list;
};

// A list view's report-list side, living as long as the list.
class ListHolder : public QObject {
 public:
  // Being a child of the tree ties the lifetimes together, and it is also how ListViewOf finds the
  // holder again.
  explicit ListHolder(QTreeWidget* tree) : QObject(tree), list(*tree) {}
  manager::TreeWidgetList list;
};

// Lays out a container's aligned children whenever it changes size; installed on the
// container first, so it runs before the container's own resize handling.
class AlignFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning false lets the resize go on to the container, whose own code then sees children
  // already in place.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize)
      if (auto* w = qobject_cast<QWidget*>(watched)) ArrangeAligned(*w);
    return false;
  }
};

// Set while the aligned children are laid out, so their own resizes ask for nothing more.
int arranging = 0;

// An aligned control that changes its size by itself (a splitter dragged to a new width) makes
// room for it among the others, as the container's own resize does.
class AlignedChildFilter : public QObject {
 public:
  using QObject::QObject;
  // A change made by ArrangeAligned itself is ignored through the counter; otherwise each
  // setGeometry there would start another layout.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize || arranging > 0) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    const auto* resize = static_cast<QResizeEvent*>(event);
    // Without a valid old size there is nothing to compare with, as in the resize Qt delivers when
    // a widget is first shown.
    if (w == nullptr || w->parentWidget() == nullptr || !resize->oldSize().isValid()) return false;
    if (resize->size() != resize->oldSize()) ArrangeAligned(*w->parentWidget());
    return false;
  }
};

QString Str(const QJsonObject& o, const char* key) {
  return o.value(QLatin1String(key)).toString();
}

// Accepts a JSON boolean or a number, where any whole number but 0, such as -1, is true. A missing
// key or another type gives the fallback.
bool Flag(const QJsonObject& o, const char* key, bool fallback) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isBool()) return v.toBool();
  if (v.isDouble()) return v.toInt() != 0;
  return fallback;
}

// Only the keys present replace something; the rest comes from the base, so a control that names
// just Bold keeps the family and size it inherited.
QFont FontOf(const QJsonObject& f, const QFont& base) {
  QFont font = base;
  // The name drawn in its installed family, at the size the form was laid out with.
  gdi::SubstituteProgramFonts();
  if (f.contains("Name")) font.setFamily(Str(f, "Name"));
  if (f.contains("Size")) gdi::SetScreenPoints(font, f.value("Size").toDouble());
  if (f.contains("Bold")) font.setBold(Flag(f, "Bold", false));
  if (f.contains("Italic")) font.setItalic(Flag(f, "Italic", false));
  if (f.contains("Underline")) font.setUnderline(Flag(f, "Underline", false));
  return font;
}

// "^P" Ctrl+P, "+{F5}" Shift+F5, "{F5}" F5, as the menu editor writes them.
QKeySequence Shortcut(QString text) {
  // Each prefix is tested once, in the order ^ + %, so modifiers are understood only in that
  // order: "^+{F5}" loses "^", then "+", then its braces, and becomes "Ctrl+Shift+F5".
  QString out;
  if (text.startsWith('^')) out += "Ctrl+", text.remove(0, 1);
  if (text.startsWith('+')) out += "Shift+", text.remove(0, 1);
  if (text.startsWith('%')) out += "Alt+", text.remove(0, 1);
  if (text.startsWith('{') && text.endsWith('}')) text = text.mid(1, text.size() - 2);
  return QKeySequence(out + text);
}

QColor Colour(const QJsonValue& v) {
  // Red is the low byte: 0xC08040 gives red 0x40, green 0x80, blue 0xC0. The number is read as a
  // double because toInt gives 0 for values beyond int; the top byte is dropped.
  const auto c = static_cast<std::uint32_t>(v.toDouble());
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The panels of a status bar side by side from the left, as the platform's bar draws them:
// each its own width, widened to its text so that no text is cut (a spring panel takes the room
// the others leave too). Panels that do not fit the bar's width (a scaled screen) go on to a
// further row, the bar growing upwards to hold it, never over another panel.
class StatusPanels : public QObject {
 public:
  explicit StatusPanels(QStatusBar& bar) : QObject(&bar), bar_(bar) { bar.installEventFilter(this); }
  // The labels are plain children of the bar, not added through addWidget, so the bar's own layout
  // does not move them. The minimum height leaves a row, which is 4 less than the bar, 2 pixels
  // more than the text asks for.
  void Add(QLabel* label, int width, int autoSize) {
    panels_.push_back({label, width, autoSize});
    label->installEventFilter(this);
    bar_.setMinimumHeight(std::max(bar_.minimumHeight(), label->sizeHint().height() + 6));
    Place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const bool bar = watched == &bar_;
    // A panel's new text asks its parent, the bar, for a new layout.
    const QEvent::Type t = e->type();
    // Show counts because panels wrap only on a visible bar: a bar laid out in one row while
    // hidden is checked again once it appears.
    if ((bar && (t == QEvent::Resize || t == QEvent::Show || t == QEvent::LayoutRequest)) ||
        (!bar && t == QEvent::FontChange))
      Place();
    return false;
  }

 private:
  struct Panel {
    QLabel* label;
    int width;
    int autoSize;  // 1: the spring
  };
  // A panel designed 60 wide whose text asks for 90 becomes 94; one designed 120 wide stays at
  // 120.
  int Width(const Panel& p) const { return std::max(p.width, p.label->sizeHint().width() + 4); }
  void Place() {
    // SetHeight below resizes the bar and has the parent laid out again, and both can lead back
    // here through the event filter.
    if (placing_) return;
    placing_ = true;
    constexpr int kGap = 2;
    int fixed = 0;
    // Each panel counts with the gap after it, and room leaves out the gap before the first. On a
    // bar 300 wide, panels of 100 and 150 need 254 of 298, which leaves 44 for the spring.
    for (const Panel& p : panels_) fixed += Width(p) + kGap;
    const int room = bar_.width() - kGap;
    // A bar not shown yet has no width of its own: its panels wait for it in one row.
    if (fixed <= room || panels_.size() < 2 || !bar_.isVisible()) {
      const int spare = std::max(0, room - fixed);
      // A nonzero single_ means the bar had grown, so its one-row height comes back first; the
      // labels below take their height from the bar.
      if (single_ > 0) SetHeight(single_);
      single_ = 0;
      int x = kGap;
      for (const Panel& p : panels_) {
        const int w = Width(p) + (p.autoSize == 1 ? spare : 0);
        p.label->setGeometry(x, 2, w, std::max(1, bar_.height() - 4));
        x += w + kGap;
      }
    } else {
      // Remembered only on the change from one row to several. Taken on each pass, it would record
      // the grown height as that of a single row.
      if (single_ == 0) single_ = bar_.height();
      const int row = std::max(1, single_ - 4);
      int x = kGap, y = 2;
      // The places are worked out first, because the bar's new height is known only after the last
      // panel.
      std::vector<QRect> places;
      for (const Panel& p : panels_) {
        // Limited so that a panel starting at the left edge ends within the room, however long its
        // text.
        const int w = std::min(Width(p), std::max(1, room - kGap));
        // The first test keeps an over-wide panel from leaving an empty row before it. With room
        // 198, row 20 and three panels of 90, the third would end at 276, so it moves to y 24 and
        // the bar becomes 46 high.
        if (x > kGap && x + w > room) {
          x = kGap;
          y += row + kGap;
        }
        places.emplace_back(x, y, w, row);
        x += w + kGap;
      }
      SetHeight(y + row + 2);
      for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i].label->setGeometry(places[i]);
    }
    placing_ = false;
  }
  // A new height of the bar, and the window laid out around it again as after a resize of its
  // own (the aligned controls, then the window's resize code), and drawn anew.
  void SetHeight(int height) {
    // An unchanged height stops here, so the window is not laid out again for every new panel
    // text.
    if (bar_.height() == height) return;
    bar_.resize(bar_.width(), height);
    if (QWidget* parent = bar_.parentWidget()) {
      // Old and new size are equal on purpose: AlignFilter acts on any resize, and a
      // bottom-aligned bar is moved up by its new height there, since the resize above keeps its
      // top edge.
      QResizeEvent again(parent->size(), parent->size());
      QCoreApplication::sendEvent(parent, &again);
      parent->update();
    }
  }
  QStatusBar& bar_;
  std::vector<Panel> panels_;
  int single_ = 0;  // the bar's height of one row, while it holds more
  bool placing_ = false;
};

// The common placed properties.
void ApplyCommon(QWidget* w, const ControlSpec& c) {
  const QJsonObject& p = c.properties;
  // The font starts from the one the widget already has, which LoadForm arranged by setting the
  // form's font before making any control.
  if (p.contains("Font")) w->setFont(FontOf(p.value("Font").toObject(), w->font()));
  if (p.contains("ToolTipText")) w->setToolTip(Str(p, "ToolTipText"));
  if (p.contains("Tag")) w->setProperty("Tag", Str(p, "Tag"));
  if (p.contains("HelpContextID"))
    w->setProperty("HelpContextID", p.value("HelpContextID").toInt());
  if (p.contains("TabIndex")) w->setProperty("TabIndex", p.value("TabIndex").toInt());
  // Drawn controls are left out here and take their state from the bag. For the others the
  // background must also be filled automatically, or a plain child such as a label would not paint
  // the colour.
  if (p.contains("BackColor") && !dynamic_cast<ctlhost::DrawnControl*>(w)) {
    QPalette pal = w->palette();
    pal.setColor(w->backgroundRole(), Colour(p.value("BackColor")));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
  }
  if (p.contains("ForeColor") && !dynamic_cast<ctlhost::DrawnControl*>(w)) {
    QPalette pal = w->palette();
    pal.setColor(w->foregroundRole(), Colour(p.value("ForeColor")));
    w->setPalette(pal);
  }
  if (!Flag(p, "Enabled", true)) w->setEnabled(false);
  // Only an explicit hide is recorded. Controls without it appear together with the form, and
  // ArrangeAligned relies on that difference.
  if (!Flag(p, "Visible", true)) w->setVisible(false);
  // The size matters for aligned controls too: ArrangeAligned keeps the height of top and bottom
  // ones and the width of left and right ones.
  ctlhost::SetTwipsGeometry(w, {c.left, c.top, c.width, c.height});
  if (c.align != 0) w->setProperty(kAlignProperty, c.align);
}

// Runs while the control is being made, so the common properties from ApplyCommon are set after
// the saved state.
template <class T>
void ReadBag(T* control, const ControlSpec& c) {
  ctlhost::PropertyBag bag;
  // The form files are compiled in and tested whole; a bag that does not parse keeps the defaults.
  if (!c.bag.empty()) (void)bag.FromJson(c.bag);
  (void)control->ReadProperties(bag);  // a property it refuses keeps its default
}

// Sets only what is particular to the kind. An unknown kind gives null, which MakeControl passes
// on and LoadForm skips.
QWidget* MakeWidget(const ControlSpec& c, QWidget* parent) {
  const QJsonObject& p = c.properties;
  if (c.kind == "CommandButton") return new QPushButton(Str(p, "Caption"), parent);
  if (c.kind == "Label") {
    auto* l = new QLabel(Str(p, "Caption"), parent);
    const int a = p.value("Alignment").toInt();
    l->setAlignment((a == 1   ? Qt::AlignRight
                     : a == 2 ? Qt::AlignHCenter
                              : Qt::AlignLeft) |
                    Qt::AlignTop);
    l->setWordWrap(Flag(p, "WordWrap", true));
    return l;
  }
  if (c.kind == "TextBox" || c.kind == "RichTextBox") {
    const bool rich = c.kind == "RichTextBox";
    QWidget* box;
    // The Qt class depends on the properties, not just the kind: a TextBox with MultiLine is a
    // QTextEdit, one without is a QLineEdit, and ControlAs has to ask for the right one.
    if (rich || Flag(p, "MultiLine", false)) {
      auto* t = new QTextEdit(parent);
      t->setAcceptRichText(rich);
      t->setPlainText(Str(p, "Text"));
      t->setReadOnly(Flag(p, "Locked", false));
      box = t;
    } else {
      auto* e = new QLineEdit(Str(p, "Text"), parent);
      e->setReadOnly(Flag(p, "Locked", false));
      if (p.contains("MaxLength") && p.value("MaxLength").toInt() > 0)
        e->setMaxLength(p.value("MaxLength").toInt());
      // Only the presence of a character counts; what is drawn in its place is Qt's own password
      // mark.
      if (!Str(p, "PasswordChar").isEmpty()) e->setEchoMode(QLineEdit::Password);
      box = e;
    }
    manager::AttachTextBoxProcedure(*box, rich);
    return box;
  }
  if (c.kind == "CheckBox") {
    auto* b = new QCheckBox(Str(p, "Caption"), parent);
    // Design values: 0 clear, 1 checked, 2 grayed (Qt numbers the last two the other way).
    const int value = p.value("Value").toInt();
    // Only a box that starts grayed can be clicked through all three states; the others switch
    // between clear and checked.
    b->setTristate(value == 2);
    b->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    return b;
  }
  if (c.kind == "OptionButton") {
    auto* b = new QRadioButton(Str(p, "Caption"), parent);
    b->setChecked(Flag(p, "Value", false));
    return b;
  }
  if (c.kind == "Frame") return new QGroupBox(Str(p, "Caption"), parent);
  if (c.kind == "ComboBox") {
    auto* b = new QComboBox(parent);
    b->setEditable(p.value("Style").toInt() != 2);
    for (const QJsonValue& v : p.value("List").toArray()) b->addItem(v.toString());
    // Set after the items, because a combo box selects the first item added to it and would
    // replace the text.
    if (b->isEditable()) b->setEditText(Str(p, "Text"));
    return b;
  }
  if (c.kind == "PictureBox") {
    auto* l = new QLabel(parent);
    // The picture for the screen's device pixels, from the sharp one where there is one.
    if (p.contains("Picture")) {
      // Kept with its transparency, so the box's colour shows around the drawing, not black.
      const ctlhost::Picture picture =
          ControlPicture(Str(p, "Picture").toStdString(), ctlhost::StdPicture::kIcon);
      if (!picture->Image().isNull())
        l->setPixmap(picture->Icon().pixmap(picture->Image().size(), l->devicePixelRatioF()));
    }
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
  }
  if (c.kind == "SSTab") {
    auto* t = new QTabWidget(parent);
    const QJsonArray captions = p.value("TabCaption").toArray();
    // The number in Tabs wins over the captions: 3 tabs with 2 captions give a third page with an
    // empty title.
    const int tabs =
        p.contains("Tabs") ? p.value("Tabs").toInt() : static_cast<int>(captions.size());
    for (int i = 0; i < tabs; ++i)
      t->addTab(new QWidget(t), i < captions.size() ? captions[i].toString() : QString());
    // Has to follow the loop, since a tab widget ignores an index it has no page for.
    if (p.contains("Tab")) t->setCurrentIndex(p.value("Tab").toInt());
    // TabControls lists, per tab, the keys of the controls that lie on it.
    QVariantMap tabOf;
    // Turned round for lookup by key: [["a"],["b","c"]] becomes a 0, b 1, c 1. A key listed twice
    // keeps the later tab.
    const QJsonArray lists = p.value("TabControls").toArray();
    for (int i = 0; i < lists.size(); ++i)
      for (const QJsonValue& key : lists[i].toArray()) tabOf.insert(key.toString(), i);
    t->setProperty(kTabOfProperty, tabOf);
    return t;
  }
  if (c.kind == "ListBox") {
    auto* l = new QListWidget(parent);
    const int multi = p.value("MultiSelect").toInt();  // 1 simple, 2 extended
    l->setSelectionMode(multi == 1   ? QAbstractItemView::MultiSelection
                        : multi == 2 ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    // Switched on before the items are added, so each goes to its sorted place and the order in
    // the file is not kept.
    l->setSortingEnabled(Flag(p, "Sorted", false));
    for (const QJsonValue& v : p.value("List").toArray()) l->addItem(v.toString());
    return l;
  }
  if (c.kind == "ListView") {
    auto* v = new QTreeWidget(parent);
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->header()->setSectionsClickable(true);  // a column header click is the list's ColumnClick
    QStringList headers;
    for (const QJsonValue& h : p.value("ColumnHeaders").toArray())
      headers << Str(h.toObject(), "Text");
    // The labels create the columns, so they come before the widths and tags that address columns
    // by number.
    v->setHeaderLabels(headers);
    const QJsonArray cols = p.value("ColumnHeaders").toArray();
    for (int i = 0; i < cols.size(); ++i) {
      const QJsonObject h = cols[i].toObject();
      // A pixel is 15 twips, and adding 7 rounds to the nearest: 1440 gives 96, and 1000 gives 67
      // rather than 66.
      if (h.contains("Width")) v->setColumnWidth(i, (h.value("Width").toInt() + 7) / 15);
      if (h.contains("Tag")) v->headerItem()->setData(i, Qt::UserRole, Str(h, "Tag"));
    }
    auto* holder = new ListHolder(v);
    // Key and order are in place before sorting is switched on.
    holder->list.SetSortKey(p.value("SortKey").toInt());
    holder->list.SetOrder(p.value("SortOrder").toInt() == 1 ? manager::SortOrder::kDescending
                                                            : manager::SortOrder::kAscending);
    holder->list.SetSorted(Flag(p, "Sorted", false));
    return v;
  }
  if (c.kind == "TreeView") {
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(p.value("LineStyle").toInt() == 1);
    return t;
  }
  if (c.kind == "StatusBar") {
    auto* s = new QStatusBar(parent);
    s->setSizeGripEnabled(false);
    // The bar owns the placer as its child, so nothing here has to keep or delete it.
    auto* placer = new StatusPanels(*s);
    for (const QJsonValue& v : p.value("Panels").toArray()) {
      const QJsonObject panel = v.toObject();
      auto* l = new QLabel(Str(panel, "Text"), s);
      placer->Add(l, (panel.value("Width").toInt() + 7) / 15, panel.value("AutoSize").toInt());
    }
    return s;
  }
  // This and the next three kinds are made with their defaults first and then take over what their
  // bag holds.
  if (c.kind == "zvButton") {
    auto* b = new zv::zvButton(parent);
    ReadBag(b, c);
    return b;
  }
  if (c.kind == "zvSplit") {
    auto* s = new zv::zvSplit(parent);
    ReadBag(s, c);
    return s;
  }
  if (c.kind == "zvFormHolder") {
    auto* h = new zv::zvFormHolder(parent);
    ReadBag(h, c);
    return h;
  }
  if (c.kind == "AnimatedChart") {
    auto* chart = new zv::AnimatedChart(parent);
    ReadBag(chart, c);
    return chart;
  }
  return nullptr;
}

// Every action belongs to the form, even a nested one. An action whose container is the form
// itself joins no menu here.
QObject* MakeMenu(const ControlSpec& c, QWidget& form, QObject* container) {
  const QJsonObject& p = c.properties;
  auto* a = new QAction(Str(p, "Caption"), &form);
  // A separator keeps no text: a menu would draw "-" beside its line.
  if (Str(p, "Caption") == "-") {
    a->setSeparator(true);
    a->setText(QString());
  }
  if (p.contains("Shortcut")) a->setShortcut(Shortcut(Str(p, "Shortcut")));
  // The presence of the key makes the item checkable, whatever its value: Checked false gives an
  // unticked item that can be ticked later.
  a->setCheckable(p.contains("Checked"));
  a->setChecked(Flag(p, "Checked", false));
  a->setEnabled(Flag(p, "Enabled", true));
  a->setVisible(Flag(p, "Visible", true));
  if (auto* parentAction = qobject_cast<QAction*>(container)) {
    QMenu* menu = parentAction->menu();
    // An action becomes a submenu only when its first child arrives, so an item without children
    // stays a plain command.
    if (menu == nullptr) {
      menu = new QMenu(&form);
      parentAction->setMenu(menu);
    }
    menu->addAction(a);
  }
  return a;
}

QObject* MakeControl(const ControlSpec& c, QWidget& form, QObject* container) {
  const QJsonObject& p = c.properties;
  // Menus, timers and image lists return before ApplyCommon, since they have no place, font or
  // colour.
  if (c.kind == "Menu") return MakeMenu(c, form, container);
  if (c.kind == "Timer") {
    auto* t = new QTimer(&form);
    t->setInterval(p.value("Interval").toInt());
    // An interval of 0 leaves the timer stopped; a QTimer started with 0 would fire on every pass
    // of the event loop.
    if (Flag(p, "Enabled", true) && t->interval() > 0) t->start();
    return t;
  }
  if (c.kind == "ImageList") {
    // MaskColor as the file writes colours: red in the low byte.
    const auto bgr =
        static_cast<std::uint32_t>(p.value("MaskColor").toDouble(static_cast<double>(0xC0C0C0)));
    auto* h = new ImageListHolder(&form, qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    for (const QJsonValue& v : p.value("Images").toArray()) {
      const std::string key = v.toString().toStdString();
      h->list.Add(key, Icon(key).toImage());
      if (const QPixmap sharp = SharpIcon(key); !sharp.isNull()) h->list.AddSharp(key, sharp.toImage());
    }
    return h;
  }
  QWidget* parent = qobject_cast<QWidget*>(container);
  // Controls of a tab widget belong on one of its pages, not on the widget itself. A key that no
  // tab lists, or a tab number out of range, goes to the first page.
  if (auto* tabs = qobject_cast<QTabWidget*>(parent); tabs && tabs->count() > 0) {
    const QVariantMap tabOf = tabs->property(kTabOfProperty).toMap();
    const int tab = tabOf.value(QString::fromStdString(c.Key()), 0).toInt();
    parent = tabs->widget(tab >= 0 && tab < tabs->count() ? tab : 0);
  }
  // A container that was not built, or is no widget, leaves parent null, and the control then goes
  // on the form.
  QWidget* w = MakeWidget(c, parent ? parent : &form);
  if (w) ApplyCommon(w, c);
  return w;
}

// Entries are added but not removed, so the pointers CompiledForm gives out hold until the program
// ends. The transparent comparison lets a string_view be looked up without making a string.
std::map<std::string, std::unique_ptr<FormSpec>, std::less<>>& Cache() {
  static std::map<std::string, std::unique_ptr<FormSpec>, std::less<>> cache;
  return cache;
}

}  // namespace

// Parses a form on its first request and gives the same object afterwards. A file that cannot be
// read is not remembered, so asking again parses it again.
const FormSpec* CompiledForm(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second.get();
  for (std::size_t i = 0; i < kFormFileCount; ++i) {
    if (kFormFiles[i].name != name) continue;
    auto spec = std::make_unique<FormSpec>();
    Problem problem;
    // Checked at build time; only the structure is read here.
    if (!ReadFormFile(kFormFiles[i].text, {}, spec.get(), &problem)) return nullptr;
    return cache.emplace(std::string(name), std::move(spec)).first->second.get();
  }
  return nullptr;
}

std::vector<std::string> CompiledFormNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kFormFileCount; ++i) names.emplace_back(kFormFiles[i].name);
  return names;
}

void LoadForm(QWidget& form, const FormSpec& spec) {
  const QJsonObject& p = spec.properties;
  // Comes before the controls, which inherit this font and build their own on it.
  if (p.contains("Font")) form.setFont(FontOf(p.value("Font").toObject(), form.font()));
  if (p.contains("Caption")) form.setWindowTitle(Str(p, "Caption"));
  if (p.contains("ClientWidth") || p.contains("ClientHeight"))
    form.resize((p.value("ClientWidth").toInt() + 7) / 15,
                (p.value("ClientHeight").toInt() + 7) / 15);
  std::map<std::string, QObject*> byKey;
  // Begins with the controls the form already lists, so the new ones are added behind them.
  std::vector<QObject*> controls = manager::FormControlList(form);
  std::map<QWidget*, bool> aligned;
  for (const ControlSpec& c : spec.controls) {
    // Containers are named by key, index included. One that is missing or comes later in the file
    // is found as null, and MakeControl then uses the form.
    QObject* container = c.container.empty() ? &form : byKey[c.container];
    QObject* o = MakeControl(c, form, container);
    if (o == nullptr) continue;
    o->setObjectName(QString::fromStdString(c.name));
    // The object name can be shared by the members of a control array; the key, such as "mnu(7)",
    // tells them apart and is what Control compares.
    o->setProperty(kKeyProperty, QString::fromStdString(c.Key()));
    if (c.index >= 0) o->setProperty("Index", c.index);
    byKey[c.Key()] = o;
    controls.push_back(o);
    if (c.align != 0)
      if (auto* w = qobject_cast<QWidget*>(o)) {
        // The real parent is recorded, which for a control on a tab is the page. The map holds
        // each parent once, so it gets one filter however many aligned children it has.
        aligned[w->parentWidget()] = true;
        w->installEventFilter(new AlignedChildFilter(w));
      }
  }
  manager::SetFormControlList(form, controls);
  // The first layout is done by hand, because the form was resized before its controls and their
  // filters existed.
  for (auto& [container, _] : aligned) {
    container->installEventFilter(new AlignFilter(container));
    ArrangeAligned(*container);
  }
}

void CancelOnEscape(QWidget& form, QAbstractButton* button) {
  if (button == nullptr) return;
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
  // The button is also the connection's context, so deleting it ends the connection and the
  // captured pointer is not used afterwards.
  QObject::connect(esc, &QShortcut::activated, button, [button] { button->click(); });
}

// The object name must be set before the call. When no file is found the form is left untouched.
bool LoadForm(QWidget& form) {
  const FormSpec* spec = CompiledForm(form.objectName().toStdString());
  if (spec == nullptr) return false;
  LoadForm(form, *spec);
  return true;
}

// A linear search with an exact, case-sensitive comparison; the first match wins if two controls
// carry the same key. Menus, timers and image lists are found too.
QObject* Control(const QWidget& form, std::string_view key) {
  const QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (QObject* o : manager::FormControlList(form))
    if (o->property(kKeyProperty).toString() == k) return o;
  return nullptr;
}

manager::ReportList* ListViewOf(const QWidget& form, std::string_view key) {
  auto* tree = qobject_cast<QTreeWidget*>(Control(form, key));
  if (tree == nullptr) return nullptr;
  // A TreeView is a QTreeWidget as well but has no holder, so its key gives null.
  for (QObject* child : tree->children())
    if (auto* holder = dynamic_cast<ListHolder*>(child)) return &holder->list;
  return nullptr;
}

ui::ImageList* ImageListOf(const QWidget& form, std::string_view key) {
  auto* h = dynamic_cast<ImageListHolder*>(Control(form, key));
  return h ? &h->list : nullptr;
}

// Decodes the PNG on each call, so code that draws an icon often should keep the pixmap.
QPixmap Icon(std::string_view key) {
  for (std::size_t i = 0; i < kIconCount; ++i) {
    if (kIcons[i].key != key) continue;
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(kIcons[i].png.data()),
                        static_cast<uint>(kIcons[i].png.size()), "PNG");
    return pixmap;
  }
  return {};
}

QPixmap SharpIcon(std::string_view key) {
  QPixmap pixmap = Icon(std::string(key) + "@2x");
  // With the ratio of 2, a picture of 32 pixels takes up 16 in the layout, the same as its plain
  // icon.
  if (!pixmap.isNull()) pixmap.setDevicePixelRatio(2);
  return pixmap;
}

ctlhost::Picture ControlPicture(std::string_view key, ctlhost::StdPicture::Type type) {
  // A key without a sharp picture passes a null image in its place.
  return ctlhost::StdPicture::FromImage(Icon(key).toImage(), type, SharpIcon(key).toImage());
}

ctlhost::Picture ControlPicture(const ui::ImageList& list, const std::string& key,
                                ctlhost::StdPicture::Type type) {
  return ctlhost::StdPicture::FromImage(list.Image(key), type, list.Sharp(key));
}

TwipsSize FrameSize(const QWidget& form) {
  const QRect frame = form.frameGeometry();
  return {frame.width() * 15, frame.height() * 15};
}

TwipsSize ClientSize(const QWidget& form) {
  // Whole pixels times 15, so a design size may not come back exactly: 1000 twips became 67 pixels
  // and reads as 1005.
  return {form.width() * 15, form.height() * 15};
}

// Each aligned child takes a strip off the remaining rectangle, so order decides who gets the
// corners. In 300 by 200, a top bar of 30 followed by a left panel of 80 gives the panel 80 by
// 170, starting at y 30.
void ArrangeAligned(QWidget& container) {
  ++arranging;
  // Lowers the counter however the function ends. It is a count rather than a flag because placing
  // a child that is itself a container runs this function again inside.
  struct Done {
    ~Done() { --arranging; }
  } done;
  QRect rest = container.contentsRect();
  // A copy: the layout code of a child placed here may raise or add children of the container.
  QList<QPointer<QWidget>> children;
  for (QObject* child : container.children())
    if (auto* w = qobject_cast<QWidget*>(child)) children.append(w);
  for (const QPointer<QWidget>& child : children) {
    QWidget* w = child.data();
    if (w == nullptr || w->isWindow() || !w->property(kAlignProperty).isValid()) continue;
    // Skips controls hidden on purpose, so the others take their room. Those hidden only because
    // the form is not shown yet are still placed, which LoadForm's first layout needs.
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
    switch (w->property(kAlignProperty).toInt()) {
      case 1:
        w->setGeometry(rest.left(), rest.top(), rest.width(), w->height());
        // The height is read back after placing, so one enforced by a minimum size is what gets
        // subtracted.
        rest.setTop(rest.top() + w->height());
        break;
      case 2:
        // QRect's bottom is the last row inside, hence the 1: with bottom 199 and a height of 24
        // the control starts at 176, and the rest ends at 175.
        w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), rest.width(), w->height());
        rest.setBottom(rest.bottom() - w->height());
        break;
      case 3:
        w->setGeometry(rest.left(), rest.top(), w->width(), rest.height());
        rest.setLeft(rest.left() + w->width());
        break;
      case 4:
        w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(), rest.height());
        rest.setRight(rest.right() - w->width());
        break;
      default:
        break;
    }
  }
}

}  // namespace forms

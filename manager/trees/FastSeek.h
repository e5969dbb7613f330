#pragma once
// The fast-seek box txtFastSeek: Enter opens the first unit whose computer name begins with
// the typed text; while empty and unfocused it shows the grey hint.

#include <QObject>

class QLineEdit;

namespace trees {

class UnitClickHost;

// Finds the first row of Db().rsUnits whose Datamaskinnavn is Like the text followed by "*"
// (the engine's wildcards typed into the box stay wildcards) and selects that unit. An empty
// box, the hint, no match or a pattern the engine refuses do nothing.
void FastSeek(UnitClickHost& host, const QLineEdit& box);

// The box's handlers: the cue text with its hint (string 1430) and Enter running FastSeek.
class FastSeekBox : public QObject {
 public:
  FastSeekBox(UnitClickHost& host, QLineEdit& box);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UnitClickHost& host_;
  QLineEdit& box_;
};

}  // namespace trees

#pragma once
// A one-line text box that shows a grey hint while it is empty and unfocused. The hint lives
// in the box's "Tag" property, the marker in "HelpContextID" (-1 hint shown, 0 user text).

#include <QColor>
#include <QLineEdit>

#include <string>

namespace manager {

inline const QColor kCueHintColor{0x80, 0x80, 0x80};  // button shadow
inline const QColor kCueTextColor{0x00, 0x00, 0x00};  // window text

void ShowCueText(QLineEdit& box, const std::string& hint);
void CueTextChange(QLineEdit& box);
void CueTextGotFocus(QLineEdit& box);
void CueTextLostFocus(QLineEdit& box);

// The box's change, got-focus and lost-focus handlers call the three procedures above.
void AttachCueText(QLineEdit& box);

int CueMarker(const QLineEdit& box);
QColor CueColor(const QLineEdit& box);

}  // namespace manager

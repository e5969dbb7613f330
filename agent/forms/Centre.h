#pragma once
// What the agent's windows share: they centre themselves on the screen when they load, and
// they write in one font.

class QFont;
class QWidget;

namespace agentforms {

void CentreOnScreen(QWidget* window);
// The windows' font: MS Sans Serif 8.25.
QFont DialogFont();

}  // namespace agentforms

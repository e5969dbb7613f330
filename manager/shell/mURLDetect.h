#pragma once
// Link detection in a rich text box: which runs of a text are links, the owner window's
// procedure that opens a clicked one, and the opening itself. Only web and mail addresses
// open, through the desktop's URL opener (xdg-open with the address as its one argument),
// never through a shell.

#include <QUrl>

#include <functional>

#include <string>
#include <vector>

#include "platform/winmsg/WinMsg.h"

namespace manager {

struct LinkRange {
  int first = 0;  // character positions, last one past the end
  int last = 0;
};

// The addresses in a text: "http://", "https://", "mailto:" and "www." runs up to a blank,
// a control character or one of < > " ; trailing . , ; : ! ? ) ' are not part of them.
std::vector<LinkRange> FindLinks(const QString& text);

// The address a clicked link opens, its text cut to the 1023 characters the request's buffer
// takes; empty for anything that is not a web or mail address ("www." opens as http).
QUrl LinkTarget(const QString& linkText);

// Opens the link; false when it is refused or the desktop cannot open it.
bool OpenLink(const QString& linkText);

// The desktop's URL opener; tests put another in place. The old one is returned.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);

// Subclasses the owner so that a released click on a link of the rich box opens it, and
// switches the box's link detection on. Nothing while it is on already.
void EnableURLDetect(winmsg::HWND rich, winmsg::HWND owner);
// Detection off and the owner's procedure back; the box keeps its link notifications.
void DisableURLDetect();
bool URLDetectActive();
winmsg::LRESULT LinkWindowProc(winmsg::HWND hwnd, winmsg::UINT msg, winmsg::WPARAM wParam,
                               winmsg::LPARAM lParam);

}  // namespace manager

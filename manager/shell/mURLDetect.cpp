/*
 * Finds web and mail addresses in text, and opens the one the user clicks in a rich box.
 * EnableURLDetect puts LinkWindowProc in front of the owner window's procedure; a link
 * notification then leads to a text request to the box, and its answer passes through OpenLink and
 * LinkTarget to the opener. One Detection record holds the handles and both procedures, and a
 * nonzero previous procedure means detection is on. FindLinks works on plain text alone and needs
 * none of that state.
 */
#include "manager/shell/mURLDetect.h"

#include "manager/shell/TextBoxMessages.h"
#include "platform/process/Spawn.h"

namespace manager {
namespace {

constexpr qsizetype kLinkBuffer = 1024;  // characters, the terminating NUL included

const QString kSchemes[] = {"http://", "https://", "mailto:", "www."};

bool Ends(QChar c) {
  return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"';
}

bool Trailing(QChar c) {
  return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' ||
         c == u'\'';
}

qsizetype SchemeAt(const QString& text, qsizetype i) {
  // A scheme starts a word only.
  if (i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == u'.' || text[i - 1] == u'/'))
    return 0;
  for (const QString& s : kSchemes)
    if (text.mid(i, s.size()).compare(s, Qt::CaseInsensitive) == 0) return s.size();
  return 0;
}

}  // namespace

std::vector<LinkRange> FindLinks(const QString& text) {
  std::vector<LinkRange> out;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype scheme = SchemeAt(text, i);
    if (scheme == 0) {
      ++i;
      continue;
    }
    qsizetype end = i + scheme;
    while (end < text.size() && !Ends(text[end])) ++end;
    qsizetype last = end;
    while (last > i + scheme && Trailing(text[last - 1])) --last;
    if (last > i + scheme) out.push_back({static_cast<int>(i), static_cast<int>(last)});
    // The scan resumes at the untrimmed end, so one run gives at most one link.
    i = end;
  }
  return out;
}

QUrl LinkTarget(const QString& linkText) {
  const QString text = linkText.left(kLinkBuffer - 1);
  QString address = text;
  if (address.startsWith("www.", Qt::CaseInsensitive)) address = "http://" + address;
  // Strict parsing rejects malformed addresses instead of repairing them; the scheme and host or
  // path checks below then narrow what may open.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme == "http" || scheme == "https") return url.host().isEmpty() ? QUrl() : url;
  if (scheme == "mailto") return url.path().isEmpty() ? QUrl() : url;
  return {};
}

namespace {

UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

// One rich box at a time, as the module's state was.
struct Detection {
  winmsg::WNDPROC previous = 0;
  winmsg::WNDPROC installed = 0;
  winmsg::HWND rich = 0;
  winmsg::HWND owner = 0;
};
Detection& State() {
  static Detection state;
  return state;
}

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
  UrlOpener old = std::move(Opener());
  Opener() = std::move(opener);
  return old;
}

bool OpenLink(const QString& linkText) {
  const QUrl url = LinkTarget(linkText);
  if (!url.isValid()) return false;
  if (Opener()) return Opener()(url);
  // The one opener of the suite, so that its start is reaped and its failure is seen.
  return proc::OpenWithDesktop(url.toString(QUrl::FullyEncoded).toStdString()) == 0;
}

void EnableURLDetect(winmsg::HWND rich, winmsg::HWND owner) {
  Detection& d = State();
  if (d.previous != 0) return;
  d.installed = winmsg::NewWindowProc(LinkWindowProc);
  // The previous procedure is kept both to pass messages on and to restore it later.
  d.previous = winmsg::SetWindowLong(owner, winmsg::kGwlWndProc, d.installed);
  if (d.previous == 0) {  // no such window
    winmsg::FreeWindowProc(d.installed);
    d.installed = 0;
    return;
  }
  const auto mask = winmsg::SendMessage(rich, kEmGetEventMask, 0, 0);
  // The link bit is added to the mask just read, so events already enabled stay enabled.
  winmsg::SendMessage(rich, kEmSetEventMask, 0, mask | kEnmLink);
  winmsg::SendMessage(rich, kEmAutoUrlDetect, 1, 0);
  d.rich = rich;
  d.owner = owner;
}

void DisableURLDetect() {
  Detection& d = State();
  if (d.previous == 0) return;
  winmsg::SendMessage(d.rich, kEmAutoUrlDetect, 0, 0);
  // The owner gets its old procedure back before the installed one is freed, so the window never
  // points at a freed procedure.
  winmsg::SetWindowLong(d.owner, winmsg::kGwlWndProc, d.previous);
  winmsg::FreeWindowProc(d.installed);
  d = {};
}

bool URLDetectActive() {
  return State().previous != 0;
}

winmsg::LRESULT LinkWindowProc(winmsg::HWND hwnd, winmsg::UINT msg, winmsg::WPARAM wParam,
                               winmsg::LPARAM lParam) {
  const Detection d = State();  // the click may end the detection
  if (msg == kWmNotify) {
    const auto* header = winmsg::Payload<NmHdr>(lParam);
    if (header && header->hwndFrom == d.rich && header->code == kEnLink) {
      const auto* link = winmsg::Payload<EnLink>(lParam);
      if (link && link->msg == winmsg::kWmLButtonUp) {
        TextRange range;
        range.chrg = link->chrg;
        range.bufferSize = static_cast<int>(kLinkBuffer);
        // The box fills range.text and returns the number of characters, which limits what is
        // passed on as the link.
        const auto count = winmsg::SendMessage(d.rich, kEmGetTextRange, 0, range.lparam());
        OpenLink(range.text.left(static_cast<qsizetype>(count)));
      }
    }
  }
  // Every message, a handled link click included, still goes on to the owner's previous procedure.
  return winmsg::CallWindowProc(d.previous, hwnd, msg, wParam, lParam);
}

}  // namespace manager

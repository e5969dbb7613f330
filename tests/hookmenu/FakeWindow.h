#pragma once
// A window of a class whose procedure writes down what it gets and answers 1000 + message.

#include <string>
#include <vector>

#include "platform/winmsg/WinMsg.h"

namespace zvtest {

struct Call {
  winmsg::UINT msg;
  winmsg::WPARAM wParam;
  winmsg::LPARAM lParam;
  bool operator==(const Call&) const = default;
};

inline std::vector<Call>& OriginalCalls() {
  static std::vector<Call> calls;
  return calls;
}

inline winmsg::HWND MakeFakeWindow(const std::string& cls = "ZvFake") {
  winmsg::RegisterClass(
      cls, [](winmsg::HWND, winmsg::UINT m, winmsg::WPARAM w, winmsg::LPARAM l) -> winmsg::LRESULT {
        OriginalCalls().push_back({m, w, l});
        return 1000 + m;
      });
  winmsg::WindowSpec spec;
  spec.className = cls;
  spec.rect = {0, 0, 100, 50};
  const winmsg::HWND h = winmsg::CreateWindow(spec);
  OriginalCalls().clear();
  return h;
}

}  // namespace zvtest

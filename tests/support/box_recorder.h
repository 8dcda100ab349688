// Answers message boxes instead of showing them, and keeps what they said.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "platform/win/msgbox.h"

class BoxRecorder {
 public:
  struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    std::thread::id thread;
  };

  // Every box from now on (from any thread) is answered with `answer`.
  explicit BoxRecorder(int answer = IDOK);
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<Box> Boxes() const;
  size_t Count() const { return Boxes().size(); }

 private:
  MessageBoxHandler m_previous;
};

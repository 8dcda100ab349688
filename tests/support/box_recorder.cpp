/*
 * Installs a message-box handler that logs each box and returns a preset answer; list and answer
 * are global, so a new recorder clears what an earlier one gathered.
 */
#include "tests/support/box_recorder.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::vector<BoxRecorder::Box> g_boxes;
int g_answer = IDOK;

int Record(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::lock_guard lock(g_mutex);
  g_boxes.push_back({owner, text ? text : "", caption ? caption : "", type, std::this_thread::get_id()});
  return g_answer;
}

}  // namespace

BoxRecorder::BoxRecorder(int answer) {
  {
    // Reset before the handler goes in below.
    std::lock_guard lock(g_mutex);
    g_boxes.clear();
    g_answer = answer;
  }
  m_previous = SetMessageBoxHandler(&Record);
}

BoxRecorder::~BoxRecorder() { SetMessageBoxHandler(m_previous); }

std::vector<BoxRecorder::Box> BoxRecorder::Boxes() const {
  std::lock_guard lock(g_mutex);
  return g_boxes;
}

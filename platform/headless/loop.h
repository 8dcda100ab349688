// The UI thread of the window system without a display (loop.cpp): what
// other threads hand it, and the posted messages it carries out.
#pragma once

#include <functional>

#include "platform/win/window.h"

namespace headless {

// Runs `call` on the UI thread while the caller waits, and gives its answer;
// 0 when no UI thread takes calls.
LRESULT RunOnUiThread(const std::function<LRESULT()>& call);

}  // namespace headless

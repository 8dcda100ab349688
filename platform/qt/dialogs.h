// Dialogs from templates (dialogs.cpp).
#pragma once

#include "platform/qt/windows.h"

class QEventLoop;

namespace layer {

extern const WindowClass kDialogClass;

// A modal dialog's loop and result.
struct ModalState {
  QEventLoop* loop = nullptr;
  bool ended = false;
  INT_PTR result = -1;
  void End(INT_PTR value);
};

}  // namespace layer

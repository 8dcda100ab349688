// The report-style list view and its header (listview.cpp).
#pragma once

#include "platform/qt/windows.h"

namespace layer {

extern const WindowClass kListViewClass;
extern const WindowClass kHeaderClass;

}  // namespace layer

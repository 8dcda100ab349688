// The class library, as the system's code includes it.
//
// Threads: a member follows the rule of the layer's functions it calls
// (platform/win/types.h, window.h): those that send messages to a window or
// ask after it may be used from any thread; the others are said where they
// are declared. Strings, files and their exceptions belong to their caller's
// thread.
#pragma once

#include "platform/afx/afxmsg.h"
#include "platform/afx/controls.h"
#include "platform/afx/cstring.h"
#include "platform/afx/dialog.h"
#include "platform/afx/exception.h"
#include "platform/afx/filedialog.h"
#include "platform/afx/stdiofile.h"
#include "platform/afx/tooltip.h"
#include "platform/afx/winapp.h"
#include "platform/afx/wnd.h"

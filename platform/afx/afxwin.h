// The class library, as the system's code includes it.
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

// The application's icon (IDR_MAINICON), for the resource script's icon table.
#pragma once

#include "platform/win/resource.h"

extern const IconResource kMainIcon;

// What assistive technology sees of the windows (accessibility.cpp).
#pragma once

namespace layer {

// After the application object exists.
void InstallAccessibility();

}  // namespace layer

// The toolkit and the desktop it runs on (window_system.cpp).
#pragma once

class QLocale;

namespace layer {

// The toolkit's own texts (its Save As dialog, its prompts and standard
// buttons) in the language of `locale`, where the desktop has them; the
// program's texts are its own.
void InstallToolkitTranslation(const QLocale& locale);

// Whether something places new top-level windows: a window manager on X11,
// the compositor on Wayland.
bool DesktopPlacesWindows();

}  // namespace layer

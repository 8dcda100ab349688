// The toolkit and the desktop it runs on (window_system.cpp).
#pragma once

class QLocale;

namespace layer {

// Whether one of the platforms the toolkit will try can show windows: the
// X server or Wayland compositor the environment names takes a connection,
// or QT_QPA_PLATFORM names a platform that needs none (offscreen). Without
// one the toolkit would end the program with an abort.
bool DisplayAnswers();

// The toolkit's own texts (its Save As dialog, its prompts and standard
// buttons) in the language of `locale`, where the desktop has them; the
// program's texts are its own.
void InstallToolkitTranslation(const QLocale& locale);

// Whether something places new top-level windows: a window manager on X11,
// the compositor on Wayland.
bool DesktopPlacesWindows();

}  // namespace layer

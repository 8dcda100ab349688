// The desktop's default web browser, written as a registered open command.
#pragma once

#include <string>
#include <string_view>

// The open command of the desktop's default web browser: the first installed
// handler of "x-scheme-handler/http" in the freedesktop mimeapps.list files
// (desktop-specific lists first, then $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS,
// $XDG_DATA_HOME/applications, $XDG_DATA_DIRS/applications), then the Exec
// line of its .desktop file in the data folders' "applications". The line is
// written as the platform registers commands: words quoted by its
// command-line rules, the field codes %u %U %f %F as "%1", other field codes
// dropped. Code page 1250; empty when there is no such browser or its
// command cannot be written exactly in 1250.
std::string DefaultBrowserOpenCommand();

// One Exec value of a .desktop file (UTF-8, still escaped as in the file),
// written as above; empty when it names no program.
std::string OpenCommandFromExec(std::string_view exec);

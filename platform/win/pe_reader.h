// Locates the version resource of a PE32 or PE32+ image in an open file, with
// a few small reads: headers, section table, resource directory, resource.
#pragma once

#include <vector>

#include "platform/win/types.h"

// The version block never exceeds its 16-bit root length, so no more than
// this much of a resource is ever read.
inline constexpr DWORD kMaxVersionResource = 0xFFFF;

// Reads the version resource of the image in `fd`: the first entry of
// type 16 and its first language, at most kMaxVersionResource bytes of it,
// as the loader maps the image: a section's raw data at its address, zeros
// after it up to the section's virtual size. Nothing past the file is read.
// False with the last error set when the file is no PE image
// (ERROR_BAD_FORMAT), has no resources (ERROR_RESOURCE_DATA_NOT_FOUND) or no
// version resource (ERROR_RESOURCE_TYPE_NOT_FOUND).
bool ReadVersionResource(int fd, std::vector<BYTE>* resource);

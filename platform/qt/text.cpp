#include "platform/qt/text.h"

#include "platform/win/codepage.h"

namespace layer {

QString ToQString(const std::string& cp1250) { return QString::fromStdString(Utf8FromCp1250(cp1250)); }
QString ToQString(LPCSTR cp1250) { return cp1250 ? ToQString(std::string(cp1250)) : QString(); }

}  // namespace layer

// Owns one open registry key and closes it on every path.
#pragma once

#include "platform/win/registry.h"

class CRegistryKeyGuard {
 public:
  CRegistryKeyGuard() = default;
  ~CRegistryKeyGuard() { Close(); }
  CRegistryKeyGuard(const CRegistryKeyGuard&) = delete;
  CRegistryKeyGuard& operator=(const CRegistryKeyGuard&) = delete;

  LONG Close() {
    if (!m_hOpenKey) return ERROR_SUCCESS;
    const LONG result = RegCloseKey(m_hOpenKey);
    m_hOpenKey = nullptr;
    return result;
  }

  HKEY m_hOpenKey = nullptr;
};

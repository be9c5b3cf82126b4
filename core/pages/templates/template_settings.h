// The template module's settings: one table, read at Init and by the reload
// command, and set and read by the administration commands 100 and 110 by id.
// Both are texts below the instance key, absent by default; command 100
// refuses a text longer than its row allows (GXE_NOTAVAILABLE) and stores nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "template_file_search.h"

struct GXTemplateSetting {
  uint16_t id;       // in commands 100 and 110
  const char* key;   // the key below the instance key
  const char* name;  // the value name
  size_t maxLength;  // in bytes, without the terminator
};

inline constexpr uint16_t GX_TMPL_SETTING_SEARCHPATH = 10;

inline constexpr GXTemplateSetting kTemplateSettings[] = {
    {GX_TMPL_SETTING_SEARCHPATH, "TEMPLATE", "PATH", GX_TMPL_SEARCHPATH_MAX},  // the search path, ';'-separated
    {20, "HTTPAPI", "PATH", 511},  // kept for the web connector; not read here (110 reads back 511 bytes)
};

inline const GXTemplateSetting* GXFindTemplateSetting(uint16_t id) {
  for (const GXTemplateSetting& s : kTemplateSettings)
    if (s.id == id) return &s;
  return nullptr;
}

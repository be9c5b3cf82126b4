// The template module's settings: one table, read at Init and by the reload
// command, and set and read by the administration commands 100 and 110 by id.
// Both are texts below the instance key, absent by default.
#pragma once

#include <cstdint>

struct GXTemplateSetting {
  uint16_t id;       // in commands 100 and 110
  const char* key;   // the key below the instance key
  const char* name;  // the value name
};

inline constexpr uint16_t GX_TMPL_SETTING_SEARCHPATH = 10;

inline constexpr GXTemplateSetting kTemplateSettings[] = {
    {GX_TMPL_SETTING_SEARCHPATH, "TEMPLATE", "PATH"},  // the search path: at most 499 characters, ';'-separated
    {20, "HTTPAPI", "PATH"},                            // kept for the web connector; not read here
};

inline const GXTemplateSetting* GXFindTemplateSetting(uint16_t id) {
  for (const GXTemplateSetting& s : kTemplateSettings)
    if (s.id == id) return &s;
  return nullptr;
}

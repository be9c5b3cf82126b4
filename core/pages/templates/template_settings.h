// The template module's settings: one table, read at Init and by the reload
// command. The two texts, absent by default, are set and read by the
// administration commands 100 and 110 by id; command 100 refuses a text
// longer than its row's max (GXE_NOTAVAILABLE) and stores nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gx/setting_rows.h"
#include "template_file_search.h"

inline constexpr uint16_t GX_TMPL_SETTING_SEARCHPATH = 10;

// Text rows: max is the most bytes, without the terminator.
inline constexpr GXSettingRow kTemplateSettings[] = {
    {.path = "TEMPLATE",
     .name = "PATH",
     .type = GXSettingType::Text,
     .max = GX_TMPL_SEARCHPATH_MAX,
     .effect = GXSettingEffect::Set,
     .description = "the directories templates are looked up in, ';'-separated",
     .adminId = GX_TMPL_SETTING_SEARCHPATH,
     .defaultText = ""},
    {.path = "HTTPAPI",
     .name = "PATH",
     .type = GXSettingType::Text,
     .max = 511,
     .effect = GXSettingEffect::Set,
     .description = "kept for the web connector; not read by the template module",
     .adminId = 20,
     .defaultText = ""},
    {.path = "TEMPLATE",
     .name = "TileMinMax",
     .defaultValue = 10000,
     .min = 0,
     .max = 0xFFFFFFFF,
     .zero = kZeroDefault,
     .effect = GXSettingEffect::Reload,
     .description = "the cap on a tile's MIN and MAX attributes"},
    {.path = "TEMPLATE",
     .name = "MaxTagEvaluations",
     .defaultValue = 10000000,
     .min = 0,
     .max = 0xFFFFFFFF,
     .zero = kZeroDefault,
     .effect = GXSettingEffect::Reload,
     .description = "most tags one template evaluation runs"},
    {.path = "TEMPLATE",
     .name = "MaxOutputBytes",
     .defaultValue = 256 << 20,
     .min = 0,
     .max = 0xFFFFFFFF,
     .zero = kZeroDefault,
     .effect = GXSettingEffect::Reload,
     .description = "most bytes one template evaluation writes"},
};

// The limits' rows.
inline constexpr const GXSettingRow& kTemplateTileMinMax = kTemplateSettings[2];
inline constexpr const GXSettingRow& kTemplateTagEvaluations = kTemplateSettings[3];
inline constexpr const GXSettingRow& kTemplateOutputBytes = kTemplateSettings[4];

// The commands of the administration object ("Module Template Basic").
// 100 and 110 carry texts (gx/admin_codec.h, value type 10).
inline constexpr GXCommandRow kTemplateCommands[] = {
    {510, true, "purge", "empty the template cache"},
    {520, true, "cache keys", "outbuf: u16 byte count, u32 number of keys, the keys, each with its zero"},
    {10, true, "reload", "read the settings again"},
    {140, false, "statistics", "10 files read from disk, 20 cache entries"},
    {100, false, "set", "set the texts by id (then the base's part)"},
    {110, false, "get", "the configured texts by id (then the base's part)"},
};

// The row of an administration id; null when none.
inline const GXSettingRow* GXFindTemplateSetting(uint16_t id) { return GXFindSettingRow(kTemplateSettings, id); }

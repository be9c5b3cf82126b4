// A module's settings and administration commands as rows of one table,
// declared on the module's surface (gx/module_base.h). The same rows are
// what the module reads (a row gives the value's key, name, default and
// bounds) and what the settings reference in docs/configuration.md is
// written from (core/tools/reference), so the table in a module's header is
// the one that runs:
//
//   inline constexpr GXSettingRow kCacheSettings[] = {
//       {.path = "CACHE", .name = "CacheSize", .defaultValue = 100, .min = 1, .max = 100000,
//        .effect = GXSettingEffect::Reload, .description = "entries the cache keeps", .adminId = 10},
//   };
//
// Numbers are read as 32-bit words; the bounds hold for what is read
// (GXSettingBounded) and for what administration sets.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

enum class GXSettingType : uint8_t {
  Number,  // a whole number
  Flag,    // 0 off, 1 on
  Text,    // a text value (defaultText)
};

// When a changed value is seen.
enum class GXSettingEffect : uint8_t {
  Start,    // at the module's start: the engine's restart
  Reload,   // at the start and by the module's reload command (10)
  Set,      // as Reload, and at once when administration sets it (100)
  EachUse,  // read again each time it is used
};

// How a read 0 is taken.
enum GXSettingZero : uint8_t {
  kZeroKept,     // 0 is a value as any other (zeroMeans says what it does, when it is special)
  kZeroDefault,  // a read 0 gives the default
};

struct GXSettingRow {
  const char* path = "";           // the key below the instance's (an engine's own key first where read so)
  const char* name = "";           // the value name
  GXSettingType type = GXSettingType::Number;
  int64_t defaultValue = 0;
  int64_t min = std::numeric_limits<int32_t>::min();
  int64_t max = std::numeric_limits<int32_t>::max();  // Text rows: the most bytes, when less than this
  GXSettingZero zero = kZeroKept;
  const char* zeroMeans = nullptr;  // what a 0 does, where it is not a plain number; null: nothing special
  GXSettingEffect effect = GXSettingEffect::Start;
  const char* description = "";     // one line
  uint16_t adminId = 0;             // its id in administration commands 100 and 110; 0: none
  uint16_t floorId = 0;             // the adminId of the row this one never ends below; 0: none
  bool special = false;             // read below the owner's own path when it has one (see GXAdminSettings)
  uint8_t slot = 0;                 // where the module keeps the value (the module's own numbering)
  const char* defaultText = nullptr;  // Text rows: the default
};

// An administration command the module answers (the handler is the
// module's own; this is its name and what it does).
struct GXCommandRow {
  unsigned long id;
  bool specific;            // sent with GXADMIN_FLAG_SPECIFIC
  const char* name;
  const char* description;  // one line: what it does and what it answers
};

using GXSettingTable = std::span<const GXSettingRow>;
using GXCommandTable = std::span<const GXCommandRow>;

constexpr bool GXSettingInBounds(const GXSettingRow& row, int64_t value) {
  return value >= row.min && value <= row.max;
}

// The value in use for what was read: the default when nothing was read
// (`found` false), when the row takes a 0 as its default, or when the value
// is out of the row's bounds.
constexpr int64_t GXSettingBounded(const GXSettingRow& row, bool found, int64_t value) {
  if (!found || (row.zero == kZeroDefault && value == 0) || !GXSettingInBounds(row, value)) return row.defaultValue;
  return value;
}

// The row of a value name, or of an administration id; null when none.
const GXSettingRow* GXFindSettingRow(GXSettingTable table, const char* name);
const GXSettingRow* GXFindSettingRow(GXSettingTable table, uint16_t adminId);

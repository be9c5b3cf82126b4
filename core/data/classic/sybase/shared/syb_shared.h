// Routines both Sybase drivers use: the connect properties, the ids of
// prepared statements, and the split of a procedure call's arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gx/dataaccess.h"
#include "gx/value.h"

// The connect properties: "DSN", "DB" ("server:database"; without ':' the
// database of the default server), "USER", "PSWD", each kept whole. An
// absent property is the empty text. GXE_POINTER for a null list or out
// pointer, or a property over `maxLength` bytes.
struct GXSYBConnectInfo {
  std::string dsn, server, database, user, password;
  std::string db;  // the DB property as given
};
constexpr size_t GX_SYB_PROPERTY_MAX = 511;
HRESULT SYBConnectInfo(IGXValList* properties, GXSYBConnectInfo* out);

// A prepared statement's id of nine letters: two from a, four from b,
// three from c, each number taken modulo its range (2704, 140608, 140608),
// each digit 'A' to 'Z' for 0 to 25 and 'a' to 'z' for 26 to 51.
std::string GXSYBGenPrepId(unsigned long a, unsigned long b, unsigned long c);

// Markers of a call: at most this many.
constexpr size_t GX_SYB_MAX_MARKERS = 254;

// Files one argument of a call under "%d" of ++*count: a marker (":", "?",
// "@" or "&" first) as a text in *markers, with positions[m] = m + l (m
// markers, l literals so far); any other token in *literals as a text, a
// double (holding '.') or an integer (digits only). Both lists are made at
// the first argument. 0; GXE_CF_POINTER for a null list pointer; GXE_OUTOFMEMORY;
// GXE_NOTAVAILABLE for a marker past the 254th.
HRESULT AddParam(IGXValList** markers, IGXValList** literals, long* count, std::string_view token,
                 uint16_t positions[GX_SYB_MAX_MARKERS + 1]);

// The arguments of a call, the text after its "(" up to the ")" (blanks and
// commas between): each handed to AddParam with a counter starting at
// `countStart`. 0 at the ")"; GXE_NOTAVAILABLE at the end of the text without
// one or at a character an argument cannot hold (a quote, a sign). *end
// (when given) gets the offset just past the ")".
HRESULT ResolveParamList(std::string_view arguments, long countStart, IGXValList** markers, IGXValList** literals,
                         uint16_t positions[GX_SYB_MAX_MARKERS + 1], size_t* end = nullptr);

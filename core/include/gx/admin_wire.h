// The framing of administration messages between the administration server
// and the engines (kind-4 messages), written and read in one place on both
// sides:
//
//   request   a 24-byte header (GXSetInPrefix), then the command's payload;
//             the header carries no secret: a peer is trusted because its
//             connection proved the installation key. Headers copied in front
//             of forwarded payloads stay valid.
//   reply     a status prefix (GXSetOutPrefix): u8 status (0 success,
//             1 failure), u16 text length L (0: no text), L bytes of text;
//             then the command's data. Numbers are big-endian.
#pragma once

#include <cstdint>

#include "gx/types.h"

inline constexpr unsigned long GXADMIN_HEADER_BYTES = 24;
inline constexpr unsigned long GXADMIN_OUTPREFIX_MIN = 3;
inline constexpr unsigned long GXADMIN_TEXT_MAX = 255;  // longer failure texts are cut

// Refused by GXCheckAuth: a header not of the form GXSetInPrefix writes.
constexpr HRESULT GXE_ADMIN_AUTH = 0x80270002;

// 0 when bytes (length of them, type word `type`) begin with a header that
// GXSetInPrefix wrote (first word 1); GXE_ADMIN_AUTH otherwise.
HRESULT GXCheckAuth(unsigned long type, const unsigned char* bytes, unsigned long length);

// Writes the 24-byte header from the 8-byte record {u32 1, u32 0}: u32 1 and
// five zero words; advances *cursor. 0; GXE_POINTER for a null cursor or
// record.
HRESULT GXSetInPrefix(unsigned char** cursor, const unsigned char* record, unsigned long reserved);

// Writes the status prefix at *cursor (the text cut to 255 characters; null:
// none), advances the cursor and returns the bytes written.
unsigned long GXSetOutPrefix(unsigned char** cursor, uint16_t status, const char* text);
// The bytes GXSetOutPrefix writes for that text.
unsigned long GXOutPrefixSize(const char* text);

// Reads the status prefix of a reply of `length` bytes: the prefix length
// (its data follows), or 0 when the bytes hold no whole prefix. *status
// gets the status byte; *text (may be null) the text, NUL-terminated, cut to
// textSize - 1.
unsigned long GXCheckOutPrefix(const unsigned char* reply, unsigned long length, uint8_t* status, char* text,
                               unsigned long textSize);

// A name of the command number for texts ("STOP", "STATS", ...); "UNKNOWN"
// for a number without one.
const char* GXMapAdminCmdToStr(uint16_t command);

// Calls into the engine host: the orderly stop of the engine (as on
// SIGTERM, exit status 0), and re-initialising the module object registered
// under `name` (the reload command of its administration object). Without
// the host's handler: GXE_NOTAVAILABLE.
using GXReinitHandler = HRESULT (*)(const char* name);
void GXSetReinitModuleHandler(GXReinitHandler handler);
HRESULT GXSendTESShutMsg();
HRESULT GXReinitModule(const char* name);

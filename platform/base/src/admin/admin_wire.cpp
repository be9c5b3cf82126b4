// The framing of administration messages and the engine host's calls.
#include "gx/admin_wire.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gx/bigendian.h"
#include "gx/engine_stop.h"
#include "gx/results.h"

namespace {

// Atomic because the handler may be set while another thread calls GXReinitModule; null means that
// none is installed.
std::atomic<GXReinitHandler> g_reinit{nullptr};

struct CommandName {
  uint16_t command;
  const char* name;
};

constexpr CommandName kNames[] = {
    {10, "RELOAD"},      {30, "ENUMTES"},   {70, "STOP"},         {80, "REINIT"},      {90, "RECORDS"},
    {100, "SETPARAMS"},  {110, "GETPARAMS"}, {120, "SETPARAMSX"}, {130, "GETINFO"},    {140, "STATS"},
    {150, "MODCMD"},     {151, "MODCMDX"},  {160, "GETPARAMSX"},  {170, "GETINFOX"},   {180, "MONITOR"},
};

}  // namespace

// Accepts a message only if a whole header is there and its first big-endian word is 1, the word
// GXSetInPrefix writes.
HRESULT GXCheckAuth(unsigned long, const unsigned char* bytes, unsigned long length) {
  if (!bytes || length < GXADMIN_HEADER_BYTES) return GXE_ADMIN_AUTH;
  return gx::be::get32(bytes) == 1 ? GX_OK : GXE_ADMIN_AUTH;
}

// Writes the header and moves the cursor behind it, so the caller must have GXADMIN_HEADER_BYTES
// of room. `record` is only checked for null.
HRESULT GXSetInPrefix(unsigned char** cursor, const unsigned char* record, unsigned long) {
  if (!cursor || !*cursor || !record) return GXE_POINTER;
  // Clears the whole header first, so the bytes behind the first word go out as zeros and not as
  // leftover memory.
  std::memset(*cursor, 0, GXADMIN_HEADER_BYTES);
  gx::be::put32(*cursor, 1);
  *cursor += GXADMIN_HEADER_BYTES;
  return GX_OK;
}

// Caps the text just as GXSetOutPrefix does, so a buffer sized with this result holds the prefix
// for the same text.
unsigned long GXOutPrefixSize(const char* text) {
  return GXADMIN_OUTPREFIX_MIN + (text ? std::min<size_t>(std::strlen(text), GXADMIN_TEXT_MAX) : 0);
}

unsigned long GXSetOutPrefix(unsigned char** cursor, uint16_t status, const char* text) {
  if (!cursor || !*cursor) return 0;
  const size_t length = text ? std::min<size_t>(std::strlen(text), GXADMIN_TEXT_MAX) : 0;
  unsigned char* at = *cursor;
  // Only the low byte of the status travels: 0x0102 arrives as 2.
  at[0] = static_cast<unsigned char>(status);
  gx::be::put16(at + 1, static_cast<uint16_t>(length));
  if (length) std::memcpy(at + GXADMIN_OUTPREFIX_MIN, text, length);
  *cursor += GXADMIN_OUTPREFIX_MIN + length;
  return static_cast<unsigned long>(GXADMIN_OUTPREFIX_MIN + length);
}

unsigned long GXCheckOutPrefix(const unsigned char* reply, unsigned long length, uint8_t* status, char* text,
                               unsigned long textSize) {
  // Emptied before any check, so a refused reply leaves an empty string and not the caller's old
  // bytes.
  if (text && textSize) text[0] = '\0';
  if (!reply || length < GXADMIN_OUTPREFIX_MIN) return 0;
  const uint16_t textLength = gx::be::get16(reply + 1);
  // The subtraction cannot wrap, because the line above the length read has already required the
  // minimum prefix.
  if (length - GXADMIN_OUTPREFIX_MIN < textLength) return 0;
  if (status) *status = reply[0];
  if (text && textSize) {
    // Cuts the text to the caller's buffer, yet the return value counts the full prefix: a text of
    // 10 with a textSize of 4 copies 3 characters and still skips all 10.
    size_t copied = std::min<size_t>(textLength, textSize - 1);
    std::memcpy(text, reply + GXADMIN_OUTPREFIX_MIN, copied);
    text[copied] = '\0';
  }
  return GXADMIN_OUTPREFIX_MIN + textLength;
}

const char* GXMapAdminCmdToStr(uint16_t command) {
  for (const CommandName& n : kNames)
    if (n.command == command) return n.name;
  return "UNKNOWN";
}

void GXSetReinitModuleHandler(GXReinitHandler handler) { g_reinit.store(handler); }

HRESULT GXSendTESShutMsg() { return GXRequestEngineStop(0); }

HRESULT GXReinitModule(const char* name) {
  if (!name) return GXE_POINTER;
  // Loaded once, so the handler tested is the handler called even if another thread replaces it in
  // between.
  GXReinitHandler handler = g_reinit.load();
  return handler ? handler(name) : GXE_NOTAVAILABLE;
}

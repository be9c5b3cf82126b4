// What every administration command of the transaction manager reads and
// writes: its arguments from "inbuf" (packed big-endian numbers and
// NUL-terminated texts, read by GXTxnReadArgs), its reply into the caller's "outbuf" (a 16-bit count of the
// bytes after it, then the items; a reply that does not fit writes the
// count 0 and gives GXE_NOTAVAILABLE), list replies in a new buffer put into the
// output list under "outbuf", kit failures as text under "outerr", and the
// names and hexadecimal forms the replies show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/ptr.h"
#include "gx/types.h"
#include "gx/value.h"

inline constexpr HRESULT kTxnAdminFail = GXE_NOTAVAILABLE;

// Packed reply items, gathered before they are written anywhere.
class GXTxnAdminItems {
 public:
  void U16(uint16_t v);
  void U32(uint32_t v);
  // The text and its NUL.
  void Text(const std::string& v);
  void Text(const char* v, size_t length);  // v[length] is its NUL
  void Reserve(size_t bytes) { m_bytes.reserve(bytes); }
  void Append(const GXTxnAdminItems& more) { m_bytes.insert(m_bytes.end(), more.m_bytes.begin(), more.m_bytes.end()); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  size_t Size() const { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
};

// One command's buffers: "inbuf" and "outbuf" of the input list, held for
// the command's length.
class GXTxnAdminCall {
 public:
  // The lookup failure of either buffer, else 0.
  HRESULT Open(IGXValList* in);
  // The argument bytes (read with GXTxnReadArgs, txn_admin.h).
  const uint8_t* InData() const { return m_in; }
  size_t InSize() const { return m_inSize; }
  // Writes the 16-bit count of the items and the items into "outbuf". When
  // they do not fit (or there is no outbuf) the count 0 is written where
  // there is room for it and GXE_NOTAVAILABLE given.
  HRESULT Reply(const GXTxnAdminItems& items);
  // Writes only the leading count 0 (a reply left empty).
  void EmptyReply();

 private:
  GXPtr<IGXBuffer> m_inBuffer, m_outBuffer;
  const uint8_t* m_in = nullptr;
  size_t m_inSize = 0;
  uint8_t* m_out = nullptr;
  size_t m_outSize = 0;
};

// A list reply (695, 697, 700): a new buffer holding a 16-bit count that
// includes its own two bytes (0xFFFF for a longer list, given whole), then
// the items, put into `out` as "outbuf". Nothing is put when no buffer is
// had (GXE_NOTAVAILABLE).
HRESULT GXTxnAdminListReply(IGXValList* out, const GXTxnAdminItems& items);

// `text` (cut to 256 bytes) under "outerr".
void GXTxnAdminOutErr(IGXValList* out, const std::string& text);
// What a list left out, under "outnote" (the list itself succeeded).
void GXTxnAdminOutNote(IGXValList* out, const std::string& text);
// The kit status's text under "outerr".
void GXTxnAdminKitErr(IGXValList* out, unsigned status);

// Two lower-case hexadecimal digits a byte.
std::string GXTxnHex(const void* data, size_t length);
// Hexadecimal input: pairs of the digits 0-9 a-f, any other character
// skipped. False when a digit is left without its partner.
bool GXTxnUnhex(const std::string& text, std::string* bytes);
// A transaction state's name (0-13), else "unknown".
const char* GXTxnStateName(int state);
// A trace mask's names: " event", " entry", " param", " internal_param",
// " internal_entry", " none" for 0, and the bits above the lowest five as
// " 0x%.8x ".
std::string GXTxnMaskNames(unsigned mask);

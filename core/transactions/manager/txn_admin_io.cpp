// The transaction manager's administration buffers and texts (txn_admin_io.h).
#include "txn_admin_io.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "gx/bigendian.h"

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "kit_calls.h"

void GXTxnAdminItems::U16(uint16_t v) {
  uint8_t b[2];
  gx::be::put16(b, v);
  m_bytes.insert(m_bytes.end(), b, b + 2);
}

void GXTxnAdminItems::U32(uint32_t v) {
  uint8_t b[4];
  gx::be::put32(b, v);
  m_bytes.insert(m_bytes.end(), b, b + 4);
}

void GXTxnAdminItems::Text(const std::string& v) { Text(v.c_str(), v.size()); }

void GXTxnAdminItems::Text(const char* v, size_t length) {
  m_bytes.insert(m_bytes.end(), v, v + length + 1);
}

HRESULT GXTxnAdminCall::Open(IGXValList* in) {
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, m_inBuffer.put())) return hr;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, m_outBuffer.put())) return hr;
  m_in = m_inBuffer->GetAddress();
  m_inSize = m_in ? m_inBuffer->GetSize() : 0;
  m_out = m_outBuffer->GetAddress();
  m_outSize = m_out ? m_outBuffer->GetSize() : 0;
  return GX_OK;
}

void GXTxnAdminCall::EmptyReply() {
  if (m_outSize >= 2) gx::be::put16(m_out, 0);
}

HRESULT GXTxnAdminCall::Reply(const GXTxnAdminItems& items) {
  if (items.Size() > 0xFFFF || m_outSize < 2 || m_outSize - 2 < items.Size()) {
    EmptyReply();
    return kTxnAdminFail;
  }
  gx::be::put16(m_out, static_cast<uint16_t>(items.Size()));
  if (items.Size()) std::memcpy(m_out + 2, items.Bytes().data(), items.Size());
  return GX_OK;
}

HRESULT GXTxnAdminListReply(IGXValList* out, const GXTxnAdminItems& items) {
  const size_t total = items.Size() + 2;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(total + 64) != GX_OK || !buffer->GetAddress()) return kTxnAdminFail;
  // A list longer than the 16-bit count can say is given whole, its count
  // 0xFFFF: the reader goes by the entry count that follows.
  gx::be::put16(buffer->GetAddress(), static_cast<uint16_t>(total > 0xFFFF ? 0xFFFF : total));
  if (items.Size()) std::memcpy(buffer->GetAddress() + 2, items.Bytes().data(), items.Size());
  return GXAdminSetBuffer(out, GXADMIN_OUTBUF, buffer.get());
}

void GXTxnAdminOutErr(IGXValList* out, const std::string& text) {
  GXSetValListString(out, GXADMIN_OUTERR, text.substr(0, 256).c_str());
}

void GXTxnAdminOutNote(IGXValList* out, const std::string& text) {
  GXSetValListString(out, "outnote", text.c_str());
}

void GXTxnAdminKitErr(IGXValList* out, unsigned status) {
  const char* text = GXKit().encina_StatusToString ? GXKit().encina_StatusToString(status) : nullptr;
  if (text) {
    GXTxnAdminOutErr(out, text);
  } else {
    char code[32];
    std::snprintf(code, sizeof code, "status 0x%08x", status);
    GXTxnAdminOutErr(out, code);
  }
}

std::string GXTxnHex(const void* data, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

bool GXTxnUnhex(const std::string& text, std::string* bytes) {
  bytes->clear();
  int high = -1;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes->push_back(static_cast<char>(high << 4 | digit));
      high = -1;
    }
  }
  return high < 0;
}

const char* GXTxnStateName(int state) {
  static constexpr const char* kNames[] = {"none",       "present",   "active",          "inactive",
                                           "preparing",  "prepared",  "committing",      "committed",
                                           "commit complete", "before abort", "aborting", "aborted",
                                           "abort complete",  "finished"};
  return state >= 0 && state < 14 ? kNames[state] : "unknown";
}

std::string GXTxnMaskNames(unsigned mask) {
  if (mask == 0) return " none";
  std::string names;
  for (auto [bit, name] : {std::pair{1u, " event"}, std::pair{2u, " entry"}, std::pair{4u, " param"},
                           std::pair{16u, " internal_param"}, std::pair{8u, " internal_entry"}})
    if (mask & bit) names += name;
  if (mask & ~31u) {
    char high[24];
    std::snprintf(high, sizeof high, " 0x%.8x ", mask & ~31u);
    names += high;
  }
  return names;
}

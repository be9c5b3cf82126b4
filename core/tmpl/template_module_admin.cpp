/*
 * Answers the template module's administration commands, taking both the request and reply buffers
 * from the command's input list. Numbers are read and written big-endian through two small cursors
 * that stop at the buffer's end, and a reply's header is filled in last, once its records fit.
 * Purging, listing the cache and statistics are answered here alone. Setting, getting and
 * reloading do their own part first and then continue to the base class, unless that part fails.
 */
#include "template_module_admin.h"

#include <cstring>
#include <string>
#include <vector>

#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "template_module.h"
#include "template_settings.h"

namespace {

// The one answer to missing arguments, malformed input, an unknown id and a reply buffer that is
// too small.
constexpr HRESULT kRefused = 0x8024000D;
constexpr uint8_t kTextType = 10;
// Longest configured text in bytes, without its end; GetValues adds one for the terminating zero,
// so its array holds 512.
constexpr size_t kValueMax = 511;

// Big-endian reading within a buffer's bounds.
class ByteReader {
 public:
  // Keeps the bare address and size, not a reference, so the buffer must be non-null and outlive
  // the reader.
  explicit ByteReader(IGXBuffer* b) : m_data(b->GetAddress()), m_size(b->GetSize()) {}
  bool U16(uint16_t* v) {
    // A failed read leaves the position where it was. With 5 bytes and the position at 4, 4 + 2 >
    // 5 refuses; the bytes 1 and 44 read as 1 * 256 + 44 = 300.
    if (m_pos + 2 > m_size) return false;
    *v = static_cast<uint16_t>(m_data[m_pos] << 8 | m_data[m_pos + 1]);
    m_pos += 2;
    return true;
  }
  bool U8(uint8_t* v) {
    if (m_pos + 1 > m_size) return false;
    *v = m_data[m_pos++];
    return true;
  }
  bool Text(std::string* text) {
    // The search for the zero covers just the bytes left, so a text without an end is refused
    // instead of being read past the buffer.
    const void* end = m_pos < m_size ? std::memchr(m_data + m_pos, 0, m_size - m_pos) : nullptr;
    if (!end) return false;
    const size_t n = static_cast<const uint8_t*>(end) - (m_data + m_pos);
    text->assign(reinterpret_cast<const char*>(m_data + m_pos), n);
    // Steps over the zero as well: "AB" starting at 5 has n = 2 and leaves the position at 8, the
    // start of the next field.
    m_pos += n + 1;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Big-endian writing that never passes the buffer's size.
class ByteWriter {
 public:
  // `from` leaves room at the front for a header that the caller fills in once the records are
  // written.
  explicit ByteWriter(IGXBuffer* b, size_t from) : m_data(b->GetAddress()), m_size(b->GetSize()), m_pos(from) {}
  bool U8(uint8_t v) {
    if (m_pos + 1 > m_size) return false;
    m_data[m_pos++] = v;
    return true;
  }
  bool Text(const std::string& text) {
    // The extra byte is the terminating zero, copied along with the text: "abc" needs 4 bytes. A
    // text that does not fit is not written in part.
    if (m_pos + text.size() + 1 > m_size) return false;
    std::memcpy(m_data + m_pos, text.c_str(), text.size() + 1);
    m_pos += text.size() + 1;
    return true;
  }
  size_t Position() const { return m_pos; }
  // Writes at a fixed place and has no bounds check, so the caller must first make sure the header
  // fits. 300 becomes the bytes 1 and 44.
  static void PutU16(uint8_t* at, size_t v) {
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
  }
  static void PutU32(uint8_t* at, size_t v) {
    // The shifts run 24, 16, 8, 0, which puts the highest byte first.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }

 private:
  uint8_t* m_data;
  size_t m_size;
  size_t m_pos;
};

}  // namespace

// The module is passed on as its IGXModuleTemplate interface and also kept by its own class,
// because the commands need methods such as Purge and CacheKeys.
GXTemplateModuleAdmin::GXTemplateModuleAdmin(GXTemplateModule* module, IGXContext* context)
    : GXAdmin("Module Template Basic", "provides template services",
              static_cast<IGXModuleTemplate*>(module), context),
      m_module(module) {
  AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
}

HRESULT GXTemplateModuleAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in,
                                          IGXValList* out, IGXContext* context) {
  // The owner test must come before any use of m_module, which is valid only while there is an
  // owner.
  if (!in || !out || !context || !Owner()) return kRefused;
  // The flag is part of the command's identity: the same number with and without it is a different
  // command.
  const bool specific = flags & GXADMIN_FLAG_SPECIFIC;
  if (specific && command == 510) return m_module->Purge();
  if (specific && command == 520) return ListCacheKeys(in);
  // No return here: the base class must still see the reload, so control runs on to the last line.
  if (specific && command == GXADMIN_CMD_RELOAD) m_module->ReloadSettings();
  if (!specific && command == GXADMIN_CMD_STATS) return GetStatistics(in);
  if (!specific && command == GXADMIN_CMD_SET) {
    // A failure ends the command before the base class sees it; success falls through to it.
    if (HRESULT hr = SetValues(in, context); hr != GX_OK) return hr;
  }
  if (!specific && command == GXADMIN_CMD_GET) {
    if (HRESULT hr = GetValues(in, context); hr != GX_OK) return hr;
  }
  return GXAdmin::ExecuteCmd(command, flags, in, out, context);
}

// Records are stored one at a time as they are read. If the third is refused, the first two stay
// set; a count of 0 succeeds and changes nothing.
HRESULT GXTemplateModuleAdmin::SetValues(IGXValList* in, IGXContext* context) {
  GXPtr<IGXBuffer> inbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put()); hr != GX_OK) return hr;
  ByteReader reader(inbuf.get());
  uint16_t count = 0;
  uint8_t flag = 0;  // not read: the values always go to the configuration
  // The flag byte has to be consumed although its value is unused, since the first record starts
  // at offset 3.
  if (!reader.U16(&count) || !reader.U8(&flag)) return kRefused;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    uint8_t type = 0;
    std::string text;
    // Fields are read in the order id, type, text. Another type ends the command because the
    // length of its value is not known, so the next record could not be found.
    if (!reader.U16(&id) || !reader.U8(&type) || type != kTextType || !reader.Text(&text)) return kRefused;
    const GXTemplateSetting* value = GXFindTemplateSetting(id);
    if (!value) return kRefused;
    if (HRESULT hr = GXGDSCurrentSetString(context, value->key, value->name, text.c_str()); hr != GX_OK)
      return hr;
    // Reloads after the store, so the module reads the new path. The other setting is not read by
    // this module and needs no reload.
    if (id == GX_TMPL_SETTING_SEARCHPATH) m_module->ReloadSettings();
  }
  return GX_OK;
}

// The reply holds one record per requested id, in the order asked, so the caller matches them by
// position; the ids themselves are not repeated.
HRESULT GXTemplateModuleAdmin::GetValues(IGXValList* in, IGXContext* context) {
  GXPtr<IGXBuffer> inbuf, outbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put()); hr != GX_OK) return hr;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, outbuf.put()); hr != GX_OK) return hr;
  ByteReader reader(inbuf.get());
  uint16_t count = 0;
  uint8_t flag = 0;  // not read: the configured value is always returned
  // The size test covers the 16-bit total written at the end without a check of its own.
  if (!reader.U16(&count) || !reader.U8(&flag) || outbuf->GetSize() < 2) return kRefused;
  ByteWriter writer(outbuf.get(), 2);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    if (!reader.U16(&id)) return kRefused;
    const GXTemplateSetting* value = GXFindTemplateSetting(id);
    if (!value) return kRefused;
    char text[kValueMax + 1] = {};
    HRESULT hr = GXGDSCurrentGetString(context, value->key, value->name, text, sizeof text, "");
    if (hr == GXE_GDS_NOTFOUND) hr = GX_OK;  // absent: the empty text
    if (hr != GX_OK) return hr;
    if (!writer.U8(kTextType) || !writer.Text(text)) return kRefused;
  }
  // The total leaves out its own two bytes: one value "ab" takes 1 + 3 bytes, the position is 6
  // and the total 4. Since it is written last, a refused command leaves these two bytes untouched.
  ByteWriter::PutU16(outbuf->GetAddress(), writer.Position() - 2);
  return GX_OK;
}

// Hands the encoder a function that gives the value of one statistic by id; an id other than the
// two known ones is refused.
HRESULT GXTemplateModuleAdmin::GetStatistics(IGXValList* in) {
  return GXAdminEncodeStats(in, [this](uint16_t id, int32_t* value) -> HRESULT {
    if (id == 10) *value = static_cast<int32_t>(m_module->LoadCount());
    else if (id == 20) *value = static_cast<int32_t>(m_module->CachedCount());
    else return kRefused;
    return GX_OK;
  });
}

HRESULT GXTemplateModuleAdmin::ListCacheKeys(IGXValList* in) {
  GXPtr<IGXBuffer> outbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, outbuf.put()); hr != GX_OK) return hr;
  // Six bytes of header: a 16-bit total and a 32-bit count of keys.
  if (outbuf->GetSize() < 6) return kRefused;
  // Texts and count both come from this one local list, so they agree even if the cache changes
  // meanwhile.
  const std::vector<std::string> keys = m_module->CacheKeys();
  ByteWriter writer(outbuf.get(), 6);
  for (const std::string& key : keys)
    if (!writer.Text(key)) return kRefused;  // no room: the headers stay unwritten
  // The total includes the count field but not itself. Keys "a" and "bc" take 2 + 3 bytes, so the
  // position is 11, the total 9 and the count 2.
  ByteWriter::PutU16(outbuf->GetAddress(), writer.Position() - 2);
  ByteWriter::PutU32(outbuf->GetAddress() + 2, keys.size());
  return GX_OK;
}

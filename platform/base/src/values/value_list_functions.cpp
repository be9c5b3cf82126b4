// The plain value-list functions: typed reads and writes of one named value
// through any IGXValList.
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "gx/value.h"
#include "value_list.h"

namespace {

static_assert(offsetof(tagGXVAL, dblVal) == 8, "the value part starts at byte 8");

// The stored value by reference, or why there is none.
HRESULT Lookup(IGXValList* list, const char* name, tagGXVAL& out) {
  if (!list || !name) return GXE_POINTER;
  return list->GetValByRef(name, &out);
}

uint16_t TypeOf(const tagGXVAL& v) { return v.vt & GXVT_TYPEMASK; }

bool AsInt32(const tagGXVAL& v, int32_t& out) {
  switch (TypeOf(v)) {
    case GXVT_I1: out = v.cVal; return true;
    case GXVT_UI1: out = v.bVal; return true;
    case GXVT_I2: case GXVT_BOOL: out = v.iVal; return true;
    case GXVT_UI2: out = v.uiVal; return true;
    case GXVT_I4: out = v.lVal; return true;
    case GXVT_UI4: case GXVT_ERROR: out = static_cast<int32_t>(v.ulVal); return true;
    default: return false;
  }
}

}  // namespace

HRESULT GXGetValList(IGXValList* list, const char* name, uint16_t* type, GXVALUE* value) {
  if (!type || !value) return GXE_POINTER;
  tagGXVAL v;
  if (HRESULT r = Lookup(list, name, v)) return r;
  *type = v.vt;
  std::memcpy(value, &v.dblVal, sizeof(GXVALUE));
  return GX_OK;
}

HRESULT GXSetValList(IGXValList* list, const char* name, uint16_t type, GXVALUE value) {
  if (!list || !name) return GXE_POINTER;
  if ((type & GXVT_TYPEMASK) == GXVT_BLOB) return GXE_VAL_WRONGTYPE;
  tagGXVAL v{};
  v.vt = type;
  std::memcpy(&v.dblVal, &value, sizeof(GXVALUE));
  return list->SetVal(name, &v);
}

HRESULT GXGetValListString(IGXValList* list, const char* name, const char** text) {
  if (!text) return GXE_POINTER;
  tagGXVAL v;
  if (HRESULT r = Lookup(list, name, v)) return r;
  if (TypeOf(v) != GXVT_STR && TypeOf(v) != GXVT_STR2) return GXE_VAL_WRONGTYPE;
  if (!v.pstrVal) return GXE_VAL_NOTFOUND;
  *text = v.pstrVal;
  return GX_OK;
}

HRESULT GXSetValListString(IGXValList* list, const char* name, const char* text) {
  if (!list || !name || !text) return GXE_POINTER;
  tagGXVAL v{};
  v.vt = GXVT_STR;
  v.pstrVal = const_cast<char*>(text);  // SetVal copies it
  return list->SetVal(name, &v);
}

HRESULT GXSetValListStrings(IGXValList* list, const GXNamedText* texts, size_t count) {
  if (!list || (!texts && count)) return GXE_POINTER;
  if (auto* own = dynamic_cast<gx::values::GXValList*>(list)) return own->SetTexts(texts, count);
  // Another list takes them one at a time, each name and text made a C string.
  HRESULT first = GX_OK;
  std::string name, text;
  for (size_t i = 0; i < count; ++i) {
    const GXNamedText& t = texts[i];
    HRESULT r = GXE_POINTER;
    if ((t.name || !t.nameLength) && (t.text || !t.textLength)) {
      name.assign(t.name ? t.name : "", t.nameLength);
      text.assign(t.text ? t.text : "", t.textLength);
      r = GXSetValListString(list, name.c_str(), text.c_str());
    }
    if (r != GX_OK && first == GX_OK) first = r;
  }
  return first;
}

HRESULT GXGetValListInt(IGXValList* list, const char* name, int32_t* value) {
  if (!value) return GXE_POINTER;
  tagGXVAL v;
  if (HRESULT r = Lookup(list, name, v)) return r;
  int32_t n;
  if (!AsInt32(v, n)) return GXE_VAL_WRONGTYPE;
  *value = n;
  return GX_OK;
}

int32_t GXGetValListInt(IGXValList* list, const char* name) {
  int32_t value = 0;
  GXGetValListInt(list, name, &value);
  return value;
}

HRESULT GXSetValListInt(IGXValList* list, const char* name, int32_t value) {
  if (!list || !name) return GXE_POINTER;
  tagGXVAL v{};
  v.vt = GXVT_I4;
  v.lVal = value;
  return list->SetVal(name, &v);
}

HRESULT GXGetValListGUID(IGXValList* list, const char* name, GUID* guid) {
  if (!guid) return GXE_POINTER;
  tagGXVAL v;
  if (HRESULT r = Lookup(list, name, v)) return r;
  if (TypeOf(v) != GXVT_CLSID || !v.pguidVal) return GXE_VAL_WRONGTYPE;
  *guid = *v.pguidVal;
  return GX_OK;
}

HRESULT GXGetValListBLOB(IGXValList* list, const char* name, const uint8_t** bytes,
                         unsigned long* length) {
  if (!bytes || !length) return GXE_POINTER;
  tagGXVAL v;
  if (HRESULT r = Lookup(list, name, v)) return r;
  if (TypeOf(v) != GXVT_BLOB) return GXE_VAL_WRONGTYPE;
  *bytes = v.pbyteVal;
  *length = GXVALBlobLength(v);
  return GX_OK;
}

HRESULT GXSetValListBLOB(IGXValList* list, const char* name, const void* bytes,
                         unsigned long length) {
  if (!list || !name || (!bytes && length != 0)) return GXE_POINTER;
  if (length > std::numeric_limits<uint32_t>::max()) return GXE_VAL_INVALID;
  tagGXVAL v{};
  v.vt = GXVT_BLOB;
  GXVALSetBlobLength(v, static_cast<uint32_t>(length));
  v.pbyteVal = static_cast<uint8_t*>(const_cast<void*>(bytes));  // SetVal copies them
  return list->SetVal(name, &v);
}

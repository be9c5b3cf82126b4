/*
 * Converts values on their way to and from the server. A value is looked up under its keys, turned
 * by SetParamVals into a datatype, raw bytes and an indicator, and handed to ct_param in list
 * order. GetParamVals goes the other way and picks the value's type from the datatype the
 * parameter was sent with. The round trip can change the type: GXVT_UI2 comes back as GXVT_I4, and
 * GXVT_UI4 as GXVT_R8.
 */
#include "syb_params.h"

#include <cctype>
#include <cstring>

#include "syb_module.h"

namespace {

constexpr uint32_t GXM_SYB_PARAM_MISSING = 0x8031002C;

// The size of T becomes the length sent, so T has to match the width of the datatype: 2 bytes for
// CS_SMALLINT_TYPE, 4 for CS_INT_TYPE, 8 for CS_FLOAT_TYPE.
template <class T>
void Fixed(GXSYBParam* out, CS_INT datatype, T value) {
  out->datatype = datatype;
  out->bytes.resize(sizeof value);
  std::memcpy(out->bytes.data(), &value, sizeof value);
}

// The terminator is left out, since the length travels as the size of bytes.
void Text(GXSYBParam* out, const char* text) {
  out->datatype = CS_CHAR_TYPE;
  out->bytes.assign(text, text + std::strlen(text));
}

// The tests stop at the first mismatch, so a text shorter than three characters is not read past
// its terminator.
bool StartsWithTs(const char* text) {
  return text[0] == '{' && std::tolower(static_cast<unsigned char>(text[1])) == 't' &&
         std::tolower(static_cast<unsigned char>(text[2])) == 's';
}

}  // namespace

HRESULT SetParamVals(tagGXVAL* value, GXSYBParam* out) {
  *out = GXSYBParam{};
  switch (value->vt & GXVT_TYPEMASK) {
    // An empty value is sent as null too, with the default CS_CHAR_TYPE and no bytes.
    case GXVT_EMPTY: case GXVT_NULL: out->indicator = -1; return GX_OK;
    case GXVT_I2: Fixed<int16_t>(out, CS_SMALLINT_TYPE, value->iVal); return GX_OK;
    // Widened because a smallint is signed: 65535 stays 65535, where 16 bits would carry -1.
    case GXVT_UI2: Fixed<int32_t>(out, CS_INT_TYPE, static_cast<uint16_t>(value->iVal)); return GX_OK;
    case GXVT_I4: Fixed<int32_t>(out, CS_INT_TYPE, value->lVal); return GX_OK;
    // A value past the signed range goes as a double rather than wrap.
    case GXVT_UI4: Fixed<double>(out, CS_FLOAT_TYPE, static_cast<uint32_t>(value->lVal)); return GX_OK;
    case GXVT_R4: Fixed<float>(out, CS_REAL_TYPE, value->fltVal); return GX_OK;
    case GXVT_R8: Fixed<double>(out, CS_FLOAT_TYPE, value->dblVal); return GX_OK;
    // A bit holds one byte: the boolean's 16 bits as 0 or 1.
    case GXVT_BOOL: Fixed<uint8_t>(out, CS_BIT_TYPE, value->iVal != 0 ? 1 : 0); return GX_OK;
    // One character travels as a text of length 1, so GetParamVals would return it as a string.
    case GXVT_I1: {
      const char c[2] = {static_cast<char>(value->cVal), 0};
      out->datatype = CS_CHAR_TYPE;
      out->bytes.assign(c, c + 1);
      return GX_OK;
    }
    case GXVT_UI1: Fixed<uint8_t>(out, CS_TINYINT_TYPE, value->bVal); return GX_OK;
    case GXVT_STR: {
      const char* text = value->pstrVal ? value->pstrVal : "";
      if (StartsWithTs(text)) {
        // "{ts '2001-02-03 04:05:06'}" or "{ts 2001-02-03}": from the first
        // digit to the quote after it, else to the brace.
        const char* from = text;
        while (*from && !std::isdigit(static_cast<unsigned char>(*from))) ++from;
        const char* to = std::strchr(from, '\'');
        if (!to) to = std::strchr(from, '}');
        // "{ts now}" has no digit, so the scan runs to the terminator and the text is refused.
        if (!*from || !to) return GXE_NOTAVAILABLE;
        const std::string date(from, to);
        Text(out, date.c_str());
        return GX_OK;
      }
      Text(out, text);
      return GX_OK;
    }
    // Text of this kind goes as it stands, even when it begins with "{ts".
    case GXVT_STR2: Text(out, value->pstrVal ? value->pstrVal : ""); return GX_OK;
    default: return GXE_CF_FAIL;
  }
}

HRESULT GetParamVals(unsigned long ordinal, IGXResultSet* results, CS_INT datatype, tagGXVAL* value) {
  *value = tagGXVAL{};
  char isNull = 0;
  if (results->WasNull(ordinal, &isNull) != GX_OK) return GXE_NOTAVAILABLE;
  if (isNull) {
    value->vt = GXVT_NULL;
    return GX_OK;
  }
  unsigned long n = 0;
  double d = 0;
  switch (datatype) {
    case CS_CHAR_TYPE: {
      unsigned long size = 0;
      if (results->GetValueSize(ordinal, &size) != GX_OK) return GXE_NOTAVAILABLE;
      // One byte beyond the reported size leaves room for the terminator; the text is then cut at
      // its first zero byte.
      std::string text(size + 1, '\0');
      if (results->GetValueString(ordinal, text.data(), static_cast<unsigned long>(text.size())) != GX_OK)
        return GXE_NOTAVAILABLE;
      text.resize(std::strlen(text.c_str()));
      // This value only borrows the local buffer, which ends with the function, so the result goes
      // out through GXVALCopy.
      tagGXVAL given{};
      given.vt = GXVT_STR;
      given.pstrVal = text.data();
      return GXVALCopy(value, &given) == GX_OK ? GX_OK : GXE_NOTAVAILABLE;
    }
    case CS_TINYINT_TYPE:
      if (results->GetValueInt(ordinal, &n) != GX_OK) return GXE_NOTAVAILABLE;
      value->vt = GXVT_UI1;
      value->bVal = static_cast<uint8_t>(n);
      return GX_OK;
    case CS_BIT_TYPE:
      if (results->GetValueInt(ordinal, &n) != GX_OK) return GXE_NOTAVAILABLE;
      value->vt = GXVT_BOOL;
      // True comes back as -1, all 16 bits set, though SetParamVals sends it as 1.
      value->iVal = n ? -1 : 0;
      return GX_OK;
    case CS_SMALLINT_TYPE:
      if (results->GetValueInt(ordinal, &n) != GX_OK) return GXE_NOTAVAILABLE;
      value->vt = GXVT_I2;
      value->iVal = static_cast<int16_t>(n);
      return GX_OK;
    case CS_INT_TYPE:
      if (results->GetValueInt(ordinal, &n) != GX_OK) return GXE_NOTAVAILABLE;
      value->vt = GXVT_I4;
      value->lVal = static_cast<int32_t>(n);
      return GX_OK;
    case CS_REAL_TYPE:
      if (results->GetValueDouble(ordinal, &d) != GX_OK) return GXE_NOTAVAILABLE;
      value->vt = GXVT_R4;
      value->fltVal = static_cast<float>(d);
      return GX_OK;
    case CS_FLOAT_TYPE:
      if (results->GetValueDouble(ordinal, &d) != GX_OK) return GXE_NOTAVAILABLE;
      value->vt = GXVT_R8;
      value->dblVal = d;
      return GX_OK;
    default: return GXE_NOTAVAILABLE;
  }
}

// Marker ":id" with n = 2 gives ":id", ":2", "2"; marker "?" gives just ":2", "2". There are at
// least two keys, so GXSYBFindParam can index the last one for its log record.
GXSYBParamKeys GXSYBMakeParamKeys(const char* marker, unsigned long n) {
  GXSYBParamKeys out;
  const std::string number = std::to_string(n);
  if (marker && *marker && std::strcmp(marker, "?") != 0) out.keys[out.count++] = marker;
  out.keys[out.count++] = ":" + number;
  out.keys[out.count++] = number;
  return out;
}

// The marker's own text is tried first, so a named entry wins over a numbered one.
HRESULT GXSYBFindParam(GXDSSYBModule* module, const GXSYBParamKeys& keys, IGXValList* values, tagGXVAL* value) {
  for (int k = 0; k < keys.count; ++k)
    if (values->GetVal(keys.keys[k].c_str(), value) == GX_OK) return GX_OK;
  module->Log(GXM_SYB_PARAM_MISSING, 2, keys.keys[keys.count - 1]);
  return GXE_NOTAVAILABLE;
}

// The format carries no name, so parameters are matched by position. The first refusal ends the
// loop, with the earlier parameters already passed to the command.
HRESULT GXSYBSendParams(CS_COMMAND* command, std::vector<GXSYBParam>* params) {
  for (GXSYBParam& p : *params) {
    CS_DATAFMT format{};
    format.datatype = p.datatype;
    // At least 1 even for a null or empty value; the true length is passed separately.
    format.maxlength = std::max<CS_INT>(p.Length(), 1);
    format.status = CS_INPUTVALUE;
    static char none = 0;  // an empty value is no null pointer
    if (ct_param(command, &format, p.bytes.empty() ? static_cast<void*>(&none) : p.bytes.data(), p.Length(),
                 p.indicator) != CS_SUCCEED)
      return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

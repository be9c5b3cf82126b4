/*
 * Builds the INSERT or positioned UPDATE text for a row's changed columns, together with the
 * parameters that text refers to. InsertText and UpdateText walk the columns and pass each changed
 * value to AppendParam, which extends the text and, for a bound value, adds a parameter whose
 * "@pN" name matches its place in the list. Columns whose value is a stream are listed in
 * `pending`. SendUpdateParams later hands the parameters to the command in list order.
 */
#include "syb2_update_record.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "syb2_row_values.h"

namespace syb2 {

namespace {

// A parameter of `type` named "@pN" after its place (the name AppendValue
// wrote).
UpdateParam& NewParam(CS_INT type, std::vector<UpdateParam>* params) {
  // The element is added first, so size() is already its number, counted from 1. The reference
  // returned holds only until the next parameter is added.
  UpdateParam& p = params->emplace_back();
  const int n = std::snprintf(p.format.name, sizeof p.format.name, "@p%zu", params->size());
  p.format.namelen = n;
  p.format.datatype = type;
  p.format.maxlength = CS_UNUSED;
  p.format.scale = CS_UNUSED;
  p.format.precision = CS_UNUSED;
  p.format.status = CS_INPUTVALUE;
  return p;
}

}  // namespace

bool SendUpdateParams(CS_COMMAND* command, const std::vector<UpdateParam>& params) {
  for (const UpdateParam& p : params)
    if (ct_param(command, const_cast<CS_DATAFMT*>(&p.format), const_cast<void*>(p.Data()), p.length, 0) !=
        CS_SUCCEED)
      return false;
  return true;
}

// Only the pointer is kept, so the bytes must stay in place until the parameters are sent.
void AppendBytes(CS_INT type, const void* data, CS_INT length, std::string* text, std::vector<UpdateParam>* params) {
  UpdateParam& p = NewParam(type, params);
  text->append(p.format.name, static_cast<size_t>(p.format.namelen));
  p.data = data;
  p.length = length;
}

HRESULT AppendParam(const UpdateValue& value, std::string* text, std::vector<UpdateParam>* params) {
  tagGXVAL kind{};
  kind.vt = value.kind;
  bool bound = false;
  // The number passed is the one NewParam gives next. A value that is not bound uses none: for 5,
  // null, "ab" the parameters are @p1 for 5 and @p2 for "ab".
  if (HRESULT hr = AppendValue(text, kind, static_cast<unsigned long>(params->size() + 1), &bound); hr != GX_OK)
    return hr;
  if (!bound) return GX_OK;  // a null, or a stream to come
  switch (value.kind) {
    case UpdateValue::kInt: NewParam(CS_INT_TYPE, params).held.integer = value.integer; break;
    case UpdateValue::kFloat: NewParam(CS_REAL_TYPE, params).held.single = value.single; break;
    case UpdateValue::kDouble: NewParam(CS_FLOAT_TYPE, params).held.real = value.real; break;
    case UpdateValue::kDateTime: NewParam(CS_DATETIME_TYPE, params).held.when = value.when; break;
    default: {
      UpdateParam& p = NewParam(value.kind == UpdateValue::kText ? CS_CHAR_TYPE : CS_BINARY_TYPE, params);
      // The bytes still belong to the value, which must outlive the parameter unchanged.
      p.data = value.bytes.data();
      p.length = static_cast<CS_INT>(value.bytes.size());
      return GX_OK;
    }
  }
  UpdateParam& p = params->back();
  // Integer and real take 4 bytes, float and datetime 8; text and binary have returned above with
  // their own length.
  p.length = p.format.datatype == CS_INT_TYPE || p.format.datatype == CS_REAL_TYPE ? 4 : 8;
  return GX_OK;
}

bool IntegerValue(int64_t number, UpdateValue* out) {
  if (number >= std::numeric_limits<CS_INT>::min() && number <= std::numeric_limits<CS_INT>::max()) {
    out->kind = UpdateValue::kInt;
    out->integer = static_cast<CS_INT>(number);
    return true;
  }
  // Up to 2^53 a double holds every integer exactly. So 3,000,000,000 goes as a double, while 2^53
  // + 1 is refused with `out` untouched.
  constexpr int64_t kExact = int64_t{1} << 53;
  if (number < -kExact || number > kExact) return false;
  out->kind = UpdateValue::kDouble;
  out->real = static_cast<CS_FLOAT>(number);
  return true;
}

HRESULT GXSYB2UpdateRecord::InsertText(const std::string& table, const std::vector<std::string>& names,
                                       std::string* text, std::vector<UpdateParam>* params,
                                       std::vector<unsigned long>* pending) const {
  text->assign("INSERT ").append(table).append(" (");
  // Columns count from 1 and entry 0 is skipped, in `names` as well. This loop and the next must
  // pick the same columns in the same order, or values would land under the wrong names.
  for (size_t c = 1; c < m_values.size(); ++c)
    if (m_changed[c]) text->append(names[c]).push_back(',');
  // Replaces the last comma, which takes at least one changed column.
  text->back() = ')';
  text->append(" VALUES (");
  for (size_t c = 1; c < m_values.size(); ++c) {
    if (!m_changed[c]) continue;
    if (HRESULT hr = AppendParam(m_values[c], text, params); hr != GX_OK) return hr;
    if (m_values[c].Stream()) pending->push_back(static_cast<unsigned long>(c));
    text->push_back(',');
  }
  text->back() = ')';
  return GX_OK;
}

HRESULT GXSYB2UpdateRecord::UpdateText(const std::string& table, const std::string& cursor,
                                       const std::vector<std::string>& names, std::string* text,
                                       std::vector<UpdateParam>* params,
                                       std::vector<unsigned long>* pending) const {
  text->assign("UPDATE ").append(table).append(" SET ");
  for (size_t c = 1; c < m_values.size(); ++c) {
    if (!m_changed[c]) continue;
    text->append(names[c]).push_back('=');
    if (HRESULT hr = AppendParam(m_values[c], text, params); hr != GX_OK) return hr;
    if (m_values[c].Stream()) pending->push_back(static_cast<unsigned long>(c));
    text->push_back(',');
  }
  // The last comma becomes the space before WHERE, as in "UPDATE t SET a=@p1,b=@p2 WHERE CURRENT
  // OF c1"; the row changed is the one the cursor stands on.
  text->back() = ' ';
  text->append("WHERE CURRENT OF ").append(cursor);
  return GX_OK;
}

}  // namespace syb2

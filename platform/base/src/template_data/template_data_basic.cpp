// GXTemplateDataBasic: building the rows and groups, and walking them with
// IsEmpty and MoveNext. Name lookups are in template_data_lookup.cpp.
#include <new>

#include "../stream/byte_copy.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/template_data.h"
#include "row_text.h"

// A null name is stored as the empty name.
GXTemplateDataBasic::GXTemplateDataBasic(const char* name) : m_name(name ? name : "") {}

GXTemplateDataBasic::~GXTemplateDataBasic() = default;

HRESULT GXTemplateDataBasic::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplateData, this}});
}

unsigned long GXTemplateDataBasic::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXTemplateDataBasic::Release() {
  // The count is kept in a local because the object may be gone by the time it is returned.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// The answer is preset to 1, so a null or unknown group reads as empty; an unknown group is still
// GX_OK here, while MoveNext reports GXE_TD_NOVALUE for it.
HRESULT GXTemplateDataBasic::IsEmpty(const char* group, char* isEmpty) {
  if (!isEmpty) return GXE_POINTER;
  *isEmpty = 1;
  if (!group) return GXE_POINTER;
  GXTemplateDataBasic* found = GroupFind(group);
  if (!found) return GX_OK;
  found->m_entered = true;
  *isEmpty = found->HasCurrentRow() ? 0 : 1;
  return GX_OK;
}

// With two rows and m_current at 0, the first call moves to row 1 and returns GX_OK, the second
// moves past the end and returns GXE_TD_ENDOFROWS, and later calls return the same without moving
// further.
HRESULT GXTemplateDataBasic::MoveNext(const char* group) {
  if (!group) return GXE_POINTER;
  GXTemplateDataBasic* found = GroupFind(group);
  if (!found) return GXE_TD_NOVALUE;
  found->m_entered = true;
  if (!found->HasCurrentRow()) return GXE_TD_ENDOFROWS;
  ++found->m_current;
  return found->HasCurrentRow() ? GX_OK : GXE_TD_ENDOFROWS;
}

HRESULT GXTemplateDataBasic::SetHint(const char*, unsigned long, unsigned long, IGXValList*) {
  return GX_OK;
}

HRESULT GXTemplateDataBasic::RowAppend(const char* row) {
  if (!row) return GXE_POINTER;
  try {
    // Parsed into a local row, so an invalid text leaves m_rows as it was.
    Row added;
    HRESULT r = gx::templatedata::ParseRowText(row, added.columns);
    if (GXFailed(r)) return r;
    m_rows.push_back(std::move(added));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

// Order of building matters: a group goes into the row appended last, or into m_groups while there
// are no rows yet. The group is shared, not copied, so rows appended to it afterwards show up here
// too.
HRESULT GXTemplateDataBasic::GroupAppend(GXTemplateDataBasic* group) {
  if (!group) return GXE_POINTER;
  // A group inside itself would make every search endless.
  if (group == this || group->Contains(this)) return GXE_TD_INVALID;
  auto& groups = m_rows.empty() ? m_groups : m_rows.back().groups;
  try {
    groups.push_back(GXPtr<GXTemplateDataBasic>::Share(group));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXTemplateDataBasic::RowLookup(const char* column, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!column) return GXE_POINTER;
  const Column* found = CurrentColumn(column);
  if (!found) return GXE_TD_NOVALUE;
  return gx::stream::CopyToBuffer(found->value.data(), found->value.size(), true, value);
}

HRESULT GXTemplateDataBasic::RowLookupOrd(unsigned long ordinal, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!HasCurrentRow()) return GXE_TD_NOVALUE;
  const std::vector<Column>& columns = m_rows[m_current].columns;
  // Ordinals count from 1: with three columns, 1 reads columns[0] and 3 reads columns[2], while 0
  // and 4 give GXE_TD_NOVALUE. Without the test for 0, ordinal - 1 would wrap to a huge index.
  if (ordinal == 0 || ordinal > columns.size()) return GXE_TD_NOVALUE;
  const std::string& text = columns[ordinal - 1].value;
  return gx::stream::CopyToBuffer(text.data(), text.size(), true, value);
}

// Turns a failed allocation into a null result, so callers must check for null instead of catching
// bad_alloc.
GXTemplateDataBasic* GXCreateTemplateDataBasic(const char* name) {
  try {
    return new GXTemplateDataBasic(name);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

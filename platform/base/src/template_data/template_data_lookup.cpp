// GXTemplateDataBasic: finding groups and values through the current rows.
#include <cstring>
#include <new>

#include "../stream/byte_copy.h"
#include "gx/template_data.h"

// The result points into the current row's own columns, so it is good only while that row stays as
// it is. Null means either no current row or no such column.
const GXTemplateDataBasic::Column* GXTemplateDataBasic::CurrentColumn(std::string_view name) const {
  if (!HasCurrentRow()) return nullptr;
  for (const Column& column : m_rows[m_current].columns)
    if (column.name == name) return &column;
  return nullptr;
}

// Tests this group before the ones below it, so an outer group hides an inner one of the same
// name. The lambda returns true once a match is stored in found.
GXTemplateDataBasic* GXTemplateDataBasic::GroupFind(const char* name) {
  if (!name) return nullptr;
  if (m_name == name) return this;
  GXTemplateDataBasic* found = nullptr;
  ForEachReachable([&](GXTemplateDataBasic& group) { return (found = group.GroupFind(name)) != nullptr; });
  return found;
}

// Inner rows first: an entered child with a current row answers before this
// group's own row does.
const std::string* GXTemplateDataBasic::FindInScope(std::string_view column) const {
  const std::string* found = nullptr;
  ForEachReachable([&](const GXTemplateDataBasic& group) {
    // A group that is not entered or has no current row is passed over together with all that lies
    // below it.
    if (!group.m_entered || !group.HasCurrentRow()) return false;
    return (found = group.FindInScope(column)) != nullptr;
  });
  if (found) return found;
  const Column* own = CurrentColumn(column);
  return own ? &own->value : nullptr;
}

// Searches the groups of every row, not just the current one, at any depth. The group itself is
// not compared, only what it holds.
bool GXTemplateDataBasic::Contains(const GXTemplateDataBasic* group) const {
  auto inside = [&](const std::vector<GXPtr<GXTemplateDataBasic>>& groups) {
    for (const GXPtr<GXTemplateDataBasic>& g : groups)
      if (g.get() == group || g->Contains(group)) return true;
    return false;
  };
  if (inside(m_groups)) return true;
  for (const Row& row : m_rows)
    if (inside(row.groups)) return true;
  return false;
}

HRESULT GXTemplateDataBasic::GetValue(const char* name, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!name) return GXE_POINTER;
  try {
    // The first dot splits the name: "a.b.c" asks group "a" for "b.c". If there is no such group,
    // or it has no value, the whole name, dot included, is looked up as a column in scope below.
    if (const char* dot = std::strchr(name, '.')) {
      std::string group(name, dot - name);
      if (GXTemplateDataBasic* found = GroupFind(group.c_str()))
        if (GXSucceeded(found->RowLookup(dot + 1, value)) && *value) return GX_OK;
    }
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  const std::string* text = FindInScope(name);
  if (!text) return GXE_TD_NOVALUE;
  return gx::stream::CopyToBuffer(text->data(), text->size(), true, value);
}

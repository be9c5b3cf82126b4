// Template data and template maps: the two sources of named values that the
// template generator reads (IGXTemplateData, IGXTemplateMap), and the base
// library's in-memory forms of both (GXTemplateDataBasic, GXTemplateMapBasic),
// with which an AppLogic feeds a template without a database.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gx/basic.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

// Result codes of the basic template data and map.
constexpr HRESULT GXE_TD_NOVALUE = GXE_NOTAVAILABLE;  // no such name, group or current row
constexpr HRESULT GXE_TD_ENDOFROWS = 0x80240005;      // MoveNext went past the last row
constexpr HRESULT GXE_TD_INVALID = 0x80240006;        // malformed row text; a group that would contain itself

// Named values and repeatable groups of rows, as the generator walks them: a
// tile asks IsEmpty for its group (after one SetHint), writes its body for the
// current row and moves on with MoveNext until that fails; cells ask GetValue.
struct IGXTemplateData : IGXObject {
  // *isEmpty becomes nonzero when the group has no current row.
  virtual HRESULT IsEmpty(const char* group, char* isEmpty) = 0;
  // Makes the group's next row current; 0 when there is one.
  virtual HRESULT MoveNext(const char* group) = 0;
  // A new buffer holding the zero-terminated text of the name in the current
  // rows (its size counts the terminator); *value is null when there is none.
  virtual HRESULT GetValue(const char* name, IGXBuffer** value) = 0;
  // Told before a tile asks IsEmpty: the group, 0, the tile's largest row
  // count and a null list.
  virtual HRESULT SetHint(const char* group, unsigned long flags, unsigned long maxRows,
                          IGXValList* values) = 0;

 protected:
  ~IGXTemplateData() = default;
};

// Named values asked before the template data. data is the generator's
// template data (null when it has none, or while it resolves a `$` name);
// reserved is null. *value is null when the map has no value.
struct IGXTemplateMap : IGXObject {
  virtual HRESULT Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) = 0;

 protected:
  ~IGXTemplateMap() = default;
};

// One column of a GXTemplateDataBasic row: its name and its text.
struct GXTemplateColumn {
  std::string name;
  std::string value;
};

// An in-memory group of rows. A group has a name and rows; a row has text
// columns and may carry child groups, which a nested tile walks while that
// row is current. Each group keeps its own current row: the first row from
// the start, the next one after each MoveNext, none past the last.
//
// Rows are given as text, "name=value;name=value": columns are separated by
// ';', a name runs to the first '=', and '\' takes the next character
// literally (write "\;", "\=", "\\" inside names and values). Blanks around a
// name are dropped, values are kept exactly; empty entries are skipped; a
// later column of the same name replaces the earlier one. An entry without
// '=' or with an empty name makes the whole row invalid (GXE_TD_INVALID,
// nothing added).
//
// Groups are found by name (exactly, case-sensitive) from this data set: the
// data set itself, the groups appended before its first row, then the child
// groups of its current row, each searched the same way in turn, depth first.
// A group past its last row hides its rows' children.
//
// Names given to GetValue:
// - "group.column" reads the column of that group's current row (the part
//   before the first '.' names the group); when there is no such group or
//   column the whole name is looked up as below.
// - any other name is looked up in the current rows in scope, innermost
//   first: a group is in scope once a tile has entered it (IsEmpty or
//   MoveNext on it) while it has a current row; the data set itself always
//   is. So a cell inside a nested tile sees its own row's column before an
//   outer row's column of the same name, and a cell before the nested tile
//   sees the outer row's.
//
// One group object belongs to one place in one data set: appended twice, its
// single current row is shared. A data set is used by one thread at a time.
// Made with GXCreateTemplateDataBasic or new (one reference); derived classes
// keep the virtual order below.
class GXTemplateDataBasic : public IGXTemplateData {
 public:
  // A null name counts as empty.
  explicit GXTemplateDataBasic(const char* name);

  // Answers IUnknown, IGXObject and IGXTemplateData.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;

  // An unknown group is empty (result 0). *isEmpty is set to 1 first.
  HRESULT IsEmpty(const char* group, char* isEmpty) override;
  // An unknown group gives GXE_TD_NOVALUE, no further row GXE_TD_ENDOFROWS.
  HRESULT MoveNext(const char* group) override;
  HRESULT GetValue(const char* name, IGXBuffer** value) override;
  // All rows are in memory: a hint changes nothing.
  HRESULT SetHint(const char* group, unsigned long flags, unsigned long maxRows,
                  IGXValList* values) override;

  // Appends a row in the text form above.
  virtual HRESULT RowAppend(const char* row);
  // Attaches a child group (taking a reference) to the row appended last, or
  // to this data set itself when it has no rows yet. A null group gives
  // GXE_POINTER; this data set itself, or a group that contains it,
  // GXE_TD_INVALID.
  virtual HRESULT GroupAppend(GXTemplateDataBasic* group);
  // The group of that name as found above, or null. The pointer is not
  // counted; it stays valid as long as this data set.
  virtual GXTemplateDataBasic* GroupFind(const char* name);
  // A column of this group's current row, by name or by 1-based position,
  // as a new zero-terminated text buffer; GXE_TD_NOVALUE when there is none.
  virtual HRESULT RowLookup(const char* column, IGXBuffer** value);
  virtual HRESULT RowLookupOrd(unsigned long ordinal, IGXBuffer** value);

  const std::string& GetName() const { return m_name; }

 protected:
  virtual ~GXTemplateDataBasic();

 private:
  using Column = GXTemplateColumn;
  struct Row {
    std::vector<Column> columns;
    std::vector<GXPtr<GXTemplateDataBasic>> groups;
  };

  bool HasCurrentRow() const { return m_current < m_rows.size(); }
  const Column* CurrentColumn(std::string_view name) const;
  const std::string* FindInScope(std::string_view column) const;
  bool Contains(const GXTemplateDataBasic* group) const;
  // Calls visit for each group directly reachable from here (own groups,
  // then the current row's) until it returns true.
  template <class Visit>
  bool ForEachReachable(Visit&& visit) const {
    for (const GXPtr<GXTemplateDataBasic>& g : m_groups)
      if (visit(*g.get())) return true;
    if (HasCurrentRow())
      for (const GXPtr<GXTemplateDataBasic>& g : m_rows[m_current].groups)
        if (visit(*g.get())) return true;
    return false;
  }

  GXBasic m_ref;
  std::string m_name;
  std::vector<Row> m_rows;
  std::vector<GXPtr<GXTemplateDataBasic>> m_groups;  // appended before the first row
  size_t m_current = 0;
  bool m_entered = false;  // a tile has asked for this group
};

// An in-memory map of names to text values. Put keeps a copy of the
// buffer's bytes (a terminator is added when they carry none), so the caller
// may reuse its buffer; Get hands out the kept buffer with a reference, and a
// later Put of the same name replaces it without changing buffers already
// handed out. Names are exact and case-sensitive; the data argument of Get is
// not used. Safe to use from several threads. Made with
// GXCreateTemplateMapBasic or new (one reference); derived classes keep the
// virtual order below.
class GXTemplateMapBasic : public IGXTemplateMap {
 public:
  GXTemplateMapBasic();

  // Answers IUnknown, IGXObject and IGXTemplateMap.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;

  // GXE_TD_NOVALUE with *value null for a name that was never put (or a null name).
  HRESULT Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) override;
  // Stores the value under the name; a null value removes the name.
  virtual HRESULT Put(const char* name, IGXBuffer* value);

 protected:
  virtual ~GXTemplateMapBasic();

 private:
  GXBasic m_ref;
  std::mutex m_mutex;  // guards m_values
  std::map<std::string, GXPtr<IGXBuffer>, std::less<>> m_values;
};

// New objects with one reference for the caller; null when memory runs out.
GXTemplateMapBasic* GXCreateTemplateMapBasic();
GXTemplateDataBasic* GXCreateTemplateDataBasic(const char* name);

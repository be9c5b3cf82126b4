// The fake driver's metadata: the database metadata answers every question
// with a recorded call (yes, 7, "fake <operation>", a catalog result set of the
// table the script names "catalog:<operation>" or of two numbered rows), unless
// the script fails the operation; the result-set metadata describes the table.
#pragma once

#include <memory>
#include <string>

#include "fake_table.h"
#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/front/metadata.h"

// Objects of this class belong on the heap: the private destructor keeps callers from deleting one
// or placing it on the stack, so its life ends through the reference count.
class GXFakeDatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  GXFakeDatabaseMetaData(IGXDBConnection* connection, std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_DB_METADATA_OVERRIDES

 private:
  ~GXFakeDatabaseMetaData() = default;
  // The shared gate of the four helpers below and of GetConnection. A new question should pass
  // through it, or it will be missing from the call list and cannot be failed by script.
  HRESULT Called(const char* operation);
  HRESULT YesNo(const char* operation, char* out);
  HRESULT Number(const char* operation, unsigned long* out);
  HRESULT Text(const char* operation, char* buffer, unsigned long size);
  // On success the output holds a new result set that the caller must release. On failure it holds
  // null, unless the output pointer itself was null.
  HRESULT Catalog(const char* operation, IGXDBResultSet** out);

  GXBasic m_ref;
  GXDllLock m_lock;
  IGXDBConnection* m_connection;  // the driver connection it belongs to (not counted: it holds this)
  // Shared with the result sets that Catalog makes, which may outlive this object.
  std::shared_ptr<GXFakeDriverActivity> m_activity;
};

// Describes the columns of one table. It holds its own share of the table, so it stays usable
// after the result set that made it has been released.
class GXFakeResultSetMetaData final : public IGXDBResultSetMetaData {
 public:
  // The table must not be null, since the methods read its columns without a check.
  explicit GXFakeResultSetMetaData(std::shared_ptr<const GXFakeTable> table) : m_table(std::move(table)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBResultSetMetaData, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetColumnCount(unsigned long* out) override;
  // Columns are numbered from 1 here and in the two methods that follow.
  HRESULT GetColumnName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetColumnLabel(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetColumnType(unsigned long column, unsigned long* out) override;
  // From here to IsDefinitelyWritable the answer is a plain refusal. The outputs are not touched,
  // so a caller must look at the status before it reads them.
  HRESULT IsAutoIncrement(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsCaseSensitive(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsSearchable(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsCurrency(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsNullable(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsSigned(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetColumnDisplaySize(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetSchemaName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetPrecision(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetScale(unsigned long, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetTableName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetCatalogName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetColumnTypeName(unsigned long, char*, unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsReadOnly(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsWritable(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT IsDefinitelyWritable(unsigned long, char*) override { return GXE_JDBC_NOTSUPPORTED; }

 private:
  ~GXFakeResultSetMetaData() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  // Const because the metadata only reads it, while result sets over the same table may be in use.
  std::shared_ptr<const GXFakeTable> m_table;
};

// GXJDBCStream: a long column of a driver's result set read as a stream of
// pieces of at most 8192 bytes, through the result set's GetNextBuffer.
#pragma once

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/object.h"
#include "jdbc/common/dbcommon_export.h"

constexpr unsigned long GX_JDBC_STREAM_PIECE = 8192;

// Created with new (one reference for the creator); keeps the result set
// referenced until its last Release. Used by one caller at a time.
class GX_DBCOMMON_API GXJDBCStream final : public IGXDBStream {
 public:
  // `streamType` is GX_JDBC_STREAM_ASCII or GX_JDBC_STREAM_BINARY.
  GXJDBCStream(IGXDBResultSet* resultSet, unsigned long streamType, unsigned long column);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // Marks the stream finished; 0.
  HRESULT Close() override;
  // The next piece, the result set's answer passed on. Once it has answered
  // GXE_JDBC_NOMOREDATA (passed on that once), or after Close, every call
  // gives GXE_JDBC_NOOWNER without asking the result set. GXE_POINTER for a
  // null out-pointer.
  HRESULT GetBuffer(IGXBuffer** out) override;
  HRESULT GetType(unsigned long* out) override;

 private:
  ~GXJDBCStream();

  GXBasic m_ref;
  const unsigned long m_type;
  bool m_open = true;
  IGXDBResultSet* m_resultSet;
  const unsigned long m_column;
};

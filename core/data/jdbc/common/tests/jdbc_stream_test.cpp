// Long-column streams: pieces of at most 8192 bytes through the result set's
// GetNextBuffer, the end passed on once, then no further driver calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "jdbc/common/jdbc_stream.h"

namespace {

// A result set with one long column of `m_length` bytes that it hands out
// through GetNextBuffer; the other operations are not supported.
class LongColumn final : public IGXDBResultSet {
 public:
  explicit LongColumn(unsigned long length) : m_length(length) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBResultSet, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  unsigned long References() const { return m_ref.RefCount(); }

  HRESULT GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) override {
    // Recorded before the end check, so the request that finds no more data counts as well.
    calls.push_back({column, size});
    // The end is reported by the return code alone, and the output pointer is left untouched.
    if (m_sent == m_length) return GXE_JDBC_NOMOREDATA;
    // The last piece is cut to what remains: after two pieces of 8192 out of 20000, 3616 bytes are
    // left.
    unsigned long n = std::min(size, m_length - m_sent);
    // The reference from GXCreateBuffer is not released here but passes to the caller with the
    // pointer. The bytes are never filled in, because the tests look only at sizes.
    IGXBuffer* buffer = GXCreateBuffer();
    buffer->Alloc(n);
    m_sent += n;
    *out = buffer;
    return GX_OK;
  }
  struct Call {
    unsigned long column, size;
  };
  std::vector<Call> calls;

// The macro is variadic because the commas between the parameters of a signature would otherwise
// split it into several macro arguments.
#define NOT_SUPPORTED(...) \
  HRESULT __VA_ARGS__ override { return GXE_JDBC_NOTSUPPORTED; }
  NOT_SUPPORTED(Next(char*))
  NOT_SUPPORTED(Close())
  NOT_SUPPORTED(WasNull(char*))
  NOT_SUPPORTED(GetString(unsigned long, char*, unsigned long))
  NOT_SUPPORTED(GetBoolean(unsigned long, char*))
  NOT_SUPPORTED(GetByte(unsigned long, unsigned char*))
  NOT_SUPPORTED(GetShort(unsigned long, short*))
  NOT_SUPPORTED(GetInt(unsigned long, int*))
  NOT_SUPPORTED(GetLong(unsigned long, long*))
  NOT_SUPPORTED(GetFloat(unsigned long, float*))
  NOT_SUPPORTED(GetDouble(unsigned long, double*))
  NOT_SUPPORTED(GetDate(unsigned long, tagGXDate*))
  NOT_SUPPORTED(GetBytes(unsigned long, IGXBuffer**))
  NOT_SUPPORTED(GetTime(unsigned long, tagGXTime*))
  NOT_SUPPORTED(GetTimestamp(unsigned long, tagGXTimestamp*))
  NOT_SUPPORTED(GetAsciiStream(unsigned long, IGXDBStream**))
  NOT_SUPPORTED(GetBinaryStream(unsigned long, IGXDBStream**))
  NOT_SUPPORTED(GetCursorName(char*, unsigned long))
  NOT_SUPPORTED(GetMetaData(IGXDBResultSetMetaData**))
  NOT_SUPPORTED(FindColumn(const char*, unsigned long*))
  NOT_SUPPORTED(GetCurBufferSize(unsigned long*))
  NOT_SUPPORTED(IsBeforeFirst(char*))
  NOT_SUPPORTED(IsAfterLast(char*))
  NOT_SUPPORTED(IsFirst(char*))
  NOT_SUPPORTED(IsLast(char*))
  NOT_SUPPORTED(BeforeFirst())
  NOT_SUPPORTED(AfterLast())
  NOT_SUPPORTED(First(char*))
  NOT_SUPPORTED(Last(char*))
  NOT_SUPPORTED(GetRow(unsigned long*))
  NOT_SUPPORTED(Absolute(int, char*))
  NOT_SUPPORTED(Relative(int, char*))
  NOT_SUPPORTED(Previous(char*))
  NOT_SUPPORTED(GetPageSize(unsigned long*))
  NOT_SUPPORTED(FetchData(int*))
  NOT_SUPPORTED(BindBuffer())
  NOT_SUPPORTED(SetBuffer(unsigned char*, char))
  NOT_SUPPORTED(SetRow(int))
  NOT_SUPPORTED(GetColumnCount(unsigned long*))
  NOT_SUPPORTED(SetFetchDirection(int))
  NOT_SUPPORTED(GetFetchDirection(int*))
  NOT_SUPPORTED(SetFetchSize(int))
  NOT_SUPPORTED(GetFetchSize(int*))
  NOT_SUPPORTED(GetType(int*))
  NOT_SUPPORTED(GetConcurrency(int*))
  NOT_SUPPORTED(RowUpdated(char*))
  NOT_SUPPORTED(RowInserted(char*))
  NOT_SUPPORTED(RowDeleted(char*))
  NOT_SUPPORTED(UpdateNull(unsigned long))
  NOT_SUPPORTED(UpdateBoolean(unsigned long, char))
  NOT_SUPPORTED(UpdateByte(unsigned long, unsigned char))
  NOT_SUPPORTED(UpdateShort(unsigned long, short))
  NOT_SUPPORTED(UpdateInt(unsigned long, int))
  NOT_SUPPORTED(UpdateLong(unsigned long, long))
  NOT_SUPPORTED(UpdateFloat(unsigned long, float))
  NOT_SUPPORTED(UpdateDouble(unsigned long, double))
  NOT_SUPPORTED(UpdateString(unsigned long, const char*))
  NOT_SUPPORTED(UpdateBytes(unsigned long, const unsigned char*))
  NOT_SUPPORTED(UpdateDate(unsigned long, tagGXDate*))
  NOT_SUPPORTED(UpdateTime(unsigned long, tagGXTime*))
  NOT_SUPPORTED(UpdateTimestamp(unsigned long, tagGXTimestamp*))
  NOT_SUPPORTED(UpdateAsciiStream(unsigned long, unsigned long))
  NOT_SUPPORTED(UpdateBinaryStream(unsigned long, unsigned long))
  NOT_SUPPORTED(GetBlobColumn(unsigned long*))
  NOT_SUPPORTED(UpdateBlobPiece(const unsigned char*, int))
  NOT_SUPPORTED(InsertRow(unsigned long*))
  NOT_SUPPORTED(UpdateRow(unsigned long*))
  NOT_SUPPORTED(DeleteRow())
  NOT_SUPPORTED(RefreshRow())
  NOT_SUPPORTED(CancelRowUpdates())
  NOT_SUPPORTED(MoveToInsertRow())
  NOT_SUPPORTED(MoveToCurrentRow())
#undef NOT_SUPPORTED

 private:
  // A private destructor rules out stack objects and outside deletes; the reference counting
  // members are what end the object's life.
  ~LongColumn() = default;
  GXBasic m_ref;
  const unsigned long m_length;
  unsigned long m_sent = 0;
};

TEST(JDBCStream, ReadsPiecesUntilTheEndThenStopsAskingTheDriver) {
  GXPtr<LongColumn> column = GXPtr<LongColumn>::Adopt(new LongColumn(20000));
  GXPtr<GXJDBCStream> stream = GXPtr<GXJDBCStream>::Adopt(new GXJDBCStream(column.get(), GX_JDBC_STREAM_BINARY, 3));
  // One reference is held by the test's GXPtr, which adopted the new object, and the second by the
  // stream.
  EXPECT_EQ(column->References(), 2u) << "the stream keeps its result set";

  std::vector<unsigned long> sizes;
  HRESULT hr;
  for (;;) {
    // Declared inside the loop so that each piece is released before the next one is requested.
    GXPtr<IGXBuffer> piece;
    hr = stream->GetBuffer(piece.put());
    // The code that ended the loop stays in hr, and the check below tells the expected end from
    // any other failure.
    if (hr != GX_OK) break;
    sizes.push_back(piece->GetSize());
  }
  EXPECT_EQ(hr, GXE_JDBC_NOMOREDATA) << "the end is passed on once";
  EXPECT_EQ(sizes, (std::vector<unsigned long>{8192, 8192, 3616}));
  // Three requests brought data and the fourth found the end. This is an ASSERT because the loop
  // below relies on the recorded calls.
  ASSERT_EQ(column->calls.size(), 4u);
  for (const LongColumn::Call& c : column->calls) {
    EXPECT_EQ(c.column, 3u);
    EXPECT_EQ(c.size, GX_JDBC_STREAM_PIECE);
  }

  // Once the end has been passed on, the answer changes from GXE_JDBC_NOMOREDATA to
  // GXE_JDBC_NOOWNER and stays so on repeated calls.
  for (int i = 0; i < 3; ++i) {
    GXPtr<IGXBuffer> piece;
    EXPECT_EQ(stream->GetBuffer(piece.put()), GXE_JDBC_NOOWNER);
    EXPECT_FALSE(piece);
  }
  EXPECT_EQ(column->calls.size(), 4u) << "a finished stream asks the driver nothing";
  stream.reset();
  // Only the test's own reference is left, so the stream has given back the one it took.
  EXPECT_EQ(column->References(), 1u);
}

TEST(JDBCStream, CloseTypeInterfacesAndBadInput) {
  GXPtr<LongColumn> column = GXPtr<LongColumn>::Adopt(new LongColumn(10));
  GXPtr<GXJDBCStream> stream = GXPtr<GXJDBCStream>::Adopt(new GXJDBCStream(column.get(), GX_JDBC_STREAM_ASCII, 1));
  unsigned long type = 0;
  EXPECT_EQ(stream->GetType(&type), GX_OK);
  EXPECT_EQ(type, GX_JDBC_STREAM_ASCII);
  EXPECT_EQ(stream->GetType(nullptr), GXE_POINTER);
  EXPECT_EQ(stream->GetBuffer(nullptr), GXE_POINTER);
  // The null output was refused before the result set was asked, so no piece was fetched and lost.
  EXPECT_TRUE(column->calls.empty());

  // Goes through QueryInterface, so this also checks that the stream answers to the interface its
  // callers hold.
  GXPtr<IGXDBStream> face = GXPtr<IGXDBStream>::Share(stream.get()).as<IGXDBStream>(IID_IGXDBStream);
  EXPECT_TRUE(face);
  // Non-null to begin with, so that the null check after the refused query means something.
  void* out = &out;
  // The stream answers with the GXE_CF codes, while GXJDBCDataError uses GXE_NOINTERFACE and
  // GXE_POINTER for the same two refusals.
  EXPECT_EQ(stream->QueryInterface(IID_IGXDBError, &out), GXE_CF_NOINTERFACE) << "a stream keeps no error chain";
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(stream->QueryInterface(IID_IGXDBStream, nullptr), GXE_CF_POINTER);

  EXPECT_EQ(stream->Close(), GX_OK);
  // A second Close succeeds too, so a caller need not track whether the stream is already closed.
  EXPECT_EQ(stream->Close(), GX_OK);
  GXPtr<IGXBuffer> piece;
  // A closed stream gives the same answer as one read to its end, although none of the 10 bytes
  // was ever requested.
  EXPECT_EQ(stream->GetBuffer(piece.put()), GXE_JDBC_NOOWNER);
  EXPECT_TRUE(column->calls.empty());

  // Construction accepts a null result set, and the lack of one shows only when a piece is asked
  // for.
  GXPtr<GXJDBCStream> orphan = GXPtr<GXJDBCStream>::Adopt(new GXJDBCStream(nullptr, GX_JDBC_STREAM_BINARY, 1));
  EXPECT_EQ(orphan->GetBuffer(piece.put()), GXE_JDBC_NOOWNER);
}

}  // namespace

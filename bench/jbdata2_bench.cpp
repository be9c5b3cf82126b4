// libjbdata2 from a Java loop over the JDBC-style front end and its ODBC
// driver on SQLite through unixODBC, beside the same work in C++, in the
// same run (a VM of OpenJDK 17 in this process, without -Xcheck:jni): 10,000
// prepared inserts (setIntnative, setStringnative, executeUpdatenative a
// row) on one prepared statement, and the same three operations called from
// C++ on the same statement (SetInt, SetString, ExecuteUpdate), in one
// transaction each, committed after the rows; then rows of three columns
// read from Java through JDBCResultSet (nextnative, getIntnative,
// getStringnative, getDoublenative a row) beside the same operations called
// from C++, each pass a new execution of the same statement; then a 1 MiB
// column read as a stream, its pieces through JDBCStream.getBuffernative
// until null (each piece's bytes taken with getBytes) beside the same
// GetBuffer loop in C++ (each piece's bytes read), a new execution and
// stream for each pass. In turns, five rounds after a warm-up of each; the
// best of each.
//
// Printed: CPU nanoseconds (the calling thread's) a row and MB/s of the
// column, the ratios of rates (Java / C++), then the load average.
//
//   jbdata2_bench [rows per measurement, default 10000]
#include <jni.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "data2_module.h"
#include "driver_bench_setup.h"
#include "driver_binder.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gxjvm.h"
#include "jxhelper.h"
#include "odbc2_module.h"

namespace {

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Rows first .. first + n - 1 through the statement from C++; CPU nanoseconds.
double NativeInsert(IGXDBPreparedStatement* ps, int first, int n, int* failures) {
  const double t0 = ThreadCpuNs();
  for (int i = first; i < first + n; ++i) {
    unsigned long count = 0;
    if (ps->SetInt(1, static_cast<unsigned long>(i)) != GX_OK) ++*failures;
    if (ps->SetString(2, "row") != GX_OK) ++*failures;
    if (ps->ExecuteUpdate(nullptr, &count) != GX_OK || count != 1) ++*failures;
  }
  return ThreadCpuNs() - t0;
}

// Every row of the result set read in C++ as the Java loop reads them; CPU
// nanoseconds, the rows in *count.
double NativeRead(IGXDBResultSet* rs, long* count) {
  const double t0 = ThreadCpuNs();
  long n = 0, sum = 0;
  char hasRow = 0;
  char text[2000];
  while (rs->Next(&hasRow) == GX_OK && hasRow) {
    int i = 0;
    double d = 0;
    rs->GetInt(1, &i);
    text[0] = 0;
    rs->GetString(2, text, sizeof text);
    rs->GetDouble(3, &d);
    sum += i + static_cast<long>(std::strlen(text)) + static_cast<long>(d);
    ++n;
  }
  *count = n;
  if (sum == 42) std::printf(" ");  // keeps the reads
  return ThreadCpuNs() - t0;
}

// The stream's pieces until its end, their bytes read; CPU nanoseconds, the
// bytes in *count.
double NativeStream(IGXDBStream* stream, long* count) {
  const double t0 = ThreadCpuNs();
  long n = 0, sum = 0;
  for (;;) {
    IGXBuffer* piece = nullptr;
    if (stream->GetBuffer(&piece) != GX_OK || !piece) break;
    const unsigned long size = piece->GetSize();
    n += static_cast<long>(size);
    sum += size ? static_cast<signed char>(piece->GetAddress()[size - 1]) : 0;
    piece->Release();
  }
  *count = n;
  if (sum == 42) std::printf(" ");  // keeps the reads
  return ThreadCpuNs() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
  const std::string dir = benchsetup::MakeDir("jbdata2_bench");
  benchsetup::WriteOdbcFiles(dir, benchsetup::SqliteOdbcDriver(), benchsetup::SqliteDataSource("books", dir + "/bench.db"));
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  benchsetup::StartContext(dir,
                           benchsetup::Section("DAE2\\DRIVERS\\1") +
                               "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n" + "GUID = \"" +
                               kOdbc2ClassId + "\"\nENABLE = 1\nPRIORITY = 1\n" + benchsetup::Section("DAE2\\DATASOURCES") +
                               "books = \"ODBC\"\n",
                           &context, &events);
  auto binder = GXPtr<DriverBinder>::Adopt(new DriverBinder);
  context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
  auto front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
  if (front->Init(context.get()) != GX_OK) return 1;
  GXPtr<IGXValList> props = benchsetup::Props({{"DSN", "books"}});
  GXPtr<IGXDBConnection> conn;
  if (front->CreateConn(0, GX_JDBC_DRIVER_ODBC, props.get(), conn.put()) != GX_OK) {
    std::fprintf(stderr, "jbdata2_bench: no connection\n");
    return 1;
  }
  {
    GXPtr<IGXDBStatement> st;
    unsigned long count = 0;
    if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()) != GX_OK ||
        st->ExecuteUpdate("CREATE TABLE rows (id INTEGER, name VARCHAR(20))", &count) != GX_OK)
      return 1;
  }
  GXPtr<IGXDBPreparedStatement> ps;
  if (conn->PrepareStatement("INSERT INTO rows VALUES (?, ?)", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                             ps.put()) != GX_OK)
    return 1;
  conn->SetAutoCommit(0);

  const std::string classPath = std::string("-Djava.class.path=") + GX_BENCH_CLASS_PATH;
  const std::string libraryPath = std::string("-Djava.library.path=") + GX_BENCH_LIBRARY_PATH;
  const char* options[] = {classPath.c_str(), libraryPath.c_str()};
  if (GXJvmStart(options, 2) != GX_OK) {
    std::fprintf(stderr, "jbdata2_bench: no VM\n");
    return 1;
  }
  JNIEnv* env = GXJvmEnv(EE());
  if (!GXJavaKitLoad(env)) {
    std::fprintf(stderr, "jbdata2_bench: the shared Java types are missing\n");
    return 1;
  }
  GXJvmCallScope scope(env, 256);
  jclass bench = env->FindClass("gxbench/Jbdata2Bench");
  if (!bench) {
    std::fprintf(stderr, "jbdata2_bench: the bench class is missing\n");
    return 1;
  }
  jmethodID insert = env->GetStaticMethodID(bench, "insert", "(Lcom/tavoware/data2/JDBCPreparedStatement;II)J");
  jfieldID javaFailures = env->GetStaticFieldID(bench, "failures", "I");
  jobject jps = GXJavaConstructorCOM("com/tavoware/data2/JDBCPreparedStatement",
                                     static_cast<IGXDBPreparedStatement*>(ps.get()));
  if (!insert || !jps) return 1;

  int next = 1, failures = 0;
  auto java = [&] {
    jvalue args[3] = {{.l = jps}, {.i = next}, {.i = rows}};
    const double ns = static_cast<double>(env->CallStaticLongMethodA(bench, insert, args));
    next += rows;
    conn->Commit();
    return ns / rows;
  };
  auto native = [&] {
    const double ns = NativeInsert(ps.get(), next, rows, &failures);
    next += rows;
    conn->Commit();
    return ns / rows;
  };
  java();
  native();
  double javaBest = 1e300, nativeBest = 1e300;
  for (int i = 0; i < 5; ++i) {
    javaBest = std::min(javaBest, java());
    nativeBest = std::min(nativeBest, native());
  }
  failures += env->GetStaticIntField(bench, javaFailures);
  if (failures) {
    std::fprintf(stderr, "jbdata2_bench: %d operations failed\n", failures);
    return 1;
  }
  std::printf("%d prepared inserts a measurement, best of five in turns\n", rows);
  std::printf("%-44s %9.1f ns CPU  C++ %9.1f ns  ratio %.2f\n", "insert (setInt, setString, executeUpdate)", javaBest,
              nativeBest, nativeBest / javaBest);

  // Rows read: the first 100,000 rows of three columns, a new execution of
  // the same statement for each pass, Java and C++ in turns.
  GXPtr<IGXDBStatement> query;
  if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, query.put()) != GX_OK) return 1;
  const char* sql = "SELECT id, name, id * 1.5 FROM rows ORDER BY id LIMIT 100000";
  jmethodID read = env->GetStaticMethodID(bench, "read", "(Lcom/tavoware/data2/JDBCResultSet;)J");
  jfieldID rowsRead = env->GetStaticFieldID(bench, "rows", "J");
  if (!read || !rowsRead) return 1;
  long expected = -1;
  auto javaRead = [&] {
    GXPtr<IGXDBResultSet> rs;
    if (query->ExecuteQuery(sql, rs.put()) != GX_OK) abort();
    jobject jrs = GXJavaConstructorCOM("com/tavoware/data2/JDBCResultSet", static_cast<IGXDBResultSet*>(rs.get()));
    jvalue arg{.l = jrs};
    const double ns = static_cast<double>(env->CallStaticLongMethodA(bench, read, &arg));
    const long n = env->GetStaticLongField(bench, rowsRead);
    env->CallIntMethod(jrs, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
    env->DeleteLocalRef(jrs);
    if (expected < 0) expected = n;
    if (n != expected || n == 0) abort();
    return ns / static_cast<double>(n);
  };
  auto nativeRead = [&] {
    GXPtr<IGXDBResultSet> rs;
    if (query->ExecuteQuery(sql, rs.put()) != GX_OK) abort();
    long n = 0;
    const double ns = NativeRead(rs.get(), &n);
    if (n != expected) abort();
    return ns / static_cast<double>(n);
  };
  javaRead();
  nativeRead();
  double javaRow = 1e300, nativeRow = 1e300;
  for (int i = 0; i < 5; ++i) {
    javaRow = std::min(javaRow, javaRead());
    nativeRow = std::min(nativeRow, nativeRead());
  }
  std::printf("%-44s %9.1f ns CPU  C++ %9.1f ns  ratio %.2f (%ld rows)\n", "row read (next, getInt, getString, getDouble)",
              javaRow, nativeRow, nativeRow / javaRow, expected);

  // A 1 MiB column read in pieces. Declared LONGVARBINARY: SQLite's ODBC
  // driver describes a BLOB column as a 255-byte binary one, which this
  // driver binds and cannot stream.
  {
    GXPtr<IGXDBStatement> st;
    unsigned long count = 0;
    if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()) != GX_OK ||
        st->ExecuteUpdate("CREATE TABLE blobs (b LONGVARBINARY)", &count) != GX_OK ||
        st->ExecuteUpdate("INSERT INTO blobs VALUES (randomblob(1048576))", &count) != GX_OK)
      return 1;
    conn->Commit();
  }
  jmethodID stream = env->GetStaticMethodID(bench, "stream", "(Lcom/tavoware/data2/JDBCStream;)J");
  jfieldID bytesRead = env->GetStaticFieldID(bench, "bytes", "J");
  if (!stream || !bytesRead) return 1;
  // The column's stream, on a new execution of the query.
  auto open = [&](GXPtr<IGXDBResultSet>& rs, GXPtr<IGXDBStream>& out) {
    char hasRow = 0;
    if (query->ExecuteQuery("SELECT b FROM blobs", rs.put()) != GX_OK || rs->Next(&hasRow) != GX_OK || !hasRow ||
        rs->GetBinaryStream(1, out.put()) != GX_OK || !out)
      abort();
  };
  auto javaStream = [&] {
    GXPtr<IGXDBResultSet> rs;
    GXPtr<IGXDBStream> s;
    open(rs, s);
    jobject js = GXJavaConstructorCOM("com/tavoware/data2/JDBCStream", static_cast<IGXDBStream*>(s.get()));
    jvalue arg{.l = js};
    const double ns = static_cast<double>(env->CallStaticLongMethodA(bench, stream, &arg));
    const long n = env->GetStaticLongField(bench, bytesRead);
    env->CallIntMethod(js, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
    env->DeleteLocalRef(js);
    if (n != 1048576) abort();
    return static_cast<double>(n) * 1e3 / ns;
  };
  auto nativeStream = [&] {
    GXPtr<IGXDBResultSet> rs;
    GXPtr<IGXDBStream> s;
    open(rs, s);
    long n = 0;
    const double ns = NativeStream(s.get(), &n);
    if (n != 1048576) abort();
    return static_cast<double>(n) * 1e3 / ns;
  };
  javaStream();
  nativeStream();
  double javaRate = 0, nativeRate = 0;
  for (int i = 0; i < 5; ++i) {
    javaRate = std::max(javaRate, javaStream());
    nativeRate = std::max(nativeRate, nativeStream());
  }
  std::printf("%-44s %9.1f MB/s CPU  C++ %9.1f MB/s  ratio %.2f\n", "1 MiB column (getBuffer until null)", javaRate,
              nativeRate, javaRate / nativeRate);
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  env->CallIntMethod(jps, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
  ps.reset();
  conn->Close();
  conn.reset();
  front->Uninit(nullptr);
  benchsetup::RemoveDir(dir);
  return 0;
}

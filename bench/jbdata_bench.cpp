// libjbdata from a Java loop over the classic front end's result set on the
// SQLite test driver, beside the same work done without the native shape,
// in the same run (a VM of OpenJDK 17 in this process, without -Xcheck:jni):
//
//   value    ResultSet.getValueIntnative, beside a plain JNI native that reads
//            the COM's pointer field and calls GetValueInt;
//   string   getValueStringnative (String(2000)), beside a plain native that
//            calls GetValueString into a 2000-byte buffer and NewStringUTF;
//   wrap     getValueBuffByOrdnative (a new com.tavoware.util.Buffer), beside
//            a plain native that calls GetValueBuffByOrd and fills a new
//            Buffer's fields; the Java loop gives each wrapper back (COMClear);
//   rows     100,000 rows of three columns read from Java (fetchNextnative,
//            getValueByOrdnative for each column), beside the same rows read
//            in C++ through the front end (FetchNext, GetValueByOrd).
//
// Printed: CPU nanoseconds (the calling thread's) a call or a row, and the
// ratio of rates (bridge / plain), then the load average.
//
//   jbdata_bench [calls per measurement, default 200000] [value | string | wrap | rows]
//   (the second word runs one part alone, for a profile)
#include <jni.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gxjvm.h"
#include "jxhelper.h"
#include "query.h"
#include "rows_database.h"
#include "sqlite_module.h"

namespace {

constexpr int kRows = 100000;
jfieldID g_pointer = nullptr, g_held = nullptr, g_heldPointer = nullptr, g_heldCount = nullptr;
jclass g_buffer = nullptr;
jmethodID g_bufferNew = nullptr;

IGXResultSet* Plain(JNIEnv* env, jobject com) {
  return static_cast<IGXResultSet*>(reinterpret_cast<IUnknown*>(env->GetLongField(com, g_pointer)));
}

jint JNICALL PlainInt(JNIEnv* env, jclass, jobject rs, jint ordinal) {
  unsigned long v = 0;
  return Plain(env, rs)->GetValueInt(static_cast<unsigned long>(ordinal), &v) == GX_OK ? static_cast<jint>(v) : 0;
}

jstring JNICALL PlainString(JNIEnv* env, jclass, jobject rs, jint ordinal) {
  char buffer[2000];
  buffer[0] = 0;
  if (Plain(env, rs)->GetValueString(static_cast<unsigned long>(ordinal), buffer, sizeof buffer) != GX_OK)
    return nullptr;
  return env->NewStringUTF(buffer);
}

jobject JNICALL PlainWrap(JNIEnv* env, jclass, jobject rs, jint ordinal) {
  IGXBuffer* buffer = nullptr;
  if (Plain(env, rs)->GetValueBuffByOrd(static_cast<unsigned long>(ordinal), &buffer) != GX_OK || !buffer)
    return nullptr;
  jobject made = env->NewObject(g_buffer, g_bufferNew);
  jobject held = env->GetObjectField(made, g_held);
  env->SetLongField(made, g_pointer, reinterpret_cast<jlong>(static_cast<IUnknown*>(buffer)));
  env->SetLongField(held, g_heldPointer, reinterpret_cast<jlong>(static_cast<IUnknown*>(buffer)));
  env->SetIntField(held, g_heldCount, 1);
  env->DeleteLocalRef(held);
  return made;  // keeps the reference GetValueBuffByOrd gave
}

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Every row from the first, as the Java loop reads them; CPU nanoseconds.
double NativeReadAll(IGXResultSet* rs) {
  const double t0 = ThreadCpuNs();
  long sum = 0;
  rs->MoveTo(1);
  if (BenchReadRows<256>(rs, &sum) != kRows) abort();
  if (sum == 42) std::printf(" ");  // keeps the reads
  return ThreadCpuNs() - t0;
}

void Print(const char* what, double bridge, double plain) {
  std::printf("%-34s %9.1f ns CPU  plain %9.1f ns  ratio %.2f\n", what, bridge, plain, plain / bridge);
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
  const std::string part = argc > 2 ? argv[2] : "";
  auto runs = [&](const char* name) { return part.empty() || part == name; };
  const std::string classPath = std::string("-Djava.class.path=") + GX_BENCH_CLASS_PATH;
  const std::string libraryPath = std::string("-Djava.library.path=") + GX_BENCH_LIBRARY_PATH;
  const char* options[] = {classPath.c_str(), libraryPath.c_str()};
  if (GXJvmStart(options, 2) != GX_OK) {
    std::fprintf(stderr, "jbdata_bench: no VM\n");
    return 1;
  }
  JNIEnv* env = GXJvmEnv(EE());
  if (!GXJavaKitLoad(env)) {
    std::fprintf(stderr, "jbdata_bench: the shared Java types are missing\n");
    return 1;
  }
  GXJvmCallScope scope(env, 256);

  // The rows, the front end and its result set, as dataaccess_bench has them.
  BenchRowsDatabase rows("jbdata_bench");
  const std::string& file = rows.file;
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DB", file.c_str());
  auto module = GXPtr<GXDataModule>::Adopt(new GXDataModule);
  auto driver =
      GXPtr<IGXModuleData>::Adopt(new gx::testdriver::GXTestSqliteModuleOf<gx::testdriver::InitKind::Plain>);
  auto conn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(module.get(), driver.get(), 1, props.get()));
  conn->ReserveResource(0, nullptr);
  auto query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(module.get()));
  query->SetSQL("SELECT id, name, amount FROM rows");
  GXPtr<IGXResultSet> rs;
  if (conn->ExecuteQuery(0, query.get(), nullptr, nullptr, rs.put()) != GX_OK) return 1;

  jclass bench = env->FindClass("gxbench/JbdataBench");
  jclass com = env->FindClass("com/tavoware/types/COM");
  jclass held = env->FindClass("com/tavoware/types/COM$Held");
  g_buffer = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/tavoware/util/Buffer")));
  if (!bench || !com || !held || !g_buffer) {
    std::fprintf(stderr, "jbdata_bench: the bench classes are missing\n");
    return 1;
  }
  g_pointer = env->GetFieldID(com, "pointer", "J");
  g_held = env->GetFieldID(com, "held", "Lcom/tavoware/types/COM$Held;");
  g_heldPointer = env->GetFieldID(held, "pointer", "J");
  g_heldCount = env->GetFieldID(held, "count", "I");
  g_bufferNew = env->GetMethodID(g_buffer, "<init>", "()V");
  JNINativeMethod natives[] = {
      {const_cast<char*>("plainInt"), const_cast<char*>("(Lcom/tavoware/types/COM;I)I"),
       reinterpret_cast<void*>(&PlainInt)},
      {const_cast<char*>("plainString"), const_cast<char*>("(Lcom/tavoware/types/COM;I)Ljava/lang/String;"),
       reinterpret_cast<void*>(&PlainString)},
      {const_cast<char*>("plainWrap"), const_cast<char*>("(Lcom/tavoware/types/COM;I)Lcom/tavoware/util/Buffer;"),
       reinterpret_cast<void*>(&PlainWrap)},
  };
  if (env->RegisterNatives(bench, natives, std::size(natives)) != 0) return 1;
  jmethodID loop = env->GetStaticMethodID(bench, "loop", "(ILcom/tavoware/data/ResultSet;I)J");
  jmethodID readAll = env->GetStaticMethodID(bench, "readAll", "(Lcom/tavoware/data/ResultSet;)J");
  jfieldID rowsRead = env->GetStaticFieldID(bench, "rows", "J");
  jobject jrs = GXJavaConstructorCOM("com/tavoware/data/ResultSet", rs.get());
  if (!jrs || !loop || !readAll) return 1;

  // The bridge's loop and the plain one in turns, five rounds after a
  // warm-up that lets the JIT compile both: the best of each (the machine
  // is shared, and turns let both see the same load).
  auto pair = [&](jint kind, double* bridge, double* plain) {
    auto run = [&](jint k) {
      jvalue args[3] = {{.i = k}, {.l = jrs}, {.i = calls}};
      return static_cast<double>(env->CallStaticLongMethodA(bench, loop, args)) / calls;
    };
    run(kind);
    run(kind + 1);
    *bridge = *plain = 1e300;
    for (int i = 0; i < 5; ++i) {
      *bridge = std::min(*bridge, run(kind));
      *plain = std::min(*plain, run(kind + 1));
    }
  };
  std::printf("%d calls a measurement, best of five in turns\n", calls);
  rs->MoveTo(1);
  const struct {
    const char* part;
    const char* label;
    jint kind;
  } parts[] = {{"value", "value (getValueIntnative)", 0},
               {"string", "String(2000) (getValueStringnative)", 2},
               {"wrap", "wrap (getValueBuffByOrdnative)", 4}};
  for (size_t i = 0; i < std::size(parts); ++i) {
    if (!runs(parts[i].part)) continue;
    double bridge = 0, plain = 0;
    pair(parts[i].kind, &bridge, &plain);
    Print(parts[i].label, bridge, plain);
  }

  double javaBest = 1e300, nativeBest = 1e300;
  for (int i = 0; i < (runs("rows") ? 6 : 0); ++i) {  // in turns; the first of each is a warm-up
    jvalue arg{.l = jrs};
    const double java = static_cast<double>(env->CallStaticLongMethodA(bench, readAll, &arg));
    if (env->GetStaticLongField(bench, rowsRead) != kRows) return 1;
    const double native = NativeReadAll(rs.get());
    if (i > 0) {
      javaBest = std::min(javaBest, java);
      nativeBest = std::min(nativeBest, native);
    }
  }
  if (runs("rows")) Print("rows: 100,000 x 3 columns (a row)", javaBest / kRows, nativeBest / kRows);

  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  env->CallIntMethod(jrs, env->GetMethodID(com, "COMClear", "()I"));
  return 0;
}

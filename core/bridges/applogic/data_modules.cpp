// The data-access natives of com.tavoware.applogic.AppLogic that are no
// operation of its peer: each front end's module as a native AppLogic finds
// it in its context (GXContextGetObject by its registered name), and a
// JDBC-style connection to a data source by its name. The context is the
// run's (the Java object's field "context", which execute sets for the run).
#include "com_tavoware_applogic_AppLogic.h"
#include <memory>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/data2.h"
#include "gx/dataaccess.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gxjvm.h"
#include "jxhelper.h"

namespace {

GXJavaClassRef g_data2Module{"com/tavoware/data2/Data2Module"};
GXJavaClassRef g_dataModule{"com/tavoware/data/DataModule"};
GXJavaClassRef g_connection{"com/tavoware/data2/JDBCConnection"};

// The run's context COM of the Java AppLogic, a local reference or null.
jobject RunContext(JNIEnv* env, jobject self) {
  static jfieldID field = [env] {
    jclass cls = env->FindClass("com/tavoware/applogic/AppLogic");
    jfieldID id = cls ? env->GetFieldID(cls, "context", "Lcom/tavoware/types/COM;") : nullptr;
    env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    return id;
  }();
  return field ? env->GetObjectField(self, field) : nullptr;
}

// The JDBC-style connection: a copy of the properties (none: an empty
// list) with "DSN" set to the data source; the front end routes it to the
// driver DAE2\DATASOURCES names for it.
jobject Connect(JNIEnv* env, jobject self, jstring dataSource, jobject properties) {
  jobject context = RunContext(env, self);
  auto* ctx = static_cast<IGXContext*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(context), IID_IGXContext));
  if (!ctx) return nullptr;
  GXPtr<IGXContext> held = GXPtr<IGXContext>::Adopt(ctx);
  GXPtr<IGXData2Module> data;
  if (GXContextGetObject(ctx, GX_DATA2_MODULE_NAME, IID_IGXData2Module, data.put_void()) != GX_OK || !data)
    return nullptr;
  std::unique_ptr<char[]> name(GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(dataSource)));
  if (!name || !name[0]) return nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return nullptr;
  auto given = GXPtr<IGXValList>::Adopt(
      static_cast<IGXValList*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(properties), IID_IGXValList)));
  if (given && gx::applogic::CopyValues(given.get(), list.get()) != GX_OK) return nullptr;
  if (GXSetValListString(list.get(), "DSN", name.get()) != GX_OK) return nullptr;
  GXPtr<IGXDBConnection> conn;
  if (data->CreateConn(0, GX_JDBC_DRIVER_UNSPECIFIED, list.get(), conn.put()) != GX_OK || !conn) return nullptr;
  return GXJvmRef(GXJavaConstructorCOM(g_connection, conn.get()));
}

jobject Module(JNIEnv* env, jobject self, const char* name, const GUID& iid, GXJavaClassRef& wrapper) {
  jobject context = RunContext(env, self);
  return GXJvmRef(GXJavaWrapContextObject(GXJvmHandle<Hcom_tavoware_types_COM>(context), name, iid, wrapper));
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_com_tavoware_applogic_AppLogic_getData2Modulenative(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&] { return Module(env, self, GX_DATA2_MODULE_NAME, IID_IGXData2Module, g_data2Module); });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_applogic_AppLogic_getDataModulenative(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&] { return Module(env, self, GX_DATA_MODULE_NAME, IID_IGXModuleData, g_dataModule); });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_applogic_AppLogic_createData2Connnative(JNIEnv* env, jobject self,
                                                                                  jstring dataSource,
                                                                                  jobject properties) {
  return GXJvmEntry(env, [&] { return Connect(env, self, dataSource, properties); });
}

}  // extern "C"

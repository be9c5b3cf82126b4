// GXJavaKitLoad and the library's JNI_OnLoad: the classes, fields and
// methods of the helper set, looked up once.
#include <initializer_list>
#include <string>

#include "jx_internal.h"

namespace gx::jb {
namespace {

Kit g_kit;

class Finder {
 public:
  explicit Finder(JNIEnv* env) : m_env(env) {}

  jclass Class(const char* name) {
    jclass local = m_env->FindClass(name);
    if (!local) return Fail<jclass>();
    auto global = static_cast<jclass>(m_env->NewGlobalRef(local));
    m_env->DeleteLocalRef(local);
    return global ? global : Fail<jclass>();
  }
  jfieldID Field(jclass cls, const char* name, const char* signature) {
    jfieldID id = cls ? m_env->GetFieldID(cls, name, signature) : nullptr;
    return id ? id : Fail<jfieldID>();
  }
  jmethodID Method(jclass cls, const char* name, const char* signature) {
    jmethodID id = cls ? m_env->GetMethodID(cls, name, signature) : nullptr;
    return id ? id : Fail<jmethodID>();
  }
  jmethodID Static(jclass cls, const char* name, const char* signature) {
    jmethodID id = cls ? m_env->GetStaticMethodID(cls, name, signature) : nullptr;
    return id ? id : Fail<jmethodID>();
  }
  // A value class with its "()" constructor and its fields, all of type `type`
  // unless the field's own signature is given after a ':' ("Data4:[B").
  // `plain`: the constructor sets nothing (no field initialiser either).
  Record Value(const char* name, std::initializer_list<const char*> fields, const char* type = "I", bool plain = true) {
    Record r;
    r.plain = plain;
    r.cls = Class(name);
    r.make = Method(r.cls, "<init>", "()V");
    int i = 0;
    for (const char* field : fields) {
      std::string text = field;
      const size_t colon = text.find(':');
      const std::string fieldName = text.substr(0, colon);
      const std::string signature = colon == std::string::npos ? type : text.substr(colon + 1);
      r.fields[i++] = Field(r.cls, fieldName.c_str(), signature.c_str());
    }
    return r;
  }
  Kit::Accessor Member(jclass cls, const char* name, const char* type) {
    const std::string setter = std::string("(") + type + ")V";
    const std::string getter = std::string("()") + type;
    return {Method(cls, name, setter.c_str()), Method(cls, name, getter.c_str())};
  }
  bool ok() const { return m_ok; }

 private:
  template <class T>
  T Fail() {
    m_env->ExceptionClear();
    m_ok = false;
    return nullptr;
  }

  JNIEnv* m_env;
  bool m_ok = true;
};

}  // namespace

const Kit& K() { return g_kit; }

}  // namespace gx::jb

jclass GXJavaWrapper::m_Creator = nullptr;

bool GXJavaKitLoad(JNIEnv* env) {
  using namespace gx::jb;
  if (!env) return false;
  if (g_kit.loaded) return true;
  Finder f(env);
  Kit k;
  k.string = f.Class("java/lang/String");
  k.stringFromBytes = f.Method(k.string, "<init>", "([B)V");
  k.getBytes = f.Method(k.string, "getBytes", "()[B");
  k.com = f.Class("com/tavoware/types/COM");
  k.comPointer = f.Field(k.com, "pointer", "J");
  k.comHeld = f.Field(k.com, "held", "Lcom/tavoware/types/COM$Held;");
  k.comWatched = f.Field(k.com, "watched", "Z");
  k.comWatch = f.Method(k.com, "watch", "()V");
  if (jclass held = f.Class("com/tavoware/types/COM$Held")) {
    k.heldPointer = f.Field(held, "pointer", "J");
    k.heldCount = f.Field(held, "count", "I");
  }
  k.guid = f.Value("com/tavoware/types/GUID", {"Data1", "Data2", "Data3", "Data4:[B"}, "I", false);
  k.requestId = f.Value("com/tavoware/types/GXRequestID", {"low", "high"});
  k.messageHdr = f.Value("com/tavoware/types/GXMessageHdr", {"word0", "word1", "word2", "word3"});
  k.date = f.Value("com/tavoware/types/GXDate", {"year", "month", "day"});
  k.time = f.Value("com/tavoware/types/GXTime", {"hour", "minute", "second"});
  k.timestamp = f.Value("com/tavoware/types/GXTimestamp", {"year", "month", "day", "hour", "minute", "second", "fraction"});
  k.datetime = f.Value("com/tavoware/types/GXDATETIME",
                       {"year", "month", "day", "hour", "minute", "second", "millisecond", "zone"});
  k.globalTid = f.Value("com/tavoware/types/GXGlobalTid", {"length", "data:[B"});
  k.gxval = f.Value("com/tavoware/types/GXVAL",
                    {"type", "reserved1", "reserved2", "reserved3", "value:Lcom/tavoware/types/GXVALtag;"});
  k.valtag = f.Value("com/tavoware/types/GXVALtag", {"tag:Ljava/lang/Object;", "type"});
  jclass tag = k.valtag.cls;
  k.iVal = f.Member(tag, "iVal", "I");
  k.uiVal = f.Member(tag, "uiVal", "I");
  k.lVal = f.Member(tag, "lVal", "I");
  k.ulVal = f.Member(tag, "ulVal", "I");
  k.codeVal = f.Member(tag, "codeVal", "I");
  k.pvoidVal = f.Member(tag, "pvoidVal", "J");
  k.fltVal = f.Member(tag, "fltVal", "F");
  k.dblVal = f.Member(tag, "dblVal", "D");
  k.boolVal = f.Member(tag, "boolVal", "Z");
  k.cVal = f.Member(tag, "cVal", "C");
  k.bVal = f.Member(tag, "bVal", "C");
  k.punkVal = f.Member(tag, "punkVal", "Ljava/lang/Object;");
  k.pstrVal = f.Member(tag, "pstrVal", "Ljava/lang/String;");
  k.pbyteVal = f.Member(tag, "pbyteVal", "[B");
  if (!f.ok()) return false;  // the shared types are not there: the helpers answer null
  // Without Creator the twins are not made; the rest works.
  Finder creator(env);
  GXJavaWrapper::m_Creator = creator.Class("com/tavoware/types/Creator");
  k.creatorCreate = creator.Static(GXJavaWrapper::m_Creator, "create", "(Ljava/lang/String;J)Lcom/tavoware/types/COM;");
  k.creatorAdd = creator.Static(GXJavaWrapper::m_Creator, "addObject", "(Lcom/tavoware/types/COM;J)I");
  k.creatorRemove = creator.Static(GXJavaWrapper::m_Creator, "removeObject", "(J)I");
  if (!creator.ok()) GXJavaWrapper::m_Creator = nullptr;
  k.loaded = true;
  g_kit = k;
  return true;
}

// A bridge that needs more at its load defines this.
extern "C" __attribute__((weak)) jint GXBridgeOnLoad(JNIEnv* env);

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) return JNI_ERR;
  GXJavaKitLoad(env);
  if (GXBridgeOnLoad) return GXBridgeOnLoad(env);
  return JNI_VERSION_1_8;
}

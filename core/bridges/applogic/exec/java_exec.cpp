// GXJavaExec (java_exec.h): a Java AppLogic class run for a request on the
// request's own thread, attached to the VM through EE().
#include "java_exec.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <new>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gxjvm.h"
#include "jxhelper.h"

namespace {

constexpr HRESULT kFailed = GXE_NOTAVAILABLE;
constexpr size_t kLongestName = 255;
constexpr const char* kExecute = "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;III"
                                 "Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)I";

// Letters, digits, '_' and '$' in parts between single dots.
bool BinaryName(const char* name) {
  if (!name || !*name) return false;
  size_t n = 0;
  bool partStart = true;
  for (const char* p = name; *p; ++p, ++n) {
    if (n >= kLongestName) return false;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.') {
      if (partStart) return false;
      partStart = true;
      continue;
    }
    if (!(std::isalnum(c) || c == '_' || c == '$') || (partStart && std::isdigit(c))) return false;
    partStart = false;
  }
  return !partStart;
}

// The kit of this library, loaded on the first use.
bool KitReady(JNIEnv* env) {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [&] { ready = GXJavaKitLoad(env); });
  return ready;
}

// The pending exception's text ("class: message"), cleared.
std::string TakeException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!thrown) return "(none)";
  std::string text = "(no text)";
  jclass objectClass = env->FindClass("java/lang/Object");
  jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
  auto described = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (described) {
    if (const char* chars = env->GetStringUTFChars(described, nullptr)) {
      text = chars;
      env->ReleaseStringUTFChars(described, chars);
    }
  }
  if (text.size() > 1024) text.resize(1024);
  return text;
}

// The wrapper classes and COM's clear, looked up once.
GXJavaClassRef g_valList{"com/tavoware/util/ValList"};
GXJavaClassRef g_com{"com/tavoware/types/COM"};
struct Ids {
  jmethodID clear = nullptr;  // COM.COMClear()
} g_ids;

bool Ids(JNIEnv* env) {
  static std::once_flag once;
  std::call_once(once, [&] {
    jclass com = env->FindClass("com/tavoware/types/COM");
    g_ids.clear = com ? env->GetMethodID(com, "COMClear", "()I") : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (com) env->DeleteLocalRef(com);
  });
  return g_ids.clear != nullptr;
}

// The wrappers a handler thread keeps for the runs at one depth, as global
// references: the input and output as ValList (slots 0 and 1), and any
// argument as a COM. Between runs they hold nothing. A handler thread lives
// as long as the engine, so they are never given back (a few objects a
// thread and depth).
struct Kept {
  jobject lists[5] = {};
  jobject objects[5] = {};
};

// Runs nested on one thread deeper than this make their wrappers anew.
constexpr size_t kKeptDepths = 4;

// The thread's depth of runs while a run is on.
class RunDepth {
 public:
  RunDepth() : m_depth(t_depth++) {}
  ~RunDepth() { --t_depth; }
  RunDepth(const RunDepth&) = delete;
  RunDepth& operator=(const RunDepth&) = delete;
  Kept* Wrappers() const { return m_depth < kKeptDepths ? &t_kept[m_depth] : nullptr; }

 private:
  static thread_local size_t t_depth;
  static thread_local Kept t_kept[kKeptDepths];
  size_t m_depth;
};
thread_local size_t RunDepth::t_depth = 0;
thread_local Kept RunDepth::t_kept[kKeptDepths];

class GXJavaExec final : public IGXExec {
 public:
  GXJavaExec(std::string name, jclass cls, jmethodID make, jmethodID execute)
      : m_name(std::move(name)), m_class(cls), m_make(make), m_execute(execute) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra, unsigned long a,
                  unsigned long b, unsigned long c, IGXObject* context, IGXObject* request) override {
    try {
      ExecEnv* ee = EE();
      JNIEnv* env = ee ? GXJvmEnv(ee) : nullptr;
      if (!env || !KitReady(env) || !Ids(env)) return kFailed;
      GXJvmCallScope scope(env, 64);
      jobject logic = env->NewObject(m_class, m_make);
      if (!logic || env->ExceptionCheck()) return Thrown(env, context, "constructor");
      // The run's wrappers: those this thread keeps for a run at this depth
      // (a run that starts another on the same thread goes one deeper).
      RunDepth depth;
      Kept* kept = depth.Wrappers();
      jobject args[5] = {Wrap(env, kept, 0, input, true), Wrap(env, kept, 1, output, true),
                         Wrap(env, kept, 2, extra, false), Wrap(env, kept, 3, context, false),
                         Wrap(env, kept, 4, request, false)};
      const auto u = [](unsigned long v) { return static_cast<jint>(static_cast<uint32_t>(v)); };
      jint result = env->CallIntMethod(logic, m_execute, u(flags), args[0], args[1], args[2], u(a), u(b), u(c),
                                       args[3], args[4]);
      HRESULT hr = static_cast<HRESULT>(static_cast<uint32_t>(result));
      if (env->ExceptionCheck()) hr = Thrown(env, context, "run");
      // The wrappers and the AppLogic's peer give their references back now,
      // not when the collector finds them; the kept wrappers wait, holding
      // nothing, for the thread's next run.
      for (jobject o : {args[0], args[1], args[2], args[3], args[4], logic}) {
        if (!o) continue;
        env->CallIntMethod(o, g_ids.clear);
        if (env->ExceptionCheck()) env->ExceptionClear();
      }
      return hr;
    } catch (...) {
      return kFailed;
    }
  }

 private:
  ~GXJavaExec() {
    if (ExecEnv* ee = EE()) GXJvmEnv(ee)->DeleteGlobalRef(m_class);
  }

  // A value list as a ValList, any other object as a COM, null as null: the
  // thread's kept wrapper of that slot and kind (made at its first use),
  // made to hold the object; a new wrapper when there is none to keep.
  static jobject Wrap(JNIEnv* env, Kept* kept, int slot, IGXObject* object, bool list) {
    if (!object) return nullptr;
    GXPtr<IGXValList> values;
    const bool isList =
        list && object->QueryInterface(IID_IGXValList, values.put_void()) == GX_OK && values;
    IUnknown* held = isList ? static_cast<IUnknown*>(values.get()) : object;
    GXJavaClassRef& ref = isList ? g_valList : g_com;
    if (kept) {
      jobject& wrapper = isList ? kept->lists[slot] : kept->objects[slot];
      if (!wrapper) {
        jobject made = GXJvmRef(GXJavaConstructor(ref));
        if (made) {
          wrapper = env->NewGlobalRef(made);
          env->DeleteLocalRef(made);
        }
      }
      if (wrapper) {
        auto* com = GXJvmHandle<Hcom_tavoware_types_COM>(wrapper);
        if (GXJavaHoldPointer(com, held)) return wrapper;
        // A run that ended without its clear (a C++ exception) left it
        // holding that run's object: given back now, then held anew.
        env->CallIntMethod(wrapper, g_ids.clear);
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (GXJavaHoldPointer(com, held)) return wrapper;
      }
    }
    return GXJvmRef(GXJavaConstructorCOM(ref, held));
  }

  // Clears the exception; the first one of this class is logged.
  HRESULT Thrown(JNIEnv* env, IGXObject* context, const char* where) {
    const std::string text = TakeException(env);
    if (!m_logged.exchange(true)) {
      GXPtr<IGXContext> ctx;
      if (context && context->QueryInterface(IID_IGXContext, ctx.put_void()) == GX_OK && ctx) {
        const std::string line = "Java AppLogic " + m_name + " (" + where + "): " + text;
        GXContextLog(ctx.get(), GX_SEV_ERROR, 0, line.c_str());
      }
    }
    return kFailed;
  }

  GXBasic m_ref;
  std::string m_name;
  jclass m_class;  // a global reference
  jmethodID m_make, m_execute;
  std::atomic<bool> m_logged{false};
};

}  // namespace

HRESULT GXCreateJavaExec(const char* className, IGXExec** out, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return kFailed;
  };
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!BinaryName(className)) return refuse("not a Java class name");
  ExecEnv* ee = EE();
  JNIEnv* env = ee ? GXJvmEnv(ee) : nullptr;
  if (!env) return refuse("no Java VM");
  if (!KitReady(env)) return refuse("the bridges' Java types are not on the class path");
  GXJvmCallScope scope(env, 16);
  std::string slashed = className;
  for (char& ch : slashed)
    if (ch == '.') ch = '/';
  jclass cls = env->FindClass(slashed.c_str());
  if (!cls || env->ExceptionCheck()) return refuse("the class does not load: " + TakeException(env));
  jclass base = env->FindClass("com/tavoware/applogic/AppLogic");
  if (!base || env->ExceptionCheck()) return refuse("no AppLogic class: " + TakeException(env));
  if (!env->IsAssignableFrom(cls, base)) return refuse("the class is no AppLogic");
  jmethodID make = env->GetMethodID(cls, "<init>", "()V");
  if (!make || env->ExceptionCheck()) {
    TakeException(env);
    return refuse("the class has no constructor without arguments");
  }
  jmethodID execute = env->GetMethodID(cls, "execute", kExecute);
  if (!execute || env->ExceptionCheck()) return refuse("no execute method: " + TakeException(env));
  auto global = static_cast<jclass>(env->NewGlobalRef(cls));
  if (!global) return refuse("out of memory");
  auto* exec = new (std::nothrow) GXJavaExec(className, global, make, execute);
  if (!exec) {
    env->DeleteGlobalRef(global);
    return refuse("out of memory");
  }
  *out = exec;
  return GX_OK;
}

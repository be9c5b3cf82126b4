// AppLogic.executeBefore and executeAfter: the calls around a Java AppLogic's
// run. The first of them on an object makes its native peer (a GXAppLogic),
// under the Java object's monitor so that two threads' first calls make one;
// executeBefore names the sticky cookie on the peer each time. A peer that
// cannot be made, or a C++ exception, answers GXE_NOTAVAILABLE.
#include <initializer_list>

#include "com_tavoware_applogic_AppLogic.h"
#include "gx/applogic.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gxjvm.h"
#include "jxhelper.h"

namespace {

constexpr jint kNoPeer = static_cast<jint>(GXE_NOTAVAILABLE);

GXPtr<IGXAppLogic> Peer(JNIEnv* env, jobject self) {
  auto* com = GXJvmHandle<Hcom_tavoware_types_COM>(self);
  auto peer = GXPtr<IGXAppLogic>::Adopt(static_cast<IGXAppLogic*>(GXJavaGetInterfaceOfSelf(com, IID_IGXAppLogic)));
  if (peer) return peer;
  if (env->MonitorEnter(self) != JNI_OK) return {};
  peer = GXPtr<IGXAppLogic>::Adopt(static_cast<IGXAppLogic*>(GXJavaGetInterfaceOfSelf(com, IID_IGXAppLogic)));
  if (!peer && !GXJavaHoldsPointer(com)) {
    // The Java object takes its own reference; the creation one goes here.
    auto made = GXPtr<IGXAppLogic>::Adopt(GXCreateAppLogic());
    if (made && GXJavaHoldPointer(com, made.get())) peer = made;
  }
  env->MonitorExit(self);
  return peer;
}

GXPtr<IGXObject> Object(jobject o) {
  return GXPtr<IGXObject>::Adopt(
      static_cast<IGXObject*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(o), IID_IGXObject)));
}

jint Hook(JNIEnv* env, jobject self, bool before, jint flags, jobject input, jobject output, jobject extra, jint a,
          jint b, jint c, jobject context, jobject request, jint result) {
  try {
    GXPtr<IGXAppLogic> peer = Peer(env, self);
    if (!peer) return kNoPeer;
    if (before) peer->SetAppLogicConfig("sticky_cookie_name", "GX_jst");
    GXPtr<IGXObject> in = Object(input), out = Object(output), more = Object(extra), ctx = Object(context),
                     req = Object(request);
    const auto u = [](jint v) { return static_cast<unsigned long>(static_cast<uint32_t>(v)); };
    const HRESULT hr =
        before ? peer->ExecuteBefore(u(flags), in.get(), out.get(), more.get(), u(a), u(b), u(c), ctx.get(), req.get())
               : peer->ExecuteAfter(u(flags), in.get(), out.get(), more.get(), u(a), u(b), u(c), ctx.get(), req.get(),
                                    static_cast<HRESULT>(static_cast<uint32_t>(result)));
    return static_cast<jint>(hr);
  } catch (...) {
    return kNoPeer;
  }
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_tavoware_applogic_AppLogic_executeBefore(
    JNIEnv* env, jobject self, jint flags, jobject input, jobject output, jobject extra, jint a, jint b, jint c,
    jobject context, jobject request) {
  return GXJvmEntry(env, [&] { return Hook(env, self, true, flags, input, output, extra, a, b, c, context, request, 0); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_tavoware_applogic_AppLogic_executeAfter(
    JNIEnv* env, jobject self, jint flags, jobject input, jobject output, jobject extra, jint a, jint b, jint c,
    jobject context, jobject request, jint result) {
  return GXJvmEntry(
      env, [&] { return Hook(env, self, false, flags, input, output, extra, a, b, c, context, request, result); });
}

// A native whose Java method name holds an underscore. The VM binds it by a
// name in which each such underscore is written "_1" (javac -h declares it
// so), while its body keeps the method's own name. The row names both:
//
//   GX_NATIVE_ESCAPED(Decorations, setIID_Isnative, setIID_1Isnative, &IGXDecorations::SetIID_Is, (Str), Code)
//
// defines com_<package>_Decorations_setIID_Isnative and the entry
// Java_com_<package>_Decorations_setIID_1Isnative; roles and kinds are
// those of GX_NATIVE (gx/jb_shape.h).
#pragma once

#include "gx/jb_shape.h"

#define GX_JB_NAME_BODY_(body, entry) body
#define GX_JB_NAME_ENTRY_(body, entry) entry
#define GX_JB_NAME_BODY(names) GX_JB_NAME_BODY_ names
#define GX_JB_NAME_ENTRY(names) GX_JB_NAME_ENTRY_ names

#define GX_JB_DEFINE_ESCAPED(Class, names, JType, params, args, call)                                      \
  extern "C" JType GX_JB_BODY_NAME(Class, GX_JB_NAME_BODY(names))(Hcom_tavoware_types_COM * Object params) { \
    return call;                                                                                         \
  }                                                                                                      \
  extern "C" JNIEXPORT JType JNICALL GX_JB_ENTRY_NAME(Class, GX_JB_NAME_ENTRY(names))(JNIEnv * env,        \
                                                                                      jobject self params) { \
    return GXJvmEntry(env, [&] {                                                                         \
      return GX_JB_BODY_NAME(Class, GX_JB_NAME_BODY(names))(GXJvmHandle<Hcom_tavoware_types_COM>(self) args); \
    });                                                                                                  \
  }

#define GX_NATIVE_ESCAPED(Class, method, entry, op, roles, ...)                                             \
  GX_JB_ROW_WITH_(GX_JB_DEFINE_ESCAPED, Class, (method, entry), gx::jb::shape::Op<decltype(op)>::Iface, op, \
                  (gx::jb::shape::NoCheck), (__VA_ARGS__), GX_JB_STRIP roles)

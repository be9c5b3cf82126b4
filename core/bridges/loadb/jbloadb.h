// What the natives of libjbloadb (com.tavoware.loadb) share, and the class
// id role of its rows: the balancer reads the class id through its pointer,
// so a null Java GUID refuses the call (GXE_POINTER, or the kind's null).
#pragma once

#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/jb_shape.h"
#include "gx/loadb.h"
#include "gx/protmgr.h"

GX_JB_INTERFACE(IGXModuleLoadB);
GX_JB_INTERFACE(IGXLoadB);
GX_JB_INTERFACE(IGXProt);
GX_JB_INTERFACE(IGXConn);
GX_JB_INTERFACE(IGXEventLogClient);
GX_JB_INTERFACE(IGXEventMgrClient);

namespace gx::jb::loadb {

struct ClassId {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind {
    static_assert(std::is_same_v<P, GUID*>, "ClassId goes to a GUID* parameter");
    static constexpr bool out = false;
    explicit Bind(jobject o) : read(GXJavaReadGUID(GXJvmHandle<Hcom_tavoware_types_GUID>(o), &id)) {}
    bool Refused() const { return !read; }
    P Arg() { return &id; }
    GUID id{};
    bool read;
  };
};

}  // namespace gx::jb::loadb

#define GX_JB_ROLE_ClassId gx::jb::loadb::ClassId
#define GX_JB_PARAM_ClassId(i) GX_JB_JAVA_PARAM(jobject, i)
#define GX_JB_ARG_ClassId(i) GX_JB_JAVA_ARG(i)

using namespace gx::jb::shape;

#define GX_JB_PACKAGE loadb

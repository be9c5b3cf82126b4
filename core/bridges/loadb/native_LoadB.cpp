// The natives of com.tavoware.loadb.LoadB: the load balancer (IGXLoadB). A
// port is the low 16 bits of its Java int, a cached flag the low 8 bits
// sign-extended; a null class id refuses the call.
#include "com_tavoware_loadb_LoadB.h"
#include "jbloadb.h"

GX_NATIVE(LoadB, addAgentInfonative, &IGXLoadB::AddAgentInfo, (ClassId, Com), Code)
GX_NATIVE(LoadB, addServerInfonative, &IGXLoadB::AddServerInfo, (Int, Low16, Com), Code)
GX_NATIVE(LoadB, enqueAgentInfonative, &IGXLoadB::EnqueAgentInfo, (ClassId, Low8, Int, Int, Low16), Code)
GX_NATIVE(LoadB, initializenative, &IGXLoadB::Initialize, (), Code)
GX_NATIVE(LoadB, getLastUpdateTimenative, &IGXLoadB::GetLastUpdateTime, (Out), Value)

namespace {

// The holder's fields: the host and port the balancer names (the port
// sign-extended from 16 bits), whether it chose a server (a byte,
// sign-extended) and the two execution times.
struct ServerChoice {
  unsigned long host;
  unsigned short port;
  char chosen = 0;
  unsigned long avg = 0, max = 0;
};

jobject ChoiceHolder(const ServerChoice& c) {
  static GXJavaClassRef holderClass{.name = "com/tavoware/types/getServerToExecOnILoadB", .plain = true};
  JNIEnv* env = GXJvmCurrentEnv();
  jobject holder = GXJavaConstructor(holderClass);
  if (!holder || !env) return nullptr;
  static const struct Ids {
    jfieldID host, port, chosen, avg, max;
  } ids = [&] {
    jclass cls = env->GetObjectClass(holder);
    Ids out{env->GetFieldID(cls, "host", "I"), env->GetFieldID(cls, "port", "I"), env->GetFieldID(cls, "chosen", "I"),
            env->GetFieldID(cls, "avgExecTime", "I"), env->GetFieldID(cls, "maxExecTime", "I")};
    env->DeleteLocalRef(cls);
    return out;
  }();
  if (!ids.host || !ids.port || !ids.chosen || !ids.avg || !ids.max) {
    env->ExceptionClear();
    env->DeleteLocalRef(holder);
    return nullptr;
  }
  env->SetIntField(holder, ids.host, static_cast<jint>(static_cast<uint32_t>(c.host)));
  env->SetIntField(holder, ids.port, static_cast<jint>(static_cast<int16_t>(c.port)));
  env->SetIntField(holder, ids.chosen, static_cast<jint>(static_cast<signed char>(c.chosen)));
  env->SetIntField(holder, ids.avg, static_cast<jint>(static_cast<uint32_t>(c.avg)));
  env->SetIntField(holder, ids.max, static_cast<jint>(static_cast<uint32_t>(c.max)));
  return holder;
}

// The holder of the balancer's choice, or null: no balancer, no class id (it
// reads the id through the pointer, so no call is made), or a failure.
jobject ServerToExecOn(Hcom_tavoware_types_COM* object, jobject classId, jobject input, jint host, jint port) {
  try {
    auto balancer = GXPtr<IGXLoadB>::Adopt(static_cast<IGXLoadB*>(GXJavaGetInterfaceOfSelf(object, IID_IGXLoadB)));
    if (!balancer) return nullptr;
    GUID id{};
    if (!GXJavaReadGUID(GXJvmHandle<Hcom_tavoware_types_GUID>(classId), &id)) return nullptr;
    auto list = GXPtr<IGXObject>::Adopt(
        static_cast<IGXObject*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(input), IID_IGXObject)));
    ServerChoice c{static_cast<unsigned long>(static_cast<uint32_t>(host)),
                   static_cast<unsigned short>(static_cast<uint32_t>(port) & 0xFFFFu)};
    if (balancer->GetServerToExecOn(&id, list.get(), &c.host, &c.port, &c.chosen, &c.avg, &c.max) != GX_OK)
      return nullptr;
    return ChoiceHolder(c);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" jobject com_tavoware_loadb_LoadB_getServerToExecOnnative(Hcom_tavoware_types_COM* object, jobject classId,
                                                                   jobject input, jint host, jint port) {
  return ServerToExecOn(object, classId, input, host, port);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_loadb_LoadB_getServerToExecOnnative(JNIEnv* env, jobject self,
                                                                                          jobject classId, jobject input,
                                                                                          jint host, jint port) {
  return GXJvmEntry(env, [&] {
    return com_tavoware_loadb_LoadB_getServerToExecOnnative(GXJvmHandle<Hcom_tavoware_types_COM>(self), classId,
                                                             input, host, port);
  });
}

// The natives of com.tavoware.gms.GMSGroup: one joined group (IGXGMSGroup).
//
// The two sends take one host from Java, by address, and the number of
// hosts at that address: 0 sends to the group's multicast address, 1 to
// that host; more would have the group read past the one host, and a length
// beyond the byte array would have it send this process's memory to the
// other engines: both answer GXE_NOTAVAILABLE and send nothing. Otherwise a send
// answers the host it was given when it succeeds, 0 when it fails.
//
// enumServersnative gives the first server of the table (its cursor starts
// at 0); enumServersFromnative goes on from the cursor a holder gave back, so
// that Java can walk the whole table.
#include "com_tavoware_gms_GMSGroup.h"
#include "jbgms.h"

namespace {

// The hosts a send may be given: the one Java passes.
bool HostsFit(jint count) { return count == 0 || count == 1; }

template <class Send>
jint SendWith(Hcom_tavoware_types_COM* object, jint host, Send send) {
  try {
    auto group = GXPtr<IGXGMSGroup>::Adopt(static_cast<IGXGMSGroup*>(GXJavaGetInterfaceOfSelf(object, IID_IGXGMSGroup)));
    if (!group) return 0;
    uint32_t to = static_cast<uint32_t>(host);
    return send(group.get(), &to);
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" jint com_tavoware_gms_GMSGroup_sendnative(Hcom_tavoware_types_COM* object, jint classMask, jint type,
                                                     jbyteArray data, jint length, jint host, jint count) {
  return SendWith(object, host, [&](IGXGMSGroup* group, uint32_t* to) -> jint {
    JNIEnv* env = GXJvmCurrentEnv();
    const jsize held = data && env ? env->GetArrayLength(data) : 0;
    if (length < 0 || length > held || !HostsFit(count)) return static_cast<jint>(GXE_NOTAVAILABLE);
    auto send = [&](const uint8_t* bytes) {
      const HRESULT hr = group->Send(static_cast<uint32_t>(classMask), static_cast<uint32_t>(type), bytes,
                                     static_cast<uint32_t>(length), to, static_cast<uint32_t>(count));
      return hr == GX_OK ? static_cast<jint>(*to) : 0;
    };
    // What fits a datagram is copied out of the array in one step (the group
    // copies it again into the datagram); a longer payload, which the group
    // refuses and logs, is read where the VM keeps it.
    if (length > static_cast<jint>(GX_GMS_MAX_PAYLOAD)) {
      Bytes::Bind<const unsigned char*, Code> bytes(data);
      return send(bytes.Arg());
    }
    uint8_t copy[GX_GMS_MAX_PAYLOAD];
    if (length) env->GetByteArrayRegion(data, 0, length, reinterpret_cast<jbyte*>(copy));
    return send(data ? copy : nullptr);
  });
}

extern "C" jint com_tavoware_gms_GMSGroup_sendBuffernative(Hcom_tavoware_types_COM* object, jint classMask, jint type,
                                                           jobject buffer, jint host, jint count) {
  return SendWith(object, host, [&](IGXGMSGroup* group, uint32_t* to) -> jint {
    if (!HostsFit(count)) return static_cast<jint>(GXE_NOTAVAILABLE);
    Com::Bind<IGXBuffer*, Code> payload(buffer);
    const HRESULT hr = group->SendBuffer(static_cast<uint32_t>(classMask), static_cast<uint32_t>(type), payload.Arg(),
                                         to, static_cast<uint32_t>(count));
    return hr == GX_OK ? static_cast<jint>(*to) : 0;
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_tavoware_gms_GMSGroup_sendnative(JNIEnv* env, jobject self, jint classMask,
                                                                            jint type, jbyteArray data, jint length,
                                                                            jint host, jint count) {
  return GXJvmEntry(env, [&] {
    return com_tavoware_gms_GMSGroup_sendnative(GXJvmHandle<Hcom_tavoware_types_COM>(self), classMask, type, data,
                                                length, host, count);
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_tavoware_gms_GMSGroup_sendBuffernative(JNIEnv* env, jobject self,
                                                                                  jint classMask, jint type,
                                                                                  jobject buffer, jint host,
                                                                                  jint count) {
  return GXJvmEntry(env, [&] {
    return com_tavoware_gms_GMSGroup_sendBuffernative(GXJvmHandle<Hcom_tavoware_types_COM>(self), classMask, type,
                                                      buffer, host, count);
  });
}

GX_NATIVE(GMSGroup, registerClientnative, &IGXGMSGroup::RegisterClient, (Int, Out), Value)
GX_NATIVE(GMSGroup, removeClientnative, &IGXGMSGroup::RemoveClient, (Int, Int), Code)
GX_NATIVE(GMSGroup, getNextBuffernative, &IGXGMSGroup::GetNextBuffer, (Int, Int, Out, Out, Out, Out, Out),
          Holder<"com/tavoware/types/getNextBufferIGMSGroup", Field<"buffer", "com/tavoware/util/Buffer">, Field<"host">,
                 Field<"port">, Field<"classMask">, Field<"type">>)
GX_NATIVE(GMSGroup, lookupServernative, &IGXGMSGroup::LookupServer, (Int, Int, Out, Out),
          Holder<"com/tavoware/types/lookupServerIGMSGroup", Field<"state">, Field<"lastHeard">>)
GX_NATIVE(GMSGroup, enumServersnative, &IGXGMSGroup::EnumServers, (Out, Out, Out),
          Holder<"com/tavoware/types/enumServersIGMSGroup", Field<"cursor">, Field<"host">, Field<"port">>)
GX_NATIVE(GMSGroup, enumServersFromnative, &IGXGMSGroup::EnumServers, (InOut, Out, Out),
          Holder<"com/tavoware/types/enumServersIGMSGroup", Field<"cursor">, Field<"host">, Field<"port">>)

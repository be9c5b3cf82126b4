// The system's value records and their Java classes, field for field.
#include <algorithm>
#include <cstring>
#include <new>

#include "jx_internal.h"

using namespace gx::jb;

namespace {

// A new object of a value class, or null with nothing pending.
jobject Make(JNIEnv* env, const Record& r) {
  if (!env || !r.cls || env->ExceptionCheck()) return nullptr;
  jobject made = r.plain ? env->AllocObject(r.cls) : env->NewObject(r.cls, r.make);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    if (made) env->DeleteLocalRef(made);
    return nullptr;
  }
  return made;
}

// Records whose fields are all 32-bit words (`Words` ints from the front).
template <class Native, int Words, class Handle>
Native* GetWords(Handle* object, const Record& r) {
  JNIEnv* env = Env();
  if (!object || !env || !r.cls) return nullptr;
  auto* out = new (std::nothrow) Native{};
  if (!out) return nullptr;
  int32_t words[Words];
  for (int i = 0; i < Words; ++i) words[i] = env->GetIntField(GXJvmRef(object), r.fields[i]);
  static_assert(sizeof(Native) == sizeof words);
  std::memcpy(out, words, sizeof words);
  return out;
}

template <class Handle, int Words, class Native>
Handle* MakeWords(const Native* record, const Record& r) {
  JNIEnv* env = Env();
  if (!record) return nullptr;
  jobject made = Make(env, r);
  if (!made) return nullptr;
  int32_t words[Words];
  static_assert(sizeof(Native) == sizeof words);
  std::memcpy(words, record, sizeof words);
  for (int i = 0; i < Words; ++i) env->SetIntField(made, r.fields[i], words[i]);
  return GXJvmHandle<Handle>(made);
}

}  // namespace

bool GXJavaReadGUID(Hcom_tavoware_types_GUID* object, GUID* out) {
  JNIEnv* env = Env();
  const Record& r = K().guid;
  if (!object || !out || !env || !r.cls) return false;
  auto data4 = static_cast<jbyteArray>(env->GetObjectField(GXJvmRef(object), r.fields[3]));
  // Without 8 bytes of Data4 there is no id to give.
  const bool whole = data4 && env->GetArrayLength(data4) >= 8;
  if (whole) {
    out->Data1 = static_cast<uint32_t>(env->GetIntField(GXJvmRef(object), r.fields[0]));
    out->Data2 = static_cast<uint16_t>(env->GetIntField(GXJvmRef(object), r.fields[1]));
    out->Data3 = static_cast<uint16_t>(env->GetIntField(GXJvmRef(object), r.fields[2]));
    env->GetByteArrayRegion(data4, 0, 8, reinterpret_cast<jbyte*>(out->Data4));
  }
  if (data4) env->DeleteLocalRef(data4);
  return whole;
}

GUID* GXJavaGetGUID(Hcom_tavoware_types_GUID* object) {
  GUID read{};
  if (!GXJavaReadGUID(object, &read)) return nullptr;
  return new (std::nothrow) GUID(read);
}

Hcom_tavoware_types_GUID* GXMakeJavaGUID(GUID* guid) {
  JNIEnv* env = Env();
  const Record& r = K().guid;
  if (!guid) return nullptr;
  jobject made = Make(env, r);
  if (!made) return nullptr;
  env->SetIntField(made, r.fields[0], static_cast<jint>(guid->Data1));
  env->SetIntField(made, r.fields[1], guid->Data2);
  env->SetIntField(made, r.fields[2], guid->Data3);
  auto data4 = static_cast<jbyteArray>(env->GetObjectField(made, r.fields[3]));
  if (data4 && env->GetArrayLength(data4) >= 8)
    env->SetByteArrayRegion(data4, 0, 8, reinterpret_cast<const jbyte*>(guid->Data4));
  if (data4) env->DeleteLocalRef(data4);
  return GXJvmHandle<Hcom_tavoware_types_GUID>(made);
}

tagGXRequestID* GXJavaGetGXRequestID(Hcom_tavoware_types_GXRequestID* o) {
  return GetWords<tagGXRequestID, 2>(o, K().requestId);
}
Hcom_tavoware_types_GXRequestID* GXMakeJavaGXRequestID(tagGXRequestID* id) {
  return MakeWords<Hcom_tavoware_types_GXRequestID, 2>(id, K().requestId);
}
tagGXMessageHdr* GXJavaGetGXMessageHdr(Hcom_tavoware_types_GXMessageHdr* o) {
  return GetWords<tagGXMessageHdr, 4>(o, K().messageHdr);
}
Hcom_tavoware_types_GXMessageHdr* GXMakeJavaGXMessageHdr(tagGXMessageHdr* header) {
  return MakeWords<Hcom_tavoware_types_GXMessageHdr, 4>(header, K().messageHdr);
}
tagGXDate* GXJavaGetGXDate(Hcom_tavoware_types_GXDate* o) { return GetWords<tagGXDate, 3>(o, K().date); }
Hcom_tavoware_types_GXDate* GXMakeJavaGXDate(tagGXDate* date) {
  return MakeWords<Hcom_tavoware_types_GXDate, 3>(date, K().date);
}
tagGXTime* GXJavaGetGXTime(Hcom_tavoware_types_GXTime* o) { return GetWords<tagGXTime, 3>(o, K().time); }
Hcom_tavoware_types_GXTime* GXMakeJavaGXTime(tagGXTime* time) {
  return MakeWords<Hcom_tavoware_types_GXTime, 3>(time, K().time);
}
tagGXTimestamp* GXJavaGetGXTimestamp(Hcom_tavoware_types_GXTimestamp* o) {
  return GetWords<tagGXTimestamp, 7>(o, K().timestamp);
}
Hcom_tavoware_types_GXTimestamp* GXMakeJavaGXTimestamp(tagGXTimestamp* timestamp) {
  return MakeWords<Hcom_tavoware_types_GXTimestamp, 7>(timestamp, K().timestamp);
}

tagGXDATETIME* GXJavaGetGXDATETIME(Hcom_tavoware_types_GXDATETIME* object) {
  JNIEnv* env = Env();
  const Record& r = K().datetime;
  if (!object || !env || !r.cls) return nullptr;
  auto* out = new (std::nothrow) tagGXDATETIME{};
  if (!out) return nullptr;
  int16_t fields[8];
  for (int i = 0; i < 8; ++i) fields[i] = static_cast<int16_t>(env->GetIntField(GXJvmRef(object), r.fields[i]));
  std::memcpy(out, fields, sizeof fields);
  return out;
}

// Every field sign-extended: -1 stands for a field the converter lacks.
Hcom_tavoware_types_GXDATETIME* GXMakeJavaGXDATETIME(tagGXDATETIME* datetime) {
  JNIEnv* env = Env();
  const Record& r = K().datetime;
  if (!datetime) return nullptr;
  jobject made = Make(env, r);
  if (!made) return nullptr;
  int16_t fields[8];
  std::memcpy(fields, datetime, sizeof fields);
  for (int i = 0; i < 8; ++i) env->SetIntField(made, r.fields[i], fields[i]);
  return GXJvmHandle<Hcom_tavoware_types_GXDATETIME>(made);
}

Hcom_tavoware_types_GXGlobalTid* GXMakeJavaGXGlobalTid(tagGXGlobalTid* tid) {
  JNIEnv* env = Env();
  const Record& r = K().globalTid;
  if (!tid) return nullptr;
  jobject made = Make(env, r);
  if (!made) return nullptr;
  // A length beyond the record's bytes is cut to them.
  const auto length = static_cast<jsize>(std::min<uint32_t>(tid->length, sizeof tid->data));
  env->SetIntField(made, r.fields[0], length);
  if (jbyteArray data = env->NewByteArray(length)) {
    env->SetByteArrayRegion(data, 0, length, reinterpret_cast<const jbyte*>(tid->data));
    env->SetObjectField(made, r.fields[1], data);
    env->DeleteLocalRef(data);
  } else {
    env->ExceptionClear();
  }
  return GXJvmHandle<Hcom_tavoware_types_GXGlobalTid>(made);
}

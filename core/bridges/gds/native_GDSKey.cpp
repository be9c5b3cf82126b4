// The natives of com.tavoware.gds.GDSKey: one key of the configuration
// directory (IGXGDSKey). The key operations are rows; the value natives are
// written here around fixed buffers in the native's frame (a value of 4096
// bytes, names of 2048 and 4096), whose sizes go to the directory in the
// length words it writes back. A holder is made only after a 0 result, its
// arrays exactly the length the directory gave (never beyond the buffer).
// setValuenative refuses (GXE_NOTAVAILABLE, no call) a length beyond the array and
// a number (type 4) of fewer than four bytes; a number goes as an aligned
// copy of its four bytes.
#include <cstring>

#include "com_tavoware_gds_GDSKey.h"
#include "jbgds.h"

GX_NATIVE(GDSKey, createSubKeynative, &IGXGDSKey::CreateSubKey, (Str, Str, Int, Out), Wrap<"com/tavoware/gds/GDSKey">)
GX_NATIVE(GDSKey, getSubKeynative, &IGXGDSKey::GetSubKey, (Str, Out), Wrap<"com/tavoware/gds/GDSKey">)
GX_NATIVE(GDSKey, deleteKeynative, &IGXGDSKey::DeleteKey, (Str), Code)
GX_NATIVE(GDSKey, deleteValuenative, &IGXGDSKey::DeleteValue, (Str), Code)
GX_NATIVE(GDSKey, getOptionsnative, &IGXGDSKey::GetOptions, (Out), Value)
GX_NATIVE(GDSKey, setOptionsnative, &IGXGDSKey::SetOptions, (Int), Code)

namespace {

constexpr unsigned long kValueSize = 4096, kSubKeySize = 2048, kNameSize = 4096;
constexpr unsigned long kNumberType = 4;

GXPtr<IGXGDSKey> KeyOf(JNIEnv*, jobject self) {
  return GXPtr<IGXGDSKey>::Adopt(
      static_cast<IGXGDSKey*>(GXJavaGetInterfaceOfSelf(GXJvmHandle<Hcom_tavoware_types_COM>(self), IID_IGXGDSKey)));
}

std::unique_ptr<char[]> Text(jstring s) { return std::unique_ptr<char[]>(GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(s))); }

// A new holder of the class with its fields set by `fill`, or null.
template <class Fill>
jobject MakeHolder(JNIEnv* env, GXJavaClassRef& cls, Fill&& fill) {
  jobject holder = GXJvmRef(GXJavaConstructor(cls));
  if (!holder) return nullptr;
  jclass c = env->GetObjectClass(holder);
  const bool ok = fill(holder, c);
  env->DeleteLocalRef(c);
  if (!ok || env->ExceptionCheck()) {
    env->ExceptionClear();
    env->DeleteLocalRef(holder);
    return nullptr;
  }
  return holder;
}

bool SetInt(JNIEnv* env, jobject o, jclass c, const char* name, unsigned long v) {
  jfieldID f = env->GetFieldID(c, name, "I");
  if (!f) return false;
  env->SetIntField(o, f, static_cast<jint>(v));
  return true;
}

bool SetObject(JNIEnv* env, jobject o, jclass c, const char* name, const char* sig, jobject v) {
  jfieldID f = env->GetFieldID(c, name, sig);
  if (!f || (!v && std::strcmp(sig, "Ljava/lang/String;") != 0)) return false;
  env->SetObjectField(o, f, v);
  if (v) env->DeleteLocalRef(v);
  return true;
}

jobject ByteArray(const unsigned char* data, unsigned long length) {
  return GXJvmRef(GXMakeJavaArrayOfByte(const_cast<unsigned char*>(data), static_cast<long>(length)));
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_gds_GDSKey_getValuenative(JNIEnv* env, jobject self,
                                                                                 jstring name) {
  return GXJvmEntry(env, [&]() -> jobject {
    GXPtr<IGXGDSKey> key = KeyOf(env, self);
    if (!key) return nullptr;
    auto text = Text(name);
    unsigned char value[kValueSize];
    unsigned long type = 0, length = kValueSize;
    if (key->GetValue(text.get(), &type, value, &length) != GX_OK || length > kValueSize) return nullptr;
    static GXJavaClassRef cls{"com/tavoware/types/getValueIGDSKey"};
    return MakeHolder(env, cls, [&](jobject h, jclass c) {
      return SetInt(env, h, c, "type", type) && SetObject(env, h, c, "value", "[B", ByteArray(value, length)) &&
             SetInt(env, h, c, "length", length);
    });
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_tavoware_gds_GDSKey_setValuenative(JNIEnv* env, jobject self, jstring name,
                                                                              jint type, jbyteArray value,
                                                                              jint length) {
  return GXJvmEntry(env, [&]() -> jint {
    GXPtr<IGXGDSKey> key = KeyOf(env, self);
    if (!key) return static_cast<jint>(GXE_NOTAVAILABLE);
    const unsigned char* bytes = GXJavaUnhandArrayOfByte(GXJvmHandle<HArrayOfByte>(value));
    const unsigned long held = bytes ? static_cast<unsigned long>(GXJavaArrayOfByteSize(GXJvmHandle<HArrayOfByte>(value))) : 0;
    const auto size = static_cast<unsigned long>(static_cast<uint32_t>(length));
    const auto kind = static_cast<unsigned long>(static_cast<uint32_t>(type));
    if (size > held || (kind == kNumberType && held < 4)) return static_cast<jint>(GXE_NOTAVAILABLE);
    auto text = Text(name);
    uint32_t number = 0;
    const void* data = bytes;
    if (kind == kNumberType) {
      std::memcpy(&number, bytes, 4);
      data = &number;
    }
    return static_cast<jint>(key->SetValue(text.get(), kind, data, size));
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_gds_GDSKey_enumSubKeysnative(JNIEnv* env, jobject self,
                                                                                    jint index) {
  return GXJvmEntry(env, [&]() -> jobject {
    GXPtr<IGXGDSKey> key = KeyOf(env, self);
    if (!key) return nullptr;
    char name[kSubKeySize];
    name[0] = 0;
    unsigned long length = kSubKeySize;
    if (key->EnumSubKeys(static_cast<uint32_t>(index), name, &length) != GX_OK) return nullptr;
    name[kSubKeySize - 1] = 0;
    static GXJavaClassRef cls{"com/tavoware/types/enumSubKeysIGDSKey"};
    return MakeHolder(env, cls, [&](jobject h, jclass c) {
      return SetObject(env, h, c, "name", "Ljava/lang/String;", GXJvmRef(GXMakeJavaString(name))) &&
             SetInt(env, h, c, "length", length);
    });
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_gds_GDSKey_enumValuesnative(JNIEnv* env, jobject self,
                                                                                   jint index) {
  return GXJvmEntry(env, [&]() -> jobject {
    GXPtr<IGXGDSKey> key = KeyOf(env, self);
    if (!key) return nullptr;
    char name[kNameSize];
    unsigned char value[kValueSize];
    name[0] = 0;
    value[0] = 0;
    unsigned long nameLength = kNameSize, type = 0, valueLength = kValueSize;
    if (key->EnumValues(static_cast<uint32_t>(index), name, &nameLength, &type, value, &valueLength) != GX_OK ||
        valueLength > kValueSize)
      return nullptr;
    name[kNameSize - 1] = 0;
    static GXJavaClassRef cls{"com/tavoware/types/enumValuesIGDSKey"};
    return MakeHolder(env, cls, [&](jobject h, jclass c) {
      return SetObject(env, h, c, "name", "Ljava/lang/String;", GXJvmRef(GXMakeJavaString(name))) &&
             SetInt(env, h, c, "nameLength", nameLength) && SetInt(env, h, c, "type", type) &&
             SetObject(env, h, c, "value", "[B", ByteArray(value, valueLength)) &&
             SetInt(env, h, c, "valueLength", valueLength);
    });
  });
}

// libjbutil: the natives of com.tavoware.util.ValList and Buffer, by which
// Java code makes value lists and buffers of its own (a connection's
// properties, a query's parameters) and reads those a native gives it.
#include <cstring>
#include <memory>
#include <new>

#include "com_tavoware_util_Buffer.h"
#include "com_tavoware_util_ValList.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "jxhelper.h"

namespace {

template <class I>
GXPtr<I> Held(jobject self, const GUID& iid) {
  return GXPtr<I>::Adopt(static_cast<I*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(self), iid)));
}

// A new wrapper of the class holding `made` (which gives up its reference).
jobject Wrapped(const char* className, IUnknown* made) {
  if (!made) return nullptr;
  jobject out = GXJavaConstructorCOM(className, made);
  made->Release();
  return out;
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_com_tavoware_util_ValList_create(JNIEnv* env, jclass) {
  return GXJvmEntry(env, [] { return Wrapped("com/tavoware/util/ValList", GXCreateValList()); });
}

JNIEXPORT jint JNICALL Java_com_tavoware_util_ValList_setValue(JNIEnv* env, jobject self, jstring name,
                                                               jobject value) {
  return GXJvmEntry(env, [&]() -> jint {
    GXPtr<IGXValList> list = Held<IGXValList>(self, IID_IGXValList);
    if (!list) return static_cast<jint>(GXE_NOTAVAILABLE);
    std::unique_ptr<char[]> text(GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(name)));
    if (!text) return static_cast<jint>(GXE_POINTER);
    std::unique_ptr<tagGXVAL> v(GXJavaGetGXVAL(GXJvmHandle<Hcom_tavoware_types_GXVAL>(value)));
    if (!v) return static_cast<jint>(GXE_VAL_WRONGTYPE);
    const HRESULT hr = list->SetVal(text.get(), v.get());
    GXJavaClearGXVAL(v.get());
    return static_cast<jint>(hr);
  });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_util_ValList_getValue(JNIEnv* env, jobject self, jstring name) {
  return GXJvmEntry(env, [&]() -> jobject {
    GXPtr<IGXValList> list = Held<IGXValList>(self, IID_IGXValList);
    std::unique_ptr<char[]> text(GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(name)));
    if (!list || !text) return nullptr;
    tagGXVAL v{};
    if (list->GetVal(text.get(), &v) != GX_OK) return nullptr;
    jobject out = GXMakeJavaGXVAL(&v);
    GXVALClear(&v);
    return out;
  });
}

JNIEXPORT jobjectArray JNICALL Java_com_tavoware_util_ValList_names(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&]() -> jobjectArray {
    GXPtr<IGXValList> list = Held<IGXValList>(self, IID_IGXValList);
    if (!list) return nullptr;
    const unsigned long count = list->GetCount();
    std::unique_ptr<std::unique_ptr<char[]>[]> names(new std::unique_ptr<char[]>[count + 1]);
    std::unique_ptr<char*[]> pointers(new char*[count + 1]);
    std::unique_ptr<char[]> name(new char[GX_VALNAME_MAX + 1]);
    unsigned long n = 0;
    list->ResetPosition();
    while (n < count && list->GetNextKey(name.get(), GX_VALNAME_MAX + 1) == GX_OK) {
      const size_t length = std::strlen(name.get());
      names[n].reset(new char[length + 1]);
      std::memcpy(names[n].get(), name.get(), length + 1);
      pointers[n] = names[n].get();
      ++n;
    }
    pointers[n] = nullptr;
    return GXJvmRef(GXMakeJavaStringArray(pointers.get()));
  });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_util_Buffer_create(JNIEnv* env, jclass, jbyteArray bytes) {
  return GXJvmEntry(env, [&]() -> jobject {
    auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!buffer) return nullptr;
    const jsize n = bytes ? env->GetArrayLength(bytes) : 0;
    if (n > 0) {
      if (buffer->Alloc(static_cast<unsigned long>(n)) != GX_OK) return nullptr;
      env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(buffer->GetAddress()));
    }
    return Wrapped("com/tavoware/util/Buffer", buffer.detach());
  });
}

JNIEXPORT jbyteArray JNICALL Java_com_tavoware_util_Buffer_getBytes(JNIEnv* env, jobject self) {
  return GXJvmEntry(env, [&]() -> jbyteArray {
    GXPtr<IGXBuffer> buffer = Held<IGXBuffer>(self, IID_IGXBuffer);
    if (!buffer) return nullptr;
    return GXJvmRef(GXMakeJavaArrayOfByte(buffer->GetAddress(), static_cast<long>(buffer->GetSize())));
  });
}

}  // extern "C"

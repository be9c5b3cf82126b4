// The natives of com.tavoware.bindu.BinderU: the unit binder (IGXBinder).
// bindDatanative hands the bound bytes to Java in a new array of the
// reported length and gives the data back to the binder's allocator
// (GXMallocFree), whatever the result, so nothing leaks and nothing is
// freed twice; a length beyond a Java array gives null.
#include <climits>

#include "com_tavoware_bindu_BinderU.h"
#include "jbbindu.h"

// Bind has one output, so the macro can wrap it in a Java COM; BindData has two, data and length,
// and needs the code below to return them in one object.
GX_NATIVE(BinderU, bindnative, &IGXBinder::Bind, (RecRef, Int, Int, Com, Out), Wrap<"com/tavoware/types/COM">)

namespace {

jobject BindData(Hcom_tavoware_types_COM* self, jobject classId, jint flags, jint reserved, jint type,
                 jobject input) {
  GXPtr<IGXBinder> binder =
      GXPtr<IGXBinder>::Adopt(static_cast<IGXBinder*>(GXJavaGetInterfaceOfSelf(self, IID_IGXBinder)));
  if (!binder) return nullptr;
  // The GUID is owned here, and a null class id ends the call before the binder is reached.
  std::unique_ptr<GUID> id(GXJavaGetGUID(GXJvmHandle<Hcom_tavoware_types_GUID>(classId)));
  if (!id) return nullptr;
  GXPtr<IGXObject> object = GXPtr<IGXObject>::Adopt(
      static_cast<IGXObject*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(input), IID_IGXObject)));
  unsigned char* data = nullptr;
  unsigned long length = 0;
  // Going through uint32_t keeps a Java -1 at 0xFFFFFFFF; converted straight to a 64-bit unsigned
  // long it would be sign-extended.
  const HRESULT hr = binder->BindData(*id, static_cast<uint32_t>(flags), static_cast<uint32_t>(reserved),
                                      static_cast<uint32_t>(type), object.get(), &data, &length);
  // Declared after binder and so destroyed before it: on each return below the data goes back
  // while the binder is still referenced.
  struct GiveBack {
    IGXBinder* binder;
    unsigned char*& data;
    ~GiveBack() { GXMallocFree(binder, data); }
  } giveBack{binder.get(), data};
  // Must come before the jint cast of the length. A zero length passes even with null data and
  // leads to an empty array.
  if (hr != GX_OK || length > static_cast<unsigned long>(INT_MAX) || (length > 0 && !data)) return nullptr;
  static GXJavaClassRef holderClass{"com/tavoware/types/bindDataIBinder"};
  jobject holder = GXJvmRef(GXJavaConstructor(holderClass));
  if (!holder) return nullptr;
  JNIEnv* env = GXJvmCurrentEnv();
  jclass cls = env->GetObjectClass(holder);
  jfieldID dataField = env->GetFieldID(cls, "data", "[B");
  // A failed lookup leaves a Java exception pending, and JNI allows no further lookup or
  // allocation then, so each step depends on the one before.
  jfieldID lengthField = dataField ? env->GetFieldID(cls, "length", "I") : nullptr;
  env->DeleteLocalRef(cls);
  jbyteArray bytes = lengthField ? GXJvmRef(GXMakeJavaArrayOfByte(data, static_cast<long>(length))) : nullptr;
  if (!bytes) {
    // Java gets a plain null instead of the pending exception.
    env->ExceptionClear();
    env->DeleteLocalRef(holder);
    return nullptr;
  }
  env->SetObjectField(holder, dataField, bytes);
  env->SetIntField(holder, lengthField, static_cast<jint>(length));
  env->DeleteLocalRef(bytes);
  return holder;
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_com_tavoware_bindu_BinderU_bindDatanative(JNIEnv* env, jobject self,
                                                                                     jobject classId, jint flags,
                                                                                     jint reserved, jint type,
                                                                                     jobject input) {
  return GXJvmEntry(env, [&]() -> jobject {
    return BindData(GXJvmHandle<Hcom_tavoware_types_COM>(self), classId, flags, reserved, type, input);
  });
}

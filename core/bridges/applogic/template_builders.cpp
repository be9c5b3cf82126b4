// The natives of the Java template builders, TemplateMapBasic and
// TemplateDataBasic, over the base library's GXTemplateMapBasic and
// GXTemplateDataBasic. A builder's own object, and a group to append, must be
// one of those classes: any other object answers GXE_NOTAVAILABLE and calls nothing.
#include "com_tavoware_applogic_TemplateDataBasic.h"
#include "com_tavoware_applogic_TemplateMapBasic.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/template_data.h"
#include "gxjvm.h"
#include "jxhelper.h"

namespace {

// Carries the calls of the two Java builders to native objects held through each builder's COM
// pointer. A builder is set up in two steps: nativeCreate answers a temporary COM holding a new
// native object, and takenative makes the builder hold that same object. Until then the put and
// append calls have nothing to work on and refuse. Each of those calls finds the concrete class
// behind the pointer, keeps a reference while it works and answers the native HRESULT as a jint.
constexpr jint kRefused = static_cast<jint>(GXE_NOTAVAILABLE);

Hcom_tavoware_types_COM* Com(jobject o) { return GXJvmHandle<Hcom_tavoware_types_COM>(o); }

// The native object of a builder as its basic class, with a reference.
template <class Basic, class I>
GXPtr<I> BasicOf(jobject o, const GUID& iid, bool self, Basic** basic) {
  // Adopt takes over the reference the lookup hands out. A null face stays null through the
  // dynamic_cast, so an object without the interface and one of another class end the same way.
  auto face = GXPtr<I>::Adopt(static_cast<I*>(self ? GXJavaGetInterfaceOfSelf(Com(o), iid) : GXJavaGetInterface(Com(o), iid)));
  *basic = dynamic_cast<Basic*>(face.get());
  // *basic adds no reference of its own: it is valid only while the caller keeps the returned
  // pointer. On a refusal face is dropped here and its reference goes back.
  return *basic ? face : GXPtr<I>();
}

GXJavaClassRef g_com{"com/tavoware/types/COM"};  // looked up once

// A COM holding the new object; the creation reference is given back.
jobject Hand(IUnknown* made) {
  // A creation that failed reaches Java as null, with no COM around it.
  if (!made) return nullptr;
  jobject com = GXJvmRef(GXJavaConstructorCOM(g_com, made));
  // Only after the COM has taken its own reference: released earlier, the new object would lose
  // its only one. If no COM could be made, this release frees the object.
  made->Release();
  return com;
}

// The builder takes the pointer of the COM nativeCreate gave.
jint Take(jobject self, jobject made) {
  // This reference lasts for the call only; the builder takes its own, so the temporary COM can
  // later let go without harm.
  auto p = GXPtr<IUnknown>::Adopt(static_cast<IUnknown*>(GXJavaGetInterface(Com(made), IID_IUnknown)));
  // A builder that already holds an object is refused here, and so is a COM with nothing in it; a
  // held object is not replaced.
  return p && GXJavaHoldPointer(Com(self), p.get()) ? 0 : kRefused;
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_com_tavoware_applogic_TemplateMapBasic_nativeCreate(JNIEnv* env, jclass) {
  return GXJvmEntry(env, [&] { return Hand(GXCreateTemplateMapBasic()); });
}

JNIEXPORT jobject JNICALL Java_com_tavoware_applogic_TemplateDataBasic_nativeCreate(JNIEnv* env, jclass,
                                                                                   jstring name) {
  return GXJvmEntry(env, [&]() -> jobject {
    // A new[] copy owned by this function, hence the delete[] once the creation has returned.
    char* text = GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(name));
    jobject made = Hand(GXCreateTemplateDataBasic(text));
    delete[] text;
    return made;
  });
}

JNIEXPORT jint JNICALL Java_com_tavoware_applogic_TemplateMapBasic_takenative(JNIEnv* env, jobject self,
                                                                             jobject made) {
  return GXJvmEntry(env, [&] { return Take(self, made); });
}

JNIEXPORT jint JNICALL Java_com_tavoware_applogic_TemplateDataBasic_takenative(JNIEnv* env, jobject self,
                                                                              jobject made) {
  return GXJvmEntry(env, [&] { return Take(self, made); });
}

JNIEXPORT jint JNICALL Java_com_tavoware_applogic_TemplateMapBasic_putnative(JNIEnv* env, jobject self, jstring name,
                                                                            jobject buffer) {
  return GXJvmEntry(env, [&]() -> jint {
    GXTemplateMapBasic* map = nullptr;
    // hold is not read again but must stay in scope: it keeps the object behind map alive until
    // Put has returned.
    GXPtr<IGXTemplateMap> hold = BasicOf<GXTemplateMapBasic, IGXTemplateMap>(self, IID_IGXTemplateMap, true, &map);
    if (!map) return kRefused;
    // A null buffer, or one without IGXBuffer, is not refused here: Put gets a null value and its
    // code is the answer.
    auto value = GXPtr<IGXBuffer>::Adopt(static_cast<IGXBuffer*>(GXJavaGetInterface(Com(buffer), IID_IGXBuffer)));
    // Converted only after the builder has been checked, so the early return above has nothing to
    // free.
    char* text = GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(name));
    const HRESULT hr = map->Put(text, value.get());
    delete[] text;
    return static_cast<jint>(hr);
  });
}

JNIEXPORT jint JNICALL Java_com_tavoware_applogic_TemplateDataBasic_rowAppendnative(JNIEnv* env, jobject self,
                                                                                   jstring row) {
  return GXJvmEntry(env, [&]() -> jint {
    GXTemplateDataBasic* data = nullptr;
    GXPtr<IGXTemplateData> hold = BasicOf<GXTemplateDataBasic, IGXTemplateData>(self, IID_IGXTemplateData, true, &data);
    if (!data) return kRefused;
    char* text = GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(row));
    // A row is text such as "id=1;name=Ann"; what cannot be read as one comes back as RowAppend's
    // error code.
    const HRESULT hr = data->RowAppend(text);
    delete[] text;
    return static_cast<jint>(hr);
  });
}

JNIEXPORT jint JNICALL Java_com_tavoware_applogic_TemplateDataBasic_groupAppendnative(JNIEnv* env, jobject self,
                                                                                     jobject group) {
  return GXJvmEntry(env, [&]() -> jint {
    GXTemplateDataBasic* data = nullptr;
    GXPtr<IGXTemplateData> hold = BasicOf<GXTemplateDataBasic, IGXTemplateData>(self, IID_IGXTemplateData, true, &data);
    if (!data) return kRefused;
    GXTemplateDataBasic* child = nullptr;
    // Declared outside the block so that the child's reference lasts until GroupAppend has
    // returned.
    GXPtr<IGXTemplateData> holdChild;
    if (group) {
      holdChild = BasicOf<GXTemplateDataBasic, IGXTemplateData>(group, IID_IGXTemplateData, false, &child);
      // Tells a group of the wrong class, refused here, from a null group, which leaves child null
      // and goes on to GroupAppend for its answer.
      if (!child) return kRefused;
    }
    return static_cast<jint>(data->GroupAppend(child));
  });
}

}  // extern "C"

// What the natives of libjbtidl (com.tavoware.ejbc) share: the model
// interfaces of the interface compiler (gx/tidlobj.h) that the rows ask
// for and pass, the result kinds of the model's texts and objects, the one
// role and the one kind of this bridge that the kit has not, and the rows
// that several classes repeat (the error natives, a list's four).
#pragma once

#include <jni.h>

#include "gx/error.h"
#include "gx/jb_escaped_names.h"
#include "gx/jb_shape.h"
#include "gx/tidlobj.h"

#define GX_JB_PACKAGE ejbc

GX_JB_INTERFACE(IGXError);
GX_JB_INTERFACE(IGXParser);
GX_JB_INTERFACE(IGXSwitches);
GX_JB_INTERFACE(IGXDecorations);
GX_JB_INTERFACE(IGXNameSpace);
GX_JB_INTERFACE(IGXMod);
GX_JB_INTERFACE(IGXTranslationUnit);
GX_JB_INTERFACE(IGXIDLInterface);
GX_JB_INTERFACE(IGXIDLInterfaceSpec);
GX_JB_INTERFACE(IGXClass);
GX_JB_INTERFACE(IGXMethod);
GX_JB_INTERFACE(IGXMethodSpec);
GX_JB_INTERFACE(IGXIDLAttribute);
GX_JB_INTERFACE(IGXType);
GX_JB_INTERFACE(IGXTypeSpec);
GX_JB_INTERFACE(IGXTypeDecl);
GX_JB_INTERFACE(IGXParameter);
GX_JB_INTERFACE(IGXParameterSpec);
GX_JB_INTERFACE(IGXSymbol);
GX_JB_INTERFACE(IGXStringList);
GX_JB_INTERFACE(IGXParameterList);
GX_JB_INTERFACE(IGXParameterSpecList);
GX_JB_INTERFACE(IGXIDLAttributeList);
GX_JB_INTERFACE(IGXClassList);
GX_JB_INTERFACE(IGXIDLInterfaceList);
GX_JB_INTERFACE(IGXIDLInterfaceSpecList);
GX_JB_INTERFACE(IGXMethodList);
GX_JB_INTERFACE(IGXMethodSpecList);
GX_JB_INTERFACE(IGXModList);
GX_JB_INTERFACE(IGXParamList);
GX_JB_INTERFACE(IGXParamSpecList);
GX_JB_INTERFACE(IGXSymbolList);
GX_JB_INTERFACE(IGXTypeDeclList);
GX_JB_INTERFACE(IGXTypeList);
GX_JB_INTERFACE(IGXTypeSpecList);
GX_JB_INTERFACE(IGXUnitList);

using namespace gx::jb::shape;

namespace gx::jb::tidl {

// A text the model writes: 512 bytes, a document 2096.
using Text = String<512>;
using Document = String<2096>;

// A byte[] whose first byte the operation reads through a pointer (a
// separator flag): that byte is copied into the frame and its address
// passed; a null or empty array passes a zero byte, never a pointer into
// nothing.
struct FirstByte {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, unsigned char*>, "FirstByte goes to an unsigned char* parameter");
    explicit Bind(jbyteArray a) {
      JNIEnv* env = GXJvmCurrentEnv();
      if (a && env && env->GetArrayLength(a) > 0) env->GetByteArrayRegion(a, 0, 1, reinterpret_cast<jbyte*>(&flag));
    }
    P Arg() { return &flag; }
    unsigned char flag = 0;
  };
};

// The texts of an operation's text buffers (each a Buf of `N` bytes) set
// in order into the String fields of a new holder object of `Class`, when
// the call answers 0; null when it does not or the holder cannot be made
// (then nothing is stored).
template <Name Class, unsigned long N, Name... Fields>
struct TextHolder : Null<jobject> {
  static constexpr unsigned long size = N;
  static constexpr bool clear = false;

  template <class... B>
  static jobject Make(HRESULT hr, B&... binds) {
    static_assert(((std::remove_reference_t<B>::out ? 1 : 0) + ...) == sizeof...(Fields), "one field a buffer");
    if (hr != GX_OK) return nullptr;
    JNIEnv* env = GXJvmCurrentEnv();
    static GXJavaClassRef holderClass{.name = Class.text, .plain = true};
    jobject holder = GXJavaConstructor(holderClass);
    if (!holder) return nullptr;
    const jfieldID* ids = FieldIds(env, holder);
    if (!ids) {
      env->DeleteLocalRef(holder);
      return nullptr;
    }
    size_t i = 0;
    (
        [&] {
          if constexpr (std::remove_reference_t<B>::out) {
            char* text = binds.Address();
            text[N - 1] = '\0';
            jstring s = GXJvmRef(GXMakeJavaString(text));
            env->SetObjectField(holder, ids[i++], s);
            if (s) env->DeleteLocalRef(s);
          }
        }(),
        ...);
    return holder;
  }

 private:
  // The fields' ids, looked up once; null when the class lacks one.
  static const jfieldID* FieldIds(JNIEnv* env, jobject holder) {
    static const struct Ids {
      jfieldID id[sizeof...(Fields)] = {};
      bool ok = true;
    } ids = [&] {
      Ids out;
      jclass cls = env->GetObjectClass(holder);
      size_t i = 0;
      (
          [&] {
            out.id[i] = env->GetFieldID(cls, Fields.text, "Ljava/lang/String;");
            if (!out.id[i++]) {
              env->ExceptionClear();
              out.ok = false;
            }
          }(),
          ...);
      env->DeleteLocalRef(cls);
      return out;
    }();
    return ids.ok ? ids.id : nullptr;
  }
};

}  // namespace gx::jb::tidl

using gx::jb::tidl::Document;
using gx::jb::tidl::Text;

#define GX_JB_ROLE_FirstByte gx::jb::tidl::FirstByte
#define GX_JB_PARAM_FirstByte(i) GX_JB_JAVA_PARAM(jbyteArray, i)
#define GX_JB_ARG_FirstByte(i) GX_JB_JAVA_ARG(i)

// A new object of the class of the package that stands for the out interface.
#define GX_EJBC(C) Wrap<"com/tavoware/ejbc/" #C>

// The four natives of IGXError on a class's object.
#define GX_EJBC_ERROR_NATIVES(C)                                                                \
  GX_NATIVE(C, getErrorCodenative, &IGXError::GetErrorCode, (Buf, Size), Text)    \
  GX_NATIVE(C, getErrorCodeNumnative, &IGXError::GetErrorCodeNum, (Out), Value)                \
  GX_NATIVE(C, getErrorMessagenative, &IGXError::GetErrorMessage, (Str, Buf, Size), Text) \
  GX_NATIVE(C, getErrorFacilitynative, &IGXError::GetErrorFacility, (Buf, Size), String<256>)

// The four natives of a list of model elements: IList's operations, each
// element a new object of the class Element.
#define GX_EJBC_LIST_NATIVES(C, IList, Element)                                \
  GX_NATIVE(C, appendnative, &IList::Append, (Com), Code)                      \
  GX_NATIVE(C, removenative, &IList::Remove, (Com, Out), Flag)                 \
  GX_NATIVE(C, elementAtnative, &IList::ElementAt, (Int, Out), GX_EJBC(Element)) \
  GX_NATIVE(C, getSizenative, &IList::GetSize, (Out), Value)

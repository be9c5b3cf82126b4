// tagGXVAL and its Java class GXVAL (type code, three reserved words and a
// GXVALtag whose accessors hold the value).
#include <cstring>
#include <new>

#include "jx_internal.h"

using namespace gx::jb;

namespace {

// The byte count of a block is kept in the first two reserved words.
uint32_t BlobCount(const tagGXVAL& v) { return v.wReserved1 | (static_cast<uint32_t>(v.wReserved2) << 16); }

// The value of a GXVALtag into the record by its type code; false for a
// code that is not listed.
bool ReadValue(JNIEnv* env, jobject tag, uint16_t code, tagGXVAL* v) {
  const Kit& k = K();
  switch (code) {
    case 0:
    case 1: return true;
    case 2: v->iVal = static_cast<int16_t>(env->CallIntMethod(tag, k.iVal.get)); return true;
    case 18: v->uiVal = static_cast<uint16_t>(env->CallIntMethod(tag, k.uiVal.get)); return true;
    case 3: v->lVal = env->CallIntMethod(tag, k.lVal.get); return true;
    case 19: v->ulVal = static_cast<uint32_t>(env->CallIntMethod(tag, k.ulVal.get)); return true;
    case 10: v->codeVal = static_cast<HRESULT>(env->CallIntMethod(tag, k.codeVal.get)); return true;
    case 24: v->pvoidVal = reinterpret_cast<void*>(env->CallLongMethod(tag, k.pvoidVal.get)); return true;
    case 4: v->fltVal = env->CallFloatMethod(tag, k.fltVal.get); return true;
    case 5: v->dblVal = env->CallDoubleMethod(tag, k.dblVal.get); return true;
    case 11: v->boolVal = env->CallBooleanMethod(tag, k.boolVal.get) ? 1 : 0; return true;
    case 16: v->cVal = static_cast<int8_t>(env->CallCharMethod(tag, k.cVal.get) & 0xFF); return true;
    case 17: v->bVal = static_cast<uint8_t>(env->CallCharMethod(tag, k.bVal.get) & 0xFF); return true;
    case 13: {
      jobject object = env->CallObjectMethod(tag, k.punkVal.get);
      if (env->ExceptionCheck() || !object) return true;
      // Only a COM holds a pointer; the value takes a reference of its own.
      v->punkVal = static_cast<IUnknown*>(WithPointer(env, object, [](IUnknown* p) -> void* {
        p->AddRef();
        return p;
      }));
      env->DeleteLocalRef(object);
      return true;
    }
    case 30: {
      jobject text = env->CallObjectMethod(tag, k.pstrVal.get);
      if (env->ExceptionCheck() || !text) return true;
      v->pstrVal = GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(text));
      env->DeleteLocalRef(text);
      return true;
    }
    case 65: {
      auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(tag, k.pbyteVal.get));
      if (env->ExceptionCheck() || !bytes) return true;
      const jsize n = env->GetArrayLength(bytes);
      if (n > 0 && (v->pbyteVal = new (std::nothrow) uint8_t[n])) {
        env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(v->pbyteVal));
        v->wReserved1 = static_cast<uint16_t>(n & 0xFFFF);
        v->wReserved2 = static_cast<uint16_t>(static_cast<uint32_t>(n) >> 16);
      }
      env->DeleteLocalRef(bytes);
      return true;
    }
    default: return false;
  }
}

// The record's value into a GXVALtag by its type code; false for a code
// that is not listed.
bool WriteValue(JNIEnv* env, jobject tag, uint16_t code, const tagGXVAL& v) {
  const Kit& k = K();
  switch (code) {
    case 0:
    case 1: return true;
    case 2: env->CallVoidMethod(tag, k.iVal.set, static_cast<jint>(v.iVal)); return true;
    case 18: env->CallVoidMethod(tag, k.uiVal.set, static_cast<jint>(v.uiVal)); return true;
    case 3: env->CallVoidMethod(tag, k.lVal.set, static_cast<jint>(v.lVal)); return true;
    case 19: env->CallVoidMethod(tag, k.ulVal.set, static_cast<jint>(v.ulVal)); return true;
    case 10: env->CallVoidMethod(tag, k.codeVal.set, static_cast<jint>(v.codeVal)); return true;
    case 24: env->CallVoidMethod(tag, k.pvoidVal.set, reinterpret_cast<jlong>(v.pvoidVal)); return true;
    case 4: env->CallVoidMethod(tag, k.fltVal.set, static_cast<jdouble>(v.fltVal)); return true;
    case 5: env->CallVoidMethod(tag, k.dblVal.set, v.dblVal); return true;
    case 11: env->CallVoidMethod(tag, k.boolVal.set, static_cast<jboolean>(static_cast<uint16_t>(v.boolVal) != 0)); return true;
    case 16: env->CallVoidMethod(tag, k.cVal.set, static_cast<jint>(static_cast<jchar>(v.cVal))); return true;
    case 17: env->CallVoidMethod(tag, k.bVal.set, static_cast<jint>(v.bVal)); return true;
    case 13:
      if (v.punkVal) {
        static GXJavaClassRef comClass{"com/tavoware/types/COM"};  // looked up once
        HObject* com = GXJavaConstructorCOM(comClass, v.punkVal);
        if (!com) return false;
        env->CallVoidMethod(tag, k.punkVal.set, GXJvmRef(com));
        const bool thrown = env->ExceptionCheck();
        env->DeleteLocalRef(GXJvmRef(com));
        return !thrown;
      }
      return true;
    case 30: {
      Hjava_lang_String* text = GXMakeJavaString(v.pstrVal);
      env->CallVoidMethod(tag, k.pstrVal.set, GXJvmRef(text));
      const bool thrown = env->ExceptionCheck();
      if (text) env->DeleteLocalRef(GXJvmRef(text));
      return !thrown;
    }
    case 65: {
      HArrayOfByte* bytes = v.pbyteVal ? GXMakeJavaArrayOfByte(v.pbyteVal, BlobCount(v)) : nullptr;
      env->CallVoidMethod(tag, k.pbyteVal.set, GXJvmRef(bytes));
      const bool thrown = env->ExceptionCheck();
      if (bytes) env->DeleteLocalRef(GXJvmRef(bytes));
      return !thrown;
    }
    default: return false;
  }
}

}  // namespace

tagGXVAL* GXJavaGetGXVAL(Hcom_tavoware_types_GXVAL* object) {
  JNIEnv* env = Env();
  const Kit& k = K();
  if (!object || !env || !k.loaded || env->ExceptionCheck()) return nullptr;
  jobject tag = env->GetObjectField(GXJvmRef(object), k.gxval.fields[4]);
  if (!tag) return nullptr;
  auto* v = new (std::nothrow) tagGXVAL{};
  if (!v) {
    env->DeleteLocalRef(tag);
    return nullptr;
  }
  v->wReserved1 = static_cast<uint16_t>(env->GetIntField(GXJvmRef(object), k.gxval.fields[1]));
  v->wReserved2 = static_cast<uint16_t>(env->GetIntField(GXJvmRef(object), k.gxval.fields[2]));
  v->wReserved3 = static_cast<uint16_t>(env->GetIntField(GXJvmRef(object), k.gxval.fields[3]));
  const auto code = static_cast<uint16_t>(env->GetIntField(tag, k.valtag.fields[1]) & GXVT_TYPEMASK);
  v->vt = code;
  const bool listed = ReadValue(env, tag, code, v);
  const bool thrown = env->ExceptionCheck();
  env->DeleteLocalRef(tag);
  if (!listed || thrown) {
    env->ExceptionClear();
    GXVALClear(v);
    delete v;
    return nullptr;
  }
  return v;
}

Hcom_tavoware_types_GXVAL* GXMakeJavaGXVAL(tagGXVAL* value) {
  JNIEnv* env = Env();
  const Kit& k = K();
  if (!value || !env || !k.loaded || env->ExceptionCheck()) return nullptr;
  jobject tag = env->NewObject(k.valtag.cls, k.valtag.make);
  if (!tag) {
    env->ExceptionClear();
    return nullptr;
  }
  const auto code = static_cast<uint16_t>(value->vt & GXVT_TYPEMASK);
  env->SetIntField(tag, k.valtag.fields[1], code);
  jobject made = nullptr;
  if (WriteValue(env, tag, code, *value) && !env->ExceptionCheck()) {
    made = env->NewObject(k.gxval.cls, k.gxval.make);
    if (made && !env->ExceptionCheck()) {
      env->SetIntField(made, k.gxval.fields[0], code);
      env->SetIntField(made, k.gxval.fields[1], value->wReserved1);
      env->SetIntField(made, k.gxval.fields[2], value->wReserved2);
      env->SetIntField(made, k.gxval.fields[3], value->wReserved3);
      env->SetObjectField(made, k.gxval.fields[4], tag);
    }
  }
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    if (made) env->DeleteLocalRef(made);
    made = nullptr;
  }
  env->DeleteLocalRef(tag);
  return GXJvmHandle<Hcom_tavoware_types_GXVAL>(made);
}

void GXJavaClearGXVAL(tagGXVAL* value) { GXVALClear(value); }

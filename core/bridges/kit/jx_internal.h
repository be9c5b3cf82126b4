// What the helper set's files share: the classes, fields and methods looked
// up when the library loads.
#pragma once

#include <jni.h>

#include "jxhelper.h"

namespace gx::jb {

struct Record {
  jclass cls = nullptr;
  jmethodID make = nullptr;  // "()V"
  // The constructor sets nothing, so an object is allocated without running
  // it (a call from native code into Java less for each record made).
  bool plain = false;
  jfieldID fields[8] = {};
};

struct Kit {
  bool loaded = false;
  jclass string = nullptr;
  jmethodID stringFromBytes = nullptr;  // String(byte[])
  jmethodID getBytes = nullptr;         // String.getBytes()
  jclass com = nullptr;
  jfieldID comPointer = nullptr;  // long
  jfieldID comHeld = nullptr;     // COM.Held
  jfieldID comWatched = nullptr;  // boolean: registered with the cleaner
  jmethodID comWatch = nullptr;   // COM.watch()
  jfieldID heldPointer = nullptr;
  jfieldID heldCount = nullptr;
  Record guid;  // Data1, Data2, Data3, Data4
  Record requestId, messageHdr, date, time, timestamp, datetime;
  Record globalTid;  // length, data
  Record gxval;      // type, reserved1..3, value
  Record valtag;     // tag, type
  // GXVALtag accessors by member.
  struct Accessor {
    jmethodID set = nullptr;
    jmethodID get = nullptr;
  };
  Accessor iVal, uiVal, lVal, ulVal, codeVal, pvoidVal, fltVal, dblVal, boolVal, cVal, bVal, punkVal, pstrVal,
      pbyteVal;
  jmethodID creatorCreate = nullptr, creatorAdd = nullptr, creatorRemove = nullptr;
};

// The kit of this library (filled by GXJavaKitLoad).
const Kit& K();

// The environment of the helpers; null without a VM.
inline JNIEnv* Env() { return GXJvmCurrentEnv(); }

// The native pointer of a COM object under its guard, with `take` run on it
// while the guard is held; null (and `take` not run) without one.
// `known`: the object is a COM (a native's own object), not checked again.
template <class Take>
void* WithPointer(JNIEnv* env, jobject object, Take&& take, bool known = false) {
  const Kit& k = K();
  if (!env || !object || !k.com || (!known && !env->IsInstanceOf(object, k.com))) return nullptr;
  auto* p = reinterpret_cast<IUnknown*>(env->GetLongField(object, k.comPointer));
  if (!p) return nullptr;
  GXJvmPointerHold hold(p);
  if (reinterpret_cast<IUnknown*>(env->GetLongField(object, k.comPointer)) != p) return nullptr;  // cleared meanwhile
  return take(p);
}

// Stores a pointer with the one reference the object takes on it, after
// giving back whatever the object held before (DropPointer).
bool HoldPointer(JNIEnv* env, jobject com, IUnknown* pointer);
// Gives back the references a COM holds (its Held count) and clears its
// pointer, under the pointer's guard; `held` is the COM's Held.
void DropPointer(JNIEnv* env, jobject com, jobject held);

}  // namespace gx::jb

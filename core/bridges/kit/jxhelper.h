// The bridge helper set: what every Java bridge's natives use to find the
// native interface behind a Java object, make Java objects, and convert
// strings, arrays and the system's value records between Java and native
// code. Each bridge library carries its own copy (gxjbkit, hidden), whose
// JNI_OnLoad looks up and keeps the classes, fields and methods it uses.
//
// Ownership: every string, string array, byte buffer and record a helper
// returns to native code is new and the caller's (strings and buffers with
// delete[]; a string array: each string, then the array, with delete[];
// records with delete). Every Java object a helper returns is a new local
// reference. A helper never frees what it is given, never leaves a Java
// exception pending unless it says so, and answers a null handle with its
// null, empty or no-copy result.
//
// A native's environment is its GXJvmCallScope's (GXJvmEntry makes one);
// outside a scope the calling thread's (EE()).
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

#include "gx/java_wrapper.h"
#include "gx/records.h"
#include "gx/request.h"
#include "gx/dataaccess.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"
#include "gxjvm.h"
#include "jx_handles.h"

// Handles of the Java classes the helpers know.
struct Hcom_tavoware_types_GUID : HObject {};
struct Hcom_tavoware_types_GXRequestID : HObject {};
struct Hcom_tavoware_types_GXMessageHdr : HObject {};
struct Hcom_tavoware_types_GXDate : HObject {};
struct Hcom_tavoware_types_GXTime : HObject {};
struct Hcom_tavoware_types_GXTimestamp : HObject {};
struct Hcom_tavoware_types_GXDATETIME : HObject {};
struct Hcom_tavoware_types_GXGlobalTid : HObject {};
struct Hcom_tavoware_types_GXVAL : HObject {};

using execenv = ExecEnv;

// Looks up and keeps (as global references) the classes, fields and methods
// of the helpers; each bridge's JNI_OnLoad calls it, a program that runs its
// own VM calls it once the VM is up. False when the shared Java types
// (com.tavoware.types) are not on the class path; the helpers then answer
// null. Nothing is left pending.
bool GXJavaKitLoad(JNIEnv* env);

// --- Interfaces and objects -------------------------------------------------

// The interface `iid` of the native object a Java COM object holds, with one
// reference for the caller; null for a null handle, an object that is no
// COM, a COM without pointer, or an object that does not answer the id. The
// pointer is read under the process's guard of it, so a COMClear at the
// same time never frees what the lookup takes.
void* GXJavaGetInterface(Hcom_tavoware_types_COM* object, const GUID& iid);
// The same for the object a native method was called on, which its Java
// class (a COM or a class derived from it) makes a COM: its class is not
// looked at again.
void* GXJavaGetInterfaceOfSelf(Hcom_tavoware_types_COM* self, const GUID& iid);

// A new Java object of the class (slash form, "com/tavoware/util/Buffer", a
// COM or a class derived from it) holding `pointer` with one reference of
// its own (AddRef); null when either is null or the object cannot be made.
HObject* GXJavaConstructorCOM(const char* className, IUnknown* pointer);
HObject* GXJavaConstructorCOM(char* className, IUnknown* pointer);
// Whether a COM object (one known to be a COM or of a class derived from
// it) holds a pointer now; false for a null handle.
bool GXJavaHoldsPointer(Hcom_tavoware_types_COM* known);
// A COM object (or one of a class derived from it) that holds no pointer
// takes `pointer` with one reference of its own (AddRef): what a Java
// object that stands for a native object of its own making does while it is
// built. False when it holds a pointer already, or either is null.
bool GXJavaHoldPointer(Hcom_tavoware_types_COM* object, IUnknown* pointer);
// The class of a wrapper or holder that a native makes on every call, looked
// up on first use and kept (a global reference) for the life of the
// library; a class that cannot be found is looked up again next time.
struct GXJavaClassRef {
  const char* name;  // slash form
  std::atomic<jclass> cls{nullptr};
  jmethodID make = nullptr;  // "()V"
  bool com = false;          // a COM or a class derived from it
  // Set by the maker of the ref: the "()" constructor sets nothing (no field
  // initialiser either), so objects are allocated without running it.
  bool plain = false;
};
// GXJavaConstructorCOM and GXJavaConstructor on a kept class.
HObject* GXJavaConstructorCOM(GXJavaClassRef& ref, IUnknown* pointer);
HObject* GXJavaConstructor(GXJavaClassRef& ref);
// A new object made with the class's "()" constructor; null when that fails.
HObject* GXJavaConstructor(const char* className);
HObject* GXJavaConstructor(char* className);
// The Java twin of a native object that answers IGXJavaWrapper, else null.
HObject* GXJavaGetJavaObject(IUnknown* pointer);
// The object registered under `name` in the context a COM holds, asked for
// `iid` and wrapped in a new object of the class (slash form), as a native
// AppLogic finds a module (GXContextGetObject); null when the COM holds no
// context, nothing answers there, or the wrapper cannot be made.
HObject* GXJavaWrapContextObject(Hcom_tavoware_types_COM* context, const char* name, const GUID& iid,
                                 GXJavaClassRef& wrapper);

// --- Strings and arrays -----------------------------------------------------

// A Java string in the operating character set (with language support, the
// thread's environment converts it; without, one byte a character). Null
// for a null string or when memory runs out.
char* GXJavaStringToCString(Hjava_lang_String* string);
// A native string as a Java string (converted from the operating character
// set with language support). Null for a null argument.
Hjava_lang_String* GXMakeJavaString(char* text);
Hjava_lang_String* GXMakeJavaString(const char* text);
Hjava_lang_String* GXMakeJavaString(unsigned short* units, long count);
// One new string a Java element (a null element gives a null entry; no
// terminating entry of its own); null for a null array.
char** GXJavaStringArrayToCStringArray(HArrayOfString* array);
// The leading non-null entries of a null-terminated list and a last null
// element; null for a null list.
HArrayOfString* GXMakeJavaStringArray(char** list);
HArrayOfString* GXMakeJavaStringArray(const char** list);
// The bytes of a Java byte array for the rest of the native call (read only:
// what is written there is not kept); null outside a call scope.
unsigned char* GXJavaUnhandArrayOfByte(HArrayOfByte* array);
// Copies `count` bytes into the Java array when it holds at least that many.
void GXJavaUnhandArrayOfByteAndAssign(HArrayOfByte* array, const void* source, long count);
long GXJavaArrayOfByteSize(HArrayOfByte* array);
// A new byte array of `count` bytes from `bytes` (zeros when null).
HArrayOfByte* GXMakeJavaArrayOfByte(void* bytes, long count);

// --- Records ----------------------------------------------------------------
// Java to native: a new record, null for a null handle (a GUID whose Data4
// is missing or shorter than 8 bytes too). Native to Java: a new object,
// null for a null record or when it cannot be made.

GUID* GXJavaGetGUID(Hcom_tavoware_types_GUID* object);
// The same into the caller's record: false (and `out` unchanged) where
// GXJavaGetGUID gives null.
bool GXJavaReadGUID(Hcom_tavoware_types_GUID* object, GUID* out);
Hcom_tavoware_types_GUID* GXMakeJavaGUID(GUID* guid);
tagGXRequestID* GXJavaGetGXRequestID(Hcom_tavoware_types_GXRequestID* object);
Hcom_tavoware_types_GXRequestID* GXMakeJavaGXRequestID(tagGXRequestID* id);
tagGXMessageHdr* GXJavaGetGXMessageHdr(Hcom_tavoware_types_GXMessageHdr* object);
Hcom_tavoware_types_GXMessageHdr* GXMakeJavaGXMessageHdr(tagGXMessageHdr* header);
tagGXDate* GXJavaGetGXDate(Hcom_tavoware_types_GXDate* object);
Hcom_tavoware_types_GXDate* GXMakeJavaGXDate(tagGXDate* date);
tagGXTime* GXJavaGetGXTime(Hcom_tavoware_types_GXTime* object);
Hcom_tavoware_types_GXTime* GXMakeJavaGXTime(tagGXTime* time);
tagGXTimestamp* GXJavaGetGXTimestamp(Hcom_tavoware_types_GXTimestamp* object);
Hcom_tavoware_types_GXTimestamp* GXMakeJavaGXTimestamp(tagGXTimestamp* timestamp);
// Every field signed (-1 stands for a field a converter lacks).
tagGXDATETIME* GXJavaGetGXDATETIME(Hcom_tavoware_types_GXDATETIME* object);
Hcom_tavoware_types_GXDATETIME* GXMakeJavaGXDATETIME(tagGXDATETIME* datetime);
Hcom_tavoware_types_GXGlobalTid* GXMakeJavaGXGlobalTid(tagGXGlobalTid* tid);

// A value of the listed types (0-5, 10, 11, 13, 16-19, 24, 30, 65; the flag
// bits of the type are dropped); any other type gives null. A type-13 value
// is taken only from a COM object, with a reference of its own.
tagGXVAL* GXJavaGetGXVAL(Hcom_tavoware_types_GXVAL* object);
Hcom_tavoware_types_GXVAL* GXMakeJavaGXVAL(tagGXVAL* value);
// Releases what the value holds (GXVALClear).
void GXJavaClearGXVAL(tagGXVAL* value);

// --- Java calls and exceptions ----------------------------------------------

// Calls an instance method that returns a double; 0.0 and nothing pending
// when it throws.
double execute_double_java_dynamic_method(execenv* ee, HObject* object, const char* name, const char* signature,
                                          ...);
// 0 when no exception is pending; else clears it and gives GXE_NOTAVAILABLE.
HRESULT GXJavaExceptionToRC();
// Raises the exception (class in slash form) when the native returns.
void GXJavaSignalError(execenv* ee, const char* className, const char* message);

// --- GXJavaWrapper ------------------------------------------------------------

// A mix-in that gives a native object a Java twin, made by
// com.tavoware.types.Creator and kept by it until the native object ends.
class GXJavaWrapper {
 public:
  explicit GXJavaWrapper(IGXJavaFinalizer* finalizer = nullptr);
  // Not virtual: the mix-in is never deleted through itself.
  ~GXJavaWrapper();
  GXJavaWrapper(const GXJavaWrapper&) = delete;
  GXJavaWrapper& operator=(const GXJavaWrapper&) = delete;

  // Makes the twin, an object of `className` standing for `pointer`.
  void SetJavaImpl(const char* className, IUnknown* pointer);
  // 0 and the twin's handle (null before SetJavaImpl); GXE_POINTER for a null out.
  virtual HRESULT GetJavaHandle(void** out);
  void* GetJavaImpl();

  // com.tavoware.types.Creator, found when the library loaded (null without it).
  static jclass m_Creator;

 private:
  jobject m_twin = nullptr;  // a global reference
  IGXJavaFinalizer* m_finalizer;
  IUnknown* m_pointer = nullptr;  // what Creator keeps the twin by
};

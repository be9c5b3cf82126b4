// Stand-in of the bridge helper set as the generated native bridges call
// it: the old-interface handles (a handle's unhand() gives its fields) and
// the helpers with the signatures the generated text implies. Nothing here
// runs; g++ checks generated bridges against it.
#pragma once

#include <cstdio>

#include "gxplat.h"

struct ExecEnv;
struct HObject {};
struct Hjava_lang_String : HObject {};
struct HArrayOfByte : HObject {};
struct HArrayOfString : HObject {};
struct Hcom_tavoware_types_COM : HObject {};
struct Hcom_tavoware_types_GUID : HObject {};
typedef unsigned short unicode;

// The handle of a Java object whose fields are `Fields`.
template <class Fields>
struct GXJavaHandle : HObject {
  Fields* fields;
};
template <class Fields>
Fields* unhand(GXJavaHandle<Fields>* handle) {
  return handle->fields;
}

void* GXJavaGetInterface(Hcom_tavoware_types_COM* object, const GUID& iid);
HObject* GXJavaConstructorCOM(const char* className, void* pointer);
HObject* GXJavaConstructor(const char* className);
char* GXJavaStringToCString(Hjava_lang_String* string);
char** GXJavaStringArrayToCStringArray(HArrayOfString* array);
Hjava_lang_String* GXMakeJavaString(const char* text);
HArrayOfString* GXMakeJavaStringArray(char** list);
unsigned char* GXJavaUnhandArrayOfByte(HArrayOfByte* array);
long GXJavaArrayOfByteSize(HArrayOfByte* array);
void GXJavaUnhandArrayOfByteAndAssign(HArrayOfByte* array, const void* bytes);
HArrayOfByte* GXMakeJavaArrayOfByte(const void* bytes, long count);
GUID* GXJavaGetGUID(Hcom_tavoware_types_GUID* object);
Hcom_tavoware_types_GUID* GXMakeJavaGUID(GUID* guid);
void GXJavaSignalError(ExecEnv* ee, const char* className, const char* message);

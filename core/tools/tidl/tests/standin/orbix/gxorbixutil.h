// The bridge helpers the generated proxies call: the conversions of the
// test fixture's structs and of byte arrays, the delegate of a COM-style
// object, traces, bounded and unbounded string copies, the id comparison.
#pragma once

#include "corba_orb.h"
#include "gxplat.h"

constexpr HRESULT GXE_INVALID_INTERFACE = 0x80004002;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#ifndef GXGUID_EQUAL
#define GXGUID_EQUAL(a, b) ((a) == (b))
#endif

struct IUnknown;
struct Point;
struct corba_Point;
typedef corba_Point corba_tagPoint;

struct corba__GUID;

void GXCToOrbixPoint(Point* value, corba_tagPoint* orbix);
void GXOrbixToCPointPtr(corba_tagPoint* orbix, Point* value);
void GXOrbixToCPoint(const corba_tagPoint& orbix, Point* value);
void GXDestroyCPoint(Point& value);
void GXCToOrbixGUID(GUID* value, corba__GUID* orbix);
void GXOrbixToCGUID(const corba__GUID& orbix, GUID* value);
// A copy for the ORB (freed with CORBA::string_free).
char* GXCToOrbixString(const char* text);
BYTE* GXOrbixToCLPBYTE(sequence_octet* orbix);

#define SERVER 1
// The CORBA object behind `object`, counted, in *delegate; null when none.
HRESULT GXGetDelegateSynced(IUnknown* object, int side, DWORD flags, LPVOID* delegate);

void dprintf0(const char* text);
void dprintf1(const char* format, const void* argument);
void GXStrCopy(char* to, const char* from);
void GXStrNCopy(char* to, const char* from, long size);

// The shapes fixture's records as the bridge sees them: the struct Point
// with its handle and converter, and the value record GXVAL (declared
// without a C++ definition in the fixture) with its handle and converters;
// the size macro one method's default names.
#pragma once
#define BUFSIZE 1024
struct Point {
  long x;
  long y;
};
struct Horg_shapes_Point : HObject {};
Point* GXJavaGetPoint(Horg_shapes_Point* object);
struct tagGXVAL {
  long kind;
};
typedef tagGXVAL GXVAL;
struct Horg_shapes_GXVAL : HObject {};
Horg_shapes_GXVAL* GXMakeJavaGXVAL(GXVAL* value);
void GXJavaClearGXVAL(GXVAL* value);

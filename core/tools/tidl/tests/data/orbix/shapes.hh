// The ORB's C++ mapping of the CORBA IDL that tidl -gci writes for
// shapes.idl (and base.idl), by hand, with only what the generated
// bridges call: each interface a class with its operations, each coclass
// a class deriving from its interfaces', the structs. Every corba_<Name>.hh
// the bridges include stands for this one header.
#pragma once

#include "corba_orb.h"

struct corba_Point {
  CORBA::Long x;
  CORBA::Long y;
};
typedef corba_Point corba_tagPoint;

struct corba__GUID {
  CORBA::ULong Data1;
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
};

struct corba_GXOCLPROXYDATA {
  CORBA::ULong kind;
  CORBA::Long data;
};

#define CORBA_INTERFACE(name)                                          \
  class name;                                                          \
  typedef name* name##_ptr;

CORBA_INTERFACE(corba_IUnknown)
CORBA_INTERFACE(corba_IGXObject)
CORBA_INTERFACE(corba_IGXOCLProxyData)
CORBA_INTERFACE(corba_IShape)
CORBA_INTERFACE(corba_ISolid)
CORBA_INTERFACE(corba_IHidden)
CORBA_INTERFACE(corba_Shape)
CORBA_INTERFACE(corba_Plain)
CORBA_INTERFACE(corba_Solid)
CORBA_INTERFACE(corba_Bare)

class corba_IUnknown : public virtual CORBA::Object {
 public:
  static corba_IUnknown_ptr _narrow(CORBA::Object* object);
  virtual CORBA::ULong AddRef();
  virtual CORBA::ULong Release();
};

class corba_IGXObject : public virtual corba_IUnknown {
 public:
  static corba_IGXObject_ptr _narrow(CORBA::Object* object);
};

class corba_IGXOCLProxyData : public virtual corba_IGXObject {
 public:
  virtual CORBA::ULong SetObjectData(CORBA::ULong info1, CORBA::ULong info2, CORBA::ULong info3,
                                     const corba_GXOCLPROXYDATA& data);
  virtual CORBA::ULong GetObjectData(CORBA::ULong info1, CORBA::ULong info2, CORBA::ULong info3,
                                     corba_GXOCLPROXYDATA*& data);
};

class corba_IShape : public virtual corba_IGXObject {
 public:
  static corba_IShape_ptr _narrow(CORBA::Object* object);
  virtual void Reset();
  virtual CORBA::ULong Child(corba_IShape_ptr& child);
  virtual CORBA::ULong SetName(const char* name);
  virtual CORBA::ULong GetName(char*& name, CORBA::Long size);
  virtual CORBA::ULong Load(const sequence_octet& data, CORBA::Long length);
  virtual CORBA::ULong Save(sequence_octet*& data);
  virtual CORBA::ULong Move(const corba_Point& from, corba_Point*& to, const corba_Point& plain);
  virtual CORBA::ULong Mark(const corba__GUID& id);
  virtual CORBA::ULong IsReady(CORBA::Boolean& ready);
  virtual CORBA::ULong Raw(CORBA::Long& raw);
  virtual sequence_octet* Bytes();
  virtual CORBA::ULong Swap(corba_IShape_ptr& other, corba_Point& at, corba_IShape_ptr plain);
  virtual CORBA::Long Secret();
};

class corba_ISolid : public virtual corba_IShape {
 public:
  static corba_ISolid_ptr _narrow(CORBA::Object* object);
  virtual CORBA::ULong Volume(double& volume);
};

class corba_IHidden : public virtual corba_IGXObject {
 public:
  static corba_IHidden_ptr _narrow(CORBA::Object* object);
  virtual CORBA::Long Count();
};

class corba_Shape : public virtual corba_IShape, public virtual corba_IGXOCLProxyData {
 public:
  static corba_Shape_ptr _narrow(CORBA::Object* object);
};

class corba_Plain : public virtual corba_IHidden, public virtual corba_IShape {
 public:
  static corba_Plain_ptr _narrow(CORBA::Object* object);
};

class corba_Solid : public virtual corba_ISolid {
 public:
  static corba_Solid_ptr _narrow(CORBA::Object* object);
};

class corba_Bare : public virtual corba_IUnknown {
 public:
  static corba_Bare_ptr _narrow(CORBA::Object* object);
};

// The ORB's C++ mapping of the CORBA IDL that tidl -gci writes for
// shapes.idl (and base.idl), by hand, with only what the generated
// bridges call: each interface a class with its operations (pure virtual,
// the environment last with a default), each coclass a class deriving from
// its interfaces' and its server skeleton corba_<Name>BOAImpl, the
// structs. Every corba_<Name>.hh the bridges include stands for this one
// header.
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
typedef corba__GUID corba_GUID;

struct corba_GXOCLPROXYDATA {
  CORBA::ULong kind;
  CORBA::Long data;
};

#define CORBA_INTERFACE(name) \
  class name;                 \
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
CORBA_INTERFACE(corba_Smart)
CORBA_INTERFACE(corba_Empty)

#define ENV CORBA::Environment& it_env = CORBA::default_environment()

// Its operations have a body in the skeleton's base: the glue answers them
// only for a coclass whose entries reach IUnknown itself.
class corba_IUnknown : public virtual CORBA::Object {
 public:
  static corba_IUnknown_ptr _narrow(CORBA::Object* object);
  virtual CORBA::ULong QueryInterface(const corba__GUID& riid, CORBA::Long& object, ENV);
  virtual CORBA::ULong AddRef(ENV);
  virtual CORBA::ULong Release(ENV);
};

class corba_IGXObject : public virtual corba_IUnknown {};

class corba_IGXOCLProxyData : public virtual corba_IGXObject {
 public:
  virtual CORBA::ULong SetObjectData(CORBA::ULong info1, CORBA::ULong info2, CORBA::ULong info3,
                                     const corba_GXOCLPROXYDATA& data, ENV) = 0;
  virtual CORBA::ULong GetObjectData(CORBA::ULong info1, CORBA::ULong info2, CORBA::ULong info3,
                                     corba_GXOCLPROXYDATA*& data, ENV) = 0;
};

class corba_IShape : public virtual corba_IGXObject {
 public:
  static corba_IShape_ptr _narrow(CORBA::Object* object);
  virtual void Reset(ENV) = 0;
  virtual CORBA::ULong Child(corba_IShape_ptr& child, ENV) = 0;
  virtual CORBA::ULong SetName(const char* name, ENV) = 0;
  virtual CORBA::ULong GetName(char*& name, CORBA::Long size, ENV) = 0;
  virtual CORBA::ULong Load(const sequence_octet& data, CORBA::Long length, ENV) = 0;
  virtual CORBA::ULong Save(sequence_octet*& data, ENV) = 0;
  virtual CORBA::ULong Move(const corba_Point& from, corba_Point*& to, const corba_Point& plain, ENV) = 0;
  virtual CORBA::ULong Mark(const corba_GUID& id, ENV) = 0;
  virtual CORBA::ULong IsReady(CORBA::Boolean& ready, ENV) = 0;
  virtual CORBA::ULong Raw(CORBA::Long& raw, ENV) = 0;
  virtual sequence_octet* Bytes(ENV) = 0;
  virtual CORBA::ULong Swap(corba_IShape_ptr& other, corba_IShape_ptr plain, ENV) = 0;
  virtual CORBA::ULong Adjust(corba_Point*& at, ENV) = 0;
  virtual CORBA::ULong Resize(CORBA::Long width, double scale, ENV) = 0;
  virtual CORBA::Long Secret(ENV) = 0;
};

class corba_ISolid : public virtual corba_IShape {
 public:
  virtual CORBA::ULong Volume(double& volume, ENV) = 0;
};

class corba_IHidden : public virtual corba_IGXObject {
 public:
  virtual CORBA::Long Count(ENV) = 0;
};

#define CORBA_COCLASS(name, ...)                                    \
  class name : __VA_ARGS__ {                                        \
   public:                                                          \
    static name##_ptr _narrow(CORBA::Object* object);               \
  };                                                                \
  class name##BOAImpl : public virtual name {                       \
   public:                                                          \
    explicit name##BOAImpl(const char* object_name = nullptr);      \
  };

CORBA_COCLASS(corba_Shape, public virtual corba_IShape, public virtual corba_IGXOCLProxyData)
CORBA_COCLASS(corba_Plain, public virtual corba_IHidden, public virtual corba_IShape)
CORBA_COCLASS(corba_Solid, public virtual corba_ISolid)
CORBA_COCLASS(corba_Bare, public virtual corba_IUnknown)
CORBA_COCLASS(corba_Smart, public virtual corba_IHidden, public virtual corba_IGXOCLProxyData)
CORBA_COCLASS(corba_Empty, public virtual corba_IGXObject)

#undef ENV

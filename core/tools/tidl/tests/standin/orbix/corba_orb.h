// The ORB's core types that the generated proxies and the fixture's mapped
// headers use.
#pragma once

namespace CORBA {

typedef long Long;
typedef unsigned long ULong;
typedef unsigned char Boolean;

class Object {
 public:
  virtual ~Object() = default;
  static Object* _duplicate(Object* object);
  void _release();
};
typedef Object* Object_ptr;

class SystemException {};

Boolean is_nil(Object* object);
void string_free(char* text);

}  // namespace CORBA

// An octet sequence: its length and elements.
class sequence_octet {
 public:
  sequence_octet(const void* none = nullptr);
  CORBA::ULong length() const;
  void length(CORBA::ULong length);
  unsigned char& operator[](CORBA::ULong index);
  const unsigned char& operator[](CORBA::ULong index) const;
};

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
  // The object is served in another process.
  Boolean _isRemote();
};
typedef Object* Object_ptr;

class SystemException {};
// Where an operation reports its exception; every operation takes one, the
// calling side's by default.
class Environment {};
Environment& default_environment();

Boolean is_nil(Object* object);
void string_free(char* text);

}  // namespace CORBA

// An octet sequence: its length and elements.
class sequence_octet {
 public:
  // Empty (the proxies start one from NULL), or with room for `maximum`.
  sequence_octet(const void* none = nullptr);
  explicit sequence_octet(CORBA::ULong maximum);
  CORBA::ULong length() const;
  void length(CORBA::ULong length);
  unsigned char& operator[](CORBA::ULong index);
  const unsigned char& operator[](CORBA::ULong index) const;
};

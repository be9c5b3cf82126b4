// The calling thread's object. Threads run by a thread object point at it;
// any other thread gets an adopted object on first use, released when the
// thread ends.
#include <new>

#include "thread_object.h"

namespace {

struct CurrentThreadSlot {
  GXThreadObject* object = nullptr;
  bool adopted = false;  // the slot holds a reference of its own

  ~CurrentThreadSlot() {
    if (adopted && object) object->Release();
  }
};

thread_local CurrentThreadSlot t_current;

}  // namespace

GXThreadObject* GXCurrentThreadObject() {
  if (!t_current.object) {
    t_current.object = new (std::nothrow) GXThreadObject(nullptr, nullptr);
    t_current.adopted = t_current.object != nullptr;
  }
  return t_current.object;
}

void GXSetCurrentThreadObject(GXThreadObject* self) {
  t_current.object = self;
  t_current.adopted = false;
}

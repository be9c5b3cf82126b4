// A role of the bridge rows for a String that holds a secret (a password):
//
//   GX_NATIVE(MailboxModule, createMailboxnative, &IGXModuleMailbox::CreateMailbox,
//             (Str, Str, Secret, Str, Out), Wrap<"com/tavoware/types/COM">)
//
// It is converted as Str converts a String (one byte a character, or the
// thread's language environment), but every copy it makes on the way, the
// characters read from the VM and the text the operation gets, is wiped
// before it is freed. The Java String itself is the VM's: nothing can wipe it.
#pragma once

#include <jni.h>
#include <string.h>

#include <cstddef>
#include <memory>
#include <new>

#include "gx/jb_shape.h"
#include "gx/nls.h"
#include "gx/ptr.h"

namespace gx::jb::shape {

// Characters and texts wiped when they go.
template <class T>
class WipedArray {
 public:
  WipedArray() = default;
  WipedArray(T* p, size_t n) : m_p(p), m_n(n) {}
  ~WipedArray() { Reset(); }
  WipedArray(const WipedArray&) = delete;
  WipedArray& operator=(const WipedArray&) = delete;
  void Reset(T* p = nullptr, size_t n = 0) {
    if (m_p) {
      explicit_bzero(m_p, m_n * sizeof(T));
      delete[] m_p;
    }
    m_p = p;
    m_n = n;
  }
  T* get() const { return m_p; }

 private:
  T* m_p = nullptr;
  size_t m_n = 0;
};

struct Secret {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, const char*> || std::is_same_v<P, char*>, "a String goes to a char* parameter");
    explicit Bind(jstring s) {
      JNIEnv* env = GXJvmCurrentEnv();
      if (!s || !env || env->ExceptionCheck()) return;
      const jsize n = env->GetStringLength(s);
      WipedArray<jchar> units(new (std::nothrow) jchar[static_cast<size_t>(n) + 1], static_cast<size_t>(n) + 1);
      if (!units.get()) return;
      env->GetStringRegion(s, 0, n, units.get());
      units.get()[n] = 0;
      if (Converted(units.get(), static_cast<size_t>(n))) return;
      // One byte a character: what a process without language support takes.
      char* out = new (std::nothrow) char[static_cast<size_t>(n) + 1];
      if (!out) return;
      for (jsize i = 0; i < n; ++i) out[i] = static_cast<char>(units.get()[i]);
      out[n] = '\0';
      text.Reset(out, static_cast<size_t>(n) + 1);
    }
    P Arg() const { return text.get(); }

    // The environment's conversion, where the process converts.
    bool Converted(jchar* units, size_t n) {
      if (!GXIsInternational()) return false;
      GXPtr<IGXNLSEnvironment> environment = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
      if (!environment || environment->CanSkipConversion() || n == 0) return false;
      char* out = nullptr;
      if (GXConvertUnicodeToOperatingCharset(environment.get(), reinterpret_cast<const uint16_t*>(units),
                                             static_cast<unsigned long>(n), &out) != GX_OK ||
          !out) {
        WipedArray<char> dropped(out, out ? std::strlen(out) : 0);
        return false;
      }
      text.Reset(out, std::strlen(out) + 1);
      return true;
    }

    WipedArray<char> text;
  };
};

}  // namespace gx::jb::shape

#define GX_JB_ROLE_Secret gx::jb::shape::Secret
#define GX_JB_PARAM_Secret(i) GX_JB_JAVA_PARAM(jstring, i)
#define GX_JB_ARG_Secret(i) GX_JB_JAVA_ARG(i)

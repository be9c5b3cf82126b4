// The shape of a bridge native: one interface call on the native object
// behind a Java object, with its arguments converted from Java and its result
// converted back. A bridge writes each native as one row:
//
//   #define GX_JB_PACKAGE data
//   #include "com_tavoware_data_ResultSet.h"   // javac -h's declarations
//   GX_NATIVE(ResultSet, getValueIntnative, &IGXResultSet::GetValueInt, (Int, Out), Value)
//
// which defines the body com_tavoware_data_ResultSet_getValueIntnative
// (the Java object first, then the Java arguments) and the entry
// Java_com_tavoware_data_ResultSet_getValueIntnative that the VM binds by
// name. The entry's parameter types come from the roles, so a Java
// declaration that differs conflicts with the included header; the
// operation's parameter types come from the member pointer, and each role
// checks at compile time that it fits its parameter.
//
// Roles, one per parameter of the operation, in its order. Those that take a
// Java argument, in the Java method's order:
//   Int, Long, Dbl, Flt  a Java int (zero-extended to unsigned long,
//                        sign-extended to long), long, double, float
//   Low16                a Java int, its low 16 bits (a 16-bit parameter)
//   Low8                 a Java int, its low 8 bits sign-extended (a char)
//   Address              a Java long passed on unchanged as a pointer (a
//                        word trusted in-process code hands the operation)
//   Byte, Short          a Java byte or short, its bits (a parameter of its size)
//   Bool                 a Java boolean, passed as 0 or 1
//   Str                  a String, copied (GXJavaStringToCString)
//   Strs                 a String[], copied, always ended with a null entry
//   Com                  a COM asked for the parameter's interface
//   Bytes                a byte[]: the array's bytes for the call
//   ZeroEnded            a byte[] copied with a zero byte after its bytes, for
//                        an operation that reads up to the first zero byte
//   Given                a byte[] copied into a new[] buffer of its size + 1
//                        (zero after the bytes) that the operation takes
//                        over; freed here only when the call is not made
//   Rec                  a record (GUID, GXDate ...) passed by pointer
//   RecRef               the same by reference: null refuses the call
//                        (GXE_POINTER or the kind's null answer)
//   InOut                a Java int, passed by address; read back as an out
// and those that take none:
//   Out                  an out-parameter: a local set to 0 or null, passed
//                        by address (an interface is released after the call)
//   Buf                  a text or byte buffer of the kind's size, starting
//                        empty (byte buffers cleared whole)
//   Size                 the kind's buffer size
//   Room                 the kind's buffer size less its terminating zero
//   Hidden               256 for a number, null for a pointer
//
// Result kinds: Code (the result code; GXE_NOTAVAILABLE when the object gives no
// interface), Value / Flag / Double / Float / ByteValue / ShortValue /
// LongValue (the single out when the code is 0, else 0; a byte or short
// sign-extended the Java way), String<N> / Bytes<N> (the buffer when the code is 0, else
// null; a text is read over at most N bytes), Wrap<"class"> (a new wrapper
// of the out interface), Holder<"class", Field<...>...> (the outs set by
// name into a new holder object; HolderAlso<code, ...> also for that code), Record (the out record as a Java object)
// and Returned (an operation's own return value). Every kind other than Code
// answers 0, null, false or 0.0 when the object gives no interface; a C++
// exception from the operation is the same answer (GXE_NOTAVAILABLE for Code),
// and never reaches the VM.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "gx/copy.h"
#include "gx/enum_object.h"
#include "gx/order.h"
#include "gx/results.h"
#include "gx/stream.h"
#include "jxhelper.h"

namespace gx::jb::shape {

// A class or field name as a template argument.
template <size_t N>
struct Name {
  char text[N];
  constexpr Name(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// The id a row asks its object for, or an argument's COM for: every
// interface a row names is declared with GX_JB_INTERFACE (a missing one
// fails to compile).
template <class I>
struct Iid;

#define GX_JB_INTERFACE(I)                       \
  template <>                                    \
  struct gx::jb::shape::Iid<I> {                 \
    static constexpr const GUID& value = IID_##I; \
  }

// The member pointer of an operation, or a function whose first parameter
// is the interface (a static native's first Java argument).
template <class I, class R, class... P>
struct OpShape {
  using Iface = I;
  using Ret = R;
  using Params = std::tuple<P...>;
  static constexpr size_t arity = sizeof...(P);
};
template <class M>
struct Op;
template <class I, class R, class... P>
struct Op<R (I::*)(P...)> : OpShape<I, R, P...> {
  template <auto F, class... A>
  static R Call(I* self, A&&... a) {
    return (self->*F)(std::forward<A>(a)...);
  }
};
template <class I, class R, class... P>
struct Op<R (*)(I*, P...)> : OpShape<I, R, P...> {
  template <auto F, class... A>
  static R Call(I* self, A&&... a) {
    return F(self, std::forward<A>(a)...);
  }
};

template <class T>
inline constexpr bool kInterface = std::is_base_of_v<IUnknown, T>;

// --- Records ---------------------------------------------------------------

inline GUID* GetRecord(jobject o, GUID*) { return GXJavaGetGUID(GXJvmHandle<Hcom_tavoware_types_GUID>(o)); }
inline tagGXRequestID* GetRecord(jobject o, tagGXRequestID*) {
  return GXJavaGetGXRequestID(GXJvmHandle<Hcom_tavoware_types_GXRequestID>(o));
}
inline tagGXMessageHdr* GetRecord(jobject o, tagGXMessageHdr*) {
  return GXJavaGetGXMessageHdr(GXJvmHandle<Hcom_tavoware_types_GXMessageHdr>(o));
}
inline tagGXDate* GetRecord(jobject o, tagGXDate*) { return GXJavaGetGXDate(GXJvmHandle<Hcom_tavoware_types_GXDate>(o)); }
inline tagGXTime* GetRecord(jobject o, tagGXTime*) { return GXJavaGetGXTime(GXJvmHandle<Hcom_tavoware_types_GXTime>(o)); }
inline tagGXTimestamp* GetRecord(jobject o, tagGXTimestamp*) {
  return GXJavaGetGXTimestamp(GXJvmHandle<Hcom_tavoware_types_GXTimestamp>(o));
}
inline tagGXDATETIME* GetRecord(jobject o, tagGXDATETIME*) {
  return GXJavaGetGXDATETIME(GXJvmHandle<Hcom_tavoware_types_GXDATETIME>(o));
}
// A record read into `out`: false for none. A GUID is read in place; the
// others through their new copy.
template <class R>
bool ReadRecord(jobject o, R& out) {
  std::unique_ptr<R> read(GetRecord(o, static_cast<R*>(nullptr)));
  if (read) out = *read;
  return read != nullptr;
}
inline bool ReadRecord(jobject o, GUID& out) { return GXJavaReadGUID(GXJvmHandle<Hcom_tavoware_types_GUID>(o), &out); }

inline jobject MakeRecord(GUID* r) { return GXMakeJavaGUID(r); }
inline jobject MakeRecord(tagGXRequestID* r) { return GXMakeJavaGXRequestID(r); }
inline jobject MakeRecord(tagGXMessageHdr* r) { return GXMakeJavaGXMessageHdr(r); }
inline jobject MakeRecord(tagGXDate* r) { return GXMakeJavaGXDate(r); }
inline jobject MakeRecord(tagGXTime* r) { return GXMakeJavaGXTime(r); }
inline jobject MakeRecord(tagGXTimestamp* r) { return GXMakeJavaGXTimestamp(r); }
inline jobject MakeRecord(tagGXDATETIME* r) { return GXMakeJavaGXDATETIME(r); }
inline jobject MakeRecord(tagGXGlobalTid* r) { return GXMakeJavaGXGlobalTid(r); }
// Whether an out record the operation wrote can be read: a global id whose
// length passes its 128 bytes cannot (no copy is made of it).
template <class R>
bool Readable(const R&) {
  return true;
}
inline bool Readable(const tagGXGlobalTid& r) { return r.length <= sizeof r.data; }

// --- Roles -----------------------------------------------------------------
// Each role's Bind<P, Kind> holds what one parameter of type P needs for the
// call: built from its Java argument (or from nothing), Arg() is what the
// operation gets, its destructor releases and frees. A Bind that refuses
// the call (Refused()) stops it before the operation is reached.

struct NoRefusal {
  static constexpr bool out = false;
  bool Refused() const { return false; }
};

template <class J>
struct In {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_arithmetic_v<P>, "a number role on a parameter that is no number");
    explicit Bind(J j) {
      if constexpr (std::is_same_v<J, jboolean>) {
        static_assert(sizeof(P) == 1, "a Java boolean goes to a one-byte parameter");
        v = static_cast<P>(j ? 1 : 0);
      } else if constexpr (std::is_same_v<J, jint> && std::is_integral_v<P>) {
        static_assert(sizeof(P) >= 4, "a Java int goes to a parameter of 32 bits or more");
        if constexpr (std::is_unsigned_v<P>)
          v = static_cast<P>(static_cast<uint32_t>(j));
        else
          v = static_cast<P>(j);
      } else if constexpr (std::is_same_v<J, jlong>) {
        static_assert(std::is_integral_v<P> && sizeof(P) == 8, "a Java long goes to a 64-bit parameter");
        v = static_cast<P>(j);
      } else {
        static_assert(std::is_floating_point_v<P> && std::is_floating_point_v<J>,
                      "a Java double or float goes to a floating parameter");
        v = static_cast<P>(j);
      }
    }
    P Arg() const { return v; }
    P v;
  };
};

struct Low16 {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_integral_v<P> && sizeof(P) == 2, "Low16 goes to a 16-bit parameter");
    explicit Bind(jint j) : v(static_cast<P>(static_cast<uint32_t>(j) & 0xFFFFu)) {}
    P Arg() const { return v; }
    P v;
  };
};

struct Low8 {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, char> || std::is_same_v<P, signed char>, "Low8 goes to a char parameter");
    explicit Bind(jint j) : v(static_cast<P>(static_cast<int8_t>(static_cast<uint32_t>(j) & 0xFFu))) {}
    P Arg() const { return v; }
    P v;
  };
};

struct Address {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, void*>, "Address goes to a void* parameter");
    explicit Bind(jlong j) : v(reinterpret_cast<void*>(static_cast<intptr_t>(j))) {}
    P Arg() const { return v; }
    P v;
  };
};

template <class J>
struct Narrow {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_integral_v<P> && sizeof(P) == sizeof(J), "a Java byte or short goes to a parameter of its size");
    explicit Bind(J j) : v(static_cast<P>(j)) {}
    P Arg() const { return v; }
    P v;
  };
};

struct Str {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, const char*> || std::is_same_v<P, char*>, "a String goes to a char* parameter");
    explicit Bind(jstring s) : text(GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(s))) {}
    P Arg() const { return text.get(); }
    std::unique_ptr<char[]> text;
  };
};

struct Strs {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, char**> || std::is_same_v<P, const char**> ||
                      std::is_same_v<P, const char* const*>,
                  "a String[] goes to a string list parameter");
    explicit Bind(jobjectArray a) {
      char** got = GXJavaStringArrayToCStringArray(GXJvmHandle<HArrayOfString>(a));
      if (!got) return;
      JNIEnv* env = GXJvmCurrentEnv();
      count = static_cast<size_t>(env->GetArrayLength(a));
      list.reset(new char*[count + 1]);
      for (size_t i = 0; i < count; ++i) list[i] = got[i];
      list[count] = nullptr;
      delete[] got;
    }
    ~Bind() {
      for (size_t i = 0; list && i < count; ++i) delete[] list[i];
    }
    P Arg() const { return const_cast<P>(list.get()); }
    std::unique_ptr<char*[]> list;
    size_t count = 0;
  };
};

struct Com {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    using I = std::remove_pointer_t<P>;
    static_assert(std::is_pointer_v<P> && kInterface<I>, "a COM goes to an interface parameter");
    explicit Bind(jobject o)
        : p(static_cast<I*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(o), Iid<I>::value))) {}
    ~Bind() {
      if (p) p->Release();
    }
    P Arg() const { return p; }
    I* p;
  };
};

struct Bytes {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, unsigned char*> || std::is_same_v<P, const unsigned char*> ||
                      std::is_same_v<P, const char*> || std::is_same_v<P, const void*>,
                  "a byte[] goes to a byte pointer parameter");
    // A short array is copied into the frame; a longer one is pinned for the
    // call (the VM copies it). Either way the operation reads a copy that
    // goes back unchanged. No critical access: a send can block, and a
    // thread blocked inside a critical region holds off the collector.
    explicit Bind(jbyteArray a) {
      JNIEnv* env = GXJvmCurrentEnv();
      if (!a || !env) return;
      const jsize length = env->GetArrayLength(a);
      if (length <= static_cast<jsize>(sizeof copy)) {
        env->GetByteArrayRegion(a, 0, length, reinterpret_cast<jbyte*>(copy));
        bytes = copy;
      } else {
        bytes = GXJavaUnhandArrayOfByte(GXJvmHandle<HArrayOfByte>(a));
      }
      if (bytes) size = static_cast<unsigned long>(length);
    }
    // The frame copy may hold a password: wiped before the frame ends.
    ~Bind() {
      if (bytes == copy) explicit_bzero(copy, size);
    }
    Bind(const Bind&) = delete;  // `bytes` may point into this object
    Bind& operator=(const Bind&) = delete;
    P Arg() const { return reinterpret_cast<P>(bytes); }
    unsigned char copy[512];
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
  };
};

struct ZeroEnded {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, const unsigned char*> || std::is_same_v<P, unsigned char*>,
                  "ZeroEnded goes to a byte pointer parameter");
    explicit Bind(jbyteArray a) {
      JNIEnv* env = GXJvmCurrentEnv();
      if (!a || !env) return;
      size = static_cast<unsigned long>(env->GetArrayLength(a));
      bytes.reset(new unsigned char[size + 1]);
      env->GetByteArrayRegion(a, 0, static_cast<jsize>(size), reinterpret_cast<jbyte*>(bytes.get()));
      bytes[size] = 0;
    }
    P Arg() const { return bytes.get(); }
    std::unique_ptr<unsigned char[]> bytes;
    unsigned long size = 0;
  };
};

struct Given {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_same_v<P, unsigned char*> || std::is_same_v<P, char*>,
                  "Given goes to a byte pointer parameter the operation takes over");
    explicit Bind(jbyteArray a) {
      const unsigned char* from = GXJavaUnhandArrayOfByte(GXJvmHandle<HArrayOfByte>(a));
      if (!from) return;
      size = static_cast<unsigned long>(GXJavaArrayOfByteSize(GXJvmHandle<HArrayOfByte>(a)));
      bytes.reset(new unsigned char[size + 1]);
      std::memcpy(bytes.get(), from, size);
      bytes[size] = 0;
    }
    // Called once, for the call: from then on the buffer is the operation's.
    P Arg() { return reinterpret_cast<P>(bytes.release()); }
    std::unique_ptr<unsigned char[]> bytes;
    unsigned long size = 0;
  };
};

template <bool ByReference>
struct RecordRole {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind {
    using R = std::remove_cv_t<std::remove_reference_t<std::remove_pointer_t<P>>>;
    static_assert(ByReference ? std::is_reference_v<P> : std::is_pointer_v<P>,
                  "Rec goes to a record pointer, RecRef to a record reference");
    static constexpr bool out = false;
    explicit Bind(jobject o) : read(ReadRecord(o, record)) {}
    bool Refused() const { return ByReference && !read; }
    P Arg() {
      if constexpr (ByReference)
        return record;
      else
        return read ? &record : nullptr;
    }
    R record{};
    bool read;
  };
};
using Rec = RecordRole<false>;
using RecRef = RecordRole<true>;

struct Hidden {
  static constexpr int java = 0;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    Bind() {
      if constexpr (std::is_pointer_v<P>)
        v = nullptr;
      else
        v = static_cast<P>(256);
    }
    P Arg() const { return v; }
    P v;
  };
};

struct Size {
  static constexpr int java = 0;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_integral_v<P>, "Size goes to a number parameter");
    static_assert(Kind::size > 0, "Size needs a kind with a buffer (String<N>, Bytes<N>)");
    Bind() = default;
    P Arg() const { return static_cast<P>(Kind::size); }
  };
};

// The kind's buffer size less one: the room of an operation that counts its
// size without the terminating zero.
struct Room {
  static constexpr int java = 0;
  template <class P, class Kind>
  struct Bind : NoRefusal {
    static_assert(std::is_integral_v<P>, "Room goes to a number parameter");
    static_assert(Kind::size > 1, "Room needs a kind with a buffer (String<N>)");
    Bind() = default;
    P Arg() const { return static_cast<P>(Kind::size - 1); }
  };
};

// An out value as what the kinds read of it.
template <class T>
struct OutValue {
  T v{};
  jint Int() const {
    if constexpr (std::is_integral_v<T>) return static_cast<jint>(v);  // a byte sign-extended
    return 0;
  }
};

template <class T>
struct OutBase {
  static constexpr bool out = true;
  bool Refused() const { return false; }
  T* Arg() { return &value; }
  T value{};
};

struct Out {
  static constexpr int java = 0;
  template <class P, class Kind>
  struct Bind : OutBase<std::remove_pointer_t<P>> {
    using T = std::remove_pointer_t<P>;
    static_assert(std::is_pointer_v<P> && !std::is_const_v<T>, "Out goes to a pointer parameter");
    Bind() = default;
    Bind(const Bind&) = delete;
    ~Bind() {
      if constexpr (std::is_pointer_v<T> && kInterface<std::remove_pointer_t<T>>) {
        if (this->value) this->value->Release();
      }
    }
  };
};

struct InOut {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind : OutBase<std::remove_pointer_t<P>> {
    using T = std::remove_pointer_t<P>;
    static_assert(std::is_pointer_v<P> && std::is_integral_v<T>, "InOut goes to a number pointer parameter");
    explicit Bind(jint j) { this->value = static_cast<T>(j); }
  };
};

struct Buf {
  static constexpr int java = 0;
  template <class P, class Kind>
  struct Bind {
    using T = std::remove_pointer_t<P>;
    static_assert(std::is_same_v<P, char*> || std::is_same_v<P, unsigned char*>, "Buf goes to a char* parameter");
    static_assert(Kind::size > 0, "Buf needs a kind with a buffer (String<N>, Bytes<N>)");
    static constexpr bool out = true;
    // Buffers up to 4 KiB live in the native's frame (a heap buffer a call
    // cost a row read from Java a sixth of its instructions); larger ones
    // on the heap.
    static constexpr size_t kStack = 4096;
    Bind() {
      if constexpr (Kind::size > kStack) heap.reset(new T[Kind::size]);
      if constexpr (Kind::clear)
        std::memset(Address(), 0, Kind::size);
      else
        Address()[0] = 0;
    }
    bool Refused() const { return false; }
    T* Address() {
      if constexpr (Kind::size > kStack)
        return heap.get();
      else
        return stack;
    }
    P Arg() { return Address(); }
    std::conditional_t<(Kind::size > kStack), char, T> stack[Kind::size > kStack ? 1 : Kind::size];
    std::unique_ptr<T[]> heap;
  };
};

// --- Result kinds ----------------------------------------------------------

// The first out binding of a row.
template <class B, class... Rest>
auto& FirstOut(B& b, Rest&... rest) {
  if constexpr (std::remove_reference_t<B>::out)
    return b;
  else
    return FirstOut(rest...);
}

struct Code {
  using J = jint;
  static constexpr unsigned long size = 0;
  static J Missing() { return static_cast<J>(GXE_NOTAVAILABLE); }
  static J Refused() { return static_cast<J>(GXE_POINTER); }
  template <class... B>
  static J Make(HRESULT hr, B&...) {
    return static_cast<J>(hr);
  }
};

template <class JT>
struct Scalar {
  using J = JT;
  static constexpr unsigned long size = 0;
  static J Missing() { return J{}; }
  static J Refused() { return J{}; }
  template <class... B>
  static J Make(HRESULT hr, B&... binds) {
    if (hr != GX_OK) return J{};
    const auto& v = FirstOut(binds...).value;
    if constexpr (std::is_same_v<J, jboolean>)
      return v ? JNI_TRUE : JNI_FALSE;
    else if constexpr (std::is_same_v<J, jint>)
      return static_cast<J>(v);  // 32 bits; a byte sign-extended
    else
      return static_cast<J>(v);
  }
};
using Value = Scalar<jint>;
using Flag = Scalar<jboolean>;
using Double = Scalar<jdouble>;
using Float = Scalar<jfloat>;
using ByteValue = Scalar<jbyte>;
using ShortValue = Scalar<jshort>;
using LongValue = Scalar<jlong>;

template <class JT>
struct Null {
  using J = JT;
  static J Missing() { return nullptr; }
  static J Refused() { return nullptr; }
};

template <unsigned long N, bool Clear = false>
struct String : Null<jstring> {
  static constexpr unsigned long size = N;
  static constexpr bool clear = Clear;
  template <class... B>
  static jstring Make(HRESULT hr, B&... binds) {
    if (hr != GX_OK) return nullptr;
    char* text = FirstOut(binds...).Address();
    text[N - 1] = '\0';  // never read past the buffer
    return GXJvmRef(GXMakeJavaString(text));
  }
};

template <unsigned long N>
struct ByteBlock : Null<jbyteArray> {
  static constexpr unsigned long size = N;
  static constexpr bool clear = true;
  template <class... B>
  static jbyteArray Make(HRESULT hr, B&... binds) {
    if (hr != GX_OK) return nullptr;
    return GXJvmRef(GXMakeJavaArrayOfByte(FirstOut(binds...).Address(), static_cast<long>(N)));
  }
};

template <Name Class>
struct Wrap : Null<jobject> {
  static constexpr unsigned long size = 0;
  template <class... B>
  static jobject Make(HRESULT hr, B&... binds) {
    auto* p = FirstOut(binds...).value;
    static_assert(kInterface<std::remove_pointer_t<decltype(p)>>, "Wrap reads an interface out-parameter");
    if (hr != GX_OK || !p) return nullptr;
    static GXJavaClassRef wrapper{Class.text};
    return GXJavaConstructorCOM(wrapper, p);
  }
};

struct Record : Null<jobject> {
  static constexpr unsigned long size = 0;
  template <class... B>
  static jobject Make(HRESULT hr, B&... binds) {
    auto& record = FirstOut(binds...).value;
    if (hr != GX_OK || !Readable(record)) return nullptr;
    return MakeRecord(&record);
  }
};

// The operation's return value: a number as an int, a one-byte value as a
// boolean, a text as a String.
template <class JT>
struct Returned {
  using J = JT;
  static constexpr unsigned long size = 0;
  static J Missing() { return J{}; }
  static J Refused() { return J{}; }
  template <class R, class... B>
  static J Make(R r, B&...) {
    if constexpr (std::is_same_v<J, jstring>)
      return GXJvmRef(GXMakeJavaString(r));
    else if constexpr (std::is_same_v<J, jboolean>)
      return r ? JNI_TRUE : JNI_FALSE;
    else
      return static_cast<J>(r);
  }
};

// A field of a holder, by name: an interface out becomes a new wrapper of
// `Class` (null for a null pointer); a number an int.
template <Name FieldName, Name Class = "">
struct Field {
  static constexpr const char* name = FieldName.text;
  static constexpr const char* wrapper = Class.text;
};

// `Also`: one more result that hands its outs over as 0 does (an
// operation's "success, and the last one" code); 0 when there is none.
template <HRESULT Also, Name Class, class... Fields>
struct HolderAlso : Null<jobject> {
  static constexpr unsigned long size = 0;

  struct Ids {
    jfieldID id[sizeof...(Fields) + 1] = {};
    bool ok = false;
  };
  // The holder's field ids, looked up once (the kit keeps classes alive by
  // the global reference of the first holder made).
  static const Ids& FieldIds(JNIEnv* env, jobject holder) {
    static const Ids ids = [&] {
      Ids out;
      jclass cls = env->GetObjectClass(holder);
      size_t i = 0;
      out.ok = true;
      (
          [&] {
            const std::string sig = Fields::wrapper[0] ? std::string("L") + Fields::wrapper + ";" : std::string("I");
            out.id[i] = env->GetFieldID(cls, Fields::name, sig.c_str());
            if (!out.id[i]) {
              env->ExceptionClear();
              out.ok = false;
            }
            ++i;
          }(),
          ...);
      env->DeleteLocalRef(cls);
      return out;
    }();
    return ids;
  }

  template <class... B>
  static jobject Make(HRESULT hr, B&... binds) {
    if (hr != GX_OK && (Also == GX_OK || hr != Also)) return nullptr;
    JNIEnv* env = GXJvmCurrentEnv();
    // A holder class only has fields: it is allocated without a call into Java.
    static GXJavaClassRef holderClass{.name = Class.text, .plain = true};
    jobject holder = GXJavaConstructor(holderClass);
    if (!holder) return nullptr;
    const Ids& ids = FieldIds(env, holder);
    if (!ids.ok) {
      env->DeleteLocalRef(holder);
      return nullptr;
    }
    size_t i = 0;
    (
        [&] {
          using BT = std::remove_reference_t<B>;
          if constexpr (BT::out) {
            using T = std::remove_reference_t<decltype(binds.value)>;
            if constexpr (std::is_pointer_v<T>) {
              jobject w = binds.value ? GXJavaConstructorCOM(Wrapper(i), binds.value) : nullptr;
              env->SetObjectField(holder, ids.id[i], w);
              if (w) env->DeleteLocalRef(w);
            } else {
              env->SetIntField(holder, ids.id[i], static_cast<jint>(binds.value));
            }
            ++i;
          }
        }(),
        ...);
    return holder;
  }

 private:
  static GXJavaClassRef& Wrapper(size_t i) {
    static GXJavaClassRef wrappers[] = {GXJavaClassRef{Fields::wrapper}..., GXJavaClassRef{""}};
    return wrappers[i];
  }
};

template <Name Class, class... Fields>
using Holder = HolderAlso<GX_OK, Class, Fields...>;

// --- Checks of Java arguments against each other ---------------------------
// A row may name a check run over its bound arguments (by role index)
// before the call; a failed check answers the kind's missing-object answer
// (GXE_NOTAVAILABLE for Code) and calls nothing.

struct NoCheck {
  template <class... B>
  static bool Ok(B&...) {
    return true;
  }
};

// The bytes a bound text or byte array holds (a null one holds none).
template <class B>
unsigned long HeldSize(const B& bind) {
  if constexpr (requires { bind.text; })
    return bind.text ? static_cast<unsigned long>(std::strlen(bind.text.get())) : 0;
  else
    return bind.size;
}
template <class B>
bool IsNull(const B& bind) {
  if constexpr (requires { bind.text; })
    return !bind.text;
  else
    return !bind.bytes;
}

// The length at `Length` no more than the text at `Data` holds (0 stands
// for the whole text); a null text passes.
template <size_t Data, size_t Length>
struct LengthWithin {
  template <class... B>
  static bool Ok(B&... binds) {
    auto t = std::tie(binds...);
    const auto& data = std::get<Data>(t);
    return IsNull(data) || std::get<Length>(t).v <= HeldSize(data);
  }
};

// The length at `Length` no more than the text or array at `Data` holds
// (a null one holds nothing), and not negative: for an operation that reads
// that many bytes.
template <size_t Data, size_t Length>
struct SizeWithin {
  template <class... B>
  static bool Ok(B&... binds) {
    auto t = std::tie(binds...);
    const auto length = std::get<Length>(t).v;
    if constexpr (std::is_signed_v<decltype(length)>) {
      if (length < 0) return false;
    }
    return static_cast<unsigned long>(length) <= HeldSize(std::get<Data>(t));
  }
};

// Offset and length within the text or array at `Data`; a null one passes.
template <size_t Data, size_t Offset, size_t Length>
struct RangeWithin {
  template <class... B>
  static bool Ok(B&... binds) {
    auto t = std::tie(binds...);
    const auto& data = std::get<Data>(t);
    if (IsNull(data)) return true;
    const unsigned long size = HeldSize(data), offset = std::get<Offset>(t).v, length = std::get<Length>(t).v;
    return offset <= size && length <= size - offset;
  }
};

// The count at `Count` no more than the string array at `Array` holds (a
// null array holds none), and not negative as a Java int.
template <size_t Array, size_t Count>
struct CountWithin {
  template <class... B>
  static bool Ok(B&... binds) {
    auto t = std::tie(binds...);
    const auto count = std::get<Count>(t).v;
    return static_cast<unsigned long>(count) <= std::get<Array>(t).count && static_cast<int32_t>(count) >= 0;
  }
};

// The COM at `Index` gave its interface: for an operation that reads the
// object without testing it.
template <size_t Index>
struct PresentAt {
  template <class... B>
  static bool Ok(B&... binds) {
    return std::get<Index>(std::tie(binds...)).p != nullptr;
  }
};

// The number at `Index` is 0 (a word the operation reads as a pointer,
// which no Java number can be).
template <size_t Index>
struct ZeroAt {
  template <class... B>
  static bool Ok(B&... binds) {
    return std::get<Index>(std::tie(binds...)).v == 0;
  }
};

// --- The call ---------------------------------------------------------------

template <auto Operation, class This, class Kind, class Check, class... Roles>
struct Native {
  using O = Op<decltype(Operation)>;
  using Iface = typename O::Iface;
  static_assert(std::is_base_of_v<Iface, This>, "the row's interface does not have the operation");
  static_assert(sizeof...(Roles) == O::arity, "one role for each parameter of the operation");
  using J = typename Kind::J;

  template <class... JavaArgs>
  static J Run(Hcom_tavoware_types_COM* object, JavaArgs... java) {
    try {
      auto* self = static_cast<This*>(GXJavaGetInterfaceOfSelf(object, Iid<This>::value));
      if (!self) return Kind::Missing();
      struct Release {
        This* p;
        ~Release() { p->Release(); }
      } release{self};
      auto args = std::forward_as_tuple(java...);
      return Step<0, 0>(static_cast<Iface*>(self), args);
    } catch (...) {
      return Kind::Missing();
    }
  }

 private:
  template <size_t I>
  using RoleAt = std::tuple_element_t<I, std::tuple<Roles...>>;
  template <size_t I>
  using ParamAt = std::tuple_element_t<I, typename O::Params>;

  template <size_t I, size_t JI, class Args, class... Done>
  static J Step(Iface* self, Args& java, Done&... done) {
    if constexpr (I == sizeof...(Roles)) {
      static_assert(JI == std::tuple_size_v<Args>, "one role for each Java argument");
      if (!Check::Ok(done...)) return Kind::Missing();
      if constexpr (std::is_same_v<typename O::Ret, HRESULT>) {
        const HRESULT hr = O::template Call<Operation>(self, done.Arg()...);
        return Kind::Make(hr, done...);
      } else {
        return Kind::Make(O::template Call<Operation>(self, done.Arg()...), done...);
      }
    } else {
      using R = RoleAt<I>;
      using B = typename R::template Bind<ParamAt<I>, Kind>;
      if constexpr (R::java == 1) {
        B bind(std::get<JI>(java));
        if (bind.Refused()) return Kind::Refused();
        return Step<I + 1, JI + 1>(self, java, done..., bind);
      } else {
        B bind;
        return Step<I + 1, JI>(self, java, done..., bind);
      }
    }
  }
};

}  // namespace gx::jb::shape

// --- Rows -------------------------------------------------------------------

#define GX_JB_CAT_(a, b) a##b
#define GX_JB_CAT(a, b) GX_JB_CAT_(a, b)
#define GX_JB_STRIP(...) __VA_ARGS__

// Each role over its index: the role type, the Java parameter, the argument.
#define GX_JB_EACH(M, ...)                                                                              \
  __VA_OPT__(GX_JB_EACH_PICK(__VA_ARGS__, GX_JB_E12, GX_JB_E11, GX_JB_E10, GX_JB_E9, GX_JB_E8, GX_JB_E7, \
                             GX_JB_E6, GX_JB_E5, GX_JB_E4, GX_JB_E3, GX_JB_E2, GX_JB_E1)(M, __VA_ARGS__))
#define GX_JB_EACH_PICK(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, which, ...) which
#define GX_JB_E1(M, x) M(x, 1)
#define GX_JB_E2(M, x, ...) M(x, 2) GX_JB_E1(M, __VA_ARGS__)
#define GX_JB_E3(M, x, ...) M(x, 3) GX_JB_E2(M, __VA_ARGS__)
#define GX_JB_E4(M, x, ...) M(x, 4) GX_JB_E3(M, __VA_ARGS__)
#define GX_JB_E5(M, x, ...) M(x, 5) GX_JB_E4(M, __VA_ARGS__)
#define GX_JB_E6(M, x, ...) M(x, 6) GX_JB_E5(M, __VA_ARGS__)
#define GX_JB_E7(M, x, ...) M(x, 7) GX_JB_E6(M, __VA_ARGS__)
#define GX_JB_E8(M, x, ...) M(x, 8) GX_JB_E7(M, __VA_ARGS__)
#define GX_JB_E9(M, x, ...) M(x, 9) GX_JB_E8(M, __VA_ARGS__)
#define GX_JB_E10(M, x, ...) M(x, 10) GX_JB_E9(M, __VA_ARGS__)
#define GX_JB_E11(M, x, ...) M(x, 11) GX_JB_E10(M, __VA_ARGS__)
#define GX_JB_E12(M, x, ...) M(x, 12) GX_JB_E11(M, __VA_ARGS__)

#define GX_JB_ROLE(r, i) , GX_JB_ROLE_##r
#define GX_JB_PARAM(r, i) GX_JB_PARAM_##r(i)
#define GX_JB_ARG(r, i) GX_JB_ARG_##r(i)
#define GX_JB_JAVA_PARAM(type, i) , type a##i
#define GX_JB_JAVA_ARG(i) , a##i

#define GX_JB_ROLE_Int gx::jb::shape::In<jint>
#define GX_JB_ROLE_Long gx::jb::shape::In<jlong>
#define GX_JB_ROLE_Low16 gx::jb::shape::Low16
#define GX_JB_ROLE_Low8 gx::jb::shape::Low8
#define GX_JB_ROLE_Address gx::jb::shape::Address
#define GX_JB_ROLE_Byte gx::jb::shape::Narrow<jbyte>
#define GX_JB_ROLE_Short gx::jb::shape::Narrow<jshort>
#define GX_JB_ROLE_Dbl gx::jb::shape::In<jdouble>
#define GX_JB_ROLE_Flt gx::jb::shape::In<jfloat>
#define GX_JB_ROLE_Bool gx::jb::shape::In<jboolean>
#define GX_JB_ROLE_Str gx::jb::shape::Str
#define GX_JB_ROLE_Strs gx::jb::shape::Strs
#define GX_JB_ROLE_Com gx::jb::shape::Com
#define GX_JB_ROLE_Bytes gx::jb::shape::Bytes
#define GX_JB_ROLE_Given gx::jb::shape::Given
#define GX_JB_ROLE_ZeroEnded gx::jb::shape::ZeroEnded
#define GX_JB_ROLE_Rec gx::jb::shape::Rec
#define GX_JB_ROLE_RecRef gx::jb::shape::RecRef
#define GX_JB_ROLE_InOut gx::jb::shape::InOut
#define GX_JB_ROLE_Out gx::jb::shape::Out
#define GX_JB_ROLE_Buf gx::jb::shape::Buf
#define GX_JB_ROLE_Size gx::jb::shape::Size
#define GX_JB_ROLE_Room gx::jb::shape::Room
#define GX_JB_ROLE_Hidden gx::jb::shape::Hidden

#define GX_JB_PARAM_Int(i) GX_JB_JAVA_PARAM(jint, i)
#define GX_JB_PARAM_Long(i) GX_JB_JAVA_PARAM(jlong, i)
#define GX_JB_PARAM_Low16(i) GX_JB_JAVA_PARAM(jint, i)
#define GX_JB_PARAM_Low8(i) GX_JB_JAVA_PARAM(jint, i)
#define GX_JB_PARAM_Address(i) GX_JB_JAVA_PARAM(jlong, i)
#define GX_JB_PARAM_Byte(i) GX_JB_JAVA_PARAM(jbyte, i)
#define GX_JB_PARAM_Short(i) GX_JB_JAVA_PARAM(jshort, i)
#define GX_JB_PARAM_Dbl(i) GX_JB_JAVA_PARAM(jdouble, i)
#define GX_JB_PARAM_Flt(i) GX_JB_JAVA_PARAM(jfloat, i)
#define GX_JB_PARAM_Bool(i) GX_JB_JAVA_PARAM(jboolean, i)
#define GX_JB_PARAM_Str(i) GX_JB_JAVA_PARAM(jstring, i)
#define GX_JB_PARAM_Strs(i) GX_JB_JAVA_PARAM(jobjectArray, i)
#define GX_JB_PARAM_Com(i) GX_JB_JAVA_PARAM(jobject, i)
#define GX_JB_PARAM_Bytes(i) GX_JB_JAVA_PARAM(jbyteArray, i)
#define GX_JB_PARAM_Given(i) GX_JB_JAVA_PARAM(jbyteArray, i)
#define GX_JB_PARAM_ZeroEnded(i) GX_JB_JAVA_PARAM(jbyteArray, i)
#define GX_JB_PARAM_Rec(i) GX_JB_JAVA_PARAM(jobject, i)
#define GX_JB_PARAM_RecRef(i) GX_JB_JAVA_PARAM(jobject, i)
#define GX_JB_PARAM_InOut(i) GX_JB_JAVA_PARAM(jint, i)
#define GX_JB_PARAM_Out(i)
#define GX_JB_PARAM_Buf(i)
#define GX_JB_PARAM_Size(i)
#define GX_JB_PARAM_Room(i)
#define GX_JB_PARAM_Hidden(i)

#define GX_JB_ARG_Int(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Long(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Low16(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Low8(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Address(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Byte(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Short(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Dbl(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Flt(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Bool(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Str(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Strs(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Com(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Bytes(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Given(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_ZeroEnded(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Rec(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_RecRef(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_InOut(i) GX_JB_JAVA_ARG(i)
#define GX_JB_ARG_Out(i)
#define GX_JB_ARG_Buf(i)
#define GX_JB_ARG_Size(i)
#define GX_JB_ARG_Room(i)
#define GX_JB_ARG_Hidden(i)

// The names of a native: its body and its VM entry.
#define GX_JB_BODY_NAME(Class, method) \
  GX_JB_CAT(GX_JB_CAT(GX_JB_CAT(com_tavoware_, GX_JB_PACKAGE), _), GX_JB_CAT(Class, GX_JB_CAT(_, method)))
#define GX_JB_ENTRY_NAME(Class, method) GX_JB_CAT(Java_, GX_JB_BODY_NAME(Class, method))

// The body and entry of a native with the Java parameters `params` and the
// arguments `args` (as the role macros write them), calling `call`.
#define GX_JB_DEFINE(Class, method, JType, params, args, call)                                          \
  extern "C" JType GX_JB_BODY_NAME(Class, method)(Hcom_tavoware_types_COM * Object params) {           \
    return call;                                                                                     \
  }                                                                                                  \
  extern "C" JNIEXPORT JType JNICALL GX_JB_ENTRY_NAME(Class, method)(JNIEnv * env, jobject self params) { \
    return GXJvmEntry(env, [&] { return GX_JB_BODY_NAME(Class, method)(GXJvmHandle<Hcom_tavoware_types_COM>(self) args); }); \
  }

// A static native: the Java class passes no object; its first Java argument
// is the COM whose interface the function takes first.
#define GX_JB_DEFINE_STATIC(Class, method, JType, params, args, call)                                   \
  extern "C" JType GX_JB_BODY_NAME(Class, method)(Hcom_tavoware_types_COM * Object params) {           \
    return call;                                                                                     \
  }                                                                                                  \
  extern "C" JNIEXPORT JType JNICALL GX_JB_ENTRY_NAME(Class, method)(JNIEnv * env, jclass, jobject first params) { \
    return GXJvmEntry(env, [&] { return GX_JB_BODY_NAME(Class, method)(GXJvmHandle<Hcom_tavoware_types_COM>(first) args); }); \
  }

#define GX_JB_ROW_WITH_(Define, Class, method, This, op, Check, Kind, ...)                                  \
  Define(Class, method, typename GX_JB_STRIP Kind::J, GX_JB_EACH(GX_JB_PARAM, __VA_ARGS__),                  \
         GX_JB_EACH(GX_JB_ARG, __VA_ARGS__),                                                                \
         (gx::jb::shape::Native<op, This, GX_JB_STRIP Kind, GX_JB_STRIP Check GX_JB_EACH(GX_JB_ROLE, __VA_ARGS__)>::Run( \
             Object GX_JB_EACH(GX_JB_ARG, __VA_ARGS__))))
#define GX_JB_ROW_(Class, method, This, op, Check, Kind, ...) \
  GX_JB_ROW_WITH_(GX_JB_DEFINE, Class, method, This, op, Check, Kind, __VA_ARGS__)

// A static native calling `function` (its interface first, then the
// roles' parameters) with the interface asked of the first Java argument;
// an argument without it (null, no pointer, another interface) answers as a
// missing object does and calls nothing. An overloaded function is named
// with a cast to the form the row calls.
#define GX_STATIC_NATIVE(Class, method, function, roles, ...)                                                 \
  GX_JB_ROW_WITH_(GX_JB_DEFINE_STATIC, Class, method, gx::jb::shape::Op<std::remove_cv_t<decltype(function)>>::Iface, function, \
                  (gx::jb::shape::NoCheck), (__VA_ARGS__), GX_JB_STRIP roles)
// The same with a check of the roles' arguments against each other.
#define GX_STATIC_NATIVE_CHECKED(Class, method, function, roles, Check, ...)                                  \
  GX_JB_ROW_WITH_(GX_JB_DEFINE_STATIC, Class, method, gx::jb::shape::Op<std::remove_cv_t<decltype(function)>>::Iface, function, \
                  Check, (__VA_ARGS__), GX_JB_STRIP roles)

// A native asking its object for the interface that declares the operation.
#define GX_NATIVE(Class, method, op, roles, ...) \
  GX_JB_ROW_(Class, method, gx::jb::shape::Op<decltype(op)>::Iface, op, (gx::jb::shape::NoCheck), (__VA_ARGS__), \
             GX_JB_STRIP roles)
// A native whose Java arguments are checked against each other first; the
// check in parentheses: (gx::jb::shape::RangeWithin<1, 2, 3>).
#define GX_NATIVE_CHECKED(Class, method, op, roles, Check, ...)                                       \
  GX_JB_ROW_(Class, method, gx::jb::shape::Op<decltype(op)>::Iface, op, Check, (__VA_ARGS__), \
             GX_JB_STRIP roles)
// A native asking its object for `This`, which has the operation through a
// base (a typed client's SetObject).
#define GX_NATIVE_ON(Class, method, This, op, roles, ...) \
  GX_JB_ROW_(Class, method, This, op, (gx::jb::shape::NoCheck), (__VA_ARGS__), GX_JB_STRIP roles)

// The two natives of a holder of a service (setObjectnative, getObjectnative)
// on the typed client `Client` that its native object answers.
#define GX_HOLDER_NATIVES(Class, Client)                                                         \
  GX_NATIVE_ON(Class, setObjectnative, Client, &IGXObjectClient::SetObject, (Com), Code)      \
  GX_NATIVE_ON(Class, getObjectnative, Client, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)

// The interfaces every bridge passes and wraps.
GX_JB_INTERFACE(IUnknown);
GX_JB_INTERFACE(IGXObject);
GX_JB_INTERFACE(IGXObjectClient);
GX_JB_INTERFACE(IGXValList);
GX_JB_INTERFACE(IGXBuffer);
GX_JB_INTERFACE(IGXOrder);
GX_JB_INTERFACE(IGXEnumObject);
GX_JB_INTERFACE(IGXStream);
GX_JB_INTERFACE(IGXCopy);

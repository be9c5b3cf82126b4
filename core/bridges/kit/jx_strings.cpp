// Strings between Java and native code, with language support: the thread's
// environment converts between UTF-16 and the operating character set; a
// process without it (or an environment that needs no conversion) takes one
// byte a character.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "gx/nls.h"
#include "gx/ptr.h"
#include "jx_internal.h"
#include "jx_utf8.h"

using namespace gx::jb;

namespace {

// The language environment the conversions use, and whether to convert.
struct Language {
  GXPtr<IGXNLSEnvironment> environment;
  bool international = false;

  Language() {
    international = GXIsInternational();
    if (international) environment = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
  }
  bool Plain() const { return !international || (environment && environment->CanSkipConversion()); }
  // Whether the operating character set is UTF-8, which the kit converts itself.
  bool Utf8() const {
    char name[GX_CHARSET_NAME_MAX + 1] = {};
    if (!environment || environment->GetCharset(name, sizeof name) != GX_OK) return false;
    return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
  }
};

constexpr size_t kStackUnits = 512;

// A Java string's units, on the stack while they are few.
class Units {
 public:
  // False when memory runs out.
  bool Read(JNIEnv* env, Hjava_lang_String* string) {
    n = env->GetStringLength(GXJvmRef(string));
    data = m_stack;
    if (static_cast<size_t>(n) > kStackUnits) {
      m_heap.reset(new (std::nothrow) jchar[n]);
      if (!m_heap) return false;
      data = m_heap.get();
    }
    env->GetStringRegion(GXJvmRef(string), 0, n, data);
    return true;
  }
  jchar* data = nullptr;
  jsize n = 0;

 private:
  jchar m_stack[kStackUnits];
  std::unique_ptr<jchar[]> m_heap;
};

// The string's UTF-8 straight from its units; null for an unpaired
// surrogate (the general conversion then decides) or when memory runs out.
char* Utf8CString(JNIEnv* env, Hjava_lang_String* string) {
  Units units;
  if (!units.Read(env, string)) return nullptr;
  char* out = new (std::nothrow) char[static_cast<size_t>(units.n) * 3 + 1];
  if (!out) return nullptr;
  const long written = EncodeUtf8(reinterpret_cast<const uint16_t*>(units.data), static_cast<size_t>(units.n), out);
  if (written < 0) {
    delete[] out;
    return nullptr;
  }
  out[written] = '\0';
  return out;
}

// A Java string straight from the text's UTF-8; null for a text that is no
// UTF-8 (the general conversion then decides) or when memory runs out.
jstring Utf8String(JNIEnv* env, const char* text) {
  const size_t n = std::strlen(text);
  jchar stack[kStackUnits];
  std::unique_ptr<jchar[]> heap;
  jchar* units = stack;
  if (n > kStackUnits) {
    heap.reset(new (std::nothrow) jchar[n]);
    if (!heap) return nullptr;
    units = heap.get();
  }
  const long count = DecodeUtf8(text, n, reinterpret_cast<uint16_t*>(units));
  if (count < 0) return nullptr;
  jstring made = env->NewString(units, static_cast<jsize>(count));
  if (!made) env->ExceptionClear();
  return made;
}

char* Copy(const char* bytes, size_t n) {
  char* out = new (std::nothrow) char[n + 1];
  if (!out) return nullptr;
  if (n) std::memcpy(out, bytes, n);
  out[n] = '\0';
  return out;
}

// One byte a character (the low byte of each).
char* PlainCString(JNIEnv* env, Hjava_lang_String* string) {
  Units units;
  if (!units.Read(env, string)) return nullptr;
  char* out = new (std::nothrow) char[units.n + 1];
  if (!out) return nullptr;
  for (jsize i = 0; i < units.n; ++i) out[i] = static_cast<char>(units.data[i]);
  out[units.n] = '\0';
  return out;
}

// The string's bytes in the VM's default encoding; null when that fails.
char* BytesCString(JNIEnv* env, Hjava_lang_String* string) {
  auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(GXJvmRef(string), K().getBytes));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return nullptr;
  }
  if (!bytes) return nullptr;
  const jsize n = env->GetArrayLength(bytes);
  char* out = new (std::nothrow) char[n + 1];
  if (out) {
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out));
    out[n] = '\0';
  }
  env->DeleteLocalRef(bytes);
  return out;
}

// The environment's conversion; null when it gives nothing.
char* ConvertedCString(IGXNLSEnvironment* environment, Hjava_lang_String* string) {
  const int n = javaStringLength(string);
  if (n == 0) return Copy("", 0);
  std::unique_ptr<unicode[]> units(new (std::nothrow) unicode[n + 1]);
  if (!units) return nullptr;
  javaString2unicode(string, units.get(), n);
  units[n] = 0;
  char* text = nullptr;
  if (GXConvertUnicodeToOperatingCharset(environment, units.get(), static_cast<unsigned long>(n), &text) != GX_OK) {
    delete[] text;
    return nullptr;
  }
  return text;
}

jstring NewFromUnits(JNIEnv* env, const jchar* units, jsize count) { return env->NewString(units, count); }

// One character a byte, on the caller's environment (already checked for a
// pending exception): the path every text result of a plain process takes.
Hjava_lang_String* PlainString(JNIEnv* env, const char* text) {
  const size_t n = std::strlen(text);
  if (n > kStackUnits) return makeJavaString(text, static_cast<int>(n));
  jchar units[kStackUnits];
  for (size_t i = 0; i < n; ++i) units[i] = static_cast<unsigned char>(text[i]);
  return GXJvmHandle<Hjava_lang_String>(env->NewString(units, static_cast<jsize>(n)));
}

// The text's bytes through String(byte[]) in the VM's default encoding; the
// plain string when that fails (nothing left pending).
jstring FromBytes(JNIEnv* env, const char* text) {
  const auto n = static_cast<jsize>(std::strlen(text));
  jbyteArray bytes = env->NewByteArray(n);
  if (!bytes) {
    env->ExceptionClear();
    return GXJvmRef(makeJavaString(text, n));
  }
  env->SetByteArrayRegion(bytes, 0, n, reinterpret_cast<const jbyte*>(text));
  jobject made = env->NewObject(K().string, K().stringFromBytes, bytes);
  const bool thrown = env->ExceptionCheck();
  env->DeleteLocalRef(bytes);
  if (thrown || !made) {
    env->ExceptionClear();
    return GXJvmRef(makeJavaString(text, n));
  }
  return static_cast<jstring>(made);
}

}  // namespace

char* GXJavaStringToCString(Hjava_lang_String* string) {
  JNIEnv* env = Env();
  if (!string || !env || env->ExceptionCheck()) return nullptr;
  Language language;
  if (language.Plain()) return PlainCString(env, string);
  if (language.environment) {
    if (language.Utf8()) {
      if (char* text = Utf8CString(env, string)) return text;
    }
    if (char* text = ConvertedCString(language.environment.get(), string)) return text;
  } else {
    std::fputs("Unable to get thread NLSEnvironment !", stderr);
  }
  if (K().getBytes) {
    if (char* text = BytesCString(env, string)) return text;
  }
  return PlainCString(env, string);
}

Hjava_lang_String* GXMakeJavaString(char* text) { return GXMakeJavaString(static_cast<const char*>(text)); }

Hjava_lang_String* GXMakeJavaString(const char* text) {
  JNIEnv* env = Env();
  if (!text || !env || env->ExceptionCheck()) return nullptr;
  Language language;
  if (language.Plain()) return PlainString(env, text);
  if (language.environment) {
    if (!*text) return GXJvmHandle<Hjava_lang_String>(NewFromUnits(env, nullptr, 0));
    if (language.Utf8()) {
      if (jstring made = Utf8String(env, text)) return GXJvmHandle<Hjava_lang_String>(made);
    }
    uint16_t* units = nullptr;
    unsigned long count = 0;
    jstring made = nullptr;
    if (GXConvertOperatingCharsetToUnicode(language.environment.get(), text, &units, &count) == GX_OK && units &&
        count > 0)
      made = NewFromUnits(env, reinterpret_cast<const jchar*>(units), static_cast<jsize>(count));
    delete[] units;
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (made) return GXJvmHandle<Hjava_lang_String>(made);
  }
  if (!K().stringFromBytes) return makeJavaString(text, static_cast<int>(std::strlen(text)));
  return GXJvmHandle<Hjava_lang_String>(FromBytes(env, text));
}

Hjava_lang_String* GXMakeJavaString(unsigned short* units, long count) {
  JNIEnv* env = Env();
  if (!units || count < 0 || !env || env->ExceptionCheck()) return nullptr;
  jstring made = env->NewString(reinterpret_cast<const jchar*>(units), static_cast<jsize>(count));
  if (!made) env->ExceptionClear();
  return GXJvmHandle<Hjava_lang_String>(made);
}

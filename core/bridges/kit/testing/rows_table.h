// A table of natives run on recording fakes: each case names a class, a
// native and its signature, the Java arguments, the code scripted for the
// operation, the operation and arguments the fake must record (or none: no
// call may be made) and the Java result as text. A test derives from
// RowsTableTest, says which fake stands behind each class, and runs its
// cases; ObjectAnswer may describe the objects its natives answer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxjb_test_vm.h"
#include "recording_fake.h"

namespace gxjbrows {

// A Java argument of a case.
struct Arg {
  enum Kind { kInt, kLong, kText, kBytes, kTexts, kGuid, kNull };
  Kind kind = kNull;
  long long number = 0;
  std::vector<std::string> texts;  // kTexts: kNul stands for a null element
  std::string bytes;
  GUID guid{};
};
inline Arg MakeArg(Arg::Kind kind) {
  Arg a;
  a.kind = kind;
  return a;
}
inline Arg I(long long v) {
  Arg a = MakeArg(Arg::kInt);
  a.number = v;
  return a;
}
inline Arg J(long long v) {
  Arg a = MakeArg(Arg::kLong);
  a.number = v;
  return a;
}
inline Arg T(std::string s) {
  Arg a = MakeArg(Arg::kText);
  a.texts = {std::move(s)};
  return a;
}
inline Arg B(std::string b) {
  Arg a = MakeArg(Arg::kBytes);
  a.bytes = std::move(b);
  return a;
}
inline Arg L(std::vector<std::string> t) {
  Arg a = MakeArg(Arg::kTexts);
  a.texts = std::move(t);
  return a;
}
inline Arg G(const GUID& id) {
  Arg a = MakeArg(Arg::kGuid);
  a.guid = id;
  return a;
}
inline Arg Null() { return MakeArg(Arg::kNull); }

// A null element of a string array argument.
inline const char* const kNul = "\x01";

struct Case {
  const char* what;
  const char* cls;  // below com/tavoware/
  const char* native;
  const char* signature;
  std::vector<Arg> args;
  HRESULT scripted;
  const char* op;                 // null: no call may be made
  std::vector<std::string> seen;  // the operation's arguments
  const char* answer;             // the Java result as text
};

class RowsTableTest : public BridgeTest {
 protected:
  // The native object and the fake behind a class (below com/tavoware/).
  virtual IUnknown* ObjectFor(const std::string& cls) = 0;
  virtual RecordingFake& FakeFor(const std::string& cls) = 0;
  // The text of an object a native answers: a string's text in quotes, else
  // "object" unless a test knows better.
  virtual std::string ObjectAnswer(jobject o) {
    JNIEnv* env = Env();
    if (env->IsInstanceOf(o, env->FindClass("java/lang/String")))
      return "\"" + Text(GXJvmHandle<Hjava_lang_String>(static_cast<jstring>(o))) + "\"";
    return "object";
  }
  // An int field of a Java object, by name.
  jint IntField(jobject o, const char* name) {
    return Env()->GetIntField(o, Env()->GetFieldID(Env()->GetObjectClass(o), name, "I"));
  }

  jvalue Value(const Arg& a) {
    JNIEnv* env = Env();
    jvalue v{};
    switch (a.kind) {
      case Arg::kInt: v.i = static_cast<jint>(a.number); break;
      case Arg::kLong: v.j = static_cast<jlong>(a.number); break;
      case Arg::kText: v.l = env->NewStringUTF(a.texts[0].c_str()); break;
      case Arg::kBytes: {
        jbyteArray b = env->NewByteArray(static_cast<jsize>(a.bytes.size()));
        env->SetByteArrayRegion(b, 0, static_cast<jsize>(a.bytes.size()), reinterpret_cast<const jbyte*>(a.bytes.data()));
        v.l = b;
        break;
      }
      case Arg::kTexts: {
        jobjectArray list =
            env->NewObjectArray(static_cast<jsize>(a.texts.size()), env->FindClass("java/lang/String"), nullptr);
        for (size_t i = 0; i < a.texts.size(); ++i)
          if (a.texts[i] != kNul)
            env->SetObjectArrayElement(list, static_cast<jsize>(i), env->NewStringUTF(a.texts[i].c_str()));
        v.l = list;
        break;
      }
      case Arg::kGuid: {
        GUID id = a.guid;
        v.l = GXJvmRef(GXMakeJavaGUID(&id));
        break;
      }
      case Arg::kNull: v.l = nullptr; break;
    }
    return v;
  }

  // The answer as text: a number, null, or what ObjectAnswer makes of it.
  std::string Answer(jobject self, jmethodID m, char kind, const jvalue* args) {
    JNIEnv* env = Env();
    if (kind == 'I') return std::to_string(env->CallIntMethodA(self, m, args));
    jobject o = env->CallObjectMethodA(self, m, args);
    if (env->ExceptionCheck() || !o) return "null";
    return ObjectAnswer(o);
  }

  void RunCases(const std::vector<Case>& cases) {
    JNIEnv* env = Env();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.cls) + "." + c.native + ": " + c.what);
      ASSERT_EQ(env->PushLocalFrame(32), 0);
      const std::string cls = std::string("com/tavoware/") + c.cls;
      jobject self = GXJvmRef(GXJavaConstructorCOM(cls.c_str(), ObjectFor(c.cls)));
      ASSERT_NE(self, nullptr);
      const jmethodID m = env->GetMethodID(env->GetObjectClass(self), c.native, c.signature);
      ASSERT_NE(m, nullptr) << c.signature;
      std::vector<jvalue> args;
      for (const Arg& a : c.args) args.push_back(Value(a));
      RecordingFake& fake = FakeFor(c.cls);
      fake.calls.clear();
      fake.script.clear();
      if (c.op) fake.script[c.op] = c.scripted;
      const std::string sig = c.signature;
      EXPECT_EQ(Answer(self, m, sig[sig.find(')') + 1], args.data()), c.answer);
      ASSERT_FALSE(env->ExceptionCheck());
      if (c.op) {
        ASSERT_EQ(fake.calls.size(), 1u);
        EXPECT_EQ(fake.calls[0].op, c.op);
        EXPECT_EQ(fake.calls[0].args, c.seen);
      } else {
        EXPECT_TRUE(fake.calls.empty()) << "no call made";
      }
      execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(self), "COMClear", "()I");
      env->PopLocalFrame(nullptr);
    }
  }
};

}  // namespace gxjbrows

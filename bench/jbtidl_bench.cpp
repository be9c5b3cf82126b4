// libjbtidl from a Java loop: tidl_bench's definition of N interfaces
// (default 1,000) of 10 methods with 4 parameters each, parsed by the
// process's compiler (Parser.create, libtidlobj by its class id), walked from
// Java through the natives of com.tavoware.ejbc (every interface, method and
// parameter taken from its list, its name read, the object given back),
// beside the same walk in C++ over the model interfaces (ElementAt,
// GetName or GetIdentifier, Release), in the same run (a VM of OpenJDK 17
// in this process, without -Xcheck:jni).
//
// Printed: CPU milliseconds a walk (the calling thread's) and nanoseconds an
// element, min / median / max of three rounds after a warm-up, the Java
// and C++ walks alternating, the ratio of the median rates (Java / C++),
// then the load average. Both walks must read the same names.
//
//   jbtidl_bench [N] [rounds, default 3] [warm-up rounds, default 5]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_vm.h"
#include "gx/ptr.h"
#include "gx/tidlobj.h"
#include "tidl_definition.h"

namespace {

namespace fs = std::filesystem;

struct Walked {
  long elements = 0;
  long letters = 0;
};

template <class T>
GXPtr<T> Face(IUnknown* object, const GUID& iid) {
  GXPtr<T> face;
  object->QueryInterface(iid, face.put_void());
  return face;
}

// The C++ walk: the same elements and names through the model interfaces.
__attribute__((noinline)) Walked WalkInCpp(IGXParser* parser) {
  Walked w;
  char name[512];
  GXPtr<IGXTranslationUnit> unit;
  parser->GetCurrentUnit(unit.put());
  GXPtr<IGXIDLInterfaceList> interfaces;
  Face<IGXNameSpace>(unit.get(), IID_IGXNameSpace)->GetInterfaces(interfaces.put());
  unsigned long count = 0;
  interfaces->GetSize(&count);
  for (unsigned long i = 0; i < count; ++i) {
    GXPtr<IGXIDLInterface> item;
    interfaces->ElementAt(i, item.put());
    Face<IGXTypeSpec>(item.get(), IID_IGXTypeSpec)->GetName(name, sizeof name);
    w.letters += static_cast<long>(std::strlen(name));
    ++w.elements;
    GXPtr<IGXMethodList> methods;
    item->GetMethods(methods.put());
    unsigned long methodCount = 0;
    methods->GetSize(&methodCount);
    for (unsigned long m = 0; m < methodCount; ++m) {
      GXPtr<IGXMethod> method;
      methods->ElementAt(m, method.put());
      method->GetName(name, sizeof name);
      w.letters += static_cast<long>(std::strlen(name));
      ++w.elements;
      GXPtr<IGXParameterList> parameters;
      method->GetParameterList(parameters.put());
      GXPtr<IGXParamList> list;
      parameters->GetParamList(list.put());
      unsigned long parameterCount = 0;
      list->GetSize(&parameterCount);
      for (unsigned long p = 0; p < parameterCount; ++p) {
        GXPtr<IGXParameter> parameter;
        list->ElementAt(p, parameter.put());
        Face<IGXSymbol>(parameter.get(), IID_IGXSymbol)->GetIdentifier(name, sizeof name);
        w.letters += static_cast<long>(std::strlen(name));
        ++w.elements;
      }
    }
  }
  return w;
}

struct Spread {
  double min, median, max;
};
Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const int warmUp = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5;
  JNIEnv* env = BenchStartVm("jbtidl_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);
  jclass bench = env->FindClass("gxbench/JbtidlBench");
  if (!bench) {
    std::fprintf(stderr, "jbtidl_bench: the bench classes are missing\n");
    return 1;
  }
  jmethodID parse = env->GetStaticMethodID(bench, "parse", "(Ljava/lang/String;)Lcom/tavoware/ejbc/Parser;");
  jmethodID walk = env->GetStaticMethodID(bench, "walk", "(Lcom/tavoware/ejbc/Parser;)J");
  jfieldID elementsRead = env->GetStaticFieldID(bench, "elements", "J");
  jfieldID lettersRead = env->GetStaticFieldID(bench, "letters", "J");
  if (!parse || !walk || !elementsRead || !lettersRead) return 1;

  std::string pattern = (fs::temp_directory_path() / "jbtidl-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path file = fs::path(pattern) / "bench.idl";
  WriteBenchDefinition(file, n);
  jvalue fileArg{.l = env->NewStringUTF(file.c_str())};
  jobject jparser = env->CallStaticObjectMethodA(bench, parse, &fileArg);
  fs::remove_all(pattern);
  if (!jparser) {
    std::fprintf(stderr, "jbtidl_bench: the definition does not parse (or libtidlobj is not found)\n");
    return 1;
  }
  auto parser = GXPtr<IGXParser>::Adopt(
      static_cast<IGXParser*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(jparser), IID_IGXParser)));
  if (!parser) return 1;

  const Walked expected = WalkInCpp(parser.get());
  std::vector<double> java, cpp;
  for (int i = 0; i < warmUp + rounds; ++i) {
    jvalue arg{.l = jparser};
    const double javaNs = static_cast<double>(env->CallStaticLongMethodA(bench, walk, &arg));
    if (env->ExceptionCheck() || env->GetStaticLongField(bench, elementsRead) != expected.elements ||
        env->GetStaticLongField(bench, lettersRead) != expected.letters) {
      env->ExceptionDescribe();
      std::fprintf(stderr, "jbtidl_bench: the Java walk read other names\n");
      return 1;
    }
    const double t0 = BenchThreadCpuNs();
    const Walked w = WalkInCpp(parser.get());
    const double cppNs = BenchThreadCpuNs() - t0;
    if (w.elements != expected.elements || w.letters != expected.letters) return 1;
    if (i >= warmUp) {
      java.push_back(javaNs);
      cpp.push_back(cppNs);
    }
  }
  const Spread j = SpreadOf(java), c = SpreadOf(cpp);
  const double e = static_cast<double>(expected.elements);
  std::printf("%d interfaces x 10 methods x 4 parameters: %ld elements; %d rounds after %d warm-up, in turns\n", n,
              expected.elements, rounds, warmUp);
  std::printf("walk from Java   min %8.2f  median %8.2f  max %8.2f ms CPU   %7.1f ns an element (median)\n",
              j.min / 1e6, j.median / 1e6, j.max / 1e6, j.median / e);
  std::printf("walk in C++      min %8.2f  median %8.2f  max %8.2f ms CPU   %7.1f ns an element (median)\n",
              c.min / 1e6, c.median / 1e6, c.max / 1e6, c.median / e);
  std::printf("Java / C++ rate: median %.2f (min-to-min %.2f, max-to-max %.2f); target 0.5\n", c.median / j.median,
              c.min / j.min, c.max / j.max);
  BenchPrintLoad();
  env->CallIntMethod(jparser, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
  return 0;
}

// Every native of com.tavoware.ejbc called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: each bound under its name (those with an
// underscore under their escaped one), no crash, no misuse of JNI, each
// kind's answer, GXE_NOTAVAILABLE from the natives that answer a result code.
// Parser.create, the static one, answers a Parser.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"Class", 10, 5},          {"ClassList", 4, 1},          {"Decorations", 65, 31},
    {"Error", 4, 0},           {"IDLAttribute", 0, 0},       {"IDLAttributeList", 4, 1},
    {"IDLInterface", 14, 8},   {"IDLInterfaceList", 4, 1},   {"IDLInterfaceSpec", 14, 7},
    {"IDLInterfaceSpecList", 4, 1}, {"Method", 18, 8},       {"MethodList", 4, 1},
    {"MethodSpec", 14, 7},     {"MethodSpecList", 4, 1},     {"Mod", 10, 5},
    {"ModList", 4, 1},         {"NameSpace", 18, 8},         {"Parameter", 2, 1},
    {"ParameterList", 4, 2},   {"ParameterSpec", 10, 5},     {"ParameterSpecList", 4, 1},
    {"ParamList", 4, 1},       {"ParamSpecList", 4, 1},      {"Parser", 74, 36},
    {"ScalarTypeDecl", 0, 0},  {"StringList", 4, 1},         {"Switches", 8, 6},
    {"Symbol", 12, 4},         {"SymbolList", 4, 1},         {"TranslationUnit", 8, 4},
    {"Type", 0, 0},            {"TypeDecl", 22, 7},          {"TypeDeclList", 4, 1},
    {"TypeList", 4, 1},        {"TypeSpec", 25, 6},          {"TypeSpecList", 4, 1},
    {"UnitList", 4, 1},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) {
  static_assert(std::size(kClasses) == 37, "every class of the package");
  SweepClasses("com/tavoware/ejbc/", kClasses);
}

// The one static native, bound under its name: a Parser over the process's
// compiler.
TEST_F(Sweep, TheStaticNativeGivesAParser) {
  CheckLines("Parser", StaticSweepLines("com/tavoware/ejbc/Parser", nullptr), 1, 0, {"create=object"});
}

}  // namespace

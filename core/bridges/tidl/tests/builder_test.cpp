// A model built from Java through the parser's builder steps (push and pop
// natives, decorations, type declarations, symbols and parameters), then
// found with lookupInterface and walked; the package and GUID steps, the
// package separator of a null or empty array read as a zero byte.
#include <gtest/gtest.h>

#include "tidl_probe.h"

namespace jbtidltest {
namespace {

using Builder = BridgeTest;

// An empty file names the unit's input (it does not parse: it holds no
// definition); the steps build ITool with its method and parameters in
// module Kit and a coclass Tool with an entry for Use(a), both found by name
// as new objects; a package separator the model refuses (a zero byte) is
// what a null or an empty array gives too.
TEST_F(Builder, AModelBuiltFromJavaIsFoundByName) {
  TempDir dir;
  const std::string empty = dir.Write("built.idl", "\n");
  EXPECT_EQ(Probe(m_ee, "built", empty.c_str()),
            "setFile=true\n"
            "syntaxPhase=false\n"
            "popped=ITool\n"
            "base=IGXObject\n"
            "method=Use\n"
            "found=ITool another object=true\n"
            "interface=ITool object=true uuid=22222222-2222-3333-4444-555555555555 help=\n"
            "  method=Use(in long a, out long b) returns HRESULT\n"
            "lookupClass(ITool)=null\n"
            "add=another object=true size=1\n"
            "popped coclass=Tool\n"
            "lookupClass(Tool)=Tool uuid=44444444-2222-3333-4444-555555555555\n"
            "  entry=ITool.Use(a)\n"
            "popPackage2=com\n"
            "popPackage(.)=com.kit\n"
            "popPackage(0)=null\n"
            "popPackage(null) as 0=true\n"
            "popPackage(empty) as 0=true\n"
            "popGUID=22222222-2222-3333-4444-555555555555\n");
}

}  // namespace
}  // namespace jbtidltest

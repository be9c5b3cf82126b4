// Decorations: every flag with its source form, the order and separators of
// the written list, the asserted values, merging, the Java class values,
// GUID initializers and the defaults.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/session.h"
#include "model/decorations.h"

namespace {

using tidl::C_Decorations;
using tidl::GXString;
using Field = C_Decorations::Text C_Decorations::*;

// Returns the text Generate writes for a set. The default in-line binding adds no newline after
// the list, so expected strings can end at the closing bracket.
std::string Written(C_Decorations& d, tidl::DecorationBinding binding = tidl::DB_InLine) {
  std::ostringstream out;
  d.Generate(out, binding);
  return out.str();
}

// One row of the table below: a flag's number, the member holding its text, if it has one, and the
// item expected in the written list.
struct FlagCase {
  int n;
  // A null pointer to member marks a flag that is tested without any text.
  Field value;         // the text the flag carries, set to "v"
  const char* source;  // the item written back; empty: never written
};

// The rows cover 0 to 87 except 58, which is no flag. A text may be written bare, in quotes, or
// not at all: rows 54 and 55 carry one yet expect nothing. Rows such as 11, 15 and 52 show the
// default of a value the test never sets, hence helpcontext(-1).
const FlagCase kFlags[] = {
    {0, &C_Decorations::javaType, "java_type(v)"},
    {1, &C_Decorations::javaDotImpl, "java_class(v)"},
    {2, &C_Decorations::coClassImpl, "cpp_class(v)"},
    {3, &C_Decorations::package, "package(v)"},
    {4, nullptr, "local"},
    {5, nullptr, "__stdcall"},
    {6, &C_Decorations::callAs, "call_as(v)"},
    {7, nullptr, "object"},
    {8, &C_Decorations::iidIs, "iid_is(v)"},
    {9, &C_Decorations::sizeIs, "size_is(v)"},
    {10, &C_Decorations::lengthIs, "length_is(v)"},
    {11, nullptr, "pointer_default(ptr)"},
    {12, nullptr, "ptr"},
    {13, &C_Decorations::endpoint, "endpoint(\"v\")"},
    {14, &C_Decorations::helpString, "helpstring(\"v\")"},
    {15, nullptr, "helpcontext(-1)"},
    {16, &C_Decorations::version, "version(\"v\")"},
    {17, nullptr, "appobject"},
    {18, &C_Decorations::uuid, "uuid(v)"},
    {19, nullptr, "garbage_collect"},
    {20, nullptr, "in"},
    {21, nullptr, "out"},
    {22, nullptr, "inout"},
    {23, nullptr, "java_gen_only"},
    {24, nullptr, "hide"},
    {25, nullptr, "no_gen"},
    {26, nullptr, "no_cpp_gen"},
    {27, nullptr, "no_java_gen"},
    {28, nullptr, "no_java_interface_gen"},
    {29, nullptr, "no_java_wrapper_gen"},
    {30, nullptr, "no_native_c_gen"},
    {31, nullptr, "no_corba_gen"},
    {32, nullptr, "no_corba_idl_gen"},
    {33, nullptr, "no_corba_glue_gen"},
    {34, nullptr, "no_corba_proxy_gen"},
    {35, nullptr, ""},
    {36, nullptr, "no_interface_header_gen"},
    {37, nullptr, "smart_proxy"},
    {38, nullptr, "smart_cpp_proxy"},
    {39, nullptr, "smart_java_proxy"},
    {40, &C_Decorations::smartProxyData, "smart_proxy_data(v)"},
    {41, nullptr, "fixed_size"},
    {42, &C_Decorations::defaultValue, "default_value(v)"},
    {43, nullptr, "use_coclass_lock"},
    {44, nullptr, "use_module_lock"},
    {45, nullptr, "use_extension_lock"},
    {46, nullptr, ""},
    {47, nullptr, ""},
    {48, nullptr, ""},
    {49, &C_Decorations::wrapperUuid, "wrapper_uuid(v)"},
    {50, &C_Decorations::wrapperClassImpl, "cpp_wrapper_class(v)"},
    {51, &C_Decorations::throwsExceptions, "throws_exceptions(v)"},
    {52, nullptr, "extension_language(unknown)"},
    {53, nullptr, "synch_level()"},
    {54, &C_Decorations::generationDir, ""},
    {55, &C_Decorations::projectFile, ""},
    {56, &C_Decorations::nameAttr, "extension_name(v)"},
    {57, &C_Decorations::importFile, "import_file(\"v\")"},
    {59, nullptr, "pooled_object"},
    {60, &C_Decorations::pooledObjectName, "pooled_object_name(v)"},
    {61, &C_Decorations::objectPoolName, "object_pool_name(v)"},
    {62, &C_Decorations::objectPoolConfig, "object_pool_config(v)"},
    {63, nullptr, "keep_pooled_object"},
    {64, &C_Decorations::usesPooledObject, "uses_pooled_object(v)"},
    {65, nullptr, "pooled_no_reuse"},
    {66, &C_Decorations::pooledInparam, "pooled_inparam(v)"},
    {67, nullptr, "pooled_introspection"},
    {68, nullptr, ""}, {69, nullptr, ""}, {70, nullptr, ""}, {71, nullptr, ""}, {72, nullptr, ""},
    {73, nullptr, ""}, {74, nullptr, ""}, {75, nullptr, ""}, {76, nullptr, ""}, {77, nullptr, ""},
    {78, nullptr, ""}, {79, nullptr, ""}, {80, nullptr, ""}, {81, nullptr, ""}, {82, nullptr, ""},
    {83, nullptr, ""}, {84, nullptr, ""}, {85, nullptr, ""}, {86, nullptr, ""}, {87, nullptr, ""},
};

// Takes each flag through a full cycle on a fresh object: set it, check that no other flag came on
// with it, compare the written list, then clear it.
TEST(Decorations, EveryFlagSetsTestsAndWritesItsSourceForm) {
  tidl::SessionScope scope;
  // The numbers 0 to 87 are 88 values, less the gap at 58. The count catches a row that was
  // dropped by mistake.
  ASSERT_EQ(std::size(kFlags), 87u);
  for (const FlagCase& c : kFlags) {
    C_Decorations d;
    // The text must be there before Written is called, because some flags, such as uuid, throw
    // when they are set without one.
    if (c.value) d.*c.value = std::make_unique<GXString>("v");
    d.SetFlag(c.n, 1);
    EXPECT_EQ(d.IsSet(c.n), 1) << c.n;
    for (int other = 0; other < tidl::DEC_count; ++other) {
      // The number that is no flag has to be skipped, since IsSet throws for such a number instead
      // of answering 0.
      if (other != c.n && other != tidl::DEC_notAFlag) {
        ASSERT_EQ(d.IsSet(other), 0) << c.n << " sets " << other;
      }
    }
    // A flag that is never written leaves no empty brackets either: row 8 expects "[iid_is(v)]",
    // row 35 an empty string.
    std::string expected = *c.source ? std::string("[") + c.source + "]" : "";
    EXPECT_EQ(Written(d), expected) << c.n;
    d.SetFlag(c.n, 2);  // the lowest bit only: clears
    EXPECT_EQ(d.IsSet(c.n), 0) << c.n;
  }
}

TEST(Decorations, NumbersOutsideTheFlagsAreInternalErrors) {
  tidl::SessionScope scope;
  C_Decorations d;
  // 58 is the gap inside the range, 88 the first number past the last flag, and the other two lie
  // well outside on either side. Reading and setting must both refuse them.
  for (int n : {58, 88, -1, 1000}) {
    EXPECT_THROW(d.IsSet(n), tidl::C_YaccToken*) << n;
    EXPECT_THROW(d.SetFlag(n, 1), tidl::C_YaccToken*) << n;
  }
}

// Checks the layout of the list: items follow the flag numbers, a comma and a newline part them,
// and the binding decides whether a newline ends the text.
TEST(Decorations, ListOrderSeparatorsAndBindings) {
  tidl::SessionScope scope;
  C_Decorations d;
  // With no flags set, the own-line binding still ends its line, while the in-line one writes
  // nothing.
  EXPECT_EQ(Written(d, tidl::DB_OwnLine), "\n");
  EXPECT_EQ(Written(d, tidl::DB_InLine), "");
  for (int n : {tidl::DEC_spare_46, tidl::DEC_abstract_module, tidl::DEC_gen_dir, tidl::DEC_ejb_entity,
                tidl::DEC_no_corba_proxy_java_gen})
    d.SetFlag(n, 1);
  EXPECT_EQ(Written(d, tidl::DB_Class), "\n");  // only flags that are never written

  d.uuid = std::make_unique<GXString>("U");
  // The flags are set in roughly the reverse of the expected order, so the result can only come
  // from their numbers: local is 4, object 7, uuid 18, in 20 and out 21.
  for (int n : {tidl::DEC_out, tidl::DEC_in, tidl::DEC_uuid, tidl::DEC_object, tidl::DEC_local}) d.SetFlag(n, 1);
  // One level of indentation puts a tab before each item after the first. The level is shared and
  // outlives this object, so it must be lowered again before the next list, which expects no tabs.
  tidl::indent().Raise();
  EXPECT_EQ(Written(d, tidl::DB_Interface), "[local,\n\tobject,\n\tuuid(U),\n\tin,\n\tout]\n");
  EXPECT_EQ(Written(d, tidl::DB_InLine), "[local,\n\tobject,\n\tuuid(U),\n\tin,\n\tout]");
  tidl::indent().Lower();

  C_Decorations kinds;
  kinds.SetFlag(tidl::DEC_pointer_default, 1);
  kinds.SetFlag(tidl::DEC_pointer_type, 1);
  kinds.SetFlag(tidl::DEC_extension_language, 1);
  kinds.SetFlag(tidl::DEC_synch_level, 1);
  // No text is given here, so the item is written without parentheses. With the text "v" the table
  // expects throws_exceptions(v).
  kinds.SetFlag(tidl::DEC_throws_exceptions, 1);
  kinds.pointerDefault = tidl::PTR_unique;
  kinds.pointerType = tidl::PTR_ref;
  kinds.language = tidl::LANG_java_code;
  kinds.synchLevel = tidl::SYNCH_use_coclass_lock;
  EXPECT_EQ(Written(kinds),
            "[pointer_default(unique),\nref,\nthrows_exceptions,\nextension_language(java_code),\n"
            "synch_level(use_coclass_lock)]");
}

TEST(Decorations, MissingRequiredValuesAndBadPointerKindsAreInternalErrors) {
  tidl::SessionScope scope;
  // These flags cannot be written without their text. Each gets its own object, so that every
  // throw is down to a single flag.
  for (int n : {tidl::DEC_call_as, tidl::DEC_iid_is, tidl::DEC_helpstring, tidl::DEC_version, tidl::DEC_uuid}) {
    C_Decorations d;
    d.SetFlag(n, 1);
    EXPECT_THROW(Written(d), tidl::C_YaccToken*) << n;
  }
  C_Decorations unchecked;  // a value the parser always gives: written empty
  unchecked.SetFlag(tidl::DEC_java_type, 1);
  EXPECT_EQ(Written(unchecked), "[java_type()]");
  C_Decorations kind;
  kind.SetFlag(tidl::DEC_pointer_type, 1);
  // The value 3 matches no pointer kind, and writing must throw instead of leaving the item out.
  kind.pointerType = 3;
  EXPECT_THROW(Written(kind), tidl::C_YaccToken*);
}

// Merge fills gaps and keeps what the target already has, while DeepClone reproduces the source,
// pointer kinds included. Both give the target texts of its own.
TEST(Decorations, DefaultsMergeAndDeepCopy) {
  tidl::SessionScope scope;
  C_Decorations fresh;
  EXPECT_EQ(fresh.helpContext, -1);
  EXPECT_EQ(fresh.pointerDefault, tidl::PTR_ptr);
  EXPECT_EQ(fresh.pointerType, tidl::PTR_ptr);
  EXPECT_EQ(fresh.language, tidl::LANG_unknown);
  EXPECT_EQ(fresh.synchLevel, tidl::SYNCH_none);
  EXPECT_EQ(fresh.uuid, nullptr);
  EXPECT_EQ(fresh.GetName(), nullptr);
  EXPECT_EQ(fresh.GetClassName()->str(), "C_Decorations");

  C_Decorations from;
  from.SetFlag(tidl::DEC_helpcontext, 1);
  from.helpContext = 7;
  from.SetFlag(tidl::DEC_pointer_default, 1);
  from.pointerDefault = tidl::PTR_unique;
  // The language and lock level are set here without their flags, so the checks below show that
  // Merge goes by the values themselves.
  from.language = tidl::LANG_cpp_code;
  from.synchLevel = tidl::SYNCH_use_no_lock;
  from.package = std::make_unique<GXString>("p.q");
  from.javaClass = std::make_unique<GXString>("J");
  from.guid = std::make_unique<GXString>("G");

  C_Decorations into;
  // The package and the lock level clash with the source's and must survive the merge. The local
  // flag shows that flags are united, not replaced.
  into.package = std::make_unique<GXString>("mine");
  into.SetFlag(tidl::DEC_local, 1);
  into.synchLevel = tidl::SYNCH_use_module_lock;
  into.Merge(&from);
  // Merging null changes nothing: the checks that follow still find the result of the first merge.
  into.Merge(nullptr);
  EXPECT_TRUE(into.IsSet(tidl::DEC_helpcontext) && into.IsSet(tidl::DEC_pointer_default) && into.IsSet(tidl::DEC_local));
  EXPECT_EQ(into.helpContext, 7);
  EXPECT_EQ(into.pointerDefault, tidl::PTR_ptr);  // pointer kinds are not merged
  EXPECT_EQ(into.language, tidl::LANG_cpp_code);
  EXPECT_EQ(into.synchLevel, tidl::SYNCH_use_module_lock);  // had its own
  EXPECT_EQ(into.package->str(), "mine");
  EXPECT_EQ(into.javaClass->str(), "J");
  EXPECT_EQ(into.guid->str(), "G");
  // The texts are equal but the objects differ, since each set owns its texts through a
  // unique_ptr.
  EXPECT_NE(into.javaClass.get(), from.javaClass.get());

  tidl::DeepContext context;
  auto copy = from.DeepClone(context);
  EXPECT_EQ(copy->helpContext, 7);
  EXPECT_EQ(copy->pointerDefault, tidl::PTR_unique);
  EXPECT_TRUE(copy->IsSet(tidl::DEC_helpcontext));
  EXPECT_EQ(copy->package->str(), "p.q");
  EXPECT_NE(copy->package.get(), from.package.get());
  EXPECT_EQ(copy->uuid, nullptr);
}

TEST(Decorations, JavaClassValuesAndGuidInitializers) {
  tidl::SessionScope scope;
  C_Decorations d;
  // One dotted name yields three forms: the name as given, the same with slashes, and the part
  // after the last dot.
  d.SetJavaImpl(std::make_unique<GXString>("a.b.C"));
  EXPECT_EQ(d.javaDotImpl->str(), "a.b.C");
  EXPECT_EQ(d.javaImpl->str(), "a/b/C");
  EXPECT_EQ(d.javaImplBase->str(), "C");
  // A second call replaces the earlier forms. Without a dot, the slashed form and the base are
  // both the whole name.
  d.SetJavaImpl(std::make_unique<GXString>("Plain"));
  EXPECT_EQ(d.javaImpl->str(), "Plain");
  EXPECT_EQ(d.javaImplBase->str(), "Plain");
  EXPECT_THROW(d.SetJavaImpl(nullptr), tidl::C_YaccToken*);

  EXPECT_THROW(d.FormatGUID(), tidl::C_YaccToken*);  // no uuid flag
  d.SetFlag(tidl::DEC_uuid, 1);
  EXPECT_THROW(d.FormatGUID(), tidl::C_YaccToken*);  // no uuid text
  // The first three groups become one number each. The remaining sixteen digits are cut into pairs
  // for eight bytes, so a64f gives 0xa6,0x4f.
  d.uuid = std::make_unique<GXString>("2cb7f1a0-d852-11d0-a64f-006097056c40");
  std::ostringstream out;
  d.GenGUID(out);
  EXPECT_EQ(out.str(), "0x2cb7f1a0,0xd852,0x11d0,{0xa6,0x4f,0x00,0x60,0x97,0x05,0x6c,0x40}");
  // The initializer is kept after its first use, so a uuid changed later does not alter it: the
  // text still begins with 0x2cb7f1a0.
  d.uuid = std::make_unique<GXString>("FFFFFFFF-d852-11d0-a64f-006097056c40");
  d.FormatGUID();  // built once
  EXPECT_EQ(d.guid->str(), out.str());

  // The wrapper's initializer comes from its own text even though the other one is already built,
  // and the digits keep their case.
  d.SetFlag(tidl::DEC_wrapper_uuid, 1);
  d.wrapperUuid = std::make_unique<GXString>("ABCDEF01-2345-6789-abcd-ef0123456789");
  std::ostringstream wrapper;
  d.GenWrapperGUID(wrapper);
  EXPECT_EQ(wrapper.str(), "0xABCDEF01,0x2345,0x6789,{0xab,0xcd,0xef,0x01,0x23,0x45,0x67,0x89}");
  C_Decorations shortUuid;
  shortUuid.SetFlag(tidl::DEC_uuid, 1);
  shortUuid.uuid = std::make_unique<GXString>("2cb7f1a0-d852");
  EXPECT_THROW(shortUuid.FormatGUID(), tidl::C_YaccToken*);
}

// A parameter has one direction whatever mix of flags it carries: in wins over out, out wins over
// inout, and no flag at all counts as in.
TEST(Decorations, ParameterDirections) {
  tidl::SessionScope scope;
  struct Case {
    std::vector<int> flags;
    const char* corba;
    const char* ms;
  };
  const Case cases[] = {
      {{}, "in", "[in]"},
      {{tidl::DEC_in, tidl::DEC_out}, "in", "[in]"},
      {{tidl::DEC_out}, "out", "[out]"},
      {{tidl::DEC_inout, tidl::DEC_out}, "out", "[out]"},
      {{tidl::DEC_inout}, "inout", "[in/out]"},
  };
  for (const Case& c : cases) {
    C_Decorations d;
    for (int n : c.flags) d.SetFlag(n, 1);
    std::ostringstream corba, ms, cpp;
    d.GenCorbaMod(corba);
    d.GenMSMod(ms);
    d.GenCorbaCppMod(cpp);
    EXPECT_EQ(corba.str(), c.corba);
    EXPECT_EQ(ms.str(), c.ms);
    // The C++ form writes nothing for any of these cases.
    EXPECT_EQ(cpp.str(), "");
  }
}

}  // namespace

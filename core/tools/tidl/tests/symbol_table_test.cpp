// The symbol table: keys by class and short name, look-ups with and
// without a class, the first-inserted rule, removal and insertion order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/symbol_table.h"
#include "model/type_decl.h"

namespace {

using tidl::C_SymbolTable;
using tidl::C_TypeSpec;
using tidl::GXString;

// A type that reports a class name of its own, as interfaces and coclasses do.
struct Named : tidl::C_TypeDecl {
  Named(const char* className, const char* name) : m_kind(className) { SetName(std::make_unique<GXString>(name)); }
  GXString* GetClassName() override { return &m_kind; }
  GXString m_kind;
};

C_TypeSpec* Find(const C_SymbolTable& table, const char* name, const char* className = nullptr) {
  C_TypeSpec* found = nullptr;
  GXString kind(className ? className : "");
  return table.Lookup(name, &found, className ? &kind : nullptr) ? found : nullptr;
}

std::vector<std::string> Keys(const C_SymbolTable& table) {
  std::vector<std::string> keys;
  for (const auto& entry : table) keys.push_back(entry.key);
  return keys;
}

TEST(SymbolTable, KeysAndLookupsByClassAndName) {
  Named iface("C_Interface", "IFoo"), strct("C_TypeSpec", "IFoo"), dotted("C_TypeSpec", "m.Bar");
  Named fooBar("C_TypeSpec", "FooBar"), xfoo("C_TypeSpec", "XFoo");
  tidl::C_TypeDecl noName;
  C_SymbolTable table;
  for (C_TypeSpec* t : {static_cast<C_TypeSpec*>(&iface), static_cast<C_TypeSpec*>(&strct),
                        static_cast<C_TypeSpec*>(&dotted), static_cast<C_TypeSpec*>(&fooBar),
                        static_cast<C_TypeSpec*>(&xfoo), static_cast<C_TypeSpec*>(&noName)})
    table.Add(t);
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"C_Interface::IFoo", "C_TypeSpec::IFoo", "C_TypeSpec::Bar",
                                                   "C_TypeSpec::FooBar", "C_TypeSpec::XFoo"}));
  C_TypeSpec* found = nullptr;
  EXPECT_EQ(table.Lookup("C_Interface::IFoo", &found), 1);
  EXPECT_EQ(found, &iface);
  EXPECT_EQ(table.Lookup("IFoo", &found), 0);  // not a complete key

  struct Case {
    const char* name;
    const char* className;
    C_TypeSpec* expected;
  };
  const Case cases[] = {
      {"IFoo", "C_Interface", &iface},
      {"IFoo", "C_TypeSpec", &strct},
      {"IFoo", nullptr, &iface},  // the first inserted of the two
      {"IFoo", "C_Class", nullptr},
      {"Bar", nullptr, &dotted},
      {"m.Bar", "C_TypeSpec", &dotted},
      {"x.Bar", nullptr, &dotted},  // the prefix is cut whatever it is
      {"C_TypeSpec::Bar", nullptr, nullptr},  // a key is not a name
      {"Foo", nullptr, nullptr},  // neither ::FooBar nor ::XFoo
      {"FooBar", nullptr, &fooBar},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(table, c.name, c.className), c.expected) << c.name << " / " << (c.className ? c.className : "-");
  EXPECT_EQ(table.Lookup("IFoo", nullptr, nullptr), 0);
  EXPECT_EQ(table.Lookup(nullptr, &found, nullptr), 0);
}

TEST(SymbolTable, ReplacementRemovalAndOrder) {
  Named first("C_TypeSpec", "T"), second("C_TypeSpec", "T"), iface("C_Interface", "T"), other("C_Class", "U");
  C_SymbolTable table;
  table.Add(&first);
  table.Add(&iface);
  table.Add(&other);
  table.Add(&second);  // same key: replaces the first in its place
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"C_TypeSpec::T", "C_Interface::T", "C_Class::U"}));
  EXPECT_EQ(Find(table, "T", "C_TypeSpec"), &second);
  EXPECT_EQ(Find(table, "T"), &second);
  EXPECT_EQ(table.RemoveType(&first), 0);

  C_SymbolTable copy(table);  // entered again, same order, same types
  EXPECT_EQ(Keys(copy), Keys(table));

  EXPECT_TRUE(table.Remove("C_TypeSpec::T"));
  EXPECT_FALSE(table.Remove("C_TypeSpec::T"));
  EXPECT_EQ(Find(table, "T"), &iface);  // now the first inserted match
  table.Add(&first);                    // back in, after the interface
  EXPECT_EQ(Find(table, "T"), &iface);
  EXPECT_EQ(table.RemoveType(&iface), 1);
  EXPECT_EQ(Find(table, "T"), &first);
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"C_Class::U", "C_TypeSpec::T"}));
  EXPECT_EQ(Find(copy, "T"), &second);  // the copy is its own table
}

// A guard against look-ups that walk the table: 100,000 types entered and
// each found by name, with and without a class, beside the same work on a
// plain hash map in the same run. A walk is thousands of times slower than
// the map; the table's indexes keep it within a few times of it however
// busy the machine is, so the guard compares the two instead of reading a
// clock against a fixed limit. The best of three runs of each counts.
TEST(SymbolTable, ManyTypesStayFast) {
  constexpr int kTypes = 100000;
  std::vector<std::unique_ptr<Named>> types;
  std::vector<std::string> classes;
  types.reserve(kTypes);
  for (int i = 0; i < kTypes; ++i) {
    classes.push_back(i % 3 ? "C_TypeSpec" : "C_Interface");
    types.push_back(std::make_unique<Named>(classes.back().c_str(), ("T" + std::to_string(i)).c_str()));
  }
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
  auto runTable = [&] {
    const auto start = Clock::now();
    C_SymbolTable table;
    for (auto& t : types) table.Add(t.get());
    int found = 0;
    for (int i = 0; i < kTypes; ++i) {
      std::string name = "T" + std::to_string(i);
      found += Find(table, name.c_str()) == types[static_cast<size_t>(i)].get();
      found += Find(table, name.c_str(), classes[static_cast<size_t>(i)].c_str()) == types[static_cast<size_t>(i)].get();
    }
    EXPECT_EQ(found, 2 * kTypes);
    return seconds(start);
  };
  auto runMap = [&] {
    const auto start = Clock::now();
    std::unordered_map<std::string, C_TypeSpec*> byName, byKey;
    for (int i = 0; i < kTypes; ++i) {
      std::string name = "T" + std::to_string(i);
      byKey.emplace(classes[static_cast<size_t>(i)] + "::" + name, types[static_cast<size_t>(i)].get());
      byName.emplace(std::move(name), types[static_cast<size_t>(i)].get());
    }
    int found = 0;
    for (int i = 0; i < kTypes; ++i) {
      std::string name = "T" + std::to_string(i);
      found += byName.find(name)->second == types[static_cast<size_t>(i)].get();
      found += byKey.find(classes[static_cast<size_t>(i)] + "::" + name)->second == types[static_cast<size_t>(i)].get();
    }
    EXPECT_EQ(found, 2 * kTypes);
    return seconds(start);
  };
  double table = 1e9, map = 1e9;
  for (int run = 0; run < 3; ++run) {
    map = std::min(map, runMap());
    table = std::min(table, runTable());
    if (table > 5.0 && table > 20 * map) break;  // plainly a walk: no need to repeat
  }
  std::printf("symbol table %.3f s, plain hash map %.3f s (%.1fx)\n", table, map, table / map);
  EXPECT_LT(table, 20 * map);
}

}  // namespace

namespace {

// Interfaces and coclasses also stand under their package-qualified name:
// that key answers the dotted name (with a class or without), never the
// short one, and a later type of the same qualified name takes the entry
// over; a copy of the table keeps both kinds of key.
TEST(SymbolTable, QualifiedNameEntries) {
  Named first("C_Interface", "IFoo"), second("C_Interface", "IFoo"), other("C_TypeSpec", "Foo");
  C_SymbolTable table;
  table.Add(&first);
  table.AddUnder("com.x.IFoo", &first);
  table.Add(&other);
  EXPECT_EQ(Find(table, "com.x.IFoo"), &first);
  EXPECT_EQ(Find(table, "com.x.IFoo", "C_Interface"), &first);
  EXPECT_EQ(Find(table, "IFoo"), &first);  // through its plain entry
  EXPECT_EQ(Find(table, "Foo"), &other);

  table.AddUnder("com.x.IFoo", &second);
  EXPECT_EQ(Find(table, "com.x.IFoo"), &second);
  EXPECT_EQ(Find(table, "IFoo"), &first);
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"C_Interface::IFoo", "com.x.IFoo", "C_TypeSpec::Foo"}));

  C_SymbolTable copy(table);
  EXPECT_EQ(Keys(copy), Keys(table));
  EXPECT_EQ(Find(copy, "com.x.IFoo"), &second);
  EXPECT_EQ(table.RemoveType(&second), 1);
  EXPECT_EQ(Find(table, "com.x.IFoo"), nullptr);
}

}  // namespace

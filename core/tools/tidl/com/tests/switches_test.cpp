// The switches wrapper over a GXParser's compiler state.
#include "initialised.h"

namespace tidlobjtest {
namespace {

TEST(TidlObjSwitches, EachIdReachesItsFlag) {
  Initialised m;
  ASSERT_TRUE(m.switches);
  using Flag = bool tidl::GlobalSwitches::*;
  // The index is the switch id, so the order matters: 0 is genEJBStub, 10 is genEJBRMICorbaBridge.
  // Id 9 has no flag and is tested apart below.
  const Flag flags[] = {&tidl::GlobalSwitches::genEJBStub,       &tidl::GlobalSwitches::genEJBQCPStub,
                        &tidl::GlobalSwitches::genEJBRef,        &tidl::GlobalSwitches::genEJBHomeImpl,
                        &tidl::GlobalSwitches::genEJBHomeFac,    &tidl::GlobalSwitches::genEJBQCPSkel,
                        &tidl::GlobalSwitches::creatingToStdout, &tidl::GlobalSwitches::compileJava,
                        &tidl::GlobalSwitches::quiet,            nullptr,
                        &tidl::GlobalSwitches::genEJBRMICorbaBridge};
  for (unsigned long id = 0; id < std::size(flags); ++id) {
    if (!flags[id]) continue;
    // The lowest bit decides: 1 and 3 set, 0 and 2 clear.
    for (char value : {1, 2, 3, 0}) {
      EXPECT_EQ(m.switches->SetSwitch(id, value), GX_OK);
      // Value 2 is the telling case: it is not zero, yet its lowest bit is clear, so the flag must
      // go back to false.
      EXPECT_EQ(m.Model().*flags[id], (value & 1) != 0) << "id " << id << " value " << int(value);
      // The values end with 0, which leaves each flag clear for the next id; otherwise this check
      // would trip over flags set earlier.
      for (unsigned long other = 0; other < std::size(flags); ++other)
        if (other != id && flags[other]) {
          EXPECT_FALSE(m.Model().*flags[other]) << id << " moved " << other;
        }
    }
  }
  // 9 only silences.
  EXPECT_EQ(m.Model().level, 3u);
  // Setting leaves the level at 3, clearing takes it to 0, and setting again does not bring 3
  // back.
  EXPECT_EQ(m.switches->SetSwitch(9, 1), GX_OK);
  EXPECT_EQ(m.Model().level, 3u);
  EXPECT_EQ(m.switches->SetSwitch(9, 0), GX_OK);
  EXPECT_EQ(m.switches->SetSwitch(9, 1), GX_OK);
  EXPECT_EQ(m.Model().level, 0u);

  testing::internal::CaptureStdout();
  // 11 is the first id past the table. The refusal shows in three places: the result, the printed
  // line and the error object.
  EXPECT_EQ(m.switches->SetSwitch(11, 1), 0x8024000Du);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNSUPPORTED SWITCH: 11\n");
  EXPECT_EQ(ErrorOf(m.switches.get()).code, 0x8024000Du);

  // Ids 8 and 6 are quiet and creatingToStdout, set here so that the reset has something to clear.
  m.switches->SetSwitch(8, 1);
  m.switches->SetSwitch(6, 1);
  EXPECT_EQ(m.switches->ResetSwitchFlags(), GX_OK);
  EXPECT_FALSE(m.Model().quiet);
  EXPECT_FALSE(m.Model().creatingToStdout);
  EXPECT_TRUE(m.Model().mapParameters);
  // The reset does not restore the level: it stays at the 0 that switch 9 left.
  EXPECT_EQ(m.Model().level, 0u);

  // Marker values: the refused getters must leave both as they are.
  char value = 5;
  unsigned long size = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.switches->GetSwitch(0, &value), 0x8024000Du);
  EXPECT_EQ(m.switches->GetPreprocessorSwitches(&size), 0x8024000Du);
  // Neither message ends in a newline, so the two run together.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "NOT IMPLEMENTED:\tGXSwitches::GetSwitchNOT IMPLEMENTED:\tGXSwitches::GetPreprocessorSwitches");
  EXPECT_EQ(value, 5);
  EXPECT_EQ(size, 9u);

  char path[] = "/a/classes";
  EXPECT_EQ(m.switches->SetClassPath(path), GX_OK);
  EXPECT_STREQ(m.Model().classPath.c_str(), "/a/classes");
  // A null path is accepted and empties the stored one.
  EXPECT_EQ(m.switches->SetClassPath(nullptr), GX_OK);
  EXPECT_TRUE(m.Model().classPath.empty());
  EXPECT_EQ(m.switches->SetCP(path), GX_OK);
  EXPECT_EQ(m.switches->SetDir(path), GX_OK);
  EXPECT_STREQ(m.Model().cp.c_str(), "/a/classes");
  EXPECT_STREQ(m.Model().dir.c_str(), "/a/classes");
}

// Only -D and -I words pass, each one preprocessor argument; anything else
// refuses the whole text and changes nothing.
TEST(TidlObjSwitches, PreprocessorSwitchesTakeOnlyDefinesAndIncludes) {
  Initialised m;
  struct Step {
    const char* text;  // null: a null text
    HRESULT result;
    const char* switches;
    std::vector<std::string> items;
  };
  // The steps share one object, so each row expects what the earlier ones left. The text keeps
  // words as written, with one space after each, while the items get a capital letter: "-dY=1
  // -ilow" is stored as "-dY=1 -ilow " and gives "-DY=1" and "-Ilow". A refused row repeats the
  // previous state, even where its first word alone would pass. Null is refused, but an empty text
  // clears everything.
  const Step steps[] = {
      {"-DX", GX_OK, "-DX ", {"-DX"}},
      {"-I/usr/include", GX_OK, "-DX -I/usr/include ", {"-DX", "-I/usr/include"}},
      {"-dY=1  -ilow", GX_OK, "-DX -I/usr/include -dY=1 -ilow ", {"-DX", "-I/usr/include", "-DY=1", "-Ilow"}},
      {"-DZ -o /tmp/evil", GXE_NOTAVAILABLE, "-DX -I/usr/include -dY=1 -ilow ", {"-DX", "-I/usr/include", "-DY=1", "-Ilow"}},
      {"; rm -rf /", GXE_NOTAVAILABLE, "-DX -I/usr/include -dY=1 -ilow ", {"-DX", "-I/usr/include", "-DY=1", "-Ilow"}},
      {"-D", GXE_NOTAVAILABLE, "-DX -I/usr/include -dY=1 -ilow ", {"-DX", "-I/usr/include", "-DY=1", "-Ilow"}},
      {nullptr, GXE_NOTAVAILABLE, "-DX -I/usr/include -dY=1 -ilow ", {"-DX", "-I/usr/include", "-DY=1", "-Ilow"}},
      {"", GX_OK, "", {}},
  };
  for (const Step& s : steps) {
    std::string text = s.text ? s.text : "";
    // The call takes a writable char*, hence the string copy; a null text is passed on as null,
    // not as the empty string used for messages.
    EXPECT_EQ(m.switches->SetPreprocessorSwitches(s.text ? text.data() : nullptr), s.result) << text;
    EXPECT_STREQ(m.Model().preprocessorSwitches.c_str(), s.switches) << text;
    EXPECT_EQ(m.Model().preprocessorItems, s.items) << text;
    EXPECT_EQ(m.Model().hasPreprocessorSwitches, !s.items.empty()) << text;
  }
}

}  // namespace
}  // namespace tidlobjtest

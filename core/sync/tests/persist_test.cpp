// The synchroniser's persistent files: the base name, the chunk maps, the
// index slots and generation number, and the bundle a new backup takes in
// (decoded whole before a file is touched; files private, no link followed).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dsync_messages.h"
#include "dsync_persist.h"
#include "gx/bigendian.h"

namespace fs = std::filesystem;

namespace {

// Each object owns one fresh directory, which is deleted when it goes out of scope, also when a
// failed ASSERT leaves the test early.
struct TempDir {
  TempDir() {
    // mkdtemp writes the unique letters over the X's, so the template has to be a writable array.
    char name[] = "/tmp/gx_dsync_persistXXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    // With an error_code remove_all reports a failure instead of throwing out of the destructor.
    // It removes a symbolic link itself, not what the link points to.
    std::error_code error;
    fs::remove_all(path, error);
  }
  std::string path;
};

// A bundle of an index image of `size` bytes whose generation is `generation`.
std::vector<uint8_t> Bundle(uint32_t size, uint16_t generation) {
  // A big-endian 32-bit size comes first, then the zeroed image: Bundle(16, 3) is 20 bytes long.
  std::vector<uint8_t> bytes(4 + size, 0);
  gx::be::put32(bytes.data(), size);
  // The generation is 16 bits at offset 6 of the image, so an image under 8 bytes has no room for
  // it.
  if (size >= 8) gx::be::put16(bytes.data() + 4 + 6, generation);
  return bytes;
}

}  // namespace

TEST(Persistence, TheBaseNameIsTheHostAndPortInPaddedHexadecimal) {
  std::string name;
  // 0x0A000001 has seven hexadecimal digits and is padded to eight with a space, not a zero; port
  // 8080 is 1f90.
  ASSERT_TRUE(GXDSyncPersistence::BaseName("/var/gx", 0x0A000001, 8080, &name));
  EXPECT_EQ(name, "/var/gx/Synch/GX a000001.1f90");
  ASSERT_TRUE(GXDSyncPersistence::BaseName("/b", 0xC0A80102, 0x12345, &name));
  EXPECT_EQ(name, "/b/Synch/GXc0a80102.12345");
  // "/Synch/GX", the eight-wide host and the dot add 18 characters to the 240, which makes 258
  // before the port. Such a name is refused, not cut short.
  EXPECT_FALSE(GXDSyncPersistence::BaseName(std::string(240, 'x').c_str(), 1, 1, &name)) << "does not fit";
  EXPECT_FALSE(GXDSyncPersistence::BaseName(nullptr, 1, 1, &name));
  GXDSyncPersistence pers;
  EXPECT_EQ(pers.Init(nullptr, 1, 1, 64, nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(pers.Init(std::string(250, 'x').c_str(), 1, 1, 64, nullptr), GXE_NOTAVAILABLE);
}

TEST(Persistence, ChunkMaps) {
  // Bit 0 is the highest bit of the first byte and the search looks for clear bits; here these are
  // bits 8 to 11.
  const uint8_t map[] = {0xFF, 0x0F};
  struct Case {
    unsigned long start, upto;
    uint16_t wanted;
    long found;
  };
  // The end is inclusive: up to bit 10 there are three clear bits, one short of the four wanted.
  // From bit 9 exactly three remain, and an end before the start finds nothing.
  for (const Case& c : {Case{0, 15, 4, 8}, Case{0, 15, 5, -1}, Case{0, 15, 1, 8}, Case{9, 15, 3, 9},
                        Case{0, 10, 4, -1}, Case{10, 9, 1, -1}}) {
    EXPECT_EQ(GXDSyncPersistence::SearchBitmap(map, c.start, c.upto, c.wanted), c.found)
        << c.start << ".." << c.upto << " wanted " << c.wanted;
  }
  // The one set bit is bit 16. Bits 3 to 15 make a run of 13 across a byte border, and bits 17 to
  // 23 a run of 7.
  const uint8_t clear[3] = {0, 0, 0x80};
  EXPECT_EQ(GXDSyncPersistence::SearchBitmap(clear, 3, 23, 13), 3) << "whole clear bytes count at once";
  EXPECT_EQ(GXDSyncPersistence::SearchBitmap(clear, 3, 23, 14), -1) << "the set bit breaks the run";
  EXPECT_EQ(GXDSyncPersistence::SearchBitmap(clear, 16, 23, 7), 17) << "the run starts after the set bit";
  uint8_t bits[3] = {0, 0, 0};
  // Unlike in SearchBitmap, the last argument is a count: seven bits from bit 3 are bits 3 to 9,
  // five in the first byte and two in the second.
  GXDSyncPersistence::SetBitmap(bits, 3, 7);
  EXPECT_EQ(bits[0], 0x1F);
  EXPECT_EQ(bits[1], 0xC0);
  GXDSyncPersistence::SetBitmap(bits, 8, 16);
  EXPECT_EQ(bits[1], 0xFF);
  EXPECT_EQ(bits[2], 0xFF);
  // Bits 4 to 21 are cleared, so bit 3 survives in the first byte and bits 22 and 23 in the last.
  GXDSyncPersistence::ResetBitmap(bits, 4, 18);
  EXPECT_EQ(bits[0], 0x10);
  EXPECT_EQ(bits[1], 0x00);
  EXPECT_EQ(bits[2], 0x03);
}

TEST(Persistence, TheGenerationWrapsAndWithoutAnImageNothingChanges) {
  GXDSyncPersistence pers;
  uint16_t next = 7;
  HRESULT hr = GX_OK;
  EXPECT_FALSE(pers.NextGeneration(&next, &hr)) << "no image";
  // Setting a generation with no image is accepted as a success, but it must not create an image.
  EXPECT_EQ(pers.SetGeneration(9), GX_OK);
  EXPECT_FALSE(pers.HasImage());
  std::vector<uint8_t> image(32, 0);
  gx::be::put16(image.data() + 6, 65535);
  pers.SetImageForTest(image, 22, 0, 8, 28);
  ASSERT_TRUE(pers.NextGeneration(&next, &hr));
  // The 16-bit counter goes from 65535 to 0 without an error, and the new value is stored in the
  // image as well as returned.
  EXPECT_EQ(next, 0);
  EXPECT_EQ(pers.Generation(), 0);
  EXPECT_EQ(pers.SetGeneration(41), GX_OK);
  EXPECT_EQ(pers.Generation(), 41);
}

TEST(Persistence, IndexSlotsAreLinkedUnderTheirParentAndFoundByName) {
  GXDSyncPersistence pers;
  constexpr uint16_t kHeader = 22, kName = 8, kSlot = 28;
  // Slot 0 is the parent; the free list is empty.
  pers.SetImageForTest(std::vector<uint8_t>(kHeader + kSlot, 0), kHeader, 0, kName, kSlot);
  // With no free slot to reuse, an allocation appends one to the image and puts it at the head of
  // the parent's child chain.
  const long a = pers.AllocIndxChld(0);
  const long b = pers.AllocIndxChld(0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // This is a copy: edits to it reach the object only through SetImageForTest.
  std::vector<uint8_t> image = pers.Image();
  ASSERT_EQ(image.size(), kHeader + 3u * kSlot);
  // After its 8 name bytes a slot holds the access offset at +8, the first child at +12 and the
  // next sibling at +16, each 32 bits big-endian. The parent's child field is thus at 22 + 8 + 12
  // = 42.
  EXPECT_EQ(gx::be::get32(image.data() + kHeader + kName + 12), 2u) << "the newest is the first child";
  EXPECT_EQ(gx::be::get32(image.data() + kHeader + 2 * kSlot + kName + 16), 1u) << "its sibling the older";
  // Names, as a store would write them, are found through the chain.
  std::memcpy(image.data() + kHeader + kSlot, "alpha", 6);
  std::memcpy(image.data() + kHeader + 2 * kSlot, "beta", 5);
  gx::be::put32(image.data() + 18, 0);
  pers.SetImageForTest(image, kHeader, 0, kName, kSlot);
  EXPECT_EQ(pers.GetChildSlot(0, "alpha"), 1);
  EXPECT_EQ(pers.GetChildSlot(0, "beta"), 2);
  EXPECT_EQ(pers.GetChildSlot(0, "gamma"), -1);
  EXPECT_EQ(pers.GetChildSlot(9, "alpha"), -1) << "a slot past the image";
  // A chain that loops ends.
  gx::be::put32(image.data() + kHeader + kSlot + kName + 16, 2);
  pers.SetImageForTest(image, kHeader, 0, kName, kSlot);
  EXPECT_EQ(pers.GetChildSlot(0, "gamma"), -1);
  // The access offset of a slot is written through.
  pers.UpdateAccessTime(1, 0x01020304);
  EXPECT_EQ(gx::be::get32(pers.Image().data() + kHeader + kSlot + kName + 8), 0x01020304u);
  // Without sizes that hold a slot nothing is allocated.
  GXDSyncPersistence empty;
  // The image has 64 bytes, so it is the zero sizes that make the allocation fail, not a lack of
  // data.
  empty.SetImageForTest(std::vector<uint8_t>(64, 0), 0, 0, 0, 0);
  EXPECT_EQ(empty.AllocIndxChld(0), -1);
}

TEST(Persistence, ABundleIsDecodedWholeBeforeAnyFileIsWritten) {
  TempDir dir;
  GXDSyncPersistence pers;
  std::vector<std::string> logged;
  ASSERT_EQ(pers.Init(dir.path.c_str(), 0x0A000001, 8080,
                      64, [&](unsigned long id, const std::string& text) { logged.push_back(std::to_string(id) + text); }),
            GX_OK);
  const std::string index = dir.path + "/Synch/GX a000001.1f90.idx";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The size field says 16 in both: one bundle carries 17 bytes after it, the other 15. Decoding
  // wants an exact match.
  std::vector<uint8_t> longer = Bundle(16, 3);
  longer.push_back(0);
  std::vector<uint8_t> shorter = Bundle(16, 3);
  shorter.pop_back();
  for (const Case& c : {Case{"empty", {}}, Case{"no full size", {0, 0, 0}}, Case{"size past the end", shorter},
                        Case{"trailing bytes", longer}, Case{"size over the limit", {0xFF, 0xFF, 0xFF, 0xFF}}}) {
    GXDSPersBundle bundle;
    const char* failed = nullptr;
    EXPECT_FALSE(pers.DecodeBundle(c.bytes.data(), c.bytes.size(), &bundle, &failed)) << c.what;
    EXPECT_NE(failed, nullptr) << c.what;
  }
  // Neither Init nor a refused decode creates the directory; that is left to ApplyBundle.
  EXPECT_FALSE(fs::exists(dir.path + "/Synch")) << "nothing was touched";
  EXPECT_FALSE(pers.HasImage());

  const std::vector<uint8_t> good = Bundle(16, 3);
  GXDSPersBundle bundle;
  const char* failed = nullptr;
  // The message is streamed only if the assertion fails, so failed may still be null on success.
  ASSERT_TRUE(pers.DecodeBundle(good.data(), good.size(), &bundle, &failed)) << failed;
  pers.ApplyBundle(std::move(bundle));
  ASSERT_TRUE(pers.HasImage());
  EXPECT_EQ(pers.Generation(), 3);
  // The file holds the bare image; the four size bytes belong to the bundle alone.
  EXPECT_EQ(fs::file_size(index), 16u);
  struct stat st{};
  ASSERT_EQ(stat(index.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir.path + "/Synch").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The generation message rewrites the file; the next generation wraps.
  EXPECT_EQ(pers.SetGeneration(65535), GX_OK);
  uint16_t next = 1;
  HRESULT hr = GX_OK;
  ASSERT_TRUE(pers.NextGeneration(&next, &hr));
  EXPECT_EQ(next, 0);
  std::vector<uint8_t> packed;
  ASSERT_TRUE(pers.PackBundle(&packed));
  // Packing puts the size back in front and carries the current generation, now 0 after the wrap.
  EXPECT_EQ(packed, Bundle(16, 0)) << "what a new backup is sent";
  EXPECT_TRUE(logged.empty());
}

TEST(Persistence, AFileReachedThroughALinkIsNotFollowed) {
  TempDir dir;
  fs::create_directories(dir.path + "/Synch");
  const std::string target = dir.path + "/elsewhere";
  { std::FILE* f = std::fopen(target.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  // The link sits at the exact path of the index file, so opening it by name would lead to the
  // target.
  fs::create_symlink(target, dir.path + "/Synch/GX a000001.1f90.idx");
  GXDSyncPersistence pers;
  std::vector<unsigned long> logged;
  ASSERT_EQ(pers.Init(dir.path.c_str(), 0x0A000001, 8080, 64,
                      [&](unsigned long id, const std::string&) { logged.push_back(id); }),
            GX_OK);
  const std::vector<uint8_t> good = Bundle(16, 3);
  GXDSPersBundle bundle;
  const char* failed = nullptr;
  // Decoding succeeds because it looks at no file; the link is met in ApplyBundle.
  ASSERT_TRUE(pers.DecodeBundle(good.data(), good.size(), &bundle, &failed));
  pers.ApplyBundle(std::move(bundle));
  // ApplyBundle returns no status here: a file that can't be opened shows as a missing image and
  // one logged message.
  EXPECT_FALSE(pers.HasImage());
  EXPECT_EQ(logged, (std::vector<unsigned long>{GXMSG_DSYNC_PERS_OPEN}));
  // Four bytes are the length of "keep": the target was neither truncated nor overwritten with the
  // 16-byte image.
  EXPECT_EQ(fs::file_size(target), 4u) << "the link's target is untouched";
  // A Synch that is a link is not followed either.
  TempDir other;
  fs::create_directory_symlink(dir.path + "/Synch", other.path + "/Synch");
  GXDSyncPersistence linked;
  // Both objects log into the same vector, so it is emptied before the second one runs.
  logged.clear();
  ASSERT_EQ(linked.Init(other.path.c_str(), 0x0A000001, 8080, 64,
                        [&](unsigned long id, const std::string&) { logged.push_back(id); }),
            GX_OK);
  GXDSPersBundle again;
  ASSERT_TRUE(linked.DecodeBundle(good.data(), good.size(), &again, &failed));
  linked.ApplyBundle(std::move(again));
  EXPECT_FALSE(linked.HasImage());
  EXPECT_EQ(logged, (std::vector<unsigned long>{GXMSG_DSYNC_PERS_OPEN}));
}

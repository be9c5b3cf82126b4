// Reading tile output back: the tree of tiles, records and cells, record
// moves, and a page written by the template module's tile evaluation read
// back into the same tree.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/factory.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template_data.h"
#include "gx/template_module.h"
#include "gx/tile_reader.h"

namespace {

// A failed read is reported but still returned, possibly as null, which is why tests assert the
// root before they use it.
GXPtr<IGXTile> Read(const std::string& markup, IGXContext* context = nullptr) {
  GXPtr<IGXTile> root;
  EXPECT_EQ(GXProcessOutputData(context, 0, reinterpret_cast<const unsigned char*>(markup.data()), markup.size(),
                                root.put()),
            GX_OK);
  return root;
}

// Folds result and text into one string: a failure comes back as its decimal code in angle
// brackets, so one comparison covers both. The buffer starts full of 'X', so a value written
// without a terminator would show trailing X characters.
std::string Value(IGXTile* tile, const char* name, unsigned long size = 64) {
  std::string buffer(size, 'X');
  HRESULT hr = tile->GetTileValue(name, buffer.data(), size);
  return hr == GX_OK ? std::string(buffer.c_str()) : "<" + std::to_string(hr) + ">";
}

// The tile's opening mark starts record 1 and each record mark starts the next, so two record
// marks make three records. The cell "only2" exists in record 2 alone, and "title" lies outside
// the tile and belongs to the root.
const std::string kThreeRows =
    "head <gdcell id=\"title\">Orders</gdcell>"
    "<gdtile id=\"rows\"><gdcell id=\"n\">1</gdcell>"
    "<gdtilerec id=\"rows\"><gdcell id=\"n\">2</gdcell><gdcell id=\"only2\">x</gdcell>"
    "<gdtilerec id=\"rows\"><gdcell id=\"n\">3</gdcell></gdtile id=\"rows\"> tail";

TEST(TileReader, TreeOfTilesRecordsAndCells) {
  GXPtr<IGXTile> root = Read(kThreeRows);
  ASSERT_TRUE(root);
  EXPECT_EQ(Value(root.get(), "title"), "Orders");
  GXPtr<IGXTile> rows;
  ASSERT_EQ(root->GetTileChild("rows", rows.put()), GX_OK);
  EXPECT_EQ(Value(rows.get(), "n"), "1");
  EXPECT_EQ(Value(rows.get(), "only2"), "<" + std::to_string(0x8024000Du) + ">");  // not in record 1
  // Records are counted from 1 and the target is absolute, so moves work forwards and backwards.
  EXPECT_EQ(rows->MoveTileToRecord(3), GX_OK);
  EXPECT_EQ(Value(rows.get(), "n"), "3");
  EXPECT_EQ(rows->MoveTileToRecord(1), GX_OK);
  EXPECT_EQ(Value(rows.get(), "n"), "1");
  EXPECT_EQ(rows->MoveTileNextRecord(), GX_OK);
  EXPECT_EQ(Value(rows.get(), "only2"), "x");
  EXPECT_EQ(rows->MoveTileToRecord(4), 0x8024000Du);
  EXPECT_EQ(Value(rows.get(), "n"), "3");  // stays on the last record reached
  // Zero is refused as a bad argument, unlike 4, which is a valid number past the last record.
  EXPECT_EQ(rows->MoveTileToRecord(0), GXE_POINTER);
  EXPECT_EQ(Value(rows.get(), "n", 1), "");  // cut to size - 1 and terminated

  GXPtr<IGXTile> cell;
  // A name that belongs to a cell gives a different error from a name that does not exist at all.
  EXPECT_EQ(root->GetTileChild("title", cell.put()), 0x80240003u);
  EXPECT_EQ(root->GetTileChild("none", cell.put()), 0x8024000Du);
  EXPECT_EQ(root->GetTileChild(nullptr, cell.put()), GXE_POINTER);
  // The root has a single record, so there is nothing to move to.
  EXPECT_EQ(root->MoveTileNextRecord(), 0x8024000Du);
}

TEST(TileReader, EdgesOfTheInput) {
  GXPtr<IGXTile> plain = Read("no markup at all");
  ASSERT_TRUE(plain);
  EXPECT_EQ(Value(plain.get(), "x"), "<" + std::to_string(0x8024000Du) + ">");
  // A stray end tag of another type ends the tile without being consumed.
  GXPtr<IGXTile> stray = Read("<gdtile id=\"t\"><gdcell id=\"a\">1</gdcell></gdother><gdcell id=\"b\">2</gdcell>");
  GXPtr<IGXTile> t;
  // Although its own end tag never comes, the tile stays in the tree with the cells read so far.
  ASSERT_EQ(stray->GetTileChild("t", t.put()), GX_OK);
  EXPECT_EQ(Value(t.get(), "a"), "1");
  GXPtr<IGXTile> none;
  // A null pointer with a non-zero length is an error, while text without any markup is a valid,
  // empty tree.
  EXPECT_EQ(GXProcessOutputData(nullptr, 0, nullptr, 3, none.put()), 0x8024000Du);
  EXPECT_EQ(GXProcessOutputData(nullptr, 0, reinterpret_cast<const unsigned char*>("x"), 1, nullptr), GXE_POINTER);
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // GXProcessOutput finds the markup in the list under this name and must build the same tree as
  // the direct call.
  GXSetValListBLOB(list.get(), "gx_stream_data", kThreeRows.data(), kThreeRows.size());
  ASSERT_EQ(GXProcessOutput(nullptr, 0, list.get(), none.put()), GX_OK);
  EXPECT_EQ(Value(none.get(), "title"), "Orders");
  EXPECT_EQ(GXProcessOutput(nullptr, 0, nullptr, none.put()), GXE_POINTER);
}

// Builds depth tiles around one cell, so the tree is depth + 1 levels deep. The ids are unquoted
// and the end tags carry none, which the reader accepts as well.
std::string NestedTiles(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<gdtile id=t>";
  text += "<gdcell id=c>x</gdcell>";
  for (size_t i = 0; i < depth; ++i) text += "</gdtile>";
  return text;
}

HRESULT ReadResult(const std::string& markup) {
  GXPtr<IGXTile> root;
  return GXProcessOutputData(nullptr, 0, reinterpret_cast<const unsigned char*>(markup.data()), markup.size(),
                             root.put());
}

// Peer output can nest tiles without end: the tree is built to a bound
// (1000 levels, tiles and cells counted alike) and refused beyond it.
TEST(TileReader, NestingIsBounded) {
  // 999 tiles and the cell make exactly 1000 levels and pass; 1000 tiles make 1001 and are
  // refused.
  EXPECT_EQ(ReadResult(NestedTiles(999)), GX_OK);
  EXPECT_EQ(ReadResult(NestedTiles(1000)), GXE_TMPL_TOODEEP);
  // Far beyond the bound the same error must come back, without the reader running out of stack.
  EXPECT_EQ(ReadResult(NestedTiles(200000)), GXE_TMPL_TOODEEP);
  // The bound is a setting.
  char dir[] = "/tmp/tile_reader_test_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string conf = std::string(dir) + "/gx.conf";
  // The section contains the engine name "TR0", so it applies once that identity is set below.
  std::ofstream(conf) << "[" << GX_GDS_SERVER_ROOT << "\\TR0\\TILEREADER]\nNestingMax = 3\n";
  GXGDSSetConfigFile(conf.c_str());
  GXSetEngineIdentity("TR0", 1);
  // With a bound of 3, two tiles and the cell fit, while three tiles and the cell make 4 levels.
  EXPECT_EQ(ReadResult(NestedTiles(2)), GX_OK);
  EXPECT_EQ(ReadResult(NestedTiles(3)), GXE_TMPL_TOODEEP);
  // Drops the configuration before its file is deleted, so later tests do not run with the bound
  // of 3. The file goes before the directory, as rmdir removes only empty ones.
  GXGDSSetConfigFile(nullptr);
  std::remove(conf.c_str());
  rmdir(dir);
}

// A map answering from the data the generator passes, as the expression map does.
class DataReadingMap final : public IGXTemplateMap {
 public:
  // No interface is offered and the count is constant, since the map lives on the test's stack and
  // must never be deleted.
  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT Get(const char* name, IGXObject* data, IGXObject*, IGXBuffer** value) override {
    *value = nullptr;
    GXPtr<IGXTemplateData> rows;
    // The tile evaluation passes its wrapper as data; this query leads through it to the caller's
    // rows.
    if (!data || data->QueryInterface(IID_IGXTemplateData, rows.put_void()) != GX_OK) return GXE_NOTAVAILABLE;
    return rows->GetValue(name, value);
  }
};

TEST(TileReader, TileEvaluationOutputReadsBackIntoTheSameTree) {
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  // Looks the entry point up among the libraries already loaded into the process, so the module
  // must be linked in or loaded before.
  auto get = reinterpret_cast<GetClassObject>(dlsym(RTLD_DEFAULT, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  GXPtr<IGXObjectFactory> factory;
  ASSERT_EQ(get(CLSID_GXModuleTemplate_Basic, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModuleTemplate> module;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IGXModuleTemplate, module.put_void()), GX_OK);
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  module->Init(context.get());

  GXPtr<GXTemplateDataBasic> data = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic(""));
  GXPtr<GXTemplateDataBasic> group = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("items"));
  for (const char* row : {"name=pen;price=2", "name=ink;price=5"}) group->RowAppend(row);
  data->GroupAppend(group.get());
  const std::string text =
      "<table><gx type=tile id=items><tr><td><gx type=cell id=name>-</gx></td>"
      "<td><gx type=cell id=price>-</gx></td></tr></gx></table>";
  // The evaluation takes this buffer over, so the test does not delete it; as in HeapText, it has
  // one spare byte.
  auto* buffer = new unsigned char[text.size() + 1];
  std::memcpy(buffer, text.data(), text.size());
  GXPtr<IGXEvalTemplateTile> tile;
  ASSERT_EQ(module->QueryInterface(IID_IGXEvalTemplateTile, tile.put_void()), GX_OK);
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  DataReadingMap map;
  ASSERT_EQ(tile->EvalTemplateTileBuffer(buffer, text.size(), data.get(), &map, out.get(), nullptr), GX_OK);
  unsigned long size = 0, read = 0;
  out->GetSize(&size);
  std::string output(size, '\0');
  out->Read(0, reinterpret_cast<uint8_t*>(output.data()), size, &read);

  // The table markup between the marks is plain text to the reader, so only the tile, its records
  // and its cells end up in the tree.
  GXPtr<IGXTile> root = Read(output, context.get());
  GXPtr<IGXTile> items;
  ASSERT_EQ(root->GetTileChild("items", items.put()), GX_OK) << output;
  EXPECT_EQ(Value(items.get(), "name"), "pen");
  EXPECT_EQ(Value(items.get(), "price"), "2");
  EXPECT_EQ(items->MoveTileNextRecord(), GX_OK);
  EXPECT_EQ(Value(items.get(), "name"), "ink");
  EXPECT_EQ(Value(items.get(), "price"), "5");
  // Two rows went in, so a second move finds no record: the closing mark did not add an empty
  // third one.
  EXPECT_EQ(items->MoveTileNextRecord(), 0x8024000Du);
  root.reset();
  items.reset();
  module->Uninit(nullptr);
}

}  // namespace

// Tile evaluation: the marks around tiles, records and cells, in order with
// the page's own text, and the caller's data reached through the map.
#include "module_test_support.h"

namespace {

using tmodtest::Engine;
using tmodtest::TemplateTree;

// A map that answers from the data the generator passes it, as the
// expression map does: the data must still be the caller's.
class DataReadingMap final : public IGXTemplateMap {
 public:
  // The QueryInterface call in Get is what matters in this map: GXTileTemplateData answers it with
  // the wrapped data's interface. Its own GetValue reads a data set without rows, so a map that
  // was handed the wrapper's face would find no values.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplateMap, this}});
  }
  // Counts without ever deleting, starting at 1 for the test's own hold.
  unsigned long AddRef() override { return ++m_refs; }
  unsigned long Release() override { return --m_refs; }  // lives on the test's stack
  HRESULT Get(const char* name, IGXObject* data, IGXObject*, IGXBuffer** value) override {
    *value = nullptr;
    // Missing data, or data without the interface, gives GXE_NOTAVAILABLE with value already null.
    GXPtr<IGXTemplateData> rows;
    if (!data || data->QueryInterface(IID_IGXTemplateData, rows.put_void()) != GX_OK) return GXE_NOTAVAILABLE;
    return rows->GetValue(name, value);
  }

 private:
  unsigned long m_refs = 1;
};

// Returns whatever reached the stream, also when expected is a failure, so partial output can be
// compared.
std::string EvalTile(const Engine& engine, const std::string& text, IGXTemplateData* data, IGXTemplateMap* map,
                     HRESULT expected = GX_OK) {
  GXPtr<IGXEvalTemplateTile> tile;
  EXPECT_EQ(GXContextGetObject(engine.context.get(), GX_EVAL_TEMPLATE_TILE_NAME, IID_IGXEvalTemplateTile,
                               tile.put_void()),
            GX_OK);
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  EXPECT_EQ(tile->EvalTemplateTileBuffer(tmpltest::HeapText(text), text.size(), data, map, out.get(), nullptr),
            expected);
  unsigned long size = 0, read = 0;
  out->GetSize(&size);
  std::string result(size, '\0');
  if (size) out->Read(0, reinterpret_cast<uint8_t*>(result.data()), size, &read);
  return result;
}

// Three rows give one opening mark, two record marks (before rows 2 and 3) and one closing mark.
// The group without rows gets its opening and closing mark from the single IsEmpty call, and its
// body "x" is not written.
TEST(TileEvaluation, MarksTilesRecordsAndCellsInPageOrder) {
  TemplateTree tree({"a"});
  Engine engine;
  DataReadingMap map;
  auto data = tmpltest::DataWith({tmpltest::GroupOf("rows", {"a=1", "a=2", "a=3"}).get(),
                                  tmpltest::GroupOf("none", {}).get()});
  EXPECT_EQ(EvalTile(engine,
                     "top <gx type=tile id=rows>[<gx type=cell id=a>-</gx>]</gx> "
                     "<gx type=tile id=none>x</gx>",
                     data.get(), &map),
            "top <gdtile id=\"rows\">[<gdcell id=\"a\">1</gdcell>]<gdtilerec id=\"rows\">"
                   "[<gdcell id=\"a\">2</gdcell>]<gdtilerec id=\"rows\">[<gdcell id=\"a\">3</gdcell>]"
                   "</gdtile id=\"rows\"> <gdtile id=\"none\"></gdtile id=\"none\">");
}

// The group has a third row, so the closing mark cannot come from a MoveNext that ran out of rows;
// that call would have written a second record mark. It comes through OnNotify.
TEST(TileEvaluation, TileStoppedAtItsMaxIsClosed) {
  TemplateTree tree({"a"});
  Engine engine;
  DataReadingMap map;
  auto data = tmpltest::DataWith({tmpltest::GroupOf("rows", {"a=1", "a=2", "a=3"}).get()});
  EXPECT_EQ(EvalTile(engine, "<gx type=tile id=rows max=2><gx type=cell id=a>-</gx></gx>", data.get(), &map),
            "<gdtile id=\"rows\"><gdcell id=\"a\">1</gdcell><gdtilerec id=\"rows\">"
                   "<gdcell id=\"a\">2</gdcell></gdtile id=\"rows\">");
}

// The cell falls back to its default text "d" and the tile writes nothing. With null data,
// GXTileTemplateData::IsEmpty returns before it sends a mark.
TEST(TileEvaluation, WithoutDataOrMapNothingIsMarked) {
  TemplateTree tree({"a"});
  Engine engine;
  EXPECT_EQ(EvalTile(engine, "a <gx type=cell id=n>d</gx> <gx type=tile id=rows>x</gx>", nullptr, nullptr),
            "a d ");
}

}  // namespace

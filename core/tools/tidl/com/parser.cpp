#include "com/parser.h"

#include "com/model.h"

#include <new>

#include "diag/messages.h"
#include "driver/switches.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "model/scalar_table.h"
#include "parse/oml_parser.h"

namespace tidlobj {

GXParser::GXParser() : GXModuleBase(kParserSurface), m_state(NewCompilerState()) {}

GXParser::~GXParser() = default;

IUnknown* GXParser::Face(const GUID& iid) {
  if (iid == IID_IGXParser) return static_cast<IGXParser*>(this);
  return ErrorFace(iid);
}

HRESULT GXParser::Init(IGXObject* argument) {
  ActiveState active(m_state.get());
  if (!m_state) return GXE_NOTAVAILABLE;
  if (InitCount() > 0) return GXModuleBase::Init(argument);
  GXModuleBase::Init(argument);
  if (!Context()) tidl::GXPrint("tidl> error: init of GDS failed!\n");
  if (Context() && StartResult() == GX_OK) return GX_OK;
  // Not started: the count goes back to 0 and the context is let go.
  m_voidProxy = nullptr;
  GXModuleBase::Uninit(argument);
  return GXE_NOTAVAILABLE;
}

HRESULT GXParser::Start(IGXContext* context) {
  tidl::Session& session = m_state->session;
  tidl::gxinit();
  // One parser per object for its whole life: wrappers of its model stay
  // valid whatever Init does later.
  if (!session.parser) session.parser = std::make_unique<tidl::OMLParser>();
  if (!session.switches) session.switches = std::make_unique<tidl::GlobalSwitches>();
  session.msgDB = tidl::TidlMsgDB();
  GXPtr<IGXObject> gds;
  HRESULT hr = GXContextGetObject(context, "IID_IGXModuleGDS", IID_IGXModuleGDS, gds.put_void());
  if (hr != GX_OK || !gds) {
    tidl::GXPrint("tidl> error: init of GDS failed!\n");
    return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
  }
  GXPtr<IGXObject> nls;
  hr = GXContextGetObject(context, "IID_IGXModuleNLS", IID_IGXModuleNLS, nls.put_void());
  if (hr != GX_OK || !nls) {
    tidl::GXPrint("tidl> error: init of NLS failed!\n");
    return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
  }
  m_voidProxy = session.parser.get();
  return GX_OK;
}

HRESULT GXParser::SetFile(char* fileName, char* ok) {
  return Run([&]() -> HRESULT {
    if (!ok || !fileName) return m_error.Refuse();
    tidl::OMLParser& parser = *m_state->session.parser;
    *ok = parser.SetFile(fileName) ? 1 : 0;
    return GX_OK;
  });
}

HRESULT GXParser::GetFile(char*, unsigned long) { return NotImplemented(m_error, "GXParser::GetFile"); }

HRESULT GXParser::GetSwitches(IGXSwitches** out) {
  m_error.Clear();
  ActiveState active(m_state.get());
  if (!out) return m_error.Refuse();
  *out = nullptr;
  if (!m_voidProxy) return GX_OK;
  *out = Get_IGXSwitches(m_state->session.switches.get(), m_state, this);
  return *out ? GX_OK : m_error.Refuse();
}

HRESULT GXParser::SyntaxPhase(char* ok) {
  return Run([&]() -> HRESULT {
    if (!ok) return m_error.Refuse();
    tidl::OMLParser& parser = *m_state->session.parser;
    parser.ResetCounts();
    bool parsed = parser.SyntaxPhase();
    // Errors the grammar recovered from fail the phase too, as they fail
    // the program's file.
    if (parser.NumErrors() > 0) throw &parser.ErrorToken();
    *ok = parsed ? 1 : 0;
    return GX_OK;
  });
}

HRESULT GXParser::SemanticPhase() {
  return Run([&]() -> HRESULT {
    tidl::OMLParser& parser = *m_state->session.parser;
    if (!parser.GetUnit()) return m_error.Refuse();
    parser.SemanticPhase();
    return GX_OK;
  });
}

HRESULT GXParser::GenerationPhase(char* b1, unsigned long s1, char* b2, unsigned long s2, char* b3,
                                  unsigned long s3, char* b4, unsigned long s4, char* b5, unsigned long s5,
                                  char* b6, unsigned long s6, char* b7, unsigned long s7, char* b8,
                                  unsigned long s8, char* b9, unsigned long s9) {
  return Run([&]() -> HRESULT {
    tidl::Session& session = m_state->session;
    tidl::OMLParser& parser = *session.parser;
    if (!parser.GetUnit()) return m_error.Refuse();
    // As the program does for an input file: its outputs are put in place
    // when the phase ends well and removed when it fails.
    try {
      parser.GenerationPhase();
    } catch (...) {
      session.DiscardOutputs();
      throw;
    }
    if (!session.KeepOutputs()) {
      m_error.SetErrMsg("the generated files could not be put in place");
      return m_error.Refuse();
    }
    char* buffers[9] = {b1, b2, b3, b4, b5, b6, b7, b8, b9};
    unsigned long sizes[9] = {s1, s2, s3, s4, s5, s6, s7, s8, s9};
    for (int i = 0; i < 9; ++i) GXStr2Lpstr(session.gStr(i), buffers[i], sizes[i]);
    session.clearGStrs();
    return GX_OK;
  });
}

HRESULT GXParser::ResetNameSpace() {
  return Run([&]() -> HRESULT {
    m_state->session.parser->ResetNameSpace();
    return GX_OK;
  });
}

HRESULT GXParser::Reset() {
  return Run([&]() -> HRESULT {
    m_state->session.parser->Reset();
    return GX_OK;
  });
}

HRESULT GXParser::SetImportFileName(char* name) {
  return Run([&]() -> HRESULT {
    if (name && *name) m_state->session.parser->SetImportFileName(std::string("\"") + name + "\"");
    return GX_OK;
  });
}

// The unit the parser builds or last parsed; null before the first one.
HRESULT GXParser::GetCurrentUnit(IGXTranslationUnit** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    tidl::C_TranslationUnit* unit = m_state->session.parser->GetUnit();
    if (!unit) return GX_OK;
    *out = Get_IGXTranslationUnit(unit, m_state, this);
    return *out ? GX_OK : m_error.Refuse();
  });
}

namespace {
// The type the current unit's symbol table gives for `name` (a complete
// key, else a short name), when it is of kind T; null otherwise.
template <class T>
T* LookupType(tidl::OMLParser& parser, const char* name) {
  if (!name) return nullptr;
  tidl::C_TypeSpec* type = nullptr;
  tidl::C_SymbolTable* table = parser.GetSymbolTable();
  if (!table->Lookup(name, &type)) table->Lookup(name, &type, nullptr);
  return dynamic_cast<T*>(type);
}
}  // namespace

HRESULT GXParser::LookupInterface(char* name, IGXIDLInterface** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    tidl::C_Interface* item = LookupType<tidl::C_Interface>(*m_state->session.parser, name);
    *out = item ? Get_IGXIDLInterface(item, m_state, this) : nullptr;
    return item && !*out ? m_error.Refuse() : GX_OK;
  });
}

HRESULT GXParser::LookupClass(char* name, IGXClass** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    tidl::C_Class* item = LookupType<tidl::C_Class>(*m_state->session.parser, name);
    *out = item ? Get_IGXClass(item, m_state, this) : nullptr;
    return item && !*out ? m_error.Refuse() : GX_OK;
  });
}

// Needs no initialised parser and leaves the error state alone. Every row
// is searched by its plain spelling, the last ("const octet") too, which
// the grammar's search leaves out.
HRESULT GXParser::GetScalarIndex(char* name, long* index) {
  if (!index) return GXE_NOTAVAILABLE;
  *index = -1;
  if (!name) return GX_OK;
  for (int row = 0; row < tidl::TD_scalarRows; ++row) {
    if (std::string_view(tidl::ScalarTypes[row][0].c_str()) == name) {
      *index = row;
      break;
    }
  }
  return GX_OK;
}

}  // namespace tidlobj

// A constant of a module or unit written into the run's outputs, and its
// own Java class file.
#include <memory>
#include <string>

#include "base/names.h"
#include "driver/session.h"
#include "gen/element_generation.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/manifest.h"
#include "diag/semantic_report.h"
#include "model/symbol.h"

namespace tidl {

// Its manifest entry last.
void C_Symbol::Generate() {
  GenerateElement(*this);
  if (theSwitches()->genGxm) GenGxm(*this);
}

// The file is opened in the session's dcJavaWrap slot, gets a header, an optional package clause
// and a class whose body GenJavaConst writes, and is then moved out of the slot to be closed.
void C_Symbol::GenJavaType() {
  C_TypeDecl* type = GetTypeDecl();
  // GenJavaConst makes the same test; without it here, a suppressed constant would still get a
  // file, holding an empty class.
  if (C_Decorations* d = type->GetDecorations(); d && (d->IsSet(DEC_no_java_gen) || d->IsSet(DEC_no_java_wrapper_gen)))
    return;
  TIDL_ASSERT(m_identifier.get(), 0);
  CheckFileName(*this, *m_identifier);
  std::string name = m_identifier->str() + ".java";
  if (const std::string* first = Session::Current().ClaimOutputFile(name, PlaceOf(*this))) {
    LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_CONSTANT_FILE_AGAIN, TIDL_SEV_ERROR, 0,
               {*GetFileName(), GetLineNo(), *m_identifier, name, *first});
  }
  std::unique_ptr<OutputFile>& slot = Session::Current().streams.dcJavaWrap;
  slot = OpenGenerated(*this, name, false);
  std::ostream& out = slot->stream();
  out << kGeneratedHeader;
  // Without a package, neither the package line nor the import is written.
  if (GXString* package = type->GetPackage()) {
    out << "package " << *package << ".types;\n\n";
    if (!package->equals(TAVO_Package, 1) && !package->equals(TAVO_TypesPackage, 1))
      out << "import " << TAVO_TypesPackage << ".*;\n" << std::endl;
  }
  const std::string& tabs = indent().Text();
  out << tabs << "final public class " << *m_identifier << '\n' << tabs << "{\n";
  // The constant's line starts with the current indentation plus one tab, so it sits one level
  // inside the braces.
  GenJavaConst(out);
  out << tabs << "}\n";
  CloseGenerated(*this, std::move(slot));
}

}  // namespace tidl

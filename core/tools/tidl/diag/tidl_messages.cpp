// The texts of the compiler's messages. Every text ends its own line.
#include "diag/messages.h"

namespace tidl {

// The texts are formats, and their placeholders are a contract with the callers: the arguments
// must come in the same order and kind, text for %s and number for %d. Message 0x8039001E, for
// example, takes four texts and a number, which C_YaccToken::Fail supplies as error text, class
// name, element name, file and line. Rows that differ just in their "warning:" or "error:" start,
// such as 0x80390015 and 0x80390016, must keep equal placeholders to serve ReportByLevel, which
// passes one argument list to whichever of its two ids it picks.
const std::vector<TidlMessage>& TidlMessages() {
  // The ids repeat the values of the TIDL_MSG_ constants as plain numbers, so a change to one side
  // needs the same change on the other. Row order does not matter, because the database looks rows
  // up by the low 16 bits, but those bits must be unique. The newline belongs in the text, since
  // neither GXPrint nor C_LogStr adds one. Two rows spell their number out in decimal, as
  // SetErrorMsg would: 0x0F is 15 and reads TIDL-015, 0x11 is 17 and reads TIDL-017.
  static const std::vector<TidlMessage> table = {
      {0x80390002, "usage: tidl [option ...] file.idl [[option ...] file.idl ...]\n"},
      {0x80390003, "  options apply to the files after them: -D<name>[=<value>] -I<dir> (preprocessor), -si (expand imports), -Up- (no parameter mapping)\n"},
      {0x80390004, "  generators: -gih -gmh -gms -gss -gmd -gci -gcg -gcx -gcs -gcw -gca -gjw -gji -gjx -gjs -gjd -gja -gkd -gxr -gxm -gxp -gnm -gsm -grm -geb -ger -gekb -gekl -gehi -gehf\n"},
      {0x80390005, "  -Q quiet, -W<n> warning level (default 3), -TET document comments as // lines\n"},
      {0x80390006, "tidl: %d warning(s)\n"},
      {0x80390007, "tidl: %d error(s)\n"},
      {0x80390008, "tidl: invalid option %s ignored\n"},
      {0x80390009, "error: cannot open output file %s\n"},
      {0x8039000A, "creating %s\n"},
      {0x8039000D, "error: read error on the preprocessed input\n"},
      {0x8039000E, "parser message %d\n"},
      {0x8039000F, "%s (%d): error TIDL-015: %s\n%s\n"},
      {0x80390011, "%s (%d): warning TIDL-017: %s\n"},
      {0x80390013, "error: too many errors, the rest of the file is skipped\n"},
      {0x80390015, "warning: %s::%s::%s: parameter %s has no Java implementation class\n"},
      {0x80390016, "error: %s::%s::%s: parameter %s has no Java implementation class\n"},
      {0x80390017, "warning: %s::%s::%s: out parameter %s has no C++ implementation class\n"},
      {0x80390018, "error: %s::%s::%s: out parameter %s has no C++ implementation class\n"},
      {0x80390019, "warning: %s::%s::%s: parameter spec %s names no parameter of the method\n"},
      {0x8039001A, "error: %s::%s::%s: parameter spec %s names no parameter of the method\n"},
      {0x8039001B, "error: coclass %s: interface spec %s names no interface\n"},
      {0x8039001C, "warning: coclass %s, interface spec %s: method spec %s names no method of the interface or its bases\n"},
      {0x8039001D, "error: coclass %s, interface spec %s: method spec %s names no method of the interface or its bases\n"},
      {0x8039001E, "Internal compiler error (%s) in %s %s, %s (%d)\n"},
      {0x8039002F, "error: base interface %s of %s is not a defined interface\n"},
      {0x80390030, "error: the preprocessor failed:\n%s\n"},
      {0x80390031, "tidl: option %s selects a generator this build does not provide\n"},
      {0x80390032, "error: cannot read input file %s\n"},
      {0x80390033, "error: cannot run the preprocessor %s: %s\n"},
      {0x80390034, "error: cannot make temporary files in %s: %s\n"},
      {0x80390037, "error: %s cannot name an output file: it must be a plain identifier\n"},
      {0x80390038, "error: option %s cannot be used with -gxp\n"},
      {0x80390039, "%s (%d): error: constant %s would write %s again; %s wrote it first\n"},
      {0x8039003A, "error: interface %s belongs to no bean coclass\n"},
      {0x8039003B, "error: home interface %s has no remote interface beside it\n"},
      {0x8039003C, "error: bean coclass %s needs both a home and a remote interface\n"},
      {0x80390040, "error: coclass %s: base coclass %s is not a defined coclass\n"},
      {0x80390041, "error: coclass %s needs the coclass GXCOM, which is made only where the interface IGXObject is defined\n"},
      {0x80390042, "error: type %s is not defined\n"},
      {0x80390043, "error: interface %s inherits from itself\n"},
      {0x80390044, "error: coclass %s inherits from itself\n"},
      {0x80390045, "error: coclass %s: its interface entries unfold to more than %d base entries\n"},
      {0x8039003D, "error: %s %s is defined a second time in its scope; %s defines it first\n"},
      {0x8039003E, "error: interface %s has no uuid, so its IID cannot be defined in the module source\n"},
      {0x8039003F, "error: a %s without a name cannot be written to %s\n"},
      {0x80390035, "error: typedef %s comes back to itself through the names it stands for\n"},
      {0x80390046, "error: %s would be written a second time; %s wrote it first\n"},
      {0x80390020, "error: method %s of %s gives values through out parameters, so it must return void or HRESULT\n"},
      {0x80390036, "error: the inheritance of %s reaches more than %d interfaces along its paths\n"},
      {0x80390047, "error: coclass %s is the extension's module object, so it needs wrapper_uuid\n"},
      {0x80390048, "error: coclass %s takes the extension-wide lock (use_extension_lock), so its file needs extension_name\n"},
      {0x80390049, "error: method %s of %s: uses_pooled_object takes its resource from the in object named by pooled_inparam, %s\n"},
  };
  // The table is built on the first call and then shared. Its texts must be string literals or
  // live as long as the process, because BuiltinMsgDB stores the bare pointers and hands them out.
  return table;
}

}  // namespace tidl

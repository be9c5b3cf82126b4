// National language support: language environments (a locale, the operating
// character set it writes text in, its number and date conventions), the
// per-thread environment, the process switch that turns the whole service on,
// and conversions between character sets and UTF-16.
//
// Character sets are named as the system's converter (glibc iconv) knows them:
// "UTF-8", "ISO-8859-1", "WINDOWS-1252", "SHIFT_JIS", ... Conversions never
// guess: a byte sequence that is not valid in its character set, or a
// character the target cannot hold, fails with GXE_NLS_ILLEGALSEQ.
//
// Memory: every string or UTF-16 buffer handed out by a function below is
// allocated with new[] and belongs to the caller, who frees it with delete[].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/context.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// Result codes of national language support (facility GX_FAC_NLS).
inline constexpr uint8_t GX_FAC_NLS = 0x06;
constexpr HRESULT GXE_NLS_BADCHARSET = 0x80060001;  // character set name unknown or not allowed
constexpr HRESULT GXE_NLS_ILLEGALSEQ = 0x80060002;  // input invalid in its charset, or not representable
constexpr HRESULT GXE_NLS_NOROOM = 0x80060003;      // the result does not fit the caller's buffer
constexpr HRESULT GXE_NLS_BADLOCALE = 0x80060004;   // locale name malformed or not available here
constexpr HRESULT GXE_NLS_BADARG = 0x80060005;      // an argument is out of its range (month 13, ...)

// Longest locale name that GXGetFallbackLocalesList hands out (callers keep
// entries in 32-byte slots).
inline constexpr unsigned long GX_FALLBACK_LOCALE_MAX = 31;
// Longest character set name accepted anywhere (the "CHARSET" option's limit).
inline constexpr unsigned long GX_CHARSET_NAME_MAX = 127;

// The characters a picture pattern ("#,##0.00") is written with in the
// output. Each is one byte of the operating character set. A locale whose
// separator is not one such byte (a narrow no-break space in UTF-8, say) is
// given the nearest single byte (a space, an apostrophe), and a locale without
// a grouping separator (C, POSIX) groups with ',', so that a pattern that asks
// for grouping never writes a broken or empty character.
struct GXNLSNumberFormat {
  char decimal;
  char grouping;
};

// Converts between character sets. Obtained from an environment
// (GetConversionContext) and handed to GXConvertByteBuffer.
struct IGXNLSConversionContext : IGXObject {
  // Converts `length` bytes of `input` from `inputCharset` into `output`
  // (`outputSize` bytes, a terminating NUL included) in `outputCharset`.
  // GXE_NLS_NOROOM when the result and its NUL do not fit; the output then
  // holds an empty string.
  virtual HRESULT ConvertBytes(const char* input, unsigned long length, const char* inputCharset,
                               char* output, unsigned long outputSize,
                               const char* outputCharset) = 0;

 protected:
  ~IGXNLSConversionContext() = default;
};

// The character sets of files per locale directory: the files found under
// the directory "ja" may be written in SHIFT_JIS although the engine writes
// UTF-8.
struct IGXNLSLocaleTable : IGXObject {
  // The character set of files of `locale` (an exact entry name). A null or
  // unknown locale gives GXE_NOTAVAILABLE.
  virtual HRESULT GetLocaleCharset(const char* locale, char* out, unsigned long size) = 0;
  // The table's own default; GXE_NOTAVAILABLE when it has none.
  virtual HRESULT GetDefaultCharset(char* out, unsigned long size) = 0;

 protected:
  ~IGXNLSLocaleTable() = default;
};

// A language environment. Text outputs are NUL-terminated and fail with
// GXE_NLS_NOROOM (leaving an empty string) rather than being cut; `size` and
// `units` count the terminator. Null out-pointers give GXE_POINTER.
struct IGXNLSEnvironment : IGXObject {
  // The locale name the environment was made for ("de_DE", "C").
  virtual HRESULT GetLocaleName(char* out, unsigned long size) = 0;
  // The operating character set: the one the engine's text is in.
  virtual HRESULT GetCharset(char* out, unsigned long size) = 0;
  // The character set of template and query files that say nothing else.
  virtual HRESULT GetDefaultFileCharset(char* out, unsigned long size) = 0;
  // True when text passes between UTF-16 and the operating character set one
  // unit per byte unchanged (the operating set is ISO-8859-1), so callers may
  // take each unit's low byte instead of converting.
  virtual bool CanSkipConversion() = 0;
  // A converter for GXConvertByteBuffer, with a reference for the caller.
  virtual HRESULT GetConversionContext(IGXNLSConversionContext** out) = 0;
  // The locale table, with a reference for the caller.
  virtual HRESULT GetLocaleTable(IGXNLSLocaleTable** out) = 0;

  // Decimal and grouping characters of the locale.
  virtual HRESULT GetNumberFormat(GXNLSNumberFormat* out) = 0;
  // Whether number patterns are written with the locale's own separators
  // ("#.##0,00" in German) instead of "." and ",".
  virtual HRESULT GetPatternSettings(bool* localSeparators) = 0;

  // Names in UTF-16. month 1-12; day 1-7 with Sunday 1; other numbers give
  // GXE_NLS_BADARG.
  virtual HRESULT GetMonthName(unsigned long month, bool abbreviated, uint16_t* out,
                               unsigned long units) = 0;
  virtual HRESULT GetDayName(unsigned long day, bool abbreviated, uint16_t* out,
                             unsigned long units) = 0;
  // The AM (pm false) or PM designator; empty where the locale has none.
  virtual HRESULT GetAMPMDesignator(bool pm, uint16_t* out, unsigned long units) = 0;
  // The locale's short date form as a date pattern of letter runs
  // ("DD.MM.YYYY", "MM/DD/YY").
  virtual HRESULT GetDefaultDatePattern(uint16_t* out, unsigned long units) = 0;

 protected:
  ~IGXNLSEnvironment() = default;
};

// What an environment is made of.
struct GXNLSLocaleCharset {
  std::string locale;   // locale directory name, as GXGetFallbackLocalesList gives it
  std::string charset;  // character set of the files found under it
};
struct GXNLSSettings {
  std::string locale = "C";     // "de_DE", "fr_FR.UTF-8", "C"; must exist on this machine
  std::string charset;          // operating character set; empty: the locale's own
  std::string fileCharset;      // default file character set; empty: the operating one
  std::vector<GXNLSLocaleCharset> localeCharsets;  // the locale table
  std::string localeTableDefault;                  // the table's default; empty: none
  bool localPatternSeparators = false;
};

// Makes an environment (one reference for the caller). GXE_NLS_BADLOCALE when
// the locale is malformed or not installed, GXE_NLS_BADCHARSET when a named
// character set is unknown.
HRESULT GXCreateNLSEnvironment(const GXNLSSettings& settings, IGXNLSEnvironment** out);

// The process switch. Off by default; while it is off no thread has an
// environment. The engine host sets it from its configuration.
void GXSetInternational(bool on);
bool GXIsInternational();

// The calling thread's environment with a reference for the caller, else the
// process default; null when there is none or the switch is off.
IGXNLSEnvironment* GXGetThreadNLSEnvironment();
// Attaches an environment to the calling thread (a reference of its own);
// null detaches. Released when the thread ends.
void GXSetThreadNLSEnvironment(IGXNLSEnvironment* environment);
// The environment of threads that have none of their own; null clears it.
void GXSetDefaultNLSEnvironment(IGXNLSEnvironment* environment);

// Whether the converter knows the character set (both to and from UTF-8).
// Names are at most GX_CHARSET_NAME_MAX characters of printable ASCII and
// carry no converter options ("UTF-8//IGNORE" is refused). The context is not
// needed and may be null.
bool GXIsCharsetNameValid(IGXContext* context, const char* name);
bool GXIsCharsetNameValid(const char* name);

// The directories to look in for a locale, most specific first:
// "de_DE.UTF-8@euro" gives "de_DE.UTF-8@euro", "de_DE.UTF-8", "de_DE", "de".
// The list is replaced; it never holds "." or an empty entry (callers append
// their locale-free entry). Names that are not plain locale names (a "/", a
// leading ".") give GXE_NLS_BADLOCALE and an empty list; entries longer than
// GX_FALLBACK_LOCALE_MAX are left out.
HRESULT GXGetFallbackLocalesList(const char* locale, std::vector<std::string>& list);

// Converts `inputLength` bytes from one character set into a NUL-terminated
// text in `output` (`outputSize` bytes, the NUL included). The context may be
// null. On failure the output holds an empty string.
HRESULT GXConvertByteBuffer(IGXNLSConversionContext* context, const char* input,
                            unsigned long inputLength, const char* inputCharset, char* output,
                            unsigned long outputSize, const char* outputCharset);

// UTF-16 (host byte order) to the environment's operating character set:
// *out receives a new NUL-terminated string (delete[]).
HRESULT GXConvertUnicodeToOperatingCharset(IGXNLSEnvironment* environment, const uint16_t* units,
                                           unsigned long count, char** out);
// The environment's operating character set to UTF-16: *out receives a new
// buffer of *count units plus a terminating 0 unit (delete[]).
HRESULT GXConvertOperatingCharsetToUnicode(IGXNLSEnvironment* environment, const char* text,
                                           uint16_t** out, unsigned long* count);

// The same through the calling thread's environment, for NUL-terminated
// texts: a new string (delete[]), or null when the thread has no environment
// or the text cannot be converted.
uint16_t* GXStrConvOperatingCharsetToUnicode(const char* text);
char* GXStrConvUnicodeToOperatingCharset(const uint16_t* text);

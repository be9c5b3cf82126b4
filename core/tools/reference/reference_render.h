// The generated parts of docs/configuration.md and docs/messages.md: the
// tables written from the setting and command rows, and from the message
// databases. A document keeps what is written above its marker; everything
// after the marker is the generated part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reference_modules.h"

inline constexpr std::string_view kGeneratedMarker =
    "<!-- Everything below is written by gxreference from the code: edit the rows, not this file. -->\n";

// The settings and commands of every module, a table each, by group.
std::string GXRenderSettings(std::span<const GXReferenceModule> modules);

struct GXReferenceMessage {
  uint32_t id = 0;
  std::string text;
  std::string advice;  // what to do; empty where the database says nothing
};
struct GXReferenceMessages {
  std::string name;   // the database's name (file name without .msg), or the header's
  std::string title;  // its first comment line
  std::vector<GXReferenceMessage> messages;
};

// A message database's text: "0x<id><TAB><text>" lines; a "#: <text>" line
// right after one says what to do about it; the first other comment line
// is the title. Lines that are neither are skipped (the engine reports them).
GXReferenceMessages GXReadMessageDatabase(std::string name, std::string_view text);
// The framework codes of gx/results.h ("constexpr HRESULT NAME = 0x...; // text"
// lines), with what to do from `advice` (message database lines whose text
// is the advice: framework_advice.txt).
GXReferenceMessages GXReadResultCodes(std::string_view header, std::string_view advice);
std::string GXRenderMessages(std::span<const GXReferenceMessages> databases);

// `document` up to and with its marker (the whole document and a marker when
// it has none), then `generated`.
std::string GXWithGenerated(std::string_view document, std::string_view generated);

// The two documents as the code makes them, from the checked-in ones below
// `sourceRoot` (their hand-written parts) and the message databases found
// there (every *.msg outside build and tests folders, by path).
struct GXReferenceDocument {
  std::filesystem::path path;
  std::string expected;
};
std::vector<GXReferenceDocument> GXMakeReference(const std::filesystem::path& sourceRoot);

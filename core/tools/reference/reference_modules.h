// The modules, programs and engine parts whose setting and command rows
// make the settings reference (docs/configuration.md), in its order.
#pragma once

#include <span>

#include "gx/setting_rows.h"

struct GXReferenceModule {
  const char* group;  // the heading the module is listed under
  const char* name;   // its heading: the module and its library or program
  const char* about;  // what it is, where its values live, in a sentence or two
  GXSettingTable settings;
  GXCommandTable commands = {};
};

std::span<const GXReferenceModule> GXReferenceModules();

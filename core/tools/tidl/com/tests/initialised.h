// A GXParser of the object library, initialised on a full context, with
// its switches wrapper.
#pragma once

#include "com/parser.h"
#include "driver/switches.h"
#include "tidlobj_support.h"

namespace tidlobjtest {

struct Initialised {
  Initialised() : parser(GXPtr<tidlobj::GXParser>::Adopt(new tidlobj::GXParser())) {
    EXPECT_EQ(static_cast<IGXModule*>(parser.get())->Init(server.context.get()), GX_OK);
    parser->GetSwitches(switches.put());
  }
  ~Initialised() {
    switches.reset();
    static_cast<IGXModule*>(parser.get())->Uninit(server.context.get());
    server.context->SetObject(GX_PARSER_NAME, 0, 0, 0, nullptr, 0, 0, 0);
  }
  IGXParser* operator->() { return parser.get(); }
  tidl::GlobalSwitches& Model() { return *parser->State()->session.switches; }
  ServerContext server;
  GXPtr<tidlobj::GXParser> parser;
  GXPtr<IGXSwitches> switches;
};

}  // namespace tidlobjtest

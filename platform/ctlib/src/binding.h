// A column binding of a result (ct_bind): the caller's arrays a fetch fills.
#pragma once

#include <ctpublic.h>

struct Binding {
  // Pairs of column and bind type that copy without a conversion.
  enum class Plan { kConvert, kInt, kFloat, kChar };
  bool set = false;
  Plan plan = Plan::kConvert;
  CS_INT stride = 0;  // bytes of one array element
  CS_DATAFMT fmt;
  CS_VOID* buffer = nullptr;
  CS_INT* copied = nullptr;
  CS_SMALLINT* indicator = nullptr;
};

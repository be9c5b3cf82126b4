// What datasrcreg reads: environment variables, none of them configuration
// values. CLASSPATH is required; the others are handed to the VM as -D
// properties when they are set.
#pragma once

#include "gx/setting_rows.h"

inline constexpr char kDataSrcRegEnvironment[] = "(environment)";

inline constexpr GXSettingRow kDataSrcRegSettings[] = {
    {.path = kDataSrcRegEnvironment, .name = "CLASSPATH", .type = GXSettingType::Text, .effect = GXSettingEffect::EachUse,
     .description = "the class path the VM is started with; without it the launcher ends with 1"},
    {.path = kDataSrcRegEnvironment, .name = "GX_ROOTDIR", .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse, .description = "handed on as -DGX_ROOTDIR when set"},
    {.path = kDataSrcRegEnvironment, .name = "GX_BASEDIR", .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse, .description = "handed on as -DGX_BASEDIR when set"},
    {.path = kDataSrcRegEnvironment, .name = "LD_LIBRARY_PATH", .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse, .description = "handed on as -DLD_LIBRARY_PATH when set"},
    {.path = kDataSrcRegEnvironment, .name = "PATH", .type = GXSettingType::Text, .effect = GXSettingEffect::EachUse,
     .description = "handed on as -DPATH when set; also where jre is looked for"},
};

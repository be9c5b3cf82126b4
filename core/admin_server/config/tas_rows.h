// The administration server's settings read outside its start-up table
// (tas_settings.h): each where it is used.
#pragma once

#include "gx/setting_rows.h"

namespace gx::tas {

inline constexpr char kDeploymentKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment";

inline constexpr GXSettingRow kTasLaterSettings[] = {
    {.path = kDeploymentKey,
     .name = "WorkDir",
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "directory deployed archives are extracted in, one directory each, removed after the action "
                    "(empty: BasePath's deploy/work)",
     .defaultText = ""},
};
inline constexpr const GXSettingRow& kDeployWorkDirRow = kTasLaterSettings[0];

}  // namespace gx::tas

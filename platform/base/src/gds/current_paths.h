// The key paths of this process's instance and engine.
#pragma once

#include <cstdint>
#include <string>

#include "key_path.h"

namespace gx::gds {

struct EngineIdentity {
  std::string instance;
  uint32_t engine = 0;
};

EngineIdentity CurrentIdentity();

KeyPath ServerRootPath();  // SOFTWARE\Brevanta\Application Server\4.0
KeyPath InstancePath(const EngineIdentity& id);
KeyPath EngineDirectoryPath(const EngineIdentity& id);  // <instance>\ENG
KeyPath EnginePath(const EngineIdentity& id, uint32_t engine);

}  // namespace gx::gds

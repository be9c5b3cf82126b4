// The engines of the installation as the configuration names them: every
// ENG\<n> (Host, Port) of every server instance, and every server that a
// class's ClassDef\{id}\GDS key lists ("host:port" value names), with which
// the result cache shares purges. A listener takes a connector that claims
// to be one of them (or a tool, 0:0). Worked out again when the settings
// change; a host name costs a lookup then.
#pragma once

#include "key_proof.h"

namespace gx::conn {

bool IsInstallationEngine(const EngineIdentity& identity);

}  // namespace gx::conn

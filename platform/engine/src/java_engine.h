// Whether this engine runs Java classes itself. It does when its own
// configuration gives it Java: its ENG\<n>\ID is 1000 (a Java engine), or it
// has Java settings of its own (a JAVA key below its ENG\<n>). The
// instance's JAVA key holds the settings every Java engine shares (class
// path, options) and makes no engine a Java engine by itself, so that a
// class path given for the Java engines starts no VM in the front door.
// Any other engine, a front door that hands Java classes on to the Java
// engines, never starts a VM: a Java class that reaches its own binder (no
// Java engine was usable) fails with GXE_BIND_NOJAVA, which the front door
// answers with 503.
#pragma once

namespace gx::engine {

// Read from the configuration as it is now.
bool EngineRunsJava();

}  // namespace gx::engine

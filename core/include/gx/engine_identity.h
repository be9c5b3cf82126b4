// Engine identity: which server instance and engine this process is, and the
// addresses of this engine and of the instance's main engine.
//
// The engine host sets the identity once at start-up; until then a process
// is engine 0 of instance "CCS0". Addresses come from the configuration
// directory (gds.h): the instance key's "ENG" value "Main" (decimal text, or
// a number; 0 when missing) names the main engine, and each engine's key
// "ENG\<n>" holds "Host" (text: dotted address or host name) and "Port"
// (number). A value that is missing or cannot be resolved reads as 0. The
// results are cached and worked out again when the file changes.
//
// Addresses are IPv4 addresses as 32-bit numbers in host order: the first
// octet is the most significant byte (192.168.1.10 is 0xC0A8010A), which is
// the order the big-endian wire helpers write. Use htonl() for a sockaddr_in.
#pragma once

#include <cstdint>
#include <string>

#include "gx/types.h"

// Sets the process's identity. A null or empty instance is "CCS0"; an
// instance name that cannot be a key name gives GXE_GDS_INVALID.
HRESULT GXSetEngineIdentity(const char* instance, unsigned long engineNumber);
// The instance name, with its zero; GXE_GDS_TOOSMALL when it does not fit.
HRESULT GXGetEngineInstance(char* buffer, unsigned long size);

uint32_t GXGetMainEngineHost();
uint32_t GXGetMainEnginePort();
uint32_t GXGetMainEngineNumber();
uint32_t GXGetThisEngineHost();
uint32_t GXGetThisEnginePort();
uint32_t GXGetThisEngineNumber();  // as set by the engine host; callers use its low 16 bits

// A dotted quad, or a host name looked up for an IPv4 address (the first
// one); 0 for a null, empty or unknown host.
uint32_t GXHostStringToINET(const char* text);
// The same address as dotted text; empty for a host GXHostStringToINET does
// not know.
std::string GXHostStringToABCD(const char* text);

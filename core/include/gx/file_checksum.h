// Checksums of a file's contents as the administration clients compute them
// to tell whether a file on the host is the one they hold: the CRC-32 of its
// bytes, and the same with every CR LF taken as a single LF (a text file
// written on a system of the other line ends).
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of the file's bytes; 0 for a file that cannot be read.
uint32_t GXCalcChecksum(const char* path);
// The CRC-32 of the bytes with each CR LF as LF; 0 when unreadable.
uint32_t GXCalcChecksumText(const char* path);
// The same two over bytes in memory (the client's side).
uint32_t GXChecksumBytes(const uint8_t* data, size_t length);
uint32_t GXChecksumTextBytes(const uint8_t* data, size_t length);

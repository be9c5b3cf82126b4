// The file operations of the administration commands: each takes the
// client's texts, checks every path with the server's path guard, touches
// the disk and leaves one result text ("0" for missing or malformed input,
// else a message of the server's database). Whole files are held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gx::tas {

// The name of a directory error ("EACCES" ...; "E_unknown; see
// sys/errno.h" for the others).
const char* say_mkdir_errmsg(int error);

// Makes the directories of a file's path with mode 0755 (its last
// component is not made; a path ending in "/" is made whole); false with "<path> errno=<n> <name>\n" in *error.
bool MakeFileDirectories(const std::string& path, std::string* error);
// The guard, then the directories of the path, then the guard again: 1
// done, 0 refused (logged) or failed (logged).
int UtilMakePath(std::string& path);
// Copies source to destination (both guarded) and gives the destination
// the source's permission bits: 1 copied, 0 not. The same file (device
// and inode) is not copied onto itself: 1 without a byte touched.
int UtilCopyFile(std::string& source, std::string& destination);

// Whether `adding` more bytes keep the regular files below BasePath within
// Admin "WriteQuotaMegabytes" (0: no quota); false with the reason. The
// walk stops past kQuotaWalkEntries entries, which count as over.
bool WithinWriteQuota(uint64_t adding, std::string* reason);
inline constexpr size_t kQuotaWalkEntries = 1000000;

// "tag!path#checksum;..." -> "1" and "tag," for each file that differs.
void CheckFiles(std::string list, std::string* result);
// The path text with its zero, then the file's bytes.
void ReceiveFile(const uint8_t* data, size_t length, std::string* output);
// 0 written, -1 not; with lineBreak "\r\n" every CR LF is stored as LF.
int ReceiveTextFile(std::string path, const std::string& lineBreak, const uint8_t* content, size_t length,
                    std::string* output);
// direction 1: LF -> CR LF; -1: CR LF -> LF; else unchanged.
void fix_linebreaks(std::vector<uint8_t>* content, int direction);
// 0 with the size (the file's, under 4 GiB), -1 with the failure's text.
int getFileSize(std::string path, uint32_t* size, std::string* output);
// Reads the file's `size` bytes into *content: 0, or -1 with the text.
int SendFile(std::string path, uint32_t size, std::vector<uint8_t>* content, std::string* output);
// "path;path;..." each removed.
void DeleteFiles(const std::string& list, std::string* output);
// Walks a list of paths each ended by ";" (up to an entry that begins with
// ";"), calling `each` with every guarded path resolved. False, with the
// output written, for an empty list or an entry without its ";" ("0") and
// at the first refused path (the guard's text); earlier entries stay done.
bool ForEachListedPath(const std::string& list, std::string* output,
                       const std::function<void(const std::string& resolved)>& each);

}  // namespace gx::tas

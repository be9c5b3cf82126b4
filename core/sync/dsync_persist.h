// The synchroniser's persistent files: one index file and numbered data
// files per engine, kept alike on the Primary and its backups. No node is
// written to or read from them here (those operations do nothing); what
// works is the naming of the files, their copy to a new backup (the
// persistence bundle), the index's generation number and the write-through
// of a persistent node's access time into its index slot. All of it acts
// only while an index image is held, which a backup has once it took a
// bundle in.
#pragma once

#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "gx/results.h"

inline constexpr size_t GXDSYNC_PERS_BASE_ROOM = 256;  // the base name, its NUL included
inline constexpr size_t GXDSYNC_PERS_DATA_FILES = 32;
inline constexpr uint32_t GXDSYNC_PERS_MAGIC = 0xC0DEFED1;
inline constexpr uint32_t GXDSYNC_PERS_DEFAULT_CHUNK = 64;
// The largest index image or data file a bundle may carry.
inline constexpr uint32_t GXDSYNC_PERS_FILE_MAX = 64u << 20;

// A decoded persistence bundle: the index image, then each data file.
struct GXDSPersBundle {
  std::vector<uint8_t> index;
  std::vector<std::vector<uint8_t>> data;
};

class GXDSyncPersistence {
 public:
  // Failures of the files: the log id (0x802A0005 a short write, 0x802A0022
  // a file that cannot be opened) and its text.
  using LogFn = std::function<void(unsigned long id, const std::string& text)>;

  GXDSyncPersistence();
  ~GXDSyncPersistence();
  GXDSyncPersistence(const GXDSyncPersistence&) = delete;
  GXDSyncPersistence& operator=(const GXDSyncPersistence&) = delete;

  // "<basePath>/Synch/GX%8x.%4x" of this engine's address (host order, so
  // 10.0.0.1:8080 gives "GX a000001.1f90"); false when it does not fit in
  // GXDSYNC_PERS_BASE_ROOM.
  static bool BaseName(const char* basePath, uint32_t host, uint32_t port, std::string* out);
  // Names the files (no BasePath: the files have no place and nothing is
  // written) and takes the chunk size; GXE_NOTAVAILABLE without a BasePath or
  // with one too long.
  HRESULT Init(const char* basePath, uint32_t host, uint32_t port, uint32_t chunkSize, LogFn log);
  const std::string& Base() const { return m_base; }
  uint32_t ChunkSize() const { return m_chunk; }

  // Chunk maps: bit p is bit 7 - p % 8 of byte p / 8; a set bit is a used
  // chunk. SearchBitmap gives the first position of `wanted` clear bits in
  // a row within start..upto, or -1.
  static long SearchBitmap(const uint8_t* map, unsigned long start, unsigned long upto, uint16_t wanted);
  static void SetBitmap(uint8_t* map, unsigned long start, unsigned long num);
  static void ResetBitmap(uint8_t* map, unsigned long start, unsigned long num);

  // Index slots (with an image): a new first child of the parent's slot,
  // from the free list or grown; a child's slot by name. -1 when none.
  long AllocIndxChld(unsigned long parentSlot);
  long GetChildSlot(unsigned long parentSlot, const char* name);

  // PERS_BUNDLE: the payload of this engine's files; empty (and true) when
  // no index file is open.
  bool PackBundle(std::vector<uint8_t>* out);
  // Decodes a bundle whole: X and every size within the payload, nothing
  // after it; false with the field that does not decode.
  bool DecodeBundle(const uint8_t* data, size_t size, GXDSPersBundle* out, const char** failed);
  // Takes a decoded bundle in: the files are made (or emptied) and written.
  void ApplyBundle(GXDSPersBundle&& bundle);

  // The generation number: the next one (wrapping at 65536) written and
  // given in *next; false when no index image is held (nothing changes).
  bool NextGeneration(uint16_t* next, HRESULT* result);
  // NEW_PERS_GEN_NUM: u16 generation; without an image it changes nothing.
  HRESULT SetGeneration(uint16_t generation);
  bool HasImage();
  // The generation of the image (0 without one).
  uint16_t Generation();

  // A persistent node's access offset into its slot (with an image and a slot).
  void UpdateAccessTime(int32_t slot, uint32_t accessOffset);

  // The image for tests and reports (a copy).
  std::vector<uint8_t> Image();
  // Test access: take an image without files.
  void SetImageForTest(std::vector<uint8_t> image, uint16_t headerSize, uint16_t dataFiles, uint16_t nameSize,
                       uint16_t slotSize);

 private:
  int OpenFile(const std::string& suffix, const char* kind, bool* existed);
  bool RewriteIndex(const char* where);
  size_t SlotOffset(unsigned long slot) const;
  void CloseFiles();

  uint32_t m_magic = GXDSYNC_PERS_MAGIC;
  std::shared_mutex m_lock;  // everything below
  std::vector<uint8_t> m_index;
  bool m_hasImage = false;
  int m_indexFd = -1;
  int m_dataFds[GXDSYNC_PERS_DATA_FILES];
  int m_dirFd = -1;
  long m_lastIndexWrite = -1;
  std::string m_base;       // the full base name
  std::string m_dir;        // <BasePath>/Synch
  std::string m_fileBase;   // "GX%8x.%4x"
  uint16_t m_headerSize = 0, m_dataFiles = 0, m_nameSize = 0, m_slotSize = 0;
  uint32_t m_chunk = GXDSYNC_PERS_DEFAULT_CHUNK;
  LogFn m_log;
};

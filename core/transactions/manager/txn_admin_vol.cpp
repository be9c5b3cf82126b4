// The kit's volume service as the administration manages it: disks,
// physical volumes (regions of disks), logical volumes (mirrored physical
// volumes) and the log volume (txn_admin.h). Each command keeps the kit's
// call order and undoes what it made when a later step fails; a kit
// failure goes under "outerr" with the result 0. Disk names lie below the
// engine directory (a relative name is put there) or the mirror root;
// anything else is refused.
#include <vector>

#include "kit_calls.h"
#include "txn_admin.h"
#include "txnmgr_module.h"

namespace {

// Turns volume commands into calls on the kit, looking up names first and acting on the ids they
// give. Disk, Logical, Physical and KitFailed share one pattern: they put the failure under
// cmd.out themselves and return a bool, so a command only has to stop and return GX_OK. Layout and
// KitInfo look after memory on the two sides of the kit's interface: regions lent to the kit, and
// info blocks the kit hands out. Commands of several steps undo the finished ones in reverse
// order, and the queries build a GXTxnAdminItems whose order of fields is the reply's format.
constexpr unsigned kMirrorChunk = 2;
constexpr int kDiskRetries = 5;

// True means failed and already reported, so callers must not report the same status again. A zero
// status writes nothing.
bool KitFailed(GXTxnCmd& cmd, encina_status_t rc) {
  if (rc) GXTxnAdminKitErr(cmd.out, rc);
  return rc != 0;
}

// The disk's path for the kit; false (refused under "outerr") when it lies
// outside the roots.
bool Disk(GXTxnCmd& cmd, const std::string& name, std::string* placed) {
  // Without a toolkit there are no roots to check against, so the disk is refused. `placed` is
  // what goes to the kit, not the name as it was given.
  const GXToolkitMgr* toolkit = cmd.module.Toolkit();
  if (toolkit && toolkit->PlaceBelowRoots(name, placed)) return true;
  GXTxnAdminOutErr(cmd.out, "A disk must lie below DirectoryRoot or MirrorDirectoryRoot: " + name);
  return false;
}

// On false the error is already under "outerr" and the id must not be used.
bool Logical(GXTxnCmd& cmd, const std::string& name, vol_id_t* id) {
  return !KitFailed(cmd, GXKit().vol_GetLogicalByName(name.c_str(), id));
}
bool Physical(GXTxnCmd& cmd, const std::string& name, vol_id_t* id) {
  return !KitFailed(cmd, GXKit().vol_GetPhysicalByName(name.c_str(), id));
}

// Regions whose disk texts live in `disks`.
struct Layout {
  // disks[i] holds the text for regions[i], so the two vectors grow together and only through Add.
  std::vector<std::string> disks;
  std::vector<vol_region_t> regions;
  void Add(std::string disk, unsigned offset, unsigned size) {
    disks.push_back(std::move(disk));
    // The disk pointer stays null until Kit, because a later push_back may move the strings and
    // leave an earlier c_str() dangling.
    regions.push_back({nullptr, offset, size});
  }
  // Fills in the pointers once the regions are complete. The result points into this object, so it
  // holds only until the next Add or the end of the Layout, which must outlive the kit call.
  vol_layout_t Kit() {
    for (size_t i = 0; i < regions.size(); ++i) regions[i].disk = disks[i].c_str();
    return {static_cast<unsigned>(regions.size()), regions.data()};
  }
};

template <class Info>
struct KitInfo {
  // Passed by address for the kit to fill. It stays null if the kit gives nothing, and then
  // nothing is freed.
  Info* info = nullptr;
  ~KitInfo() {
    if (info) GXKit().vol_Free(info);
  }
};

}  // namespace

HRESULT GXTxnAddMirror(GXTxnCmd& cmd) {
  vol_id_t logical = 0, physical = 0;
  // The physical volume is looked up first, so if neither name exists only that error is reported.
  // Both lookups come before any change.
  if (!Physical(cmd, cmd.T(1), &physical) || !Logical(cmd, cmd.T(0), &logical)) return GX_OK;
  KitFailed(cmd, GXKit().vol_AddMirror(logical, physical));
  return GX_OK;
}

HRESULT GXTxnRemoveMirror(GXTxnCmd& cmd) {
  vol_id_t logical = 0, physical = 0;
  if (!Physical(cmd, cmd.T(1), &physical) || !Logical(cmd, cmd.T(0), &logical)) return GX_OK;
  KitFailed(cmd, GXKit().vol_RemoveMirror(logical, physical));
  return GX_OK;
}

HRESULT GXTxnCreateMirror(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  vol_id_t logical = 0, physical = 0;
  std::string disk;
  // The logical volume and the disk's place are checked before anything is written to the disk.
  // The arguments are the logical volume, the name for the new physical volume and the disk.
  if (!Logical(cmd, cmd.T(0), &logical) || !Disk(cmd, cmd.T(2), &disk)) return GX_OK;
  // Only a disk without a label may become the mirror.
  if (encina_status_t rc = kit.vol_VerifyDisk(disk.c_str()); rc != VOL_DISK_FREE) {
    // The status is compared with VOL_DISK_FREE, not with zero, so it cannot go through KitFailed.
    // Any other status ends the command before vol_InitializeDisk touches the disk.
    GXTxnAdminKitErr(cmd.out, rc);
    return GX_OK;
  }
  unsigned pages = 0;
  if (KitFailed(cmd, kit.vol_InitializeDisk(disk.c_str(), kDiskRetries, disk.c_str(), &pages))) return GX_OK;
  Layout layout;
  // One region covers the whole disk: from offset 0 for the number of pages that the
  // initialization reported.
  layout.Add(disk, 0, pages);
  vol_layout_t kitLayout = layout.Kit();
  if (encina_status_t rc = kit.vol_CreatePhysicalVol(cmd.T(1).c_str(), kMirrorChunk, &kitLayout, &physical)) {
    // The undo calls ignore their own results, so the administrator sees the failure that caused
    // them. The comma expression below reports that status and then returns GX_OK.
    kit.vol_DestroyDisk(disk.c_str());
    return KitFailed(cmd, rc), GX_OK;
  }
  if (encina_status_t rc = kit.vol_AddMirror(logical, physical)) {
    // From here on each failure undoes one step more, newest first: the mirror, then the physical
    // volume, then the disk under it.
    kit.vol_DestroyPhysicalVol(physical);
    kit.vol_DestroyDisk(disk.c_str());
    return KitFailed(cmd, rc), GX_OK;
  }
  // The new mirror has to be brought in line with the others. If that fails it is taken out again,
  // so the logical volume keeps the mirrors it had.
  if (encina_status_t rc = kit.vol_SyncLogicalVol(logical)) {
    kit.vol_RemoveMirror(logical, physical);
    kit.vol_DestroyPhysicalVol(physical);
    kit.vol_DestroyDisk(disk.c_str());
    return KitFailed(cmd, rc), GX_OK;
  }
  return GX_OK;
}

HRESULT GXTxnCreatePhysicalVol(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  // Arguments: name, chunk size, N, then N × (disk, offset, size).
  Layout layout;
  // The triples start at index 3 and their number follows from the argument count, not from N.
  // With 9 arguments the loop runs for i = 3 and 6; an incomplete last triple is left out.
  for (size_t i = 3; i + 2 < cmd.args.size(); i += 3) {
    std::string disk;
    if (!Disk(cmd, cmd.T(i), &disk)) return GX_OK;
    unsigned offset = cmd.N(i + 1), size = cmd.N(i + 2);
    // Size 0 means the rest of the disk: with 1000 pages and offset 200 the region gets 800. The
    // kit is asked for the disk's size only in this case.
    if (size == 0) {
      vol_diskInfo_t info{};
      if (KitFailed(cmd, kit.vol_GetDiskInfo(disk.c_str(), &info))) return GX_OK;
      // An offset at or past the end would make the unsigned subtraction below wrap or give an
      // empty region. Unlike the kit's failures, this is returned as the command's result.
      if (offset >= info.pages) return kTxnAdminFail;
      size = info.pages - offset;
    }
    layout.Add(disk, offset, size);
  }
  vol_layout_t kitLayout = layout.Kit();
  vol_id_t id = 0;
  KitFailed(cmd, kit.vol_CreatePhysicalVol(cmd.T(0).c_str(), cmd.N(1), &kitLayout, &id));
  return GX_OK;
}

HRESULT GXTxnDestroyDisk(GXTxnCmd& cmd) {
  std::string disk;
  if (Disk(cmd, cmd.T(0), &disk)) KitFailed(cmd, GXKit().vol_DestroyDisk(disk.c_str()));
  return GX_OK;
}

HRESULT GXTxnDestroyPhysicalVol(GXTxnCmd& cmd) {
  vol_id_t physical = 0;
  if (Physical(cmd, cmd.T(0), &physical)) KitFailed(cmd, GXKit().vol_DestroyPhysicalVol(physical));
  return GX_OK;
}

HRESULT GXTxnDestroyMirror(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  vol_id_t logical = 0, physical = 0;
  if (!Logical(cmd, cmd.T(0), &logical) || !Physical(cmd, cmd.T(1), &physical)) return GX_OK;
  // If the mirror cannot be removed the command stops, since the volume is still part of the
  // logical one.
  if (KitFailed(cmd, kit.vol_RemoveMirror(logical, physical))) return GX_OK;
  // Then the volume and its disks go; what fails here is not reported.
  KitInfo<vol_physicalInfo_t> info;
  // The disk names are copied before the volume is destroyed, as they can only be asked for while
  // it exists. The disks go last, once no volume lies on them.
  std::vector<std::string> disks;
  if (kit.vol_GetPhysicalVolInfo(physical, &info.info) == 0 && info.info)
    for (unsigned i = 0; i < info.info->regionCount; ++i)
      disks.push_back(info.info->regions[i].disk ? info.info->regions[i].disk : "");
  kit.vol_DestroyPhysicalVol(physical);
  for (const std::string& disk : disks) kit.vol_DestroyDisk(disk.c_str());
  return GX_OK;
}

HRESULT GXTxnExpandLogicalVol(GXTxnCmd& cmd) {
  vol_id_t logical = 0;
  if (Logical(cmd, cmd.T(0), &logical)) KitFailed(cmd, GXKit().vol_ExpandLogicalVol(logical, cmd.N(1)));
  return GX_OK;
}

HRESULT GXTxnExpandPhysicalVol(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  std::string disk;
  if (!Disk(cmd, cmd.T(1), &disk)) return GX_OK;
  unsigned pages = 0;
  if (KitFailed(cmd, kit.vol_InitializeDisk(disk.c_str(), kDiskRetries, disk.c_str(), &pages))) return GX_OK;
  vol_id_t physical = 0;
  // Called directly instead of through Physical, so that a failed lookup and a failed expansion
  // meet in the one branch below that gives the disk back.
  encina_status_t rc = kit.vol_GetPhysicalByName(cmd.T(0).c_str(), &physical);
  if (rc == 0) {
    Layout layout;
    layout.Add(disk, 0, pages);
    vol_layout_t kitLayout = layout.Kit();
    rc = kit.vol_ExpandPhysicalVol(physical, &kitLayout);
  }
  if (rc) {
    kit.vol_DestroyDisk(disk.c_str());
    KitFailed(cmd, rc);
  }
  return GX_OK;
}

HRESULT GXTxnInitializeDisk(GXTxnCmd& cmd) {
  std::string disk;
  unsigned pages = 0;
  if (Disk(cmd, cmd.T(0), &disk))
    KitFailed(cmd, GXKit().vol_InitializeDisk(disk.c_str(), kDiskRetries, disk.c_str(), &pages));
  return GX_OK;
}

namespace {

// The names of the volumes in the kit's list: the reply's count of volumes
// and each name.
template <class Info, class GetInfo>
void VolumeNames(const vol_id_t* ids, unsigned count, GetInfo get, GXTxnAdminItems* items) {
  // The count goes out before the names, so each id must yield exactly one text. A volume whose
  // info or name cannot be had gives an empty one, which keeps the count right.
  items->U32(count);
  for (unsigned i = 0; i < count; ++i) {
    KitInfo<Info> info;
    items->Text(get(ids[i], &info.info) == 0 && info.info && info.info->name ? info.info->name : "");
  }
}

}  // namespace

HRESULT GXTxnListLogicalVols(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  vol_id_t* ids = nullptr;
  unsigned count = 0;
  // On failure the error is reported and the reply still goes out, with a count of 0.
  if (KitFailed(cmd, kit.vol_GetLogicalVolList(cmd.N(0) ? 16 : -1, &ids, &count))) count = 0;
  GXTxnAdminItems items;
  VolumeNames<vol_logicalInfo_t>(ids, count, kit.vol_GetLogicalVolInfo, &items);
  if (ids) kit.vol_Free(ids);
  return cmd.call.Reply(items);
}

HRESULT GXTxnListPhysicalVols(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  vol_id_t* ids = nullptr;
  unsigned count = 0;
  // A failed list is answered as an empty one, without an entry under "outerr".
  if (kit.vol_GetPhysicalVolList(-1, &ids, &count)) count = 0;
  GXTxnAdminItems items;
  VolumeNames<vol_physicalInfo_t>(ids, count, kit.vol_GetPhysicalVolInfo, &items);
  if (ids) kit.vol_Free(ids);
  return cmd.call.Reply(items);
}

HRESULT GXTxnRelocatePhysicalVol(GXTxnCmd& cmd) {
  // Arguments: name, N, then N × (from disk, from offset, size, to disk, to offset).
  Layout giveUp, take;
  // Groups of five start at index 2, so 12 arguments give i = 2 and 7. An incomplete last group is
  // left out, and N itself is not read.
  for (size_t i = 2; i + 4 < cmd.args.size(); i += 5) {
    std::string from, to;
    if (!Disk(cmd, cmd.T(i), &from) || !Disk(cmd, cmd.T(i + 3), &to)) return GX_OK;
    giveUp.Add(from, cmd.N(i + 1), cmd.N(i + 2));
    // Both layouts take the same size, cmd.N(i + 2), so region k given up matches region k taken
    // in length.
    take.Add(to, cmd.N(i + 4), cmd.N(i + 2));
  }
  vol_id_t physical = 0;
  if (!Physical(cmd, cmd.T(0), &physical)) return GX_OK;
  // Built after the loop because the pointers inside would not survive another Add.
  vol_layout_t a = giveUp.Kit(), b = take.Kit();
  KitFailed(cmd, GXKit().vol_RelocatePhysicalVol(physical, &a, &b));
  return GX_OK;
}

HRESULT GXTxnQueryLogVol(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  log_volInfo_t* info = nullptr;
  if (KitFailed(cmd, kit.log_StatVol(cmd.T(0).c_str(), &info)) || !info) return GX_OK;
  GXTxnAdminItems items;
  items.Text(info->file ? info->file : "");
  items.U32(info->freeSegments);
  items.U32(info->archiveCount);
  for (unsigned i = 0; i < info->archiveCount; ++i) items.Text(info->archives && info->archives[i] ? info->archives[i] : "");
  // This block comes from the log service and goes back through log_Free, so KitInfo, which calls
  // vol_Free, does not fit here.
  kit.log_Free(info);
  return cmd.call.Reply(items);
}

HRESULT GXTxnQueryLogicalVol(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  // Done before the first step that can fail, so the early returns below leave an empty reply.
  cmd.call.EmptyReply();
  vol_id_t logical = 0;
  KitInfo<vol_logicalInfo_t> info;
  if (!Logical(cmd, cmd.T(0), &logical) || KitFailed(cmd, kit.vol_GetLogicalVolInfo(logical, &info.info)) ||
      !info.info)
    return GX_OK;
  GXTxnAdminItems items;
  items.U32(4);
  items.U32(info.info->pages);
  items.U32(info.info->chunkSize);
  items.U32(info.info->physicalCount);
  for (unsigned i = 0; i < info.info->physicalCount; ++i) {
    // Declared inside the loop so that each mirror's info is freed before the next is fetched.
    KitInfo<vol_physicalInfo_t> mirror;
    const bool named = kit.vol_GetPhysicalVolInfo(info.info->physical[i], &mirror.info) == 0 && mirror.info &&
                       mirror.info->name;
    // Each mirror gives a name and a state even when its info cannot be had; otherwise the pairs
    // would no longer match physicalCount.
    items.Text(named ? mirror.info->name : "");
    items.U16(static_cast<uint16_t>(info.info->states ? info.info->states[i] : 0));
  }
  // Only the degraded bit is passed on, as 1 or 0, whatever other bits the state holds.
  items.U16((info.info->state & VOL_LOGICAL_DEGRADED) ? 1 : 0);
  return cmd.call.Reply(items);
}

HRESULT GXTxnQueryPhysicalVol(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  cmd.call.EmptyReply();
  vol_id_t physical = 0;
  KitInfo<vol_physicalInfo_t> info;
  if (!Physical(cmd, cmd.T(0), &physical) || KitFailed(cmd, kit.vol_GetPhysicalVolInfo(physical, &info.info)) ||
      !info.info)
    return GX_OK;
  std::string mappedTo = "Not mapped to a logical volume.";
  // Logical id 0 stands for a volume that is not mapped, and then the sentence above takes the
  // place of a name.
  if (info.info->logical) {
    KitInfo<vol_logicalInfo_t> logical;
    // If the logical volume's info fails, the whole query ends with the empty reply instead of a
    // partial one.
    if (KitFailed(cmd, kit.vol_GetLogicalVolInfo(info.info->logical, &logical.info)) || !logical.info) return GX_OK;
    mappedTo = logical.info->name ? logical.info->name : "";
  }
  GXTxnAdminItems items;
  items.U32(4);
  items.Text(mappedTo);
  items.U32(info.info->chunkSize);
  items.U32(info.info->regionCount);
  uint32_t total = 0;
  for (unsigned i = 0; i < info.info->regionCount; ++i) {
    const vol_region_t& r = info.info->regions[i];
    items.Text(r.disk ? r.disk : "");
    items.U32(r.offset);
    items.U32(r.size);
    // The sum of the region sizes: regions of 100 and 250 pages give 350.
    total += r.size;
  }
  items.U32(total);
  items.U16(0);
  return cmd.call.Reply(items);
}

HRESULT GXTxnSyncMirrors(GXTxnCmd& cmd) {
  vol_id_t logical = 0;
  if (Logical(cmd, cmd.T(0), &logical)) KitFailed(cmd, GXKit().vol_SyncLogicalVol(logical));
  return GX_OK;
}

HRESULT GXTxnUnmapLogicalVol(GXTxnCmd& cmd) {
  vol_id_t logical = 0;
  if (Logical(cmd, cmd.T(0), &logical)) KitFailed(cmd, GXKit().vol_UnmapLogicalVol(logical));
  return GX_OK;
}

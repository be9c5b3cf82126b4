// The natives of com.tavoware.dsync.DSyncNode: a replicated node, its lock
// (IGXLock) and its data and children (IGXDSyncNode). 16-bit options are an
// int's low 16 bits; a name list always reaches the node ended by a null
// entry, whatever the Java array ends with.
#include "com_tavoware_dsync_DSyncNode.h"
#include "jbdsync.h"

GX_JB_LOCK_ROWS(DSyncNode)
GX_NATIVE(DSyncNode, getNodenative, &IGXDSyncNode::GetNode, (Str, Low16, Out), Wrap<"com/tavoware/dsync/DSyncNode">)
GX_NATIVE(DSyncNode, getDatanative, &IGXDSyncNode::GetData, (Strs, Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(DSyncNode, createChildNodenative, &IGXDSyncNode::CreateChildNode, (Str, Com, Int, Low16, Out),
          Wrap<"com/tavoware/dsync/DSyncNode">)
GX_NATIVE(DSyncNode, getChildNodeByOrdnative, &IGXDSyncNode::GetChildNodeByOrd, (Int, Out),
          Wrap<"com/tavoware/dsync/DSyncNode">)
GX_NATIVE(DSyncNode, setDatanative, &IGXDSyncNode::SetData, (Com, Low16), Code)
GX_NATIVE(DSyncNode, removeNodenative, &IGXDSyncNode::RemoveNode, (), Code)
GX_NATIVE(DSyncNode, getTimeoutnative, &IGXDSyncNode::GetTimeout, (Out), Value)
GX_NATIVE(DSyncNode, getACLnative, &IGXDSyncNode::GetACL, (Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(DSyncNode, setACLnative, &IGXDSyncNode::SetACL, (Com), Code)
GX_NATIVE(DSyncNode, getOptionsnative, &IGXDSyncNode::GetOptions, (Out), Value)
GX_NATIVE(DSyncNode, setOptionsnative, &IGXDSyncNode::SetOptions, (Int), Code)
GX_NATIVE(DSyncNode, deleteDatanative, &IGXDSyncNode::DeleteData, (Strs), Code)
GX_NATIVE(DSyncNode, getChildCountnative, &IGXDSyncNode::GetChildCount, (Int, Out), Value)
GX_NATIVE(DSyncNode, createChildNodeWithCBnative, &IGXDSyncNode::CreateChildNodeWithCB,
          (Str, Com, Int, Low16, Str, Int, Out), Wrap<"com/tavoware/dsync/DSyncNode">)
GX_NATIVE(DSyncNode, swapOutnative, &IGXDSyncNode::SwapOut, (), Code)

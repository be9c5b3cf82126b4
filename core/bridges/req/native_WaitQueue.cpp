// The natives of com.tavoware.req.WaitQueue: the request manager's wait queue (IGXQueue).
#include "com_tavoware_req_WaitQueue.h"
#include "jbreq.h"
#include "rows/req_rows.h"

#define GX_JB_PACKAGE req
GX_NATIVE(WaitQueue, addHeadnative, &IGXQueue::AddHead, (Com), Code)
GX_NATIVE(WaitQueue, addTailnative, &IGXQueue::AddTail, (Com), Code)
GX_NATIVE(WaitQueue, getHeadnative, &IGXQueue::GetHead, (Int, Int, Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(WaitQueue, countnative, &IGXQueue::Count, (Out), Value)

// The native of com.tavoware.loadb.LoadBP: the load balancer's protocol
// handler (IGXProt), one received message.
#include "com_tavoware_loadb_LoadBP.h"
#include "jbloadb.h"

GX_NATIVE(LoadBP, onRecvBuffernative, &IGXProt::OnRecvBuffer, (Com, Int, Int, Int, Com, Int), Code)

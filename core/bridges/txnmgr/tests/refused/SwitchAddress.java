// refused: long cannot be converted to String
package gxrefused;

import com.tavoware.txnmgr.TxnMgrModule;

// A resource manager's switch given as an address.
class SwitchAddress {
  static int register(TxnMgrModule module) {
    return module.registerResourcenative("open", "close", 0x1000L, 0);
  }
}

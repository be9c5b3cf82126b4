// refused: create\(String,long\) is not public in Creator
package gxrefused;

import com.tavoware.types.Creator;

// A COM made to stand for an address of the caller's choosing.
class ForgedTwin {
  static Object forge() throws Exception {
    return Creator.create("com.tavoware.util.ValList", 0x1000L);
  }
}

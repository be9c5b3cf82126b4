// refused: addObject\(COM,long\) is not public in Creator
package gxrefused;

import com.tavoware.types.COM;
import com.tavoware.types.Creator;

// A twin kept under an address of the caller's choosing.
class KeptTwin {
  static int keep(COM twin) {
    return Creator.addObject(twin, 0x1000L);
  }
}

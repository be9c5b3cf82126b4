// refused: removeObject\(long\) is not public in Creator
package gxrefused;

import com.tavoware.types.Creator;

// A native object's twin dropped while the object lives.
class DroppedTwin {
  static int drop(long address) {
    return Creator.removeObject(address);
  }
}

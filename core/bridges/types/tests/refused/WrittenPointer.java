// refused: pointer is not public in COM
package gxrefused;

import com.tavoware.types.COM;

// A pointer written into a COM from Java.
class WrittenPointer {
  static void write(COM com) {
    com.pointer = 0x1000L;
  }
}

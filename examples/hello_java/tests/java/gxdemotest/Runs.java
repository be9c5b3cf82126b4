package gxdemotest;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;

/** The runs of a test page, one byte each in a file of the engine's working directory. */
final class Runs {
  private Runs() {}

  static void count(String file) {
    try {
      Files.write(Paths.get(file), new byte[] {'r'}, StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new IllegalStateException("the run cannot be counted in " + file, e);
    }
  }
}

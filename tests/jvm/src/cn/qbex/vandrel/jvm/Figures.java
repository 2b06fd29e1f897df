package cn.qbex.vandrel.jvm;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/** The figures a test run gathers: lines appended to the file named by VANDREL_FIGURES, when it is set. */
final class Figures {
  private Figures() {}

  static synchronized void add(String line) {
    String file = System.getenv("VANDREL_FIGURES");
    if (file == null || file.isEmpty()) return;
    try {
      Files.writeString(Path.of(file), line + System.lineSeparator(), StandardCharsets.UTF_8,
          StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }
}

package cn.qbex.vandrel.bench;

/**
 * The request texts of the job benchmarks: an order with as many items as
 * reach the wanted size, in two kinds. Made the same way as
 * bench/request_text.h.
 */
final class Requests {
  private Requests() {}

  /** The two kinds of request: flat ASCII items, and nested items with CJK names and reals. */
  enum Kind {
    ASCII("ascii"),
    ORDER("order");

    final String label;

    Kind(String label) {
      this.label = label;
    }
  }

  static String item(int i) {
    return "{\"id\":" + i + ",\"sku\":\"sku-" + i + "\",\"name\":\"gem pack " + i
        + "\",\"price\":" + (600 + i * 7 % 1000) + ",\"count\":" + (1 + i % 5)
        + ",\"tags\":[\"event\",\"bundle\"]}";
  }

  /**
   * An order-like item: nested arrays and objects, a third of the names in
   * CJK, and a real ("discount":0.85) in every fourth item.
   */
  static String orderItem(int i) {
    return "{\"id\":" + i + ",\"sku\":\"sku-" + i + "\",\"名称\":\"宝石礼包 " + i
        + "\",\"price\":" + (600 + i * 7 % 1000) + ",\"数量\":" + (1 + i % 5)
        + ",\"tags\":[\"event\",[\"bundle\"," + (i % 3) + "]],\"属性\":{\"level\":" + (i % 9)
        + ",\"颜色\":\"red\"}" + (i % 4 == 0 ? ",\"discount\":0.85" : "") + "}";
  }

  /** A JSON object of about {@code size} bytes (within one item of it). */
  static String text(int size) {
    return text(Kind.ASCII, size);
  }

  static String text(Kind kind, int size) {
    StringBuilder text = new StringBuilder(
        "{\"action\":\"pay.order\",\"uid\":10086,\"role\":\"knight-42\",\"server\":7,"
            + "\"ts\":1734567890,\"session\":\"9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c\",\"items\":[");
    for (int i = 0; ; ++i) {
      String item = kind == Kind.ASCII ? item(i) : orderItem(i);
      if (i > 0 && utf8Length(text) + utf8Length(item) + 3 > size) break;
      if (i > 0) text.append(',');
      text.append(item);
    }
    return text.append("]}").toString();
  }

  /** UTF-8 bytes of a text without surrogates. */
  private static int utf8Length(CharSequence text) {
    int bytes = 0;
    for (int i = 0; i < text.length(); ++i) {
      char c = text.charAt(i);
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return bytes;
  }
}

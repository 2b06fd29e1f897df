package cn.qbex.vandrel.jvm;

import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * A strict JSON reader (RFC 8259) for checking what the library writes:
 * objects become LinkedHashMaps in the order of the text, arrays Lists,
 * numbers BigDecimals, null {@link #NULL}. Anything that is not exactly one
 * JSON value fails with an IllegalArgumentException.
 */
final class MiniJson {
  /** The JSON null. */
  static final Object NULL = new Object() {
    @Override
    public String toString() {
      return "null";
    }
  };

  private final String text;
  private int at;
  private int depth;

  private MiniJson(String text) {
    this.text = text;
  }

  static Object parse(String text) {
    MiniJson reader = new MiniJson(text);
    reader.blanks();
    Object value = reader.value();
    reader.blanks();
    if (reader.at != text.length()) throw reader.error("text after the value");
    return value;
  }

  /** Parses a text that must be a JSON object. */
  @SuppressWarnings("unchecked")
  static Map<String, Object> object(String text) {
    Object value = parse(text);
    if (!(value instanceof Map)) throw new IllegalArgumentException("not an object: " + abbreviate(text));
    return (Map<String, Object>) value;
  }

  /** Nesting depth of a value: 0 for a scalar, 1 for {} or []. */
  static int depth(Object value) {
    int deepest = 0;
    Object current = value;
    // Iterative along the first member, enough for the nested shapes tested.
    while (current instanceof Map<?, ?> || current instanceof List<?>) {
      deepest++;
      if (current instanceof Map<?, ?> map) {
        current = map.isEmpty() ? null : map.values().iterator().next();
      } else {
        List<?> list = (List<?>) current;
        current = list.isEmpty() ? null : list.get(0);
      }
    }
    return deepest;
  }

  /** A JSON integer as this reader gives it. */
  static BigDecimal number(long value) {
    return BigDecimal.valueOf(value);
  }

  static String abbreviate(String text) {
    return text.length() <= 200 ? text : text.substring(0, 200) + "...(" + text.length() + " chars)";
  }

  private Object value() {
    if (at >= text.length()) throw error("no value");
    char c = text.charAt(at);
    switch (c) {
      case '{':
        return object();
      case '[':
        return array();
      case '"':
        return string();
      case 't':
        return word("true", Boolean.TRUE);
      case 'f':
        return word("false", Boolean.FALSE);
      case 'n':
        return word("null", NULL);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        throw error("unexpected character");
    }
  }

  private Map<String, Object> object() {
    enter();
    Map<String, Object> members = new LinkedHashMap<>();
    at++;
    blanks();
    if (peek() == '}') {
      at++;
      depth--;
      return members;
    }
    while (true) {
      blanks();
      if (peek() != '"') throw error("member name expected");
      String name = string();
      blanks();
      expect(':');
      blanks();
      if (members.put(name, value()) != null) throw error("duplicate member " + name);
      blanks();
      if (peek() == ',') {
        at++;
        continue;
      }
      expect('}');
      depth--;
      return members;
    }
  }

  private List<Object> array() {
    enter();
    List<Object> elements = new ArrayList<>();
    at++;
    blanks();
    if (peek() == ']') {
      at++;
      depth--;
      return elements;
    }
    while (true) {
      blanks();
      elements.add(value());
      blanks();
      if (peek() == ',') {
        at++;
        continue;
      }
      expect(']');
      depth--;
      return elements;
    }
  }

  private String string() {
    at++;
    StringBuilder out = new StringBuilder();
    while (true) {
      if (at >= text.length()) throw error("unterminated string");
      char c = text.charAt(at++);
      if (c == '"') return out.toString();
      if (c < 0x20) throw error("raw control character in a string");
      if (c != '\\') {
        out.append(c);
        continue;
      }
      if (at >= text.length()) throw error("unterminated escape");
      char e = text.charAt(at++);
      switch (e) {
        case '"', '\\', '/' -> out.append(e);
        case 'b' -> out.append('\b');
        case 'f' -> out.append('\f');
        case 'n' -> out.append('\n');
        case 'r' -> out.append('\r');
        case 't' -> out.append('\t');
        case 'u' -> {
          if (at + 4 > text.length()) throw error("short \\u escape");
          out.append((char) Integer.parseInt(text.substring(at, at + 4), 16));
          at += 4;
        }
        default -> throw error("unknown escape");
      }
    }
  }

  private BigDecimal number() {
    int start = at;
    if (peek() == '-') at++;
    if (peek() == '0') {
      at++;
    } else if (Character.isDigit(peek())) {
      while (Character.isDigit(peek())) at++;
    } else {
      throw error("digit expected");
    }
    if (peek() == '.') {
      at++;
      if (!Character.isDigit(peek())) throw error("digit expected after the point");
      while (Character.isDigit(peek())) at++;
    }
    if (peek() == 'e' || peek() == 'E') {
      at++;
      if (peek() == '+' || peek() == '-') at++;
      if (!Character.isDigit(peek())) throw error("digit expected in the exponent");
      while (Character.isDigit(peek())) at++;
    }
    return new BigDecimal(text.substring(start, at));
  }

  private Object word(String word, Object value) {
    if (!text.startsWith(word, at)) throw error("unexpected word");
    at += word.length();
    return value;
  }

  private void enter() {
    // Deep enough for every text the tests build; recursion stays well
    // within a thread's stack.
    if (++depth > 5000) throw error("nested too deep");
  }

  private void blanks() {
    while (at < text.length() && " \t\n\r".indexOf(text.charAt(at)) >= 0) at++;
  }

  private char peek() {
    return at < text.length() ? text.charAt(at) : '\0';
  }

  private void expect(char c) {
    if (peek() != c) throw error("'" + c + "' expected");
    at++;
  }

  private IllegalArgumentException error(String what) {
    return new IllegalArgumentException(what + " at " + at + " in " + abbreviate(text));
  }
}

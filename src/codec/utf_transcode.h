// Text between Java's UTF-16 and UTF-8 with exactly the JDK's results, so
// that the JNI conversions need no call of String.getBytes or new String.
// Pure code over caller buffers; the JNI part is jnisupport/java_text.
//
// The JDK's rules, as String.getBytes(UTF_8) and new String(bytes, UTF_8)
// apply them:
//   - encoding: a surrogate pair becomes one four-byte sequence, a lone
//     surrogate (high without a low after it, or low without a high before
//     it) becomes '?';
//   - decoding: each malformed part becomes one U+FFFD. A part is a byte that
//     cannot begin a sequence (80-C1, F5-FF), or the longest start of a
//     sequence that breaks off before it is whole (a byte out of range, or
//     the end of the text). The second byte's range depends on the first:
//     A0-BF after E0, 90-BF after F0, 80-8F after F4, 80-BF otherwise. The
//     JDK departs from Unicode's practice in one place: after ED it takes
//     80-BF too, and a whole sequence that spells a surrogate (ED A0-BF xx)
//     becomes one U+FFFD.
//
// Runs of ASCII go sixteen bytes or units at a time (SSE2 on x86-64, NEON on
// 64-bit ARM and on 32-bit ARM built with it), the rest one character at a
// time.
#ifndef VANDREL_CODEC_UTF_TRANSCODE_H
#define VANDREL_CODEC_UTF_TRANSCODE_H

#include <cstddef>

namespace vandrel {

// Writes the UTF-8 of `count` UTF-16 units to `out`, which holds at least
// 3 * count bytes; returns the bytes written.
size_t Utf8FromUtf16(const char16_t* units, size_t count, char* out);

// Writes the UTF-16 of `size` bytes of UTF-8 to `out`, which holds at least
// `size` units (no sequence makes more units than it has bytes); returns the
// units written.
size_t Utf16FromUtf8(const char* bytes, size_t size, char16_t* out);

// Writes JNI's modified UTF-8 of `count` units (GetStringUTFChars' bytes:
// every unit on its own, U+0000 as C0 80, a surrogate as three bytes) to
// `out`, which holds at least 3 * count bytes; returns the bytes written.
size_t ModifiedUtf8FromUtf16(const char16_t* units, size_t count, char* out);

// The length of the leading run of bytes from 0x01 to 0x7F: ASCII without
// a zero byte, which is also modified UTF-8 as NewStringUTF takes it.
size_t PlainAsciiLength(const char* bytes, size_t size);

// Writes one byte per unit: a unit from U+0001 to U+007F as itself, any
// other (U+0000 included) as `stand_in`. For texts that must be ASCII, such
// as hex, read from a Java string.
void AsciiFromUtf16(const char16_t* units, size_t count, char stand_in, char* out);

}  // namespace vandrel

#endif  // VANDREL_CODEC_UTF_TRANSCODE_H

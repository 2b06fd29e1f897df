// The text of vandrel-payload --help.
#ifndef VANDREL_TOOLS_PAYLOAD_HELP_TEXT_H
#define VANDREL_TOOLS_PAYLOAD_HELP_TEXT_H

namespace payload {

// The exit statuses in it are those of status.h.
constexpr const char kHelp[] =
    R"help(Usage: vandrel-payload seal [--envelope] [--key-file FILE] [TEXT-FILE]
       vandrel-payload open [--envelope] [--pretty] [--key-file FILE] [SEALED-FILE]
       vandrel-payload seal|open --lines [--envelope] [--errors=json] [--jobs N]
                       [--quiet] [--key-file FILE] [FILE...]
       vandrel-payload --help | --version

Seals a text into a sealed payload text, or opens one, exactly as
libvandrel.so does: AES-128-CBC over the PKCS#7-padded text, the key being
the first 16 bytes of the key text and the IV those 16 bytes reversed, the
ciphertext written as lower-case hex. The text is read from TEXT-FILE or
SEALED-FILE, or from standard input when it is missing or "-"; the result
goes to standard output. With --lines, every line is one item.

The key text:
  --key-file FILE  read it from FILE; one trailing newline is dropped. FILE
                   may be standard input ("-") only when the text is not.
                   A key file longer than 4096 bytes is refused; one that
                   other users may read is used, with a warning
  VANDREL_KEY      or take it from this environment variable (when there is
                   no --key-file)
  Only its first 16 bytes are used; a shorter key text is refused. There is
  no option that takes the key itself: a command line is visible to every
  user of the machine in the process list.

Options:
  --envelope     seal: print the response envelope {"p":"<sealed>"} instead
                       of the bare sealed text
                 open: read a response envelope (a JSON object) and open its
                       member "p"
  --pretty       open: print an opened JSON text indented by two spaces,
                 members in their order, characters outside ASCII as
                 themselves, and a newline; a text that is not JSON is
                 printed as it is. Not with --lines
  --lines        every line of the FILEs (or of standard input) is one item
                 and gives one output line (see "Lines mode")
  --errors=json  --lines: a failed line's output line is a JSON object
                 {"file":"capture.txt","line":12,"error":"..."}, not empty
                 ("file" is "-" for standard input)
  --jobs N       --lines: work on N threads (default: one per core); the
                 output keeps the input's order all the same
  -q, --quiet    --lines: show no progress line
  -h, --help     print this help
  --version      print the version, the library's and the AES back end this
                 machine runs it with (aesni, armv8, vperm or portable)

seal reads the text byte for byte (a final newline is part of it: use
printf, not echo) and prints the sealed text and a newline. open ignores
blanks and line breaks around a bare sealed text, checks the padding and
prints the opened text byte for byte, adding nothing.

Lines mode:
  A line ends at a line feed, and a carriage return that ends a line
  belongs to its line break (CR LF); the last line needs no line feed.
  Output lines end with a line feed and come in input order. An empty line
  (for open, also a line of blanks) gives an empty line. So a text that
  holds a line feed, ends with a carriage return or is empty cannot be
  sealed this way, and open refuses a line whose opened text holds a line
  feed or carriage return, which would not stay one line: seal or open
  such items one by one. A line that fails gives an empty output line (or
  the object of --errors=json) and a reason on standard error, "FILE:LINE:
  reason" (for standard input "line LINE: reason"); the run goes on, and
  ends with status 9 and the number of failed lines. When standard error is
  a terminal (other than the one that shows the output) and the work takes
  more than a second, it shows a progress line (lines done and failed, the
  rate, and for files the share done and the time left), cleared at the
  end; --quiet turns it off. Memory stays bounded whatever the size of the
  input; a single line has no length limit. A regular file is read up to
  the size it has at the start; one that ends before (cut while it is
  read) stops the run with status 10.

Exit status:
  0  done
  1  a file could not be read or written, standard output was closed before
     the end (as by "| head -c1"), or memory ran out
  2  usage error: unknown command or option, no key, a key given on the
     command line, more than one file without --lines, the key file and
     the text both standard input, options that do not go together
  3  the key text is shorter than 16 bytes (or holds a zero byte in them),
     or the key file is longer than 4096 bytes
  4  open: the text is not hex (empty, an odd number of digits, or a
     character that is not a hex digit)
  5  open: the text is not a whole number of 16-byte blocks
  6  open: the padding is not valid after decryption; most likely the key
     is wrong, or the text was not sealed this way
  7  open --envelope: the input is not a JSON object with a string member "p"
  8  seal: the text holds a zero byte (the library's texts end at their
     first zero byte)
  9  --lines: some lines failed (each one is reported on standard error,
     the last line there says how many); the other lines are done
  10 --lines: an input file ended before the size it had at the start (it
     was cut while being read); the message names the file, the line it
     ended in and its bytes; the lines before that one are written
Without --lines, on every failure the reason goes to standard error and
nothing is written to standard output. With --lines, a failure of status 1
to 3 or 10 stops the run; the lines written before it are whole and in
order. Positions in messages (of a line, a character, a byte) count from 1.

Examples:
  umask 077; printf '%s\n' "$KEY" > key.txt
  printf '{"a":1}' | vandrel-payload seal --key-file key.txt > request.hex
  vandrel-payload open --key-file key.txt request.hex
  vandrel-payload open --pretty --key-file key.txt request.hex
  vandrel-payload seal --envelope --key-file key.txt response.json > envelope.json
  vandrel-payload open --envelope --key-file key.txt envelope.json
  export VANDREL_KEY="$(cat key.txt)"; vandrel-payload open < request.hex
  vandrel-payload open --lines --envelope --key-file key.txt capture.txt > opened.txt
)help";

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_HELP_TEXT_H

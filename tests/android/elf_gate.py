#!/usr/bin/env python3
"""What Android's loader and Google Play require of libvandrel.so, checked on
the built ELF file, one named row per rule:

  load-align-16k    every PT_LOAD aligned to at least 16 KiB (0x4000)
  soname            DT_SONAME is libvandrel.so
  needed            DT_NEEDED only bionic's libc, libm, libdl and liblog (glibc's
                    names mapped), plus, with --cxx-runtime shared, the shared C++
                    library and libjsoncpp
  no-textrel        no text relocations
  relro             a PT_GNU_RELRO segment
  bind-now          DF_BIND_NOW or DF_1_NOW
  stack-not-exec    a PT_GNU_STACK segment without PF_X
  exports-map       the defined dynamic symbols are exactly the version script's
                    names (its C++ patterns matched against demangled names)
  exports-no-runtime  no export from std::, __gnu_cxx:: or Json::
  imports-api21     every undefined symbol of the library's own objects and of
                    jsoncpp's (archives or object files, --objects) is defined by
                    those objects, by the static C++ runtime (--runtime) or by
                    bionic at API 21 for the ABI (--allowlist), glibc's own names
                    mapped to bionic's (GLIBC_NAMES)
  stripped-size     the size after llvm-strip, at most the ABI's budget
  needed-shared-runtime  (--cxx-runtime shared) NEEDED has the shared C++ library
                    and libjsoncpp
  no-runtime-copy   (--cxx-runtime shared) nothing the shared C++ library or the
                    shared jsoncpp defines is defined again inside the library,
                    beyond what the library's own objects define

Prints "PASS|FAIL <row>: <detail>" per row and exits 1 when a row fails.
--rule NAME checks that row alone; --expect FAIL inverts the exit status (a
deliberately bad build must be refused by that row).
Needs python3, llvm-nm and llvm-strip (or --nm / --strip); reads the ELF
headers itself.
"""

import argparse
import fnmatch
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# Stripped size budget per ABI, in KiB.
BUDGET_KIB = {"arm64-v8a": 750, "x86_64": 800, "x86": 850, "armeabi-v7a": 520}

# NEEDED entries as the glibc stand-in names them, and bionic's library each
# stands for. The dynamic loader appears when an object needs __tls_get_addr;
# on a device that comes from the loader too.
NEEDED_MAP = [
    (r"libc\.so(\.6)?", "libc.so"),
    (r"libm\.so(\.6)?", "libm.so"),
    (r"libdl\.so(\.2)?", "libdl.so"),
    (r"libpthread\.so(\.0)?", "libc.so"),
    (r"librt\.so(\.1)?", "libc.so"),
    (r"liblog\.so", "liblog.so"),
    (r"ld-linux[-a-z0-9_]*\.so\.[0-9]+", "libdl.so"),
]
ALLOWED_NEEDED = {"libc.so", "libm.so", "libdl.so", "liblog.so"}
SHARED_RUNTIME_NEEDED = [(r"libc\+\+_shared\.so|libstdc\+\+\.so(\.6)?", "the shared C++ library"),
                         (r"libjsoncpp\.so(\.[0-9.]+)?", "libjsoncpp")]
# With the shared libstdc++, GCC's unwinder is a library of its own; libc++_shared.so
# holds its unwinder inside.
SHARED_RUNTIME_ALSO = [r"libgcc_s\.so\.1"]

# Names the stand-in's objects import from glibc that bionic spells
# otherwise or provides another way: name -> (bionic name or None, why).
# None: provided by the link itself on both systems, not by a library.
GLIBC_NAMES = {
    "__errno_location": ("__errno", "glibc's errno accessor; bionic's is __errno"),
    "bcmp": ("memcmp", "clang turns memcmp()==0 into bcmp on glibc targets only"),
    "__tls_get_addr": (None, "the loader's ELF TLS accessor; below API 29 clang emulates TLS through the NDK's own builtins"),
    "___tls_get_addr": (None, "the same accessor in i386's register-argument form"),
    "__assert_fail": ("__assert2", "glibc's assert(); bionic's is __assert2"),
    "__isoc99_sscanf": ("sscanf", "glibc's C99 name of sscanf"),
    "__isoc99_vsscanf": ("vsscanf", "glibc's C99 name of vsscanf"),
    "__libc_single_threaded": (None, "read by libstdc++'s headers; libc++ has no such import"),
    "getrandom": ("arc4random_buf", "the glibc branch of the system random source; on Android it calls arc4random_buf"),
    "nl_langinfo": ("localeconv", "the glibc branch reads the locale's decimal point in place; bionic's (no nl_langinfo before API 26) calls localeconv"),
    "__dso_handle": (None, "defined by crtbegin on both systems"),
    "_GLOBAL_OFFSET_TABLE_": (None, "defined by the linker"),
}

DYN_TAGS = {"NEEDED": 1, "SONAME": 14, "TEXTREL": 22, "BIND_NOW": 24, "FLAGS": 30, "FLAGS_1": 0x6FFFFFFB}
DF_TEXTREL, DF_BIND_NOW, DF_1_NOW = 0x4, 0x8, 0x1
PT_LOAD, PT_DYNAMIC, PT_GNU_STACK, PT_GNU_RELRO = 1, 2, 0x6474E551, 0x6474E552
PF_X = 1


class Elf:
    """The program headers and the dynamic section of a little-endian ELF file."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:4] != b"\x7fELF":
            raise ValueError(f"{path}: not an ELF file")
        self.is64 = d[4] == 2
        if d[5] != 1:
            raise ValueError(f"{path}: not little-endian")
        if self.is64:
            phoff, = struct.unpack_from("<Q", d, 0x20)
            phentsize, phnum = struct.unpack_from("<HH", d, 0x36)
        else:
            phoff, = struct.unpack_from("<I", d, 0x1C)
            phentsize, phnum = struct.unpack_from("<HH", d, 0x2A)
        self.segments = []  # (type, flags, offset, vaddr, filesz, align)
        for i in range(phnum):
            at = phoff + i * phentsize
            if self.is64:
                p_type, p_flags, p_offset, p_vaddr, _, p_filesz, _, p_align = struct.unpack_from("<IIQQQQQQ", d, at)
            else:
                p_type, p_offset, p_vaddr, _, p_filesz, _, p_flags, p_align = struct.unpack_from("<IIIIIIII", d, at)
            self.segments.append((p_type, p_flags, p_offset, p_vaddr, p_filesz, p_align))
        self.dynamic = []  # (tag, value)
        for p_type, _, p_offset, _, p_filesz, _ in self.segments:
            if p_type != PT_DYNAMIC:
                continue
            fmt, size = ("<qQ", 16) if self.is64 else ("<iI", 8)
            for at in range(p_offset, p_offset + p_filesz, size):
                tag, value = struct.unpack_from(fmt, d, at)
                if tag == 0:
                    break
                self.dynamic.append((tag, value))
        self.strtab = self._strtab_offset()

    def _strtab_offset(self):
        strtab_vaddr = next((v for t, v in self.dynamic if t == 5), None)  # DT_STRTAB
        if strtab_vaddr is None:
            return None
        for p_type, _, p_offset, p_vaddr, p_filesz, _ in self.segments:
            if p_type == PT_LOAD and p_vaddr <= strtab_vaddr < p_vaddr + p_filesz:
                return strtab_vaddr - p_vaddr + p_offset
        return None

    def string(self, offset):
        start = self.strtab + offset
        return self.data[start:self.data.index(b"\0", start)].decode()

    def tag_values(self, tag):
        return [v for t, v in self.dynamic if t == DYN_TAGS[tag]]

    def tag_strings(self, tag):
        return [self.string(v) for v in self.tag_values(tag)]


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def nm_symbols(nm, paths, dynamic=False):
    """(defined, undefined) raw names of the files (archives, objects or, with
    dynamic, the dynamic symbols of a shared object)."""
    defined, undefined = set(), set()
    if not paths:
        return defined, undefined
    command = [nm, "--no-sort", "--format=posix"] + (["-D"] if dynamic else []) + list(paths)
    for line in run(command).splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        # Versioned dynamic names (name@VERSION, name@@VERSION) by their name;
        # version definitions themselves (kind A) are no symbols.
        name, kind = fields[0].split("@")[0], fields[1]
        if kind == "A" and dynamic:
            continue
        if kind in ("U", "w", "v"):
            undefined.add(name)
        else:
            defined.add(name)
    return defined, undefined


def demangle(names):
    names = sorted(names)
    if not names:
        return {}
    out = subprocess.run(["llvm-cxxfilt"], input="\n".join(names) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(names, out))


def version_script_patterns(path):
    """(C patterns, C++ patterns) under global:, each (pattern, exact)."""
    text = re.sub(r"/\*.*?\*/", "", open(path).read(), flags=re.S)
    text = re.sub(r"#[^\n]*", "", text)
    tokens = re.findall(r'"[^"]*"|[{};]|[^\s{};"]+', text)
    c_patterns, cxx_patterns = [], []
    section, language, depth, i = None, [], 0, 0
    while i < len(tokens):
        token = tokens[i]
        if token == "{":
            depth += 1
        elif token == "}":
            depth -= 1
            if language and depth == language[-1][1]:
                language.pop()
        elif token in ("global:", "local:"):
            section = token[:-1]
        elif token == "extern" and i + 2 < len(tokens) and tokens[i + 2] == "{":
            language.append((tokens[i + 1].strip('"'), depth))
            i += 1
        elif token != ";" and depth > 0 and section == "global":
            target = cxx_patterns if language and language[-1][0] == "C++" else c_patterns
            target.append((token.strip('"'), token.startswith('"')))
        i += 1
    return c_patterns, cxx_patterns


def matches(pattern, exact, name):
    return name == pattern if exact else fnmatch.fnmatchcase(name, pattern)


def allowlist(path, abi):
    names = set()
    for line in open(path):
        fields = line.split()
        if not fields or line.startswith("#") or len(fields) < 3:
            continue
        name, _, abis = fields[0], fields[1], fields[2]
        if abis == "all" or abi in abis.split(","):
            names.add(name)
    return names


RUNTIME_PREFIXES = ("std::", "__gnu_cxx::", "Json::")
DEMANGLED_WRAPPERS = ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ", "construction vtable for ",
                      "guard variable for ", "non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ",
                      "TLS init function for ", "TLS wrapper function for ", "reference temporary #0 for ")


def runtime_owner(demangled):
    # Transactional-memory clones of libstdc++'s exception classes, which
    # llvm-cxxfilt leaves mangled.
    if re.match(r"_ZGTt(N|NK)?St", demangled):
        return "std::"
    name = demangled
    for wrapper in DEMANGLED_WRAPPERS:
        if name.startswith(wrapper):
            name = name[len(wrapper):]
    return next((p for p in RUNTIME_PREFIXES if name.startswith(p)), None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--abi", required=True, choices=sorted(BUDGET_KIB))
    parser.add_argument("--library", required=True)
    parser.add_argument("--version-script", required=True)
    parser.add_argument("--allowlist", required=True, help="bionic-api21-symbols.txt")
    parser.add_argument("--objects", nargs="*", default=[], help="the library's and jsoncpp's archives or objects")
    parser.add_argument("--runtime", nargs="*", default=[],
                        help="the static C++ runtime's archives (libstdc++.a, libgcc.a, libgcc_eh.a)")
    parser.add_argument("--cxx-runtime", choices=["static", "shared"], default="static")
    parser.add_argument("--shared-libraries", nargs="*", default=[],
                        help="with --cxx-runtime shared: the shared C++ library and libjsoncpp.so")
    parser.add_argument("--budget-kib", type=float, help="override the ABI's stripped size budget")
    parser.add_argument("--nm", default="llvm-nm")
    parser.add_argument("--strip", default="llvm-strip")
    parser.add_argument("--rule", help="check this row alone")
    parser.add_argument("--expect", choices=["PASS", "FAIL"], default="PASS")
    parser.add_argument("--figure", action="store_true", help="also print the stripped size as a figure line")
    args = parser.parse_args()

    elf = Elf(args.library)
    rows = []

    def row(name, ok, detail):
        rows.append((name, ok, detail))

    def wanted(name):
        return args.rule is None or args.rule == name

    if wanted("load-align-16k"):
        loads = [s for s in elf.segments if s[0] == PT_LOAD]
        small = [hex(s[5]) for s in loads if s[5] < 0x4000]
        row("load-align-16k", bool(loads) and not small,
            f"{len(loads)} PT_LOAD, p_align " + ", ".join(sorted({hex(s[5]) for s in loads})))

    if wanted("soname"):
        sonames = elf.tag_strings("SONAME")
        row("soname", sonames == ["libvandrel.so"], f"SONAME {sonames or 'none'}")

    needed = elf.tag_strings("NEEDED")
    if wanted("needed"):
        allowed = set(ALLOWED_NEEDED)
        extra = []
        for entry in needed:
            bionic = next((b for pattern, b in NEEDED_MAP if re.fullmatch(pattern, entry)), None)
            shared_runtime = args.cxx_runtime == "shared" and any(
                re.fullmatch(pattern, entry)
                for pattern in [p for p, _ in SHARED_RUNTIME_NEEDED] + SHARED_RUNTIME_ALSO)
            if not shared_runtime and bionic not in allowed:
                extra.append(entry)
        row("needed", not extra, f"NEEDED {needed}" + (f"; not allowed: {extra}" if extra else ""))

    if wanted("no-textrel"):
        textrel = bool(elf.tag_values("TEXTREL")) or any(v & DF_TEXTREL for v in elf.tag_values("FLAGS"))
        row("no-textrel", not textrel, "DT_TEXTREL present" if textrel else "none")

    if wanted("relro"):
        relro = any(s[0] == PT_GNU_RELRO for s in elf.segments)
        row("relro", relro, "PT_GNU_RELRO " + ("present" if relro else "missing"))

    if wanted("bind-now"):
        now = (bool(elf.tag_values("BIND_NOW")) or any(v & DF_BIND_NOW for v in elf.tag_values("FLAGS"))
               or any(v & DF_1_NOW for v in elf.tag_values("FLAGS_1")))
        row("bind-now", now, "DF_BIND_NOW/DF_1_NOW " + ("set" if now else "missing"))

    if wanted("stack-not-exec"):
        stacks = [s for s in elf.segments if s[0] == PT_GNU_STACK]
        ok = bool(stacks) and not any(s[1] & PF_X for s in stacks)
        row("stack-not-exec", ok, "no PT_GNU_STACK" if not stacks else
            ("PT_GNU_STACK executable" if not ok else "PT_GNU_STACK RW"))

    if wanted("exports-map") or wanted("exports-no-runtime"):
        exported, _ = nm_symbols(args.nm, [args.library], dynamic=True)
        demangled = demangle(exported)
        if wanted("exports-map"):
            c_patterns, cxx_patterns = version_script_patterns(args.version_script)
            unlisted = sorted(demangled[n] for n in exported
                              if not any(matches(p, e, n) for p, e in c_patterns)
                              and not any(matches(p, e, demangled[n]) for p, e in cxx_patterns))
            unused = [p for p, e in c_patterns if not any(matches(p, e, n) for n in exported)]
            unused += [p for p, e in cxx_patterns if not any(matches(p, e, demangled[n]) for n in exported)]
            detail = f"{len(exported)} exported, {len(c_patterns) + len(cxx_patterns)} names in the script"
            if unlisted:
                detail += f"; not in the script: {unlisted[:12]}" + (" ..." if len(unlisted) > 12 else "")
            if unused:
                detail += f"; in the script, not exported: {unused}"
            row("exports-map", bool(exported) and not unlisted and not unused, detail)
        if wanted("exports-no-runtime"):
            leaked = sorted(d for d in demangled.values() if runtime_owner(d))
            row("exports-no-runtime", not leaked,
                f"{len(leaked)} from std::/__gnu_cxx::/Json::" + (f": {leaked[:8]}" if leaked else ""))

    if wanted("imports-api21"):
        own_defined, own_undefined = nm_symbols(args.nm, args.objects)
        runtime_defined, _ = nm_symbols(args.nm, args.runtime)
        for shared in args.shared_libraries:
            runtime_defined |= nm_symbols(args.nm, [shared], dynamic=True)[0]
        bionic = allowlist(args.allowlist, args.abi)
        imports = sorted(own_undefined - own_defined - runtime_defined)
        missing, mapped = [], []
        for name in imports:
            if name in bionic:
                continue
            if name in GLIBC_NAMES:
                target, _ = GLIBC_NAMES[name]
                if target is None or target in bionic:
                    mapped.append(name if target is None else f"{name}->{target}")
                    continue
            missing.append(name)
        ok = bool(args.objects) and bool(imports) and not missing
        row("imports-api21", ok, f"{len(imports)} C imports of {len(args.objects)} archives/objects"
            + (f"; mapped {mapped}" if mapped else "")
            + (f"; not in bionic at API 21 ({args.abi}): {missing}" if missing else ""))

    if wanted("stripped-size"):
        budget = args.budget_kib if args.budget_kib is not None else BUDGET_KIB[args.abi]
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "stripped.so")
            shutil.copyfile(args.library, copy)
            run([args.strip, "--strip-all", copy])
            size = os.path.getsize(copy)
        kib = size / 1024
        row("stripped-size", kib <= budget, f"{size} bytes = {kib:.1f} KiB, budget {budget:g} KiB")
        if args.figure:
            verdict = "within" if kib <= budget else "OVER"
            print(f"figure: {args.abi} libvandrel.so stripped: {kib:.1f} KiB ({size} bytes), "
                  f"budget {budget:g} KiB: {verdict}")

    if args.cxx_runtime == "shared" and wanted("needed-shared-runtime"):
        lacking = [what for pattern, what in SHARED_RUNTIME_NEEDED
                   if not any(re.fullmatch(pattern, entry) for entry in needed)]
        row("needed-shared-runtime", not lacking, f"NEEDED {needed}" + (f"; lacking {lacking}" if lacking else ""))

    if args.cxx_runtime == "shared" and wanted("no-runtime-copy"):
        inside, _ = nm_symbols(args.nm, [args.library])
        own_defined, _ = nm_symbols(args.nm, args.objects)
        theirs = set()
        for shared in args.shared_libraries:
            theirs |= nm_symbols(args.nm, [shared], dynamic=True)[0]
        copied = sorted(demangle(inside & theirs - own_defined).values())
        row("no-runtime-copy", bool(args.shared_libraries) and not copied,
            f"{len(copied)} symbols of {[os.path.basename(s) for s in args.shared_libraries]} defined inside"
            + (f": {copied[:8]}" if copied else ""))

    if args.rule is not None and not rows:
        print(f"elf_gate: no row {args.rule}", file=sys.stderr)
        return 2
    failed = 0
    for name, ok, detail in rows:
        print(f"{'PASS' if ok else 'FAIL'} {name}: {detail}")
        failed += not ok
    if args.expect == "FAIL":
        if failed != len(rows):
            print(f"elf_gate: expected every checked row to fail on {args.library}", file=sys.stderr)
            return 1
        return 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

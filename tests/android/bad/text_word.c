/* A pointer-sized word holding an address, placed in the code: the loader
   has to write into the text segment (DT_TEXTREL). */
static int bad_target;
__asm__(
    ".text\n"
    ".globl bad_text_word\n"
    "bad_text_word:\n"
#if __SIZEOF_POINTER__ == 8
    ".quad bad_target_alias\n"
#else
    ".long bad_target_alias\n"
#endif
    ".data\n"
    "bad_target_alias:\n"
    ".long 0\n");
int* BadTarget(void) { return &bad_target; }

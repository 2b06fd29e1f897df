/* A library of the app that is not bionic's: on the NEEDED list of the bad build. */
int bad_extra(void) { return 1; }

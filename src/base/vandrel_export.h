/* Marks what libvandrel.so exports; everything else is hidden. Plain C89,
 * as the C interface (vandrel.h) that includes it. */
#ifndef VANDREL_EXPORT_H
#define VANDREL_EXPORT_H

#if defined(_WIN32)
#define VANDREL_API
#else
#define VANDREL_API __attribute__((visibility("default")))
#endif

#endif /* VANDREL_EXPORT_H */

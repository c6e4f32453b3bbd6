// TARNWICK_API marks every class, function and data member that the library
// exports. Everything else is hidden (the library builds with hidden
// visibility), so the exported surface is exactly what carries this mark.
#ifndef TARNWICK_EXPORT_H_
#define TARNWICK_EXPORT_H_

#if defined(TARNWICK_STATIC)
#define TARNWICK_API
#elif defined(_WIN32)
#if defined(TARNWICK_BUILDING)
#define TARNWICK_API __declspec(dllexport)
#else
#define TARNWICK_API __declspec(dllimport)
#endif
#else
#define TARNWICK_API __attribute__((visibility("default")))
#endif

#endif  // TARNWICK_EXPORT_H_

// Basic handle and value types of the Windows API subset, with their Windows sizes and values.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int INT;
typedef char CHAR;
// A 16-bit code unit, as on Windows, so wide strings are UTF-16 and their literals need the u""
// prefix.
typedef char16_t WCHAR;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef int32_t HRESULT;

#ifndef TRUE
// Guarded so that a TRUE or FALSE defined by an earlier header is kept as it is.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct opaque pointer types, as in the real headers.
#define ORVO_DECLARE_HANDLE(name) \
  struct name##__;                \
  typedef struct name##__* name
// Each handle points to its own incomplete struct, so passing an HDC where an HWND is expected
// fails to compile, and no handle can be dereferenced.
ORVO_DECLARE_HANDLE(HINSTANCE);
ORVO_DECLARE_HANDLE(HWND);
ORVO_DECLARE_HANDLE(HDC);
ORVO_DECLARE_HANDLE(HBITMAP);
ORVO_DECLARE_HANDLE(HFONT);
ORVO_DECLARE_HANDLE(HBRUSH);
ORVO_DECLARE_HANDLE(HRSRC);
ORVO_DECLARE_HANDLE(HKEY);
ORVO_DECLARE_HANDLE(HCURSOR);
ORVO_DECLARE_HANDLE(HICON);
ORVO_DECLARE_HANDLE(HMENU);
#undef ORVO_DECLARE_HANDLE
// HMODULE is the very same type as HINSTANCE; the void* handles below accept any pointer, typed
// handles included, without a cast.
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
typedef DWORD COLORREF;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

// The id is cut to 16 bits before becoming a pointer, so 32512 gives the pointer value 0x7F00 and
// IS_INTRESOURCE is true for it, telling integer ids from string names.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
// Red goes in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, and each channel is cut to a byte
// first.
#define RGB(r, g, b)                                                                             \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

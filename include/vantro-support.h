/* vantro-support.h: the routines a package's support DLL may export for Setup.exe.
 *
 * Plain C, for any Windows C or C++ compiler. Every routine is optional: Setup looks each one up
 * by its plain name with GetProcAddress and skips the step when it is missing. The identity page
 * uses the four identity routines only when all four are exported.
 *
 * Names. A stdcall routine comes out of the compiler decorated (_AllowInstallation@4), and Setup
 * does not find it under that name. Export the plain names: with mingw-w64, link with
 * -Wl,--kill-at or give a .def file; with the system's own compiler, give a .def file
 * (examples/support-dll/VantroDemoSupport.def lists all nine).
 *
 * Calls. All come on Setup's one thread, the thread of its window; a routine that shows a window
 * (a message box) holds the setup until the window is closed. Strings are NUL-terminated ANSI
 * in the system's code page. A BOOL that Setup passes is all bits set (-1) for true; any non-zero
 * BOOL a routine returns or stores reads as true.
 *
 * Faults. An exception that a routine raises and does not handle (an access violation,
 * RaiseException) is caught: Setup shows "An error occurred while calling the routine NAME() in
 * the support DLL:" with the exception's message, then goes on as each routine's comment says.
 * A C++ exception must not leave a routine: catch it inside.
 *
 * docs/support-dll.md tells when each routine is called, in which order, and how to debug one.
 */
#ifndef VANTRO_SUPPORT_H
#define VANTRO_SUPPORT_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A .def file exports the routines under their plain names. Defining VANTRO_SUPPORT_EXPORTS
   marks them dllexport instead, which gives the decorated names unless mingw-w64 links with
   -Wl,--kill-at. */
#ifdef VANTRO_SUPPORT_EXPORTS
#define VANTRO_SUPPORT_API __declspec(dllexport)
#else
#define VANTRO_SUPPORT_API
#endif

/* The size of each buffer GetSystemFolders and GetInstallFolders receive, in bytes. */
#define VANTRO_FOLDER_BUFFER_SIZE 32768
/* The size of each identity field buffer, in bytes: at most 127 characters and the NUL. */
#define VANTRO_IDENTITY_FIELD_SIZE 128

/* First of all, before the catalog is read: whether Setup may go on. `window` is Setup's main
   window, to own a message box that says why not. Returning FALSE ends Setup at once, with
   nothing installed; the routine should have told the user why. A fault counts as TRUE. */
VANTRO_SUPPORT_API BOOL WINAPI AllowInstallation(HWND window);

/* Once the system folders are known. Writes folders that destinations may begin with, but which
   the user does not see: each a placeholder with both percent signs, an optional "*" when the
   folder is shared (files below it are counted as shared), then the path, which runs to the next
   "%" or the end: "%FONTS%C:\WINDOWS\FONTS%DATA%*D:\Shared". The paths are taken as they are.
   `buffer` is zero-filled, `size` bytes (VANTRO_FOLDER_BUFFER_SIZE); the text is read up to the
   first NUL, so leave one. After a fault, what was written by then is used. */
VANTRO_SUPPORT_API void WINAPI GetSystemFolders(char* buffer, int size);

/* Right after GetSystemFolders. Writes folders that the user sees and may change on the Advanced
   page: entries of three fields, each ended by "|": placeholder, caption, path; a path that
   begins with "*" is shared; a path may begin with a placeholder (one of Setup's, or one of
   GetSystemFolders'): "%DATA%|Data folder|%COMMONFILES%\Maker\Data|". Same buffer rules as
   GetSystemFolders. */
VANTRO_SUPPORT_API void WINAPI GetInstallFolders(char* buffer, int size);

/* Once per component, in catalog order, after an earlier installation has been read and before
   the components tree is built. `*optional` and `*selected` hold the component's flags (the
   project's, or what an earlier installation chose); the routine may change either, and Setup
   keeps what they hold afterwards (also after a fault). A component that is not optional is not
   shown on the Components page and is installed when it is selected. `installedBefore` is
   TRUE when an earlier installation of the product installed this component. */
VANTRO_SUPPORT_API void WINAPI GetComponentSelection(const char* name, BOOL* optional,
                                                     BOOL* selected, BOOL installedBefore);

/* Each time the identity page is entered, before its fields are built: the product's publisher,
   name and version from the package, each NULL when the package gives none. */
VANTRO_SUPPORT_API void WINAPI InitIdentity(const char* publisher, const char* product,
                                            const char* version);

/* Right after the fields are built, on each entry: may fill the fields' first values. Each
   argument is NULL for a field the package does not show, else a buffer of
   VANTRO_IDENTITY_FIELD_SIZE bytes holding what the field last held (empty the first time). */
VANTRO_SUPPORT_API void WINAPI LoadIdentity(char* field1, char* field2, char* field3, char* field4);

/* When the user clicks Next on the identity page, with the buffers holding what the fields
   show. TRUE goes on to SaveIdentity and the installation. FALSE keeps the user on the page,
   which then shows the buffers again, so the routine may correct a text; Setup says nothing
   itself, so the routine should say what is wrong. A fault counts as FALSE. */
VANTRO_SUPPORT_API BOOL WINAPI ValidIdentity(char* field1, char* field2, char* field3,
                                             char* field4);

/* After ValidIdentity accepted, before the installation starts: the texts to keep. Setup records
   nothing a routine writes, so the uninstaller removes only what the package's own registry
   data or files name (record the key the routine writes with the project's record_key). */
VANTRO_SUPPORT_API void WINAPI SaveIdentity(char* field1, char* field2, char* field3, char* field4);

/* When the installation has finished (not after one the user stopped), before the done page:
   the full path of the installation log, which is complete by then. */
VANTRO_SUPPORT_API void WINAPI FinishVantroment(const char* logPath);

/* The routines' types, for a program that loads a support DLL itself (a test host). */
typedef BOOL(WINAPI* TVantroAllowInstallation)(HWND window);
typedef void(WINAPI* TVantroGetFolders)(char* buffer, int size);
typedef void(WINAPI* TVantroGetComponentSelection)(const char* name, BOOL* optional, BOOL* selected,
                                                   BOOL installedBefore);
typedef void(WINAPI* TVantroInitIdentity)(const char* publisher, const char* product,
                                          const char* version);
typedef void(WINAPI* TVantroIdentityRoutine)(char* field1, char* field2, char* field3,
                                             char* field4);
typedef BOOL(WINAPI* TVantroValidIdentity)(char* field1, char* field2, char* field3, char* field4);
typedef void(WINAPI* TVantroFinishVantroment)(const char* logPath);

#ifdef __cplusplus
}
#endif

#endif /* VANTRO_SUPPORT_H */

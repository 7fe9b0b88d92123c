/* VantroDemoSupport.dll: the support DLL of the demo package (examples/demo/project.toml), and an
 * example to start from. It uses the Windows API only (no C run-time calls), so it builds the
 * same with mingw-w64 and with the system's own compiler:
 *
 *   i686-w64-mingw32-gcc -shared -O2 -I include -o VantroDemoSupport.dll \
 *       VantroDemoSupport.c VantroDemoSupport.def -ladvapi32 -lshell32 -luser32
 *   cl /LD /I include VantroDemoSupport.c /link /DEF:VantroDemoSupport.def \
 *       advapi32.lib shell32.lib user32.lib
 *
 * The .def file gives the plain export names Setup looks up (the compilers would decorate them:
 * _AllowInstallation@4). What each routine does:
 *
 *   AllowInstallation      refuses, with a message, on a machine without the prerequisite key
 *   GetSystemFolders       %COMMONAPPDATA%: the machine's common application data folder
 *   GetInstallFolders      %DATA%, the program's data folder below it, shown on the Advanced page
 *   GetComponentSelection  keeps "Example documents" when an earlier installation has them
 *   InitIdentity           remembers the product's name and version
 *   LoadIdentity           the registration of an earlier installation, else the owner and
 *                          organisation Windows was registered to
 *   ValidIdentity          a name, and a serial number whose last digit checks the others
 *   SaveIdentity           the registration, under the product's key (the project records that
 *                          key, so the uninstaller removes it)
 *   FinishVantroment       a marker in the registration: the installation finished, its log
 *
 * Every call is traced with OutputDebugStringA, one line each ("VantroDemoSupport: " and the
 * call with its arguments): a debugger or DebugView shows the lines, and so does Wine with
 * WINEDEBUG=+debugstr. The tests read them the same way.
 */
#include <shlobj.h>
#include <stdarg.h>

#include "vantro-support.h"

/* What the demo program needs: a key every Windows with Internet Explorer 4 or later has. A real
   product names its runtime's key here. */
static const char kPrerequisiteKey[] = "Software\\Microsoft\\Internet Explorer";
/* Where the registration is kept. The project's [[registry]] data records this key with
   record_key, so the uninstaller removes it, values and all: Setup records nothing a support
   DLL writes. */
static const char kRegistrationKey[] = "Software\\Bexlow\\Vantro Demo\\Registration";
/* The component an update must not leave out once it was installed: the program's new version
   rewrites the example documents it installed. */
static const char kKeptComponent[] = "Example documents";

/* The product's name and version, as InitIdentity gave them. */
static char productName[VANTRO_IDENTITY_FIELD_SIZE] = "Vantro Demo";
static char productVersion[VANTRO_IDENTITY_FIELD_SIZE] = "";

/* One trace line. wvsprintfA writes at most 1024 characters. */
static void Trace(const char* format, ...) {
  char line[1100] = "VantroDemoSupport: ";
  const int prefix = lstrlenA(line);
  va_list args;
  va_start(args, format);
  wvsprintfA(line + prefix, format, args);
  va_end(args);
  OutputDebugStringA(line);
}

static const char* OrNull(const char* text) { return text ? text : "(null)"; }

/* Setup tells how it runs in VANTRO_SETUP_MODE: "windowed", "passive" or "silent". With nobody
   at the screen a message box would wait for ever, so there the message goes to the trace only. */
static BOOL Unattended(void) {
  char mode[16] = "";
  const DWORD length = GetEnvironmentVariableA("VANTRO_SETUP_MODE", mode, sizeof mode);
  return length > 0 && length < sizeof mode && lstrcmpiA(mode, "windowed") != 0;
}

/* A message owned by Setup's window, which then takes no clicks until it is answered. The calls
   come on that window's thread, where it is the active window. */
static void Say(HWND owner, const char* text, UINT icon) {
  if (Unattended()) {
    Trace("message (not shown, nobody at the screen): %s", text);
    return;
  }
  char caption[VANTRO_IDENTITY_FIELD_SIZE + 8];
  wsprintfA(caption, "%s Setup", productName);
  MessageBoxA(owner ? owner : GetActiveWindow(), text, caption, MB_OK | icon);
}

static BOOL KeyExists(HKEY root, const char* path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  RegCloseKey(key);
  return TRUE;
}

/* Reads a string value into a field buffer; leaves the buffer alone when the value is missing,
   no string, or too long for the field. */
static void ReadField(HKEY key, const char* name, char* field) {
  char value[VANTRO_IDENTITY_FIELD_SIZE + 1];
  DWORD type = 0, size = VANTRO_IDENTITY_FIELD_SIZE; /* 127 characters and their NUL */
  if (!field || RegQueryValueExA(key, name, NULL, &type, (BYTE*)value, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return;
  value[size] = '\0'; /* the registry does not promise the NUL */
  lstrcpynA(field, value, VANTRO_IDENTITY_FIELD_SIZE);
}

static LONG WriteString(HKEY key, const char* name, const char* text) {
  return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)lstrlenA(text) + 1);
}

/* Removes blanks at both ends of a field, in place. */
static void Trim(char* text) {
  int start = 0, end = lstrlenA(text);
  while (text[start] == ' ' || text[start] == '\t') ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  MoveMemory(text, text + start, (SIZE_T)(end - start));
  text[end - start] = '\0';
}

/* The serial number: eight digits, written 1234-5678, the last one the Luhn check digit of the
   other seven. Rewrites the field in that form when it holds eight digits (blanks and dashes
   aside), so that the page shows it so; gives the message that says what is wrong, or NULL. */
static const char* CheckSerial(char* serial) {
  char digits[8];
  int count = 0, sum = 0, i;
  for (i = 0; serial[i]; ++i) {
    if (serial[i] == ' ' || serial[i] == '-') continue;
    if (serial[i] < '0' || serial[i] > '9')
      return "A serial number has digits only, in two groups of four: 1234-5678.";
    if (count == 8) return "A serial number has eight digits, in two groups of four: 1234-5678.";
    digits[count++] = serial[i];
  }
  if (count != 8) return "A serial number has eight digits, in two groups of four: 1234-5678.";
  for (i = 0; i < 8; ++i) serial[i < 4 ? i : i + 1] = digits[i];
  serial[4] = '-';
  serial[9] = '\0';
  /* Luhn: from the right, every second digit doubled, its digits added. */
  for (i = 0; i < 8; ++i) {
    int digit = digits[7 - i] - '0';
    if (i % 2 == 1) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  if (sum % 10 != 0)
    return "This serial number is not valid: a digit may be mistyped. Please compare it with the "
           "one on your licence certificate.";
  return NULL;
}

BOOL WINAPI AllowInstallation(HWND window) {
  Trace("AllowInstallation(%s)", window && IsWindow(window) ? "window" : "no window");
  if (KeyExists(HKEY_LOCAL_MACHINE, kPrerequisiteKey)) return TRUE;
  Say(window,
      "Vantro Demo needs Internet Explorer 4.0 or later, which this computer does not have."
      "\r\rPlease install it first, then run this setup again.",
      MB_ICONSTOP);
  return FALSE;
}

void WINAPI GetSystemFolders(char* buffer, int size) {
  char folder[MAX_PATH];
  Trace("GetSystemFolders(%d)", size);
  /* Left out when the system has no such folder: a destination below it then stays unexpanded,
     and Setup says so when it installs there. */
  if (SHGetFolderPathA(NULL, CSIDL_COMMON_APPDATA, NULL, SHGFP_TYPE_CURRENT, folder) != S_OK)
    return;
  if (lstrlenA(folder) + 20 < size) wsprintfA(buffer, "%%COMMONAPPDATA%%%s", folder);
}

void WINAPI GetInstallFolders(char* buffer, int size) {
  static const char folders[] = "%DATA%|Data folder|%COMMONAPPDATA%\\Vantro Demo|";
  Trace("GetInstallFolders(%d)", size);
  if ((int)sizeof folders <= size) lstrcpyA(buffer, folders);
}

void WINAPI GetComponentSelection(const char* name, BOOL* optional, BOOL* selected,
                                  BOOL installedBefore) {
  Trace("GetComponentSelection(%s, optional %d, selected %d, installed before %d)", name, *optional,
        *selected, installedBefore);
  if (installedBefore && lstrcmpiA(name, kKeptComponent) == 0) {
    *optional = FALSE;
    *selected = TRUE;
  }
}

void WINAPI InitIdentity(const char* publisher, const char* product, const char* version) {
  Trace("InitIdentity(%s, %s, %s)", OrNull(publisher), OrNull(product), OrNull(version));
  if (product) lstrcpynA(productName, product, sizeof productName);
  lstrcpynA(productVersion, version ? version : "", sizeof productVersion);
}

/* Fields: 1 the name, 2 the company, 3 the serial number; the demo does not show field 4. */
void WINAPI LoadIdentity(char* name, char* company, char* serial, char* field4) {
  HKEY key;
  Trace("LoadIdentity(%s, %s, %s, %s)", OrNull(name), OrNull(company), OrNull(serial),
        OrNull(field4));
  /* The buffers hold what the user typed on an earlier visit of the page: that stays. */
  if ((name && *name) || (company && *company) || (serial && *serial)) return;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistrationKey, 0, KEY_QUERY_VALUE, &key) ==
      ERROR_SUCCESS) {
    ReadField(key, "Name", name);
    ReadField(key, "Company", company);
    ReadField(key, "Serial number", serial);
    RegCloseKey(key);
    return;
  }
  /* A first installation: whom Windows was registered to, on NT and on 95/98. */
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", 0,
                    KEY_QUERY_VALUE, &key) == ERROR_SUCCESS ||
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    ReadField(key, "RegisteredOwner", name);
    ReadField(key, "RegisteredOrganization", company);
    RegCloseKey(key);
  }
}

BOOL WINAPI ValidIdentity(char* name, char* company, char* serial, char* field4) {
  const char* problem = NULL;
  Trace("ValidIdentity(%s, %s, %s, %s)", OrNull(name), OrNull(company), OrNull(serial),
        OrNull(field4));
  if (name) Trim(name);
  if (company) Trim(company);
  if (name && !*name) problem = "Please enter your name.";
  if (!problem && serial) problem = CheckSerial(serial);
  if (!problem) return TRUE;
  Say(NULL, problem, MB_ICONEXCLAMATION);
  return FALSE;
}

void WINAPI SaveIdentity(char* name, char* company, char* serial, char* field4) {
  HKEY key;
  LONG result;
  Trace("SaveIdentity(%s, %s, %s, %s)", OrNull(name), OrNull(company), OrNull(serial),
        OrNull(field4));
  result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRegistrationKey, 0, NULL, 0, KEY_SET_VALUE, NULL,
                           &key, NULL);
  if (result == ERROR_SUCCESS) {
    if (name) result = WriteString(key, "Name", name);
    if (company && result == ERROR_SUCCESS) result = WriteString(key, "Company", company);
    if (serial && result == ERROR_SUCCESS) result = WriteString(key, "Serial number", serial);
    if (result == ERROR_SUCCESS) result = WriteString(key, "Version", productVersion);
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) {
    char text[200];
    wsprintfA(text,
              "Your registration could not be saved (error %ld). The installation goes on; "
              "the program will ask for it again.",
              result);
    Say(NULL, text, MB_ICONWARNING);
  }
}

void WINAPI FinishVantroment(const char* logPath) {
  HKEY key;
  Trace("FinishVantroment(%s)", OrNull(logPath));
  /* The program takes the installation as complete once this value is there. */
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRegistrationKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &key,
                      NULL) != ERROR_SUCCESS)
    return;
  WriteString(key, "Installed", logPath ? logPath : "");
  RegCloseKey(key);
}

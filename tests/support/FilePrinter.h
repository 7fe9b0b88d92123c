// A real printer for tests under Wine: Wine's PostScript driver with a printer description,
// printing to a file, and a reader of the text such a job shows on each page.
#pragma once

#include <windows.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantro::testsupport {

// Wine's PostScript driver with the fixture's printer description, and a printer of it whose
// port is a file; made the default printer. Removed again at the end, leaving no printer.
class TFilePrinter {
 public:
  TFilePrinter(const std::string& outputPath, const std::string& descriptionFile)
      : Port(outputPath) {
    char directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                    sizeof directory, &needed))
      throw std::runtime_error("no printer driver folder");
    // The driver reads its description from the version folder of the driver folder.
    std::string description = std::string(directory) + "\\3";
    CreateDirectoryA(description.c_str(), nullptr);
    description += "\\VantroTestPrinter.ppd";
    if (!CopyFileA(descriptionFile.c_str(), description.c_str(), FALSE))
      throw std::runtime_error("cannot copy the printer description");

    DRIVER_INFO_3A driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(DriverName);
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pDataFile = description.data();
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    driver.pDefaultDataType = const_cast<char*>("RAW");
    if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES))
      throw std::runtime_error("cannot add the printer driver: " + std::to_string(GetLastError()));

    HKEY ports = nullptr;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports",
                  &ports);
    RegSetValueExA(ports, Port.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(ports);

    PRINTER_INFO_2A info{};
    info.pPrinterName = const_cast<char*>(Name);
    info.pPortName = Port.data();
    info.pDriverName = const_cast<char*>(DriverName);
    info.pPrintProcessor = const_cast<char*>("WinPrint");
    info.pDatatype = const_cast<char*>("RAW");
    HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer)
      throw std::runtime_error("cannot add the printer: " + std::to_string(GetLastError()));
    ClosePrinter(printer);
    SetDefaultPrinterA(Name);
  }
  ~TFilePrinter() {
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (OpenPrinterA(const_cast<char*>(Name), &printer, &access)) {
      DeletePrinter(printer);
      ClosePrinter(printer);
    }
    HKEY ports = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports",
                    &ports) == ERROR_SUCCESS) {
      RegDeleteValueA(ports, Port.c_str());
      RegCloseKey(ports);
    }
  }
  static constexpr char Name[] = "Vantro Test Printer";
  static constexpr char DriverName[] = "Wine PostScript Driver";
  std::string Port;
};

// The text a PostScript page shows: each run of glyphs after a moveto, glyph names read back
// into characters.
struct TPostScriptPage {
  std::vector<std::string> Runs;
};

struct TPostScript {
  std::string Title;
  int PagesTrailer = 0;
  std::vector<TPostScriptPage> Pages;
};

inline char GlyphCharacter(const std::string& name) {
  static const std::map<std::string, char> names = {
      {"space", ' '}, {"uni00A0", ' '}, {"zero", '0'},  {"one", '1'},    {"two", '2'},
      {"three", '3'}, {"four", '4'},    {"five", '5'},  {"six", '6'},    {"seven", '7'},
      {"eight", '8'}, {"nine", '9'},    {"slash", '/'}, {"hyphen", '-'}, {"period", '.'}};
  if (name.size() == 1) return name[0];
  const auto found = names.find(name);
  return found == names.end() ? '?' : found->second;
}

inline TPostScript ReadPostScript(const std::string& text) {
  TPostScript result;
  std::istringstream in(text);
  std::string line;
  bool newRun = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("%%Title: ", 0) == 0) result.Title = line.substr(9);
    if (line.rfind("%%Pages: ", 0) == 0 && line != "%%Pages: (atend)")
      result.PagesTrailer = std::stoi(line.substr(9));
    if (line.rfind("%%Page: ", 0) == 0) result.Pages.emplace_back();
    if (line.size() > 7 && line.compare(line.size() - 7, 7, " moveto") == 0) newRun = true;
    const std::string show = " glyphshow";
    if (line.size() > show.size() + 1 && line[0] == '/' &&
        line.compare(line.size() - show.size(), show.size(), show) == 0 && !result.Pages.empty()) {
      auto& runs = result.Pages.back().Runs;
      if (newRun || runs.empty()) runs.emplace_back();
      newRun = false;
      runs.back() += GlyphCharacter(line.substr(1, line.size() - 1 - show.size()));
    }
  }
  return result;
}

inline std::string WinePath(const std::string& path) {
  char full[MAX_PATH] = {};
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return full;
}

}  // namespace vantro::testsupport

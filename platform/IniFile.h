#pragma once
// INI files with the Windows rules, so that settings files written on either
// system read the same:
// - section and key names compare without regard to (ASCII) case;
// - "key = value": blanks around the key and around the value are dropped,
//   and one pair of matching surrounding quotes (" or ') is removed; a value
//   made only of blanks has nothing around it to drop and reads as written;
// - the first of two equal sections or keys is the one that counts;
// - lines starting with ";" are comments; comments, lines that are not
//   "key=value" and lines before the first section are kept untouched;
// - a value written reads back exactly: one the reader would change (blanks
//   at its ends, surrounding quotes) is written inside a pair of quotes;
// - every write goes to the file at once, and only the line of the key
//   written changes (the file is saved with CR LF line ends); a key new to a
//   section is added after the section's last line, a new section at the end.
// A new file is created with mode 0600, since settings may hold secrets.
// Text inside is UTF-8; a file in Windows-1252 is read through utf8::FromWin1252
// and saved back as UTF-8 when written.
// Every call reads the file again, so several objects on one file always see
// each other's writes.
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // A value that is not a whole decimal integer (or is out of range) reads as the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Integer rule: non-zero is true; a value that is not an integer reads as the default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Raise Exception when the file cannot be written, or when a name or value
    // would not read back (line breaks or bytes that are not UTF-8 in any of
    // them; "=" or a leading "[" or ";" in a key; "]" in a section name).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Several keys in one save, in this order: all of them or, when one of
    // them is refused, none.
    struct TValue {
        std::string Section, Key, Value;
    };
    void WriteStrings(const std::vector<TValue>& values);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Key names of the section in file order, as spelled in the file.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in file order, as spelled in the file.
    std::vector<std::string> ReadSections() const;

    // Remove the section (every copy of it) with all its lines.
    void EraseSection(std::string_view section);
    // Remove the key (every copy of it in the section).
    void DeleteKey(std::string_view section, std::string_view key);

private:
    std::string fileName_;
};

// A path stored the Windows way ("DADOS\VANTORA.FDB") with "/" separators.
std::string WindowsPathToLinux(std::string_view path);

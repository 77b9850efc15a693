// INI files as Windows reads and writes them: sections and keys matched ignoring case, blanks
// around keys and values ignored, and a write that keeps every other line of the file. A file
// is read in UTF-8, in CP949, or in UTF-16 with its byte-order mark (and written back so).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace platform {

// A write that could not be carried out, a file that is no regular file (a FIFO, a device)
// and is never read, or one in none of the encodings read (NUL bytes in it); its text names
// the file.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // A bare file name ("BRAND.INI") opens the file of that name in the Windows folder, matched
    // ignoring case; a Windows path is mapped onto the drive folder; any other path is used as
    // it is. The file need not exist.
    explicit IniFile(const QString& name);

    QString path() const { return path_; }

    // The value of key in section (leading and trailing blanks removed, one pair of enclosing
    // quotes removed), or deflt when the file, the section or the key is missing. Throws
    // IniError when the file is there and is no regular file or cannot be read as text.
    QString readString(const QString& section, const QString& key, const QString& deflt) const;
    // The value's bytes as the file holds them (blanks around it removed, quotes kept), bytes
    // that are no text of the file's encoding included; a UTF-16 file's in UTF-8. nullopt when
    // the key is missing. writeBytes of them puts back the value as it was.
    std::optional<QByteArray> readBytes(const QString& section, const QString& key) const;

    // Sets key in section to value, creating the file, the section or the key as needed. Every
    // other line of the file stays byte for byte. Throws IniError when the file cannot be
    // written or the value holds a line break (it would split the file's lines).
    void writeString(const QString& section, const QString& key, const QString& value);
    // Sets key in section to the value's bytes as they are, for a value carried from a file (by
    // readBytes) and put back: they are not text made here, so no encoding is chosen for them.
    // Throws IniError, the file unchanged, when they hold a line break or a NUL byte, or when the
    // file is in UTF-16 and they are no UTF-8 (they would not come back).
    void writeBytes(const QString& section, const QString& key, const QByteArray& value);
    // Removes the key's line; the file stays as it is when the key is missing.
    void removeKey(const QString& section, const QString& key);

private:
    QString path_;
};

}  // namespace platform
